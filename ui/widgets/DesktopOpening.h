#pragma once

#include "core_engine/foundation/q7_seam.h"

#include <QString>

#include <functional>

class QUrl;
class QWidget;

namespace Q7_NS {

/// The program that hands an address to the desktop's program for it, run as "PROGRAM ADDRESS"
/// and ending with a non-zero code when nothing took the address. Empty: the desktop's own
/// (xdg-open where installed, else Qt's desktop services); a test installs one that fails.
struct DesktopOpener {
    QString program;
};

using DesktopOpenerSeam = Seam<DesktopOpener>;

/// Hands an address to the desktop's program for it (a browser, a mail program, a viewer).
/// When no program takes it, the user is told so, with the address selectable for copying,
/// rather than the click doing nothing. The opener runs beside the program: its failure is
/// told once it ends, in an alert that blocks no window and takes no keyboard, and true means
/// only that it was started. `open` stands in for the desktop in tests, its answer told at
/// once: a refusal is an alert over the window, shown with `open()`, and false.
bool openOnDesktop(const QUrl& url, QWidget* parent, const std::function<bool(const QUrl&)>& open = {});

} // namespace Q7_NS
