// Redrawing one A4 page of 50 graphics (fills, strokes, dashed and arrowed lines, shadows)
// through their layout nodes into the screen buffer at 100 % zoom.

#include "bench_engine.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/portrayal/q7_le_graphic.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_colour.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_screen_view.h"
#include "integration/canvas/q7_cairo_targets.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace Q7_NS;

namespace {

constexpr double kPageWidthMm = 210.0;
constexpr double kPageHeightMm = 297.0;

// Stands in for a window that is ready to draw: the view has the page's size at a backing scale of
// 1. The window surface itself is a single pixel, since the benchmark draws into the screen
// buffer's layer and needs only a valid cairo context here.
class PageHost : public ScreenBufferHost_IF {
public:
    explicit PageHost(PWExtents size)
        : m_size(size), m_window(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
          m_context(cairo_create(m_window.get()))
    {
    }
    PWExtents viewSize() const override { return m_size; }
    double backingScaleFactor() const override { return 1.0; }
    bool canDraw() const override { return true; }
    cairo_t* windowContext() override { return m_context.get(); }

private:
    PWExtents m_size;
    // Declared before m_context because the constructor creates the context from this surface, and
    // members are initialised in declaration order.
    CairoSurfacePtr m_window;
    CairoContextPtr m_context;
};

/// Ten rows of five: filled and stroked boxes, every third dashed, every tenth with a shadow.
std::vector<std::unique_ptr<DEGraphic>> makeGraphics()
{
    ColourManagerBody& colours = ColourManagerBody::instance();
    std::vector<std::unique_ptr<DEGraphic>> graphics;
    for (int i = 0; i < 50; ++i) {
        // Five columns 40 mm apart: the last starts at 170 and its 30 mm box ends at 200, inside
        // the 210 mm page. The ten rows end at 10 + 9 * 28 + 20 = 282 of 297 mm.
        const double x = 10.0 + (i % 5) * 40.0;
        const double y = 10.0 + (i / 5) * 28.0;
        auto graphic = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(PWPosition(0, 0),
                                                                                              PWPosition(30, 20))),
                                                                          false));
        graphic->setLocation(PWLocation(PWPosition(x, y), PWOrientation(i % 7 == 0 ? 0.2 : 0.0)));
        graphic->setHasFill(true);
        graphic->setFillType(i % 4 == 0 ? 1 : 0);
        graphic->setFlatFillColour(colours.makeRGBColour(0.9, 0.2 + 0.01 * i, 0.2));
        graphic->setPrimaryFillColour(colours.makeRGBColour(0.1, 0.3, 0.9));
        graphic->setSecondaryFillColour(colours.makeRGBColour(0.9, 0.9, 0.1));
        graphic->setHasStroke(true);
        // Widths cycle through 0.5, 1.5 and 2.5. The dash test below uses the same remainder, so
        // every dashed box has the thinnest stroke.
        graphic->setStrokeWidth(0.5 + (i % 3));
        graphic->setStrokeType(i % 3 == 0 ? 2 : 0);
        // True for i = 0, 10, 20, 30 and 40, all in the first column; the translucent boxes are in
        // the last, so no box has both.
        graphic->setHasShadow(i % 10 == 0);
        graphic->setShadowOffset(2.0);
        graphic->setShadowBlur(4.0);
        graphic->setOverallAlpha(i % 5 == 4 ? 0.6 : 1.0);
        graphics.push_back(std::move(graphic));
    }
    return graphics;
}

void BM_A4SpreadOf50GraphicsIntoScreenBuffer(benchmark::State& state)
{
    pw_bench::startBenchEngine();
    const double pixelsPerMm = getScreenPixelsPerMillimetre();
    // Rounded up so that a fraction of a pixel at the edge still gets a whole one: at 96 dpi, 210
    // mm is 793.7 pixels and becomes 794.
    PageHost host(PWExtents(std::ceil(kPageWidthMm * pixelsPerMm), std::ceil(kPageHeightMm * pixelsPerMm)));
    auto context = std::make_unique<CairoScreenBufferRenderContext>(&host);
    auto canvas = std::make_unique<PWCairoCanvas>(*context);
    // The canvas refers to the context, which stays at the same heap address when its owner is
    // moved into the view.
    CairoScreenView view(std::move(canvas), std::move(context), nullptr);
    if (!view.beginDrawing()) {
        state.SkipWithError("no screen buffer");
        return;
    }
    std::vector<std::unique_ptr<DEGraphic>> graphics = makeGraphics();
    LEGroupHost layer;
    for (auto& graphic : graphics)
        layer.appendChild(std::make_unique<LEGraphic>(*graphic));
    PortrayContext portray;
    // Argument 1 shows shape shadows; 0 draws the same page without them.
    portray.options = 0x400000 | 0x8000 | (state.range(0) ? 0x20000 : 0); // shape shadows, stroke and fill colour, images
    for (auto _ : state) {
        view.activate();
        // Each pass starts from an empty buffer, so translucent fills and shadows don't build up
        // over earlier passes.
        view.clearBuffer();
        layer.portray(view, PWLocation(), portray, /*cull=*/true);
        view.deactivate();
        // Completes any drawing cairo still holds back, so its cost falls within the timed pass.
        cairo_surface_flush(view.renderContext().layer());
    }
    // Removes the nodes while the graphics they were built from still exist.
    layer.deleteAllChildren();
    state.counters["graphics"] = static_cast<double>(graphics.size());
    // The 5 is written by hand and must follow the shadow condition in makeGraphics.
    state.counters["shadows"] = state.range(0) ? 5 : 0;
}
BENCHMARK(BM_A4SpreadOf50GraphicsIntoScreenBuffer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
