#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <cairo.h>

#include <functional>

class QPaintEvent;
class QPainter;
class QWidget;

namespace Q7_NS {

/// Where a widget's cairo drawing goes: straight into its window's backing store when the
/// widget paints there, else into an image of the widget kept between paints, so that a pass
/// that repaints a few regions leaves the rest as it was.
class CairoPaintFrame {
public:
    /// Paints the widget. `picture` (may be null) is the widget's picture as last drawn, a y-down
    /// image surface at the widget's device pixels with their scale set: what a paint shows first
    /// where it has nothing else (a region the window lost, a new frame). `shownAlready` (may be
    /// empty) is asked only while what the last paint drew still stands where this one shows it:
    /// true skips `draw`. Otherwise `draw` gets a cairo context on the window's pixels or on the
    /// frame (made anew when the widget's size or pixel ratio changed: filled with the background,
    /// with the old frame's picture where it stood in the window at the same ratio), and the
    /// event's region of the frame then goes to the widget. A widget neither can be made for is
    /// left plain background.
    void paint(QWidget& widget, const QColor& background, const QPaintEvent& event, cairo_surface_t* picture,
               const std::function<void(cairo_t*)>& draw, const std::function<bool()>& shownAlready = {});

    /// Whether an image of the widget is kept besides the window's own (a widget painted into
    /// something other than its window's backing store: rendered, grabbed, or on a platform whose
    /// store is no image this can draw into).
    bool keepsCopy() const { return !m_Frame.isNull(); }

    /// Moves the frame's picture by whole widget pixels (y down), as QWidget::scroll moves the
    /// window's; what comes into view keeps stale pixels until it is drawn. False, with nothing
    /// moved, for a frame that does not match the widget or a move that keeps none of it.
    bool scroll(const QWidget& widget, int dx, int dy);
    /// Moves the picture the window shows of the widget (and the frame's, where one is kept),
    /// leaving the widget's children where they are; Qt asks for the part that came into view
    /// (or, where it cannot move the window's pixels, for the whole widget, which then shows the
    /// picture as moved). False, with nothing moved, for a hidden widget, one not painted yet,
    /// or a move the two could not make alike (not whole device pixels).
    bool scrollWithWidget(QWidget& widget, int dx, int dy);

private:
    /// Where the window's backing store holds the widget's pixels for this paint.
    struct Target {
        QImage* image = nullptr;
        cairo_format_t format = CAIRO_FORMAT_INVALID;
        /// The widget's top left in the image, and its size there, in device pixels.
        QPoint origin;
        QSize pixels;
        double scale = 1.0;
    };
    /// Where the widget's last paint into the backing store went.
    struct Placement {
        const uchar* bits = nullptr;
        QSize imageSize;
        QPoint origin;
        QSize pixels;
        double scale = 0.0;
        bool operator==(const Placement&) const = default;
    };

    /// The backing store image this paint goes into; none when the painter goes elsewhere or
    /// the image is not one cairo can draw into as it stands.
    static Target backingStoreTarget(QWidget& widget, QPainter& painter);
    bool matches(const QWidget& widget) const;
    bool ready(const QWidget& widget, const QColor& background, cairo_surface_t* picture);
    void paintDirect(QWidget& widget, const Target& target, const QColor& background, const QPaintEvent& event,
                     cairo_surface_t* picture, const std::function<void(cairo_t*)>& draw,
                     const std::function<bool()>& shownAlready);

    QImage m_Frame;
    /// Where the widget stood in its window when it was last drawn.
    QPoint m_Origin;
    bool m_HasOrigin = false;
    /// Set by a paint into the backing store; cleared when its pixels may no longer be what that
    /// paint left (a move of the window's picture keeps Qt's side of it only, on xcb).
    bool m_DirectKept = false;
    bool m_PaintsDirect = false;
    Placement m_Placement;
};

} // namespace Q7_NS
