/*
 * Checks what is reported when an exception goes uncaught or the program terminates without one. A
 * process that ends this way cannot be examined from within, so these cases run a separate probe
 * program through the shell and read its exit status and output. The report text, demangling,
 * symbol lookup and modal panel are tested directly in this process.
 */
#include "ui/shell/ExceptionDelegate.h"

#include "support/qt_test_application.h"
#include "ui/shell/ExceptionReportPanelController.h"
#include "ui/shell/StackTrace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

using namespace Q7_NS;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

struct ProbeRun {
    // Stays -1 when the pipe cannot be opened or the command does not exit normally, so neither
    // case can pass for status 1.
    int exitStatus = -1;
    std::string output;
};

/// Runs the probe with QT_QPA_PLATFORM=offscreen (inherited), standard error captured;
/// `environment` is prefixed to the shell command ("NAME=value ...").
ProbeRun runProbe(const std::string& argument, const std::string& environment = "")
{
    // The assignment stands before the quoted program, so the shell applies it to the probe alone.
    // popen carries only standard output, hence the redirection.
    const std::string command = environment + " '" + PW_EXCEPTION_PROBE + "' " + argument + " 2>&1";
    ProbeRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    size_t count = 0;
    // Reading to the end before pclose() keeps the probe from blocking on a full pipe.
    while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), count);
    const int status = pclose(pipe);
    if (WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    return run;
}

} // namespace

TEST(ExceptionReport, UncaughtExceptionExitsWithStatus1AndATraceNamingMain)
{
    struct Case {
        const char* name;
        const char* argument;
        const char* environment;
    };
    const Case cases[] = {
        {"thrown from main", "", ""},
        {"thrown inside the Qt event loop", "event-loop", ""},
        // The probe exports its symbols, so the loader names main without addr2line.
        {"without addr2line", "", "PATH=/nonexistent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProbeRun run = runProbe(c.argument, c.environment);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_THAT(run.output, HasSubstr("Uncaught exception: std::runtime_error: probe failure"));
        // The space or bracket after main keeps longer names that merely begin with "main" from
        // matching.
        EXPECT_THAT(run.output, ContainsRegex("#[0-9]+  main[ (]"));
    }
}

TEST(ExceptionReport, TerminateWithoutAnExceptionStillReportsTheStack)
{
    const ProbeRun run = runProbe("terminate");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_THAT(run.output, Not(HasSubstr("Uncaught exception")));
    EXPECT_THAT(run.output, ContainsRegex("#[0-9]+  main[ (]"));
}

TEST(ExceptionReport, EmptyStackReadsNoStackTraceAvailable)
{
    EXPECT_EQ(ExceptionDelegate::reportText({}), "No stack trace available.");
}

TEST(ExceptionReport, NamesAreDemangled)
{
    EXPECT_EQ(StackTrace::demangle("_ZN2Q713ExceptionTest3runEv"), "Q7::ExceptionTest::run()");
    EXPECT_EQ(StackTrace::demangle("main"), "main");
}

TEST(ExceptionReport, UnknownAddressIsNamedWithQuestionMarks)
{
    const std::vector<std::string> lines = StackTrace::symbolise({reinterpret_cast<void*>(0x10)});
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0], "#0  ??");
}

TEST(ExceptionReportPanel, ShowsTheTraceUntilQuit)
{
    pw_test::qtTestApplication();
    ExceptionReportPanelController panel;
    panel.setStackTrace(QStringLiteral("#0  failDeepInside()\n#1  main"));
    EXPECT_EQ(panel.stackTrace(), QStringLiteral("#0  failDeepInside()\n#1  main"));
    bool shownWhilePressed = false;
    // Queued before runModal() blocks, this runs inside the panel's own event loop, and its click
    // is what lets runModal() return.
    QTimer::singleShot(0, [&] {
        shownWhilePressed = panel.isVisible();
        panel.quitButton()->click();
    });
    panel.runModal();
    EXPECT_TRUE(shownWhilePressed);
    EXPECT_FALSE(panel.isVisible());
}
