/*
 * Puts a document's bytes into a file through an AtomicFileWriter, either as they come or held in
 * memory until the commit. The order is open, writes, then commit or cancel; a write or commit
 * before open fails. A failure sets m_failed for good, after which writes and commits are refused.
 * Until the writer exists, the queries that need it answer with empty values.
 */
#include "ui/documents/SaveFileSink.h"

#include "core_engine/foundation/q7_atomic_file.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace Q7_NS {

SaveFileSink::SaveFileSink(Writing writing) : m_writing(writing) {}
SaveFileSink::~SaveFileSink() = default;

void SaveFileSink::noteFailure()
{
    // The fixed text covers a write or commit before open(), when there is no writer to ask.
    noteFailure(m_writer && !m_writer->systemReason().empty() ? m_writer->systemReason()
                                                              : std::string("File not open"));
}

void SaveFileSink::noteFailure(const std::string& reason)
{
    m_failed = true;
    m_state = reason;
    // The cancel that follows a failure would bury it.
    if (m_error.empty())
        m_error = reason;
}

bool SaveFileSink::open(const std::string& path)
{
    m_path = path;
    m_opened = true;
    return m_writing == Writing::AtCommit || openWriter();
}

bool SaveFileSink::openWriter()
{
    m_writer = std::make_unique<AtomicFileWriter>(m_path);
    // An expectation set before the writer exists waits in m_expected until here; expectOnDisk()
    // hands later ones straight on.
    if (m_expected)
        m_writer->expectTarget(*m_expected);
    if (m_lockPatienceMs)
        m_writer->setLockPatience(*m_lockPatienceMs);
    if (m_writer->isOpen())
        return true;
    // With AtCommit this runs inside commit(), so failedAtOpen() can turn true long after open()
    // returned true.
    m_openFailed = true;
    noteFailure();
    return false;
}

bool SaveFileSink::write(const char* data, std::size_t size)
{
    if (!m_opened || m_failed) {
        if (!m_failed)
            noteFailure();
        return false;
    }
    if (m_writing == Writing::AtCommit) {
        try {
            m_held.append(data, size);
            return true;
        } catch (const std::bad_alloc&) {
            // Nothing of this call was added; the save fails, telling why, the target untouched.
            noteFailure(std::strerror(ENOMEM));
            return false;
        }
    }
    if (m_writer && m_writer->write(data, size) && m_writer->flush())
        return true;
    noteFailure();
    return false;
}

bool SaveFileSink::writeHeld()
{
    return m_held.drain([this](const char* data, std::size_t size) {
        return m_writer->write(data, size) && m_writer->flush();
    });
}

uint64_t SaveFileSink::size() const
{
    return (m_writer ? m_writer->size() : 0u) + m_held.size();
}

bool SaveFileSink::commit()
{
    if (!m_opened || m_failed) {
        // m_failed is never reset, so the held bytes can no longer reach the file.
        m_held.clear();
        if (!m_failed)
            noteFailure();
        return false;
    }
    // Here, on the worker, is where the disk is first touched for a file written AtCommit: the
    // link followed, the leftovers swept, the temporary made and locked. The held bytes go back
    // to the spare blocks once written, failed or not.
    if (!m_writer && !openWriter()) {
        m_held.clear();
        return false;
    }
    if (writeHeld() && m_writer->commit())
        return true;
    // One call covers a refused write and a failed commit; the writer's reason is taken before
    // discard() runs on it.
    noteFailure();
    m_writer->discard();
    return false;
}

void SaveFileSink::cancel()
{
    m_held.clear();
    if (m_writer)
        m_writer->discard();
    // Goes to m_state alone: errorString() prefers m_error, so an earlier failure still shows.
    m_state = "Writing canceled by the application";
}

void SaveFileSink::expectOnDisk(const SeenFile& expected)
{
    m_expected = expected;
    if (m_writer)
        m_writer->expectTarget(expected);
}

bool SaveFileSink::changedOnDisk() const { return m_writer && m_writer->targetChanged(); }

FileStamp SaveFileSink::committedStamp() const { return m_writer ? m_writer->committedStamp() : FileStamp{}; }

SeenFile SaveFileSink::committedFile() const { return m_writer ? m_writer->committedFile() : SeenFile{}; }

HeldLock SaveFileSink::heldLock() const
{
    if (!m_writer)
        return {};
    const int patienceMs = m_lockPatienceMs.value_or(AtomicFileWriter::kLockPatienceMs);
    // Rounded up to whole seconds: 1 ms gives 1, 1500 ms gives 2499 / 1000 = 2, and 2000 ms stays
    // 2.
    return HeldLock{m_writer->lockHeldBy(), (patienceMs + 999) / 1000};
}

std::string SaveFileSink::errorString() const
{
    return m_error.empty() ? m_state : m_error;
}

} // namespace Q7_NS
