/*
 * Writes a document through a sink that replaces the target only on commit, measures a document
 * without a file, and words the errors and warnings that go with saving. The document's writer
 * sees an ordinary output stream; the buffer classes beneath it either pass the bytes to the sink
 * or merely count them. Writing and committing are separate steps, so a caller can commit later.
 * The size warnings keep counts between calls, so one object has to see all saves of its document.
 */
#include "application/q7_document_saving.h"

#include "core_engine/document/q7_document.h"

#include <array>
#include <exception>
#include <ostream>
#include <string>
#include <streambuf>

namespace Q7_NS {

namespace {

/// Hands what the writer produces to the sink in large pieces; a refused piece fails the stream.
class SinkBuffer : public std::streambuf {
public:
    // The whole array is the put area, so overflow() comes only once 65,536 characters are
    // waiting.
    explicit SinkBuffer(DocumentFileSink_IF& sink) : m_sink(sink) { setp(m_buffer.data(), m_buffer.data() + m_buffer.size()); }

    // Once true it stays true, whatever the stream is asked to write afterwards.
    bool failed() const { return m_failed; }

protected:
    // Called with the character that no longer fits: the 65,537th sends the full buffer to the
    // sink and then takes its first place. An eof argument asks for the flush alone, and not_eof()
    // turns it into a value that means success.
    int_type overflow(int_type ch) override
    {
        if (!flushBuffer())
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    // Reached through the stream's flush(); without it the last, partly filled buffer would never
    // get to the sink, as destroying this object writes nothing.
    int sync() override { return flushBuffer() ? 0 : -1; }

private:
    bool flushBuffer()
    {
        const std::ptrdiff_t pending = pptr() - pbase();
        // After one refusal nothing more is sent, so the sink never gets later bytes behind a gap.
        // The buffer is emptied all the same.
        if (pending > 0 && !m_failed && !m_sink.write(pbase(), static_cast<std::size_t>(pending)))
            m_failed = true;
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
        return !m_failed;
    }

    DocumentFileSink_IF& m_sink;
    std::array<char, 1 << 16> m_buffer{};
    bool m_failed = false;
};

/// Counts what is written into it and keeps none of it.
class CountingBuffer : public std::streambuf {
public:
    uint64_t count() const { return m_count; }

protected:
    // Takes whole runs of characters without copying them; single ones arrive in overflow(),
    // because no put area is set.
    std::streamsize xsputn(const char*, std::streamsize size) override
    {
        m_count += static_cast<uint64_t>(size);
        return size;
    }
    int_type overflow(int_type ch) override
    {
        if (!traits_type::eq_int_type(ch, traits_type::eof()))
            ++m_count;
        return traits_type::not_eof(ch);
    }

private:
    uint64_t m_count = 0;
};

// Replaces one placeholder, the first. The text must contain %MAX%: without it find() gives npos
// and replace() throws std::out_of_range.
std::string replaceAll(std::string text, const std::string& path, const std::string& sizeText,
                       const std::string& maximumText)
{
    return path + "\n\nDocument file size: " + sizeText + text.replace(text.find("%MAX%"), 5, maximumText);
}

} // namespace

FileWriteStatus writeDocumentTemporary(const Document& document, DocumentFileSink_IF& sink, const std::string& path,
                                       uint64_t& writtenSize)
{
    // Set first, so that a failed open reports a size of 0.
    writtenSize = 0;
    if (!sink.open(path))
        return kFileOpenFailed;
    SinkBuffer buffer(sink);
    bool written = true;
    {
        std::ostream out(&buffer);
        try {
            document.writeToStream(out);
            // Has to happen before the checks below, as a refusal of the last buffered piece only
            // shows here.
            out.flush();
        } catch (const std::exception&) {
            written = false;
        }
        // A write can fail by an exception, by the stream's state or by a piece the sink refused;
        // all three must be ruled out.
        written = written && out.good() && !buffer.failed();
    }
    // Read before any cancel, which drops what was written; callers get the size for failed writes
    // too.
    writtenSize = sink.size();
    if (!written) {
        sink.cancel();
        return kFileWriteFailed;
    }
    // Exactly 2,147,483,647 bytes pass; one more is cancelled as too large.
    if (writtenSize > kMaxDocumentFileSize) {
        sink.cancel();
        return kFileTooLarge;
    }
    return kFileWritten;
}

FileWriteStatus writeDocumentFile(const Document& document, DocumentFileSink_IF& sink, const std::string& path,
                                  uint64_t& writtenSize)
{
    const FileWriteStatus status = writeDocumentTemporary(document, sink, path, writtenSize);
    // Nothing to undo here: the sink was either never opened or already cancelled.
    if (status != kFileWritten)
        return status;
    // A refused commit looks like any failed write in the status; the sink's changedOnDisk() and
    // heldLock() can tell more.
    return sink.commit() ? kFileWritten : kFileWriteFailed;
}

// Runs the complete writer, so it takes the time of producing the whole document, though it stores
// nothing.
uint64_t documentFileSize(const Document& document)
{
    CountingBuffer counted;
    std::ostream out(&counted);
    try {
        document.writeToStream(out);
        out.flush();
    } catch (const std::exception&) {
        // What was counted up to the failure is all there is to tell.
    }
    return counted.count();
}

std::optional<SaveError> saveErrorFor(FileWriteStatus status, const std::string& path, const std::string& sizeText,
                                      const std::string& maximumText)
{
    // The blank before the line feed is the failure texts' own.
    const auto message = [&](const char* tail) {
        return replaceAll(std::string(" \n(maximum allowable size: %MAX%)\n\n") + tail, path, sizeText, maximumText);
    };
    switch (status) {
    case kFileOpenFailed:
        return SaveError{512, message("Unable to open this document to write to it. Do you have permission to write "
                                      "to the file system?")};
    case kFileWriteFailed:
        return SaveError{640, message("Unable to write this document to the file system. Please check if you have "
                                      "enough space. Alternatively, try reducing the document's size by removing "
                                      "some content, then save again. \n\nTIP: Remove large images for a quick size "
                                      "reduction.")};
    case kFileTooLarge:
        return SaveError{263, message("This document is too large to save. Reduce its size by removing some content, "
                                      "then save again. \n\nTIP: Remove large images for a quick size reduction.")};
    // kFileWritten and kFileWriteNone end up here, neither being a failure.
    default:
        return std::nullopt;
    }
}

// Any holder but ThisProgram gets the text about another program, so this is for a commit that did
// give up on a lock.
SaveError heldLockErrorFor(const HeldLock& held, const std::string& path)
{
    const std::string waited = std::to_string(held.waitedSeconds) + " s";
    if (held.holder == LockHolder::ThisProgram)
        return SaveError{640, path + "\n\nAn earlier save of this file is still waiting for the disk; this save "
                                  "waited " + waited + " for it and was not written. Your changes are still in the "
                                  "document.\n\nSave again once the disk answers, or choose Save As to save the "
                                  "document to another file."};
    return SaveError{640, path + "\n\nAnother program has been writing this file for " + waited +
                              " and has not finished, so this document was not saved over it. Your changes are "
                              "still in the document.\n\nSave again once the other program has finished, or choose "
                              "Save As to save the document to another file."};
}

std::optional<std::string> FileSizeWarnings::afterSave(uint64_t size, const std::string& path,
                                                       const std::string& sizeText, const std::string& maximumText)
{
    // Smaller saves return before any count is touched.
    if (size < 1000000000ULL)
        return std::nullopt;
    const std::string head = "\n(maximum allowable size: %MAX%).\n\nThis document is very large";
    const std::string split = "Consider splitting it into multiple documents and/or using smaller sized images.";
    const std::string beyond =
        " If you exceed the maximum size you won't be able to save the document until you have removed some of its "
        "content.";
    uint64_t* counter = nullptr;
    uint64_t every = 0;
    std::string tail;
    // The upper bounds are exclusive: 1,500,000,000 bytes already belong to the middle band.
    if (size < 1500000000ULL) {
        counter = &m_lower;
        every = 10;
        tail = head + ". " + split;
    } else if (size < 1800000000ULL) {
        counter = &m_middle;
        every = 5;
        tail = head + ". " + split + beyond;
    } else {
        counter = &m_upper;
        every = 2;
        tail = head + " and getting close to the maximum allowable file size. " + split + beyond;
    }
    // Counts start at their band's interval, so the first save in a band warns. In the middle band
    // 5 warns, 6 to 9 stay silent and 10 warns again.
    const bool warn = *counter % every == 0;
    // Silent saves count as well, and a document that leaves a band and returns goes on from where
    // that count stood.
    ++*counter;
    if (!warn)
        return std::nullopt;
    return replaceAll(tail, path, sizeText, maximumText);
}

} // namespace Q7_NS
