#pragma once

#include <string>
#include <vector>

namespace Q7_NS {

/// The last resort for an exception nothing handles: reports the stack in a modal panel
/// (on standard error as well, and only there without a display) and ends the process
/// with status 1. Contacts no outside service.
class ExceptionDelegate {
public:
    /// Makes the report the process's terminate handler; call at start-up, before the
    /// QApplication exists. Installing again changes nothing.
    static void install();
    /// Runs QApplication::exec so that an exception leaving the event loop reaches the
    /// report rather than ending the process silently; returns exec's result.
    static int runEventLoop() noexcept;

    /// Builds the report of the current stack, shows it and exits with status 1.
    [[noreturn]] static void reportAndExit();

    /// The report text of a captured stack: its symbol names, one frame a line, or
    /// "No stack trace available." when there is none.
    static std::string reportText(const std::vector<void*>& frames);
    /// One line naming the exception being handled ("<type>: <message>"), or an empty
    /// string when no exception is being handled (std::terminate called directly).
    static std::string currentExceptionSummary();
};

} // namespace Q7_NS
