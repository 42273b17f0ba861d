#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

#include <cairo.h>

#include <functional>

class QPaintEvent;
class QWidget;

namespace Q7_NS {

/// The image a widget's cairo drawing goes into, kept between paints at the widget's device
/// pixels, so that a pass that repaints a few regions leaves the rest as it was.
class CairoPaintFrame {
public:
    /// Paints the widget: `draw` gets a cairo context on the frame (made anew when the widget's
    /// size or pixel ratio changed: filled with the background, with the old frame's picture
    /// where it stood in the window at the same ratio), then the event's region of the
    /// frame goes to the widget. A frame that cannot be made leaves the widget plain background.
    void paint(QWidget& widget, const QColor& background, const QPaintEvent& event,
               const std::function<void(cairo_t*)>& draw);

    /// Whether the frame is made for the widget's present size and pixel ratio (what it holds
    /// can be shown as it stands).
    bool matches(const QWidget& widget) const;

    /// Moves the frame's picture by whole widget pixels (y down), as QWidget::scroll moves the
    /// window's; what comes into view keeps stale pixels until it is drawn. False, with nothing
    /// moved, for a frame that does not match the widget or a move that keeps none of it.
    bool scroll(const QWidget& widget, int dx, int dy);
    /// Moves the frame's picture and the one the window shows of the widget alike, leaving the
    /// widget's children where they are; Qt asks for the part that came into view (or, where it
    /// cannot move the window's pixels, for the whole widget, which the frame then shows as
    /// moved). False, with nothing moved, for a hidden widget or a move the two could not make
    /// alike (not whole device pixels).
    bool scrollWithWidget(QWidget& widget, int dx, int dy);

private:
    bool ready(const QWidget& widget, const QColor& background);

    QImage m_Frame;
    /// Where the widget stood in its window when the frame was last drawn to it.
    QPoint m_Origin;
};

} // namespace Q7_NS
