#pragma once

// The document view as the screen shows it, and how two such frames differ: for the window
// tests that check a paint left nothing stale behind.

#include <QImage>

#include <string>

class QWidget;

namespace pw_test {

/// The widget as the screen shows it: the window's backing store, which holds only what the
/// paints the widget asked for put there.
QImage onScreen(QWidget& widget);

/// Empty when the frames are alike (no channel of a pixel apart by more than `tolerance`);
/// else how many pixels differ and the rectangle that holds them.
std::string frameDifference(const QImage& shown, const QImage& fresh, int tolerance = 0);

} // namespace pw_test
