#include "ui/window/CairoPaintFrame.h"

#include "integration/canvas/q7_cairo_handles.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTransform>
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

bool wholePixels(double pixels) { return std::fabs(pixels - std::round(pixels)) < 1e-6; }

/// Limits the context to the region (widget pixels): whole device pixels at a whole pixel
/// ratio, with no blended edge where the ratio is not whole.
void clipTo(cairo_t* context, const QRegion& region)
{
    cairo_new_path(context);
    for (const QRect& rect : region)
        cairo_rectangle(context, rect.x(), rect.y(), rect.width(), rect.height());
    const cairo_antialias_t antialias = cairo_get_antialias(context);
    cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
    cairo_clip(context);
    cairo_set_antialias(context, antialias);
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
    // keep it and the picture drawn in step.
    const double scale = widget.devicePixelRatioF();
    if (!widget.isVisible() || !wholePixels(dx * scale) || !wholePixels(dy * scale))
        return false;
    if (m_PaintsDirect) {
        // Qt moves the picture on its side only (on xcb the server's copy; the image drawn into
        // keeps the old pixels until a paint covers them): what the last paint left outside its
        // region is no longer to be shown as it stands.
        m_DirectKept = false;
    } else if (!scroll(widget, dx, dy)) {
        return false;
    }
    widget.scroll(dx, dy, widget.rect());
    return true;
}

bool CairoPaintFrame::ready(const QWidget& widget, const QColor& background, cairo_surface_t* picture)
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
        if (picture && cairo_image_surface_get_width(picture) == pixels.width() &&
            cairo_image_surface_get_height(picture) == pixels.height()) {
            // A widget drawn into its window until now (and rendered elsewhere only now) has its
            // picture in the buffer, not in a frame: the drawing that follows adds only what
            // changed since.
            CairoSurfacePtr surface(cairo_image_surface_create_for_data(frame.bits(), CAIRO_FORMAT_ARGB32,
                                                                        frame.width(), frame.height(),
                                                                        static_cast<int>(frame.bytesPerLine())));
            cairo_surface_set_device_scale(surface.get(), scale, scale);
            CairoContextPtr context(cairo_create(surface.get()));
            cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(context.get(), picture, 0.0, 0.0);
            cairo_paint(context.get());
            context.reset();
            cairo_surface_flush(surface.get());
        } else if (!m_Frame.isNull() && m_Frame.devicePixelRatio() == scale) {
            // What was drawn stays where it stood in the window until it is drawn again: a view
            // that grows or shrinks while a bar slides beside it (and keeps still meanwhile)
            // shows its page in place rather than an empty view.
            QPainter painter(&frame);
            painter.drawImage(m_Origin - origin, m_Frame);
        }
        m_Frame = std::move(frame);
    }
    m_Origin = origin;
    m_HasOrigin = true;
    return true;
}

