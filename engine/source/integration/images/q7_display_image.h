#pragma once

#include "integration/canvas/q7_cairo_handles.h"

#include <poppler.h>

#include <memory>

namespace Q7_NS {

/// What a render image hands the canvas: a bitmap (a cairo image surface) or the first
/// page of a PDF document, drawn as vectors. Immutable; shared by an image and its clones.
class DisplayImage {
public:
    /// Takes the surface; null when it is missing or in an error state.
    static std::shared_ptr<const DisplayImage> fromSurface(CairoSurfacePtr surface);
    /// Holds a reference to the page (and through it to its document); null for no page.
    static std::shared_ptr<const DisplayImage> fromPDFPage(PopplerPage* page, double width, double height);

    bool isVector() const { return m_page != nullptr; }
    /// The bitmap, or null for a vector image.
    cairo_surface_t* surface() const { return m_surface.get(); }
    /// The page, or null for a bitmap.
    PopplerPage* page() const { return m_page.get(); }
    /// Pixels of the bitmap, or points of the page.
    double width() const { return m_width; }
    double height() const { return m_height; }

    DisplayImage(CairoSurfacePtr surface, GObjectPtr<PopplerPage> page, double width, double height);

private:
    CairoSurfacePtr m_surface;
    GObjectPtr<PopplerPage> m_page;
    double m_width;
    double m_height;
};

} // namespace Q7_NS
