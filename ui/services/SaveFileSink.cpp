#include "ui/services/SaveFileSink.h"

#include "ui/services/SaveTemporaries.h"

namespace Q7_NS {

struct SaveFileSink::File {
    std::unique_ptr<SaveTemporary> temporary;
    /// What errorString gives when no failure was noted.
    std::string state = "Unknown error";
};

SaveFileSink::SaveFileSink() : m_file(std::make_unique<File>()) {}
SaveFileSink::~SaveFileSink() = default;

void SaveFileSink::noteFailure(const std::string& reason)
{
    m_file->state = reason;
    // The cancel that follows a failure would bury it.
    if (m_error.empty())
        m_error = reason;
}

bool SaveFileSink::open(const std::string& path)
{
    std::string reason;
    m_file->temporary = SaveTemporary::create(path, reason);
    if (m_file->temporary)
        return true;
    noteFailure(reason);
    return false;
}

bool SaveFileSink::write(const char* data, std::size_t size)
{
    // Unbuffered, so that a write the system cuts short (a full disk) is seen and tried again
    // with the rest: only that try fails with the system's reason (ENOSPC, EFBIG).
    std::string reason;
    if (m_file->temporary && m_file->temporary->write(data, size, reason))
        return true;
    noteFailure(m_file->temporary ? reason : "File not open");
    return false;
}

uint64_t SaveFileSink::size() const
{
    return m_file->temporary ? m_file->temporary->size() : 0u;
}

bool SaveFileSink::commit()
{
    std::string reason;
    if (m_file->temporary && m_file->temporary->commit(reason))
        return true;
    noteFailure(m_file->temporary ? reason : "File not open");
    return false;
}

void SaveFileSink::cancel()
{
    if (m_file->temporary)
        m_file->temporary->cancel();
    m_file->state = "Writing canceled by the application";
}

std::string SaveFileSink::errorString() const
{
    return m_error.empty() ? m_file->state : m_error;
}

} // namespace Q7_NS
