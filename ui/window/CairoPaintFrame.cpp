#include "ui/window/CairoPaintFrame.h"

#include "integration/canvas/q7_cairo_handles.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

bool CairoPaintFrame::scroll(const QWidget& widget, int dx, int dy)
{
    if (!matches(widget))
        return false;
    const double scale = m_Frame.devicePixelRatio();
    const int width = m_Frame.width();
    const int height = m_Frame.height();
    const int x = static_cast<int>(std::lround(dx * scale));
    const int y = static_cast<int>(std::lround(dy * scale));
    if (std::abs(x) >= width || std::abs(y) >= height)
        return false;
    if (x == 0 && y == 0)
        return true;
    constexpr int kPixelBytes = 4;
    const std::size_t kept = static_cast<std::size_t>(width - std::abs(x)) * kPixelBytes;
    const std::size_t from = static_cast<std::size_t>(std::max(0, -x)) * kPixelBytes;
    const std::size_t to = static_cast<std::size_t>(std::max(0, x)) * kPixelBytes;
    uchar* const data = m_Frame.bits();
    const qsizetype stride = m_Frame.bytesPerLine();
    const auto moveRow = [&](int row) {
        std::memmove(data + row * stride + to, data + (row - y) * stride + from, kept);
    };
    // Rows are moved away from the side they move towards, so none is read after it was
    // written over.
    if (y > 0)
        for (int row = height - 1; row >= y; --row)
            moveRow(row);
    else
        for (int row = 0; row < height + y; ++row)
            moveRow(row);
    return true;
}

bool CairoPaintFrame::scrollWithWidget(QWidget& widget, int dx, int dy)
{
    // The window's backing store moves by the device pixels nearest the move: only whole ones
    // keep it and the frame in step.
    const double scale = widget.devicePixelRatioF();
    const auto whole = [](double pixels) { return std::fabs(pixels - std::round(pixels)) < 1e-6; };
    if (!widget.isVisible() || !whole(dx * scale) || !whole(dy * scale) || !scroll(widget, dx, dy))
        return false;
    widget.scroll(dx, dy, widget.rect());
    return true;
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
