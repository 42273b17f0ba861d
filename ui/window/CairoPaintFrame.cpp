#include "ui/window/CairoPaintFrame.h"

#include "integration/canvas/q7_cairo_handles.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <utility>

namespace Q7_NS {

namespace {

QSize framePixels(const QWidget& widget)
{
    const double scale = widget.devicePixelRatioF();
    return QSize(static_cast<int>(std::ceil(widget.width() * scale)),
                 static_cast<int>(std::ceil(widget.height() * scale)));
}

} // namespace

bool CairoPaintFrame::matches(const QWidget& widget) const
{
    return !m_Frame.isNull() && m_Frame.size() == framePixels(widget) &&
           m_Frame.devicePixelRatio() == widget.devicePixelRatioF();
}

bool CairoPaintFrame::ready(const QWidget& widget, const QColor& background)
{
    const double scale = widget.devicePixelRatioF();
    const QSize pixels = framePixels(widget);
    if (pixels.isEmpty())
        return false;
    const QPoint origin = widget.mapTo(widget.window(), QPoint(0, 0));
    if (m_Frame.size() != pixels || m_Frame.devicePixelRatio() != scale) {
        QImage frame(pixels, QImage::Format_ARGB32_Premultiplied);
        if (frame.isNull())
            return false;
        frame.setDevicePixelRatio(scale);
        frame.fill(background);
        // What was drawn stays where it stood in the window until it is drawn again: a view
        // that grows or shrinks while a bar slides beside it (and keeps still meanwhile) shows
        // its page in place rather than an empty view.
        if (!m_Frame.isNull() && m_Frame.devicePixelRatio() == scale) {
            QPainter painter(&frame);
            painter.drawImage(m_Origin - origin, m_Frame);
        }
        m_Frame = std::move(frame);
    }
    m_Origin = origin;
    return true;
}

void CairoPaintFrame::paint(QWidget& widget, const QColor& background, const QPaintEvent& event,
                            const std::function<void(cairo_t*)>& draw)
{
    QPainter painter(&widget);
    if (!ready(widget, background)) {
        painter.fillRect(widget.rect(), background);
        return;
    }
    const double scale = m_Frame.devicePixelRatio();
    {
        // cairo's ARGB32 is Qt's premultiplied ARGB32: both are native-endian 32-bit words.
        CairoSurfacePtr surface(cairo_image_surface_create_for_data(m_Frame.bits(), CAIRO_FORMAT_ARGB32,
                                                                    m_Frame.width(), m_Frame.height(),
                                                                    static_cast<int>(m_Frame.bytesPerLine())));
        cairo_surface_set_device_scale(surface.get(), scale, scale);
        CairoContextPtr context(cairo_create(surface.get()));
        draw(context.get());
        context.reset();
        cairo_surface_flush(surface.get());
    }
    painter.setClipRegion(event.region());
    painter.drawImage(QPoint(0, 0), m_Frame);
}

} // namespace Q7_NS
