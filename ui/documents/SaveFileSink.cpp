#include "ui/documents/SaveFileSink.h"

#include "core_engine/foundation/q7_atomic_file.h"

#include <new>

namespace Q7_NS {

SaveFileSink::SaveFileSink(Writing writing) : m_writing(writing) {}
SaveFileSink::~SaveFileSink() = default;

void SaveFileSink::noteFailure()
{
    const std::string reason = m_writer && !m_writer->systemReason().empty() ? m_writer->systemReason()
                                                                             : std::string("File not open");
    m_state = reason;
    // The cancel that follows a failure would bury it.
    if (m_error.empty())
        m_error = reason;
}

bool SaveFileSink::open(const std::string& path)
{
    m_writer = std::make_unique<AtomicFileWriter>(path);
    if (m_expected)
        m_writer->expectTarget(*m_expected);
    if (m_writer->isOpen())
        return true;
    noteFailure();
    return false;
}

bool SaveFileSink::write(const char* data, std::size_t size)
{
    if (!m_writer || !m_writer->isOpen()) {
        noteFailure();
        return false;
    }
    if (m_writing == Writing::AtCommit && m_writer->size() == 0 && m_held.size() + size <= kMostHeldBytes) {
        try {
            m_held.append(data, size);
            return true;
        } catch (const std::bad_alloc&) {
            // What is held goes to the file now, and the rest after it.
        }
    }
    if (writeHeld() && m_writer->write(data, size) && m_writer->flush())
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
    // The held bytes go back to the spare blocks once written, failed or not.
    if (m_writer && writeHeld() && m_writer->commit())
        return true;
    noteFailure();
    if (m_writer)
        m_writer->discard();
    return false;
}

void SaveFileSink::cancel()
{
    m_held.clear();
    if (m_writer)
        m_writer->discard();
    m_state = "Writing canceled by the application";
}

void SaveFileSink::expectOnDisk(const FileStamp& expected)
{
    m_expected = expected;
    if (m_writer)
        m_writer->expectTarget(expected);
}

bool SaveFileSink::changedOnDisk() const { return m_writer && m_writer->targetChanged(); }

FileStamp SaveFileSink::committedStamp() const { return m_writer ? m_writer->committedStamp() : FileStamp{}; }

std::string SaveFileSink::errorString() const
{
    return m_error.empty() ? m_state : m_error;
}

} // namespace Q7_NS
