/*
 * Draws one fixed A4 page through the canvas interface twice: first into a PDF file, then into an
 * off-screen buffer that is saved as a PNG. The same drawing routine serves both passes, so page
 * content changed there reaches both files. Each pass builds a render context, prepares a canvas
 * on it, activates it, draws, deactivates it, and only then finishes or flushes the output. The
 * font and the picture are created once and shared by the two passes. Page coordinates are
 * millimetres with y growing upwards, and the PDF pass turns the page size into points.
 */
#include "pw_canvas_demo.h"

#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/styles/q7_colour.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_targets.h"
#include "integration/canvas/q7_spread_png.h"
#include "integration/fonts/q7_fontconfig_font_platform.h"
#include "integration/canvas/q7_cairo_handles.h"
#include "core_engine/render/q7_render_image_if.h"
#include "integration/q7_qt_services.h"


#include <cstddef>
#include <cstdint>
#include <iostream>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace pw_tools {

namespace {

constexpr double kPageWidthMm = 210.0;
constexpr double kPageHeightMm = 297.0;
// An inch is 72 points and 25.4 mm, so 210 mm comes to about 595.28 points and 297 mm to about
// 841.89.
constexpr double kPointsPerMm = 72.0 / 25.4;

/// A screen-buffer host without a window: drawing goes into the buffer only.
class OffscreenHost : public ScreenBufferHost_IF {
public:
    // The context is created on the surface, so m_window has to stay declared before m_context:
    // members are initialised in declaration order, whatever the order written here. The 1 by 1
    // surface only gives windowContext() something real to return.
    explicit OffscreenHost(PWExtents size)
        : m_size(size),
          m_window(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
          m_context(cairo_create(m_window.get()))
    {
    }
    PWExtents viewSize() const override { return m_size; }
    double backingScaleFactor() const override { return 1.0; }
    bool canDraw() const override { return true; }
    cairo_t* windowContext() override { return m_context.get(); }

private:
    PWExtents m_size;
    CairoSurfacePtr m_window;
    CairoContextPtr m_context;
};

/// A small photograph-like picture: a colour ramp with a dark frame, as PNG bytes.
std::vector<uint8_t> demoPictureBytes()
{
    constexpr int kWidth = 160;
    constexpr int kHeight = 100;
    CairoSurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight));
    // Cairo asks for a flush before its pixels are touched directly, and for the mark_dirty call
    // below once they have been changed.
    cairo_surface_flush(image.get());
    unsigned char* pixels = cairo_image_surface_get_data(image.get());
    // The stride counts bytes and may exceed four times the width, so the row address is worked
    // out on the byte pointer before the cast to 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < kWidth; ++x) {
            // Four pixels on each side: columns 0 to 3 and 156 to 159, rows 0 to 3 and 96 to 99.
            const bool frame = x < 4 || y < 4 || x >= kWidth - 4 || y >= kHeight - 4;
            // Integer arithmetic, multiplied before dividing so the ramp isn't lost: x = 80 gives
            // 20400 / 160 = 127, and the last column inside the frame, 155, gives 247.
            const uint32_t red = frame ? 40 : static_cast<uint32_t>(x * 255 / kWidth);
            const uint32_t green = frame ? 40 : static_cast<uint32_t>(y * 255 / kHeight);
            const uint32_t blue = frame ? 40 : 180;
            row[x] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
    cairo_surface_mark_dirty(image.get());
    const std::string png = encodePNG(image.get());
    return std::vector<uint8_t>(png.begin(), png.end());
}

PWRegionDef rectangleRegion(const PWBounds& bounds)
{
    PWRegionDef region{PWPathDef(bounds)};
    region.update();
    return region;
}

PWPolyLineDef frameOf(const PWBounds& bounds)
{
    PWPolyLineDef frame(bounds);
    frame.update();
    return frame;
}

// Resets the fill attributes first, so a gradient set by an earlier step does not carry over. The
// colour stays set on the canvas afterwards.
void fillRectangle(Canvas_IF& canvas, const PWBounds& bounds, const ColourVal& colour)
{
    canvas.setFillAttributes(FillAttributes());
    canvas.setFillColour(colour);
    canvas.portray(rectangleRegion(bounds), frameOf(bounds));
}

// Sets one line of text glyph by glyph. The position is passed by value and serves as the pen:
// each glyph is placed at it, then x moves on by that glyph's advance, with no wrapping. Each char
// is taken as one character code, so the text has to be ASCII.
void drawText(Canvas_IF& canvas, const Font_IF& font, const std::string& text, PWPosition at, double size)
{
    GlyphRenderAttributes attributes;
    attributes.size = PWExtents(size, size);
    canvas.setFont(&font);
    canvas.setTextAttributes(attributes);
    canvas.setFillColour(ColourManagerBody::instance().makeRGBColour(0.1, 0.1, 0.1));
    canvas.setFillAttributes(FillAttributes());
    for (char c : text) {
        const Glyph glyph = font.getGlyph(static_cast<char16_t>(c));
        canvas.portray(glyph, PWLocation(at, PWOrientation(0)));
        at.x += font.getAdvance(glyph, attributes.size).x;
    }
}

