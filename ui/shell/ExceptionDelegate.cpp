#include "ui/shell/ExceptionDelegate.h"

#include "ui/shell/ExceptionReportPanelController.h"
#include "ui/shell/StackTrace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QThread>

#include <cxxabi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace Q7_NS {

namespace {

constexpr const char* kNoStackTrace = "No stack trace available.";

void terminateHandler()
{
    ExceptionDelegate::reportAndExit();
}

/// The panel needs a widget application on this thread with a real display; the offscreen
/// and minimal platforms show nothing to a user.
bool canShowPanel()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void writeToStandardError(const std::string& summary, const std::string& report)
{
    std::fputs("Pagewick Vuzuzuzaz ended after an error it could not recover from.\n", stderr);
    if (!summary.empty())
        std::fprintf(stderr, "Uncaught exception: %s\n", summary.c_str());
    std::fprintf(stderr, "%s\n", report.c_str());
    std::fflush(stderr);
}

} // namespace

void ExceptionDelegate::install()
{
    std::set_terminate(&terminateHandler);
}

int ExceptionDelegate::runEventLoop() noexcept
{
    // Being noexcept, this frame turns any exception that leaves exec into a call of the
    // terminate handler, with the stack still standing below it.
    install();
    return QApplication::exec();
}

void ExceptionDelegate::reportAndExit()
{
    // A second failure while reporting (on this or another thread) must not loop.
    static std::atomic<bool> reporting{false};
    if (reporting.exchange(true)) {
        std::fputs("Pagewick Vuzuzuzaz ended after an error while reporting an error.\n", stderr);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    try {
        const std::string summary = currentExceptionSummary();
        const std::string report = reportText(StackTrace::capture());
        writeToStandardError(summary, report);
        if (canShowPanel()) {
            ExceptionReportPanelController& panel = ExceptionReportPanelController::sharedInstance();
            panel.setExceptionSummary(QString::fromStdString(summary));
            panel.setStackTrace(QString::fromStdString(report));
            panel.runModal();
        }
    } catch (...) {
        std::fputs("Pagewick Vuzuzuzaz could not build its error report.\n", stderr);
    }
    // Whatever state the program is in, running static destructors could fail again.
    std::fflush(nullptr);
    std::_Exit(1);
}

std::string ExceptionDelegate::reportText(const std::vector<void*>& frames)
{
    const std::vector<std::string> lines = StackTrace::symbolise(frames);
    if (lines.empty())
        return kNoStackTrace;
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    text.pop_back();
    return text;
}

std::string ExceptionDelegate::currentExceptionSummary()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return {};
    const std::type_info* type = abi::__cxa_current_exception_type();
    const std::string typeName = type ? StackTrace::demangle(type->name()) : std::string("unknown type");
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return typeName + ": " + e.what();
    } catch (...) {
        return typeName;
    }
}

} // namespace Q7_NS
