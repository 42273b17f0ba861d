#pragma once

#include <functional>

class QUrl;
class QWidget;

namespace Q7_NS {

/// Hands an address to the desktop's program for it (a browser, a mail program, a viewer).
/// When no program takes it, the user is told so, with the address selectable for copying,
/// rather than the click doing nothing. `open` stands in for the desktop in tests.
bool openOnDesktop(const QUrl& url, QWidget* parent, const std::function<bool(const QUrl&)>& open = {});

} // namespace Q7_NS
