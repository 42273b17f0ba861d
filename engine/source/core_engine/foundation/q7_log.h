#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Q7_NS {

/// Writes one line to the system log at error priority. The format is printf-style and by
/// convention names "Class::method()", what happened, and ends with ", line %d" (__LINE__).
void q7Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Replaces where log lines go (syslog by default); an empty function restores syslog.
/// Returns the previous sink.
using LogSink = std::function<void(const std::string&)>;
LogSink setLogSink(LogSink sink);

/// Collects the log lines written while it lives instead of sending them to syslog (tests).
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    /// True when some captured line contains the given text.
    bool contains(const std::string& text) const;

private:
    std::vector<std::string> m_lines;
    LogSink m_previous;
};

} // namespace Q7_NS
