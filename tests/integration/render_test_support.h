#pragma once

#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/styles/q7_colour.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_handles.h"
#include "integration/canvas/q7_cairo_render_context.h"
#include "integration/canvas/q7_cairo_targets.h"
#include "support/commands.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pw_test {

/// A colour made through the installed colour manager (lcms2, as the suites start the engine).
Q7_NS::ColourVal rgb(double red, double green, double blue);

/// A closed rectangle as a region, and its frame as the view builds it.
Q7_NS::PWRegionDef rectangleRegion(const Q7_NS::PWBounds& bounds);
Q7_NS::PWPolyLineDef frameOf(const Q7_NS::PWBounds& bounds);
Q7_NS::PWBounds box(double x0, double y0, double x1, double y1);

/// An unpremultiplied pixel.
struct Pixel {
    int red = 0, green = 0, blue = 0, alpha = 0;
};

/// A pixel of an ARGB32 surface, unpremultiplied; (column, row) from the top-left.
Pixel pixelAt(cairo_surface_t* surface, int column, int row);

/// A transparent ARGB32 image of width x height pixels drawn through a borrowed-context
/// canvas in points (one pixel per point), prepared and active.
class ImageCanvas {
public:
    ImageCanvas(int width, int height);

    Q7_NS::PWCairoCanvas& canvas() { return *m_canvas; }
    Q7_NS::CairoRenderContext& context() { return *m_context; }
    cairo_t* cairo() { return m_cairo.get(); }
    cairo_surface_t* surface() { return m_surface.get(); }
    /// The pixel under a point in millimetres of the canvas frame (y up).
    Pixel at(double xMm, double yMm);
    void fillRectangle(const Q7_NS::PWBounds& bounds, const Q7_NS::ColourVal& colour);

private:
    Q7_NS::CairoSurfacePtr m_surface;
    Q7_NS::CairoContextPtr m_cairo;
    std::unique_ptr<Q7_NS::CairoRenderContext> m_context;
    std::unique_ptr<Q7_NS::PWCairoCanvas> m_canvas;
    int m_height;
};

/// DejaVu Sans from the installed fonts (fonts-dejavu-core), kept for the process.
const Q7_NS::Font_IF& dejaVuSans();

/// A fresh path for a file in the test's own temporary folder.
std::string temporaryPath(const std::string& name);

/// An image surface that stands for a window's pixels, as the screen buffer's host; the
/// backing scale stands for a high-density screen's.
class ImageWindowHost : public Q7_NS::ScreenBufferHost_IF {
public:
    ImageWindowHost(int width, int height, double backingScale = 1.0)
        : m_width(width), m_height(height), m_backingScale(backingScale),
          m_window(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          m_context(cairo_create(m_window.get()))
    {
    }
    Q7_NS::PWExtents viewSize() const override { return Q7_NS::PWExtents(m_width, m_height); }
    double backingScaleFactor() const override { return m_backingScale; }
    bool canDraw() const override { return true; }
    cairo_t* windowContext() override { return m_context.get(); }
    cairo_surface_t* window() { return m_window.get(); }

private:
    int m_width;
    int m_height;
    double m_backingScale;
    Q7_NS::CairoSurfacePtr m_window;
    Q7_NS::CairoContextPtr m_context;
};

} // namespace pw_test