void CairoPaintFrame::paint(QWidget& widget, const QColor& background, const QPaintEvent& event,
                            cairo_surface_t* picture, const std::function<void(cairo_t*)>& draw,
                            const std::function<bool()>& shownAlready)
{
    QPainter painter(&widget);
    if (const Target target = backingStoreTarget(widget, painter); target.image) {
        painter.end();
        // The window keeps the picture: a copy would only double it.
        m_Frame = QImage();
        paintDirect(widget, target, background, event, picture, draw, shownAlready);
        return;
    }
    m_PaintsDirect = false;
    m_DirectKept = false;
    const bool kept = matches(widget);
    if (!ready(widget, background, picture)) {
        painter.fillRect(widget.rect(), background);
        return;
    }
    if (!(kept && shownAlready && shownAlready())) {
        const double scale = m_Frame.devicePixelRatio();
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

CairoPaintFrame::Target CairoPaintFrame::backingStoreTarget(QWidget& widget, QPainter& painter)
{
    Target target;
    QBackingStore* store = widget.backingStore();
    QPaintEngine* engine = painter.isActive() ? painter.paintEngine() : nullptr;
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    // A render or a grab redirects the widget's painter to a device of its own.
    if (!engine || !device || engine->paintDevice() != device || device->devType() != QInternal::Image)
        return target;
    auto* image = static_cast<QImage*>(device);
    if (image->format() == QImage::Format_RGB32)
        target.format = CAIRO_FORMAT_RGB24;
    else if (image->format() == QImage::Format_ARGB32_Premultiplied)
        target.format = CAIRO_FORMAT_ARGB32;
    else
        return target;
    // The painter maps the widget onto the image: a move to the widget's place there and the
    // pixel ratio, nothing else, in whole device pixels.
    const double scale = widget.devicePixelRatioF();
    const QTransform transform = painter.deviceTransform();
    const auto same = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    if (transform.type() > QTransform::TxScale || !same(transform.m11(), scale) || !same(transform.m22(), scale) ||
        !wholePixels(transform.dx()) || !wholePixels(transform.dy()))
        return target;
    target.origin = QPoint(static_cast<int>(std::lround(transform.dx())), static_cast<int>(std::lround(transform.dy())));
    target.pixels = framePixels(widget);
    if (target.pixels.isEmpty() || !image->rect().contains(QRect(target.origin, target.pixels)))
        return target;
    target.scale = scale;
    target.image = image;
    return target;
}

void CairoPaintFrame::paintDirect(QWidget& widget, const Target& target, const QColor& background,
                                  const QPaintEvent& event, cairo_surface_t* picture,
                                  const std::function<void(cairo_t*)>& draw,
                                  const std::function<bool()>& shownAlready)
{
    const Placement placement{target.image->constBits(), target.image->size(), target.origin, target.pixels,
                              target.scale};
    const bool kept = m_PaintsDirect && m_DirectKept && placement == m_Placement;
    const QPoint origin = widget.mapTo(widget.window(), QPoint(0, 0));
    const QPoint moved = m_HasOrigin ? m_Origin - origin : QPoint();
    m_PaintsDirect = true;
    m_DirectKept = false;
    m_Placement = placement;
    m_Origin = origin;
    m_HasOrigin = true;
    if (kept && shownAlready && shownAlready()) {
        m_DirectKept = true;
        return;
    }
    const qsizetype stride = target.image->bytesPerLine();
    uchar* const data = target.image->bits() + target.origin.y() * stride + target.origin.x() * qsizetype(4);
    CairoSurfacePtr surface(cairo_image_surface_create_for_data(data, target.format, target.pixels.width(),
                                                                target.pixels.height(), static_cast<int>(stride)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_surface_set_device_scale(surface.get(), target.scale, target.scale);
    CairoContextPtr context(cairo_create(surface.get()));
    cairo_t* const cr = context.get();
    // Nothing is written where the widget's children or what covers it show. Besides the
    // event's region, the drawing may reach the rest of the widget's own area: what it draws
    // there it has asked Qt to show, and the paint for that finds it in place.
    QRegion own = widget.visibleRegion();
    for (QObject* object : widget.children())
        if (auto* child = qobject_cast<QWidget*>(object); child && !child->isWindow() && child->isVisible())
            own -= child->geometry();
    clipTo(cr, own | event.region());
    {
        // Every pixel of the region is written: on xcb the image holds the picture as it stood
        // before Qt last moved it (that move was made on the server's copy), and a region left
        // alone would show that. The buffer holds the picture without the overlay, which the
        // drawing adds; a buffer of another size (a view resized while it draws nothing) stands
        // where it stood in the window, as the view last showed it.
        cairo_save(cr);
        clipTo(cr, event.region());
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        double pictureScaleX = 0.0;
        double pictureScaleY = 0.0;
        if (picture)
            cairo_surface_get_device_scale(picture, &pictureScaleX, &pictureScaleY);
        const bool usable = picture && pictureScaleX == target.scale && pictureScaleY == target.scale;
        const bool fits = usable && cairo_image_surface_get_width(picture) == target.pixels.width() &&
                          cairo_image_surface_get_height(picture) == target.pixels.height();
        if (!fits) {
            cairo_set_source_rgb(cr, background.redF(), background.greenF(), background.blueF());
            cairo_paint(cr);
        }
        if (usable) {
            const QPoint at = fits ? QPoint() : moved;
            cairo_set_source_surface(cr, picture, at.x(), at.y());
            cairo_paint(cr);
        }
        cairo_restore(cr);
    }
    draw(cr);
    context.reset();
    cairo_surface_flush(surface.get());
    m_DirectKept = true;
}

} // namespace Q7_NS
