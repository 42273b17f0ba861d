#pragma once

// The one QApplication of a desktop-layer test binary. Header only, so that the engine's
// suites, which link no Qt, are not touched by it.
#include <QApplication>

namespace pw_test {

/// Made on first call and kept for the whole run (widgets must not outlive it, and it must
/// not be destroyed before them at exit). The suites run with QT_QPA_PLATFORM=offscreen.
inline QApplication& qtTestApplication()
{
    static int argc = 1;
    static char name[] = "pw_desktop_tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}

} // namespace pw_test
