// Drawing a full A4 page of text (about 5,000 glyphs) into the screen buffer at 100 % zoom,
// straight on the canvas and through the screen view with three pooled glyph styles.

#include "bench_engine.h"

#include "core_engine/render/q7_render_styles.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/styles/q7_colour.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_screen_view.h"
#include "integration/canvas/q7_cairo_targets.h"
#include "integration/fonts/q7_fontconfig_font_platform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Q7_NS;

namespace {

constexpr double kPageWidthMm = 210.0;
constexpr double kPageHeightMm = 297.0;
constexpr double kMarginMm = 15.0;
constexpr double kTextSizeMm = 11.0 * 25.4 / 72.0; // 11 pt
constexpr double kLineStepMm = 4.4;

// Gives the screen buffer a view of a chosen size without a window on the display. A 1 x 1 image
// surface supplies the cairo context that windowContext() hands out, while viewSize() reports the
// page's size in pixels.
class PageHost : public ScreenBufferHost_IF {
public:
    explicit PageHost(PWExtents size)
        : m_size(size), m_window(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
          m_context(cairo_create(m_window.get()))
    {
    }
    PWExtents viewSize() const override { return m_size; }
    // One buffer pixel per view unit, so the pixel counts do not vary with a display's scaling.
    double backingScaleFactor() const override { return 1.0; }
    bool canDraw() const override { return true; }
    cairo_t* windowContext() override { return m_context.get(); }

private:
    PWExtents m_size;
    CairoSurfacePtr m_window;
    // Declared after m_window because the constructor creates it from that surface; members are
    // initialised in declaration order.
    CairoContextPtr m_context;
};

struct PlacedGlyph {
    Glyph glyph;
    PWPosition position;
};

/// Lines of running text set across the page's text area, each glyph at its advance.
std::vector<PlacedGlyph> setPage(const Font_IF& font, const PWExtents& size)
{
    const std::string text =
        "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. ";
    std::vector<PlacedGlyph> glyphs;
    size_t next = 0;
    // With y from 282 down in steps of 4.4 while above 15, the page gets 61 lines.
    for (double y = kPageHeightMm - kMarginMm; y > kMarginMm; y -= kLineStepMm) {
        double x = kMarginMm;
        // Ends only when a glyph would pass x = 195, so the font must give the text positive
        // advances.
        while (true) {
            const Glyph glyph = font.getGlyph(static_cast<char16_t>(text[next % text.size()]));
            const double advance = font.getAdvance(glyph, size).x;
            // The glyph that does not fit is not consumed: next stays as it is, and the same
            // character opens the following line.
            if (x + advance > kPageWidthMm - kMarginMm)
                break;
            glyphs.push_back({glyph, PWPosition(x, y)});
            x += advance;
            ++next;
        }
    }
    return glyphs;
}

void BM_A4PageOfTextIntoScreenBuffer(benchmark::State& state)
{
    // Comes before the resolution is read below, so that the fixed 96-per-inch screen is the one
    // in use.
    pw_bench::startBenchEngine();
    FontconfigFontPlatform fonts;
    std::unique_ptr<Font_IF> font = fonts.createFont("DejaVuSans");
    if (!font) {
        // SkipWithError only marks the run as failed; the return keeps the null font from being
        // used.
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const double pixelsPerMm = getScreenPixelsPerMillimetre();
    // Rounded up so that the page fits whole: at 96 per inch, 210 mm is 793.7 pixels and becomes
    // 794.
    PageHost host(PWExtents(std::ceil(kPageWidthMm * pixelsPerMm), std::ceil(kPageHeightMm * pixelsPerMm)));
    CairoScreenBufferRenderContext context(&host);
    PWCairoCanvas canvas(context);
    if (!canvas.prepare()) {
        state.SkipWithError("no screen buffer");
        return;
    }
    GlyphRenderAttributes text;
    text.size = PWExtents(kTextSizeMm, kTextSizeMm);
    const std::vector<PlacedGlyph> glyphs = setPage(*font, text.size);
    // Font, attributes and colour are set once, outside the timed loop, so an iteration measures
    // the glyph drawing and the flush alone. The buffer is not cleared between iterations.
    canvas.activate();
    canvas.setFont(font.get());
    canvas.setTextAttributes(text);
    canvas.setFillColour(ColourManagerBody::instance().makeRGBColour(0, 0, 0));
    for (auto _ : state) {
        for (const PlacedGlyph& g : glyphs)
            canvas.portray(g.glyph, PWLocation(g.position, PWOrientation(0)));
        // Makes cairo finish any pending drawing inside the timed part.
        cairo_surface_flush(context.layer());
    }
    canvas.deactivate();
    state.counters["glyphs"] = static_cast<double>(glyphs.size());
    state.counters["width_px"] = cairo_image_surface_get_width(context.layer());
    state.counters["height_px"] = cairo_image_surface_get_height(context.layer());
    // Counts glyphs as items, so the reported rate is glyphs per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * glyphs.size()));
}
BENCHMARK(BM_A4PageOfTextIntoScreenBuffer)->Unit(benchmark::kMillisecond);

/// Body text, an emphasised word every 24 words and a heading every 500 glyphs.
int styleOfGlyph(size_t i)
{
    // Tested first, so a heading wins where both rules match: glyphs 1002 to 1007 are word 167,
    // and 167 % 24 is 23, yet they get style 2.
    if (i % 500 < 20)
        return 2;
    // A word counts as six glyphs, so the first emphasised one is glyphs 138 to 143.
    return (i / 6) % 24 == 23 ? 1 : 0;
}

HandleType<GlyphRenderStyle> glyphStyle(const Font_IF* font, double size, const ColourVal& colour)
{
    RenderStylePools& pools = *RenderStylePools::instance();
    GlyphRenderAttributes text;
    text.size = PWExtents(size, size);
    const auto stroke = pools.pooled(StrokeRenderStyle(StrokeAttributes(), colour, true, 0));
    const auto fill = pools.pooled(FillRenderStyle(FillAttributes(), colour, true, colour, 0));
    // Takes raw pointers, so the stroke and fill handles must still be held during this call.
    return pools.pooled(GlyphRenderStyle(font, text, stroke.get(), fill.get()));
}

void BM_A4PageOfTextThroughScreenView(benchmark::State& state)
{
    pw_bench::startBenchEngine();
    FontconfigFontPlatform fonts;
    std::unique_ptr<Font_IF> font = fonts.createFont("DejaVuSans");
    if (!font) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const double pixelsPerMm = getScreenPixelsPerMillimetre();
    PageHost host(PWExtents(std::ceil(kPageWidthMm * pixelsPerMm), std::ceil(kPageHeightMm * pixelsPerMm)));
    auto context = std::make_unique<CairoScreenBufferRenderContext>(&host);
    auto canvas = std::make_unique<PWCairoCanvas>(*context);
    // The canvas was built on a reference to the context; moving the unique_ptr leaves the context
    // object where it is, so that reference stays valid.
    CairoScreenView view(std::move(canvas), std::move(context), nullptr);
    if (!view.beginDrawing()) {
        state.SkipWithError("no screen buffer");
        return;
    }
    ColourManagerBody& colours = ColourManagerBody::instance();
    // The order matches the results of styleOfGlyph: 0 body in black, 1 emphasis in red, 2 heading
    // at 1.3 times the size.
    const HandleType<GlyphRenderStyle> styles[] = {glyphStyle(font.get(), kTextSizeMm, colours.makeRGBColour(0, 0, 0)),
                                                   glyphStyle(font.get(), kTextSizeMm, colours.makeRGBColour(0.7, 0, 0)),
                                                   glyphStyle(font.get(), 1.3 * kTextSizeMm, colours.makeRGBColour(0, 0, 0))};
    // Every glyph is placed at the body size, headings included, so the positions equal those of
    // the direct canvas benchmark.
    const std::vector<PlacedGlyph> glyphs = setPage(*font, PWExtents(kTextSizeMm, kTextSizeMm));
    std::vector<PWBounds> bounds;
    int styleChanges = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        bounds.push_back(font->getGlyphBounds(glyphs[i].glyph, PWExtents(kTextSizeMm, kTextSizeMm)));
        // Adds 1 for the first glyph and for each glyph whose style differs from the one before: 4
        // by glyph 144, from the changes at 0, 20, 138 and 144. The i == 0 test also keeps i - 1
        // from wrapping.
        styleChanges += i == 0 || styleOfGlyph(i) != styleOfGlyph(i - 1);
    }
    for (auto _ : state) {
        // Activation, clearing and deactivation are timed too, so the figure covers a whole redraw
        // of the page.
        view.activate();
        view.clearBuffer();
        for (size_t i = 0; i < glyphs.size(); ++i) {
            view.setTransform(PWLocation(glyphs[i].position, PWOrientation(0)));
            view.portray(GlyphRecord{glyphs[i].glyph, bounds[i]}, styles[styleOfGlyph(i)], /*cull=*/true);
        }
        view.deactivate();
        // Reached through the view, which has owned the context since the move above.
        cairo_surface_flush(view.renderContext().layer());
    }
    state.counters["glyphs"] = static_cast<double>(glyphs.size());
    state.counters["style_changes"] = styleChanges;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * glyphs.size()));
}
BENCHMARK(BM_A4PageOfTextThroughScreenView)->Unit(benchmark::kMillisecond);

} // namespace
