// Ends with an exception that nothing catches, so that a test can read the report: with no
// argument straight from main, with "event-loop" from a timer inside the guarded Qt loop,
// with "terminate" through std::terminate without any exception.
#include "ui/shell/ExceptionDelegate.h"

#include <QApplication>
#include <QTimer>

#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

// Throws only conditionally and is never inlined, so that the compiler keeps the call on
// main's ordinary path rather than in a separate cold block the dynamic symbols don't name.
__attribute__((noinline)) void failDeepInside(int argc)
{
    if (argc < 1000)
        throw std::runtime_error("probe failure");
}

} // namespace

int main(int argc, char** argv)
{
    Q7_NS::ExceptionDelegate::install();
    if (argc > 1 && std::strcmp(argv[1], "terminate") == 0)
        std::terminate();
    if (argc > 1 && std::strcmp(argv[1], "event-loop") == 0) {
        QApplication application(argc, argv);
        QTimer::singleShot(0, [argc] { failDeepInside(argc); });
        return Q7_NS::ExceptionDelegate::runEventLoop();
    }
    failDeepInside(argc);
    return 0;
}