// The white page goes down first because later shapes paint over it. The font may be null, in
// which case the text is left out but the link areas are still added.
void drawDemoPage(Canvas_IF& canvas, const Font_IF* font, const RenderImage_IF& picture)
{
    ColourManagerBody& colours = ColourManagerBody::instance();
    fillRectangle(canvas, PWBounds(PWPosition(0, 0), PWPosition(kPageWidthMm, kPageHeightMm)),
                  colours.makeRGBColour(1, 1, 1));

    // The probe square: pure red, its centre at (40, 250) mm.
    fillRectangle(canvas, PWBounds(PWPosition(20, 230), PWPosition(60, 270)), colours.makeRGBColour(1, 0, 0));

    StrokeAttributes stroke;
    stroke.width = 1.5;
    stroke.join = kRoundJoin;
    canvas.setStrokeColour(colours.makeRGBColour(0, 0.3, 0.8));
    canvas.setStrokeAttributes(stroke);
    PWContourDef outline(PWBounds(PWPosition(80, 230), PWPosition(120, 270)));
    canvas.portray(outline);
    // The same struct is changed and set again, so the dashed line keeps the round join of the
    // outline.
    stroke.width = 0.5;
    stroke.dash.entries = {{4.0, 2.0}};
    canvas.setStrokeAttributes(stroke);
    canvas.portray(PWLineSegDef(PWPosition(20, 215), PWPosition(190, 215)));

    const PWBounds gradientBox(PWPosition(140, 230), PWPosition(190, 270));
    FillAttributes gradient;
    gradient.kind = kLinearGradientFill;
    canvas.setFillColour(colours.makeRGBColour(1, 0.85, 0));
    canvas.setSecondaryFillColour(colours.makeRGBColour(0, 0.5, 0.2));
    canvas.setFillAttributes(gradient);
    canvas.portray(rectangleRegion(gradientBox), frameOf(gradientBox));

    // Starts from the canvas's current shadow, so fields not assigned here keep their values.
    ShadowAttributes shadow = canvas.getShadow();
    shadow.offset = PWPosition(2.5, -2.5);
    shadow.blur = 6.0;
    shadow.alpha = 0.6;
    canvas.setShadow(shadow);
    canvas.beginShadowGroup();
    fillRectangle(canvas, PWBounds(PWPosition(20, 150), PWPosition(80, 195)), colours.makeRGBColour(0.2, 0.7, 0.3));
    canvas.endShadowGroup();

    // 80 by 50 mm keeps the 160 by 100 pixel shape of the demo picture, at two pixels to the
    // millimetre.
    canvas.portray(picture, 0, PWLocation(PWPosition(110, 150), PWOrientation(0)), PWExtents(80, 50), false, false, 1.0);

    if (font) {
        drawText(canvas, *font, "Pagewick canvas: strokes, fills, gradients, shadows, text, images.",
                 PWPosition(20, 120), 5.0);
        drawText(canvas, *font, "Link: https://example.org", PWPosition(20, 105), 5.0);
    }
    canvas.portrayExternalLinkSourceRect("https://example.org", PWBounds(PWPosition(20, 103), PWPosition(95, 110)));
    // The name must match the one given to the internal link below. The target is the top left
    // corner, y being 297 at the top edge.
    canvas.addLinkDestination("page-1-top", PWPosition(0, kPageHeightMm));
    canvas.portrayInternalLinkSourceRect("page-1-top", PWBounds(PWPosition(20, 20), PWPosition(60, 30)));
}

} // namespace

// Stops at the first failure with 1, so a PDF that cannot be written means no PNG is attempted,
// while a failed PNG leaves the finished PDF in place.
int canvasDemo(const char* pdfPath, const char* pngPath)
{
    FontconfigFontPlatform fonts;
    std::unique_ptr<Font_IF> font = fonts.createFont("DejaVuSans");
    if (!font)
        font = fonts.createFont(fonts.fallbackFontName());
    const std::unique_ptr<RenderImage_IF> picture = qtServices().rasterImageFromBytes(demoPictureBytes());

    {
        CairoPDFFileRenderContext pdf(pdfPath);
        // Set before the canvas is prepared, and read back by beginPage as the page size.
        pdf.setDeviceExtents(PWExtents(kPageWidthMm * kPointsPerMm, kPageHeightMm * kPointsPerMm));
        PWCairoCanvas canvas(pdf);
        if (!canvas.prepare() || !pdf.beginPage(pdf.deviceExtents())) {
            std::cerr << "pw_driver: cannot write " << pdfPath << "\n";
            return 1;
        }
        canvas.activate();
        drawDemoPage(canvas, font.get(), *picture);
        canvas.deactivate();
        pdf.endPage();
        // Checked separately because a write error may show only when the file is completed.
        if (!pdf.finish()) {
            std::cerr << "pw_driver: cannot write " << pdfPath << "\n";
            return 1;
        }
    }

    // Built without a host just to read the screen scale, which is needed to size the host that
    // the real context is then given.
    CairoScreenBufferRenderContext probe(nullptr);
    const double pixelsPerMm = probe.state().unitsPerMillimetreX;
    // Rounded up so the page's last partial pixel has room: at a scale of 3.78, 210 mm is 793.8
    // and becomes 794 pixels.
    OffscreenHost host(PWExtents(std::ceil(kPageWidthMm * pixelsPerMm), std::ceil(kPageHeightMm * pixelsPerMm)));
    CairoScreenBufferRenderContext screen(&host);
    PWCairoCanvas canvas(screen);
    if (!canvas.prepare()) {
        std::cerr << "pw_driver: no screen buffer\n";
        return 1;
    }
    canvas.activate();
    drawDemoPage(canvas, font.get(), *picture);
    canvas.deactivate();
    cairo_surface_flush(screen.layer());
    if (cairo_surface_write_to_png(screen.layer(), pngPath) != CAIRO_STATUS_SUCCESS) {
        std::cerr << "pw_driver: cannot write " << pngPath << "\n";
        return 1;
    }
    return 0;
}

} // namespace pw_tools
