/*
 * Builds the two kinds of display image, bitmap or PDF page, through factories that return null
 * for unusable input and leave the other kind's handle null, which is what isVector() relies on.
 */
#include "integration/images/q7_display_image.h"

#include "integration/images/q7_poppler.h"

namespace Q7_NS {

DisplayImage::DisplayImage(CairoSurfacePtr surface, GObjectPtr<PopplerPage> page, double width, double height)
    : m_surface(std::move(surface)), m_page(std::move(page)), m_width(width), m_height(height)
{
}

std::shared_ptr<const DisplayImage> DisplayImage::fromSurface(CairoSurfacePtr surface)
{
    if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Cairo reports 0 for a surface that is not an image surface, so those are refused below too.
    const double width = cairo_image_surface_get_width(surface.get());
    const double height = cairo_image_surface_get_height(surface.get());
    if (width <= 0 || height <= 0)
        return nullptr;
    return std::make_shared<const DisplayImage>(std::move(surface), nullptr, width, height);
}

std::shared_ptr<const DisplayImage> DisplayImage::fromPDFPage(PopplerPage* page, double width, double height)
{
    if (!page)
        return nullptr;
    // The caller keeps its own reference; this extra one belongs to the GObjectPtr.
    poppler().objectRef(page);
    return std::make_shared<const DisplayImage>(nullptr, GObjectPtr<PopplerPage>(page), width, height);
}

} // namespace Q7_NS
