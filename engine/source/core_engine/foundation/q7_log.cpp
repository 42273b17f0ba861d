/*
 * Formats printf-style messages into one string and passes it to a process-wide replaceable sink,
 * or to syslog while none is set; a capture swaps in its own sink and puts the previous one back
 * when destroyed, so nested captures must end in reverse order.
 */
#include "core_engine/foundation/q7_log.h"

#include <cstdarg>
#include <cstdio>
#include <syslog.h>
#include <utility>

namespace Q7_NS {

namespace {

LogSink& currentSink()
{
    static LogSink sink;
    return sink;
}

} // namespace

void q7Log(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0)
        return;

    std::string line;
    if (static_cast<size_t>(length) < sizeof buffer) {
        line.assign(buffer, static_cast<size_t>(length));
    } else {
        // A 1024-character message already comes here, since the terminator needs a byte too: 1025
        // are made, then cut to 1024.
        line.resize(static_cast<size_t>(length) + 1);
        // The first pass used up the argument list.
        va_start(args, format);
        std::vsnprintf(line.data(), line.size(), format, args);
        va_end(args);
        line.resize(static_cast<size_t>(length));
    }

    if (const LogSink& sink = currentSink()) {
        sink(line);
        return;
    }
    syslog(LOG_ERR, "%s", line.c_str());
}

LogSink setLogSink(LogSink sink)
{
    return std::exchange(currentSink(), std::move(sink));
}

ScopedLogCapture::ScopedLogCapture()
    : m_previous(setLogSink([this](const std::string& line) { m_lines.push_back(line); }))
{
}

ScopedLogCapture::~ScopedLogCapture()
{
    setLogSink(std::move(m_previous));
}

bool ScopedLogCapture::contains(const std::string& text) const
{
    for (const std::string& line : m_lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace Q7_NS
