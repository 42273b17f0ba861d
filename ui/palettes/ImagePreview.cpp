/*
 * Renders a picture's display form into a QImage by letting cairo draw straight into the image's
 * own pixels. The target size is settled first, then a cairo surface is wrapped around the pixel
 * buffer, and either poppler draws a vector page or a ready surface is painted. The surface is
 * flushed before the image is returned.
 */
#include "ui/palettes/ImagePreview.h"

#include "integration/images/q7_display_image.h"
#include "integration/images/q7_poppler.h"

#include "core_engine/render/q7_render_image_if.h"

#include <QImage>

#include <algorithm>

namespace Q7_NS {

QImage imagePreview(const RenderImage_IF& image, int side)
{
    const DisplayImage* display = image.getDisplayImage(kDefaultDisplayQuality);
    if (!display || display->width() <= 0.0 || display->height() <= 0.0 || side <= 0)
        return {};
    const double longer = std::max(display->width(), display->height());
    // Pictures only shrink: 400 by 200 with side 100 gets scale 0.25, while 80 by 40 keeps scale
    // 1.
    const double scale = longer > side ? side / longer : 1.0;
    // A thin picture could truncate to nothing: 1000 by 2 at side 100 has height 0.2, which
    // becomes 1.
    const int width = std::max(1, static_cast<int>(display->width() * scale));
    const int height = std::max(1, static_cast<int>(display->height() * scale));
    QImage preview(width, height, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    // cairo's ARGB32 is Qt's premultiplied ARGB32 in the machine's byte order.
    CairoSurfacePtr target(cairo_image_surface_create_for_data(preview.bits(), CAIRO_FORMAT_ARGB32, width, height,
                                                               static_cast<int>(preview.bytesPerLine())));
    if (cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    {
        CairoContextPtr cairo(cairo_create(target.get()));
        cairo_scale(cairo.get(), scale, scale);
        if (display->isVector()) {
            poppler().pageRender(display->page(), cairo.get());
        } else {
            cairo_set_source_surface(cairo.get(), display->surface(), 0.0, 0.0);
            // The filter belongs to the source pattern, so it is set after the source.
            cairo_pattern_set_filter(cairo_get_source(cairo.get()), CAIRO_FILTER_GOOD);
            cairo_paint(cairo.get());
        }
    }
    cairo_surface_flush(target.get());
    return preview;
}

} // namespace Q7_NS
