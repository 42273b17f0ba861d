// A ruler drawn through the cairo screen view at 100 % in inches: an inch of the ruler is an
// inch of the screen as its logical resolution gives it, ticks and numbers alike.

#include "core_engine/presentation/q7_ruler.h"
#include "core_engine/render/q7_interface_colours.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/canvas/q7_cairo_screen_view.h"
#include "render_test_support.h"
#include "support/fake_screen_resolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Q7_NS;
using pw_test::Pixel;
using pw_test::pixelAt;

namespace {

constexpr int kWidth = 60;
constexpr int kHeight = 400;
/// The strip's breadth and where its 0 lies above the window's bottom, millimetres.
constexpr double kThickness = 10.0;
constexpr double kLift = 10.0;

/// Ticks (dark grey) and numbers (black, smoothed) on the light strip.
bool inked(const Pixel& p) { return p.alpha == 255 && p.green < 160; }

/// Runs of rows, as [first, last], where the column predicate holds.
struct RowRun {
    int first;
    int last;
    double centre() const { return 0.5 * (first + last); }
};

template <typename Predicate> std::vector<RowRun> runsOfRows(Predicate rowInked)
{
    std::vector<RowRun> runs;
    for (int row = 0; row < kHeight; ++row) {
        if (!rowInked(row))
            continue;
        if (!runs.empty() && row <= runs.back().last + 2)
            runs.back().last = row;
        else
            runs.push_back({row, row});
    }
    return runs;
}

struct RulerCase {
    double dotsPerInch;
    double origin; ///< the spread's offset along the strip, millimetres
    const char* png;
};

/// Sets the ruler to the strip as its manager does (placed in its view, which shows the stretch
/// from minus that placement to the view's length minus it) and draws it whole.
void drawWhole(Ruler& ruler, CairoScreenView& view, double pixelsPerMm, double zoom, int units, double origin)
{
    ruler.setZoom(zoom);
    ruler.setUnits(units);
    ruler.setOrigin(origin);
    ruler.setVisibleStart(-kLift);
    ruler.setVisibleEnd(kHeight / pixelsPerMm - kLift);
    ruler.rebuild();
    view.activate();
    view.clearBuffer();
    ruler.portray(view, PWLocation(PWPosition(0.0, kLift), PWOrientation(0.0)));
    view.updateScreenFromBuffer();
    view.deactivate();
}

class RulerPixels : public ::testing::TestWithParam<RulerCase> {};

TEST_P(RulerPixels, TicksAndNumbersStandAnInchOfTheScreenApart)
{
    const RulerCase& param = GetParam();
    // The screen tells no physical size, so its logical resolution sets the pixels per inch.
    ScreenResolutionSeam::Scoped screen(
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{0, 0, param.dotsPerInch}));
    const double pixelsPerMm = param.dotsPerInch / 25.4;
    ASSERT_NEAR(getScreenPixelsPerMillimetre(), pixelsPerMm, 1e-4);

    pw_test::ImageWindowHost host(kWidth, kHeight);
    auto context = std::make_unique<CairoScreenBufferRenderContext>(&host);
    auto canvas = std::make_unique<PWCairoCanvas>(*context);
    CairoScreenView view(std::move(canvas), std::move(context), nullptr);
    ASSERT_TRUE(view.beginDrawing());

    Ruler ruler(FontManagerImpl::instance().getLabelFont(), kThickness, 300.0);
    drawWhole(ruler, view, pixelsPerMm, 1.0, 1, param.origin);
    cairo_surface_t* window = host.window();
    cairo_surface_flush(window);
    if (const char* build = std::getenv("PW_BUILD_DIR")) {
        EXPECT_EQ(cairo_surface_write_to_png(window, (std::string(build) + "/" + param.png).c_str()),
                  CAIRO_STATUS_SUCCESS);
    }

    // The view's y runs up from the window's bottom row.
    const auto rowOf = [&](double along) { return kHeight - (kLift + along) * pixelsPerMm; };
    const auto column = [&](double across) { return static_cast<int>(across * pixelsPerMm); };
    const double inch = param.dotsPerInch;

    // Only whole inches reach the middle of the strip.
    const int middle = column(0.5 * kThickness);
    const std::vector<RowRun> across = runsOfRows([&](int row) { return inked(pixelAt(window, middle, row)); });
    // The outline closes the strip's start across its whole breadth; a spread starting there
    // puts its 0 tick on the same row.
    std::vector<RowRun> majors;
    for (const RowRun& run : across)
        if (param.origin == 0.0 || std::fabs(run.centre() - rowOf(0.0)) > 1.5)
            majors.push_back(run);
    const int visibleInches = static_cast<int>((kHeight / pixelsPerMm - kLift - param.origin) / 25.4) + 1;
    ASSERT_EQ(static_cast<int>(majors.size()), visibleInches);
    for (std::size_t i = 0; i < majors.size(); ++i) {
        EXPECT_LE(majors[i].last - majors[i].first, 1) << "a major tick is a hairline";
        // From the bottom up: 0, 1, 2 inches past the spread's origin.
        EXPECT_NEAR(majors[majors.size() - 1 - i].centre(), rowOf(param.origin) - static_cast<double>(i) * inch, 1.5);
    }

    // Half inches reach 0.4 of the strip from its inner edge, midway between the majors.
    const int inner = column(0.8 * kThickness);
    const std::vector<RowRun> halves = runsOfRows([&](int row) { return inked(pixelAt(window, inner, row)); });
    for (std::size_t i = 0; i + 1 < majors.size(); ++i) {
        const double halfway = 0.5 * (majors[i].centre() + majors[i + 1].centre());
        bool found = false;
        for (const RowRun& run : halves)
            found = found || std::fabs(run.centre() - halfway) <= 1.5;
        EXPECT_TRUE(found) << "no half-inch tick near row " << halfway;
    }

    // The numbers, near the strip's outer edge, each start just past its tick: "0" at the
    // origin, "1" an inch of the screen on.
    const int outer = column(0.35 * kThickness);
    const auto onRule = [&](int row) {
        for (const RowRun& rule : across)
            if (row >= rule.first - 1 && row <= rule.last + 1)
                return true;
        return false;
    };
    const std::vector<RowRun> labels = runsOfRows([&](int row) {
        if (onRule(row))
            return false;
        for (int x = 0; x < outer; ++x)
            if (inked(pixelAt(window, x, row)))
                return true;
        return false;
    });
    ASSERT_EQ(labels.size(), majors.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double gap = majors[i].centre() - labels[i].last;
        EXPECT_GE(gap, 1.0) << "number " << i << " starts past its tick";
        EXPECT_LE(gap, 5.0) << "number " << i << " starts just past its tick";
        // One digit 8 pixels high runs a few pixels along, never an inch.
        EXPECT_GE(labels[i].last - labels[i].first, 2);
        EXPECT_LE(labels[i].last - labels[i].first, 8);
        // Across the strip a digit stands 8 screen pixels high at most, whatever the resolution.
        int low = kWidth;
        int high = -1;
        for (int row = labels[i].first; row <= labels[i].last; ++row)
            for (int x = 0; x < outer; ++x)
                if (inked(pixelAt(window, x, row))) {
                    low = std::min(low, x);
                    high = std::max(high, x);
                }
        EXPECT_GE(high - low + 1, 4);
        EXPECT_LE(high - low + 1, 8);
    }
    for (std::size_t i = 0; i + 1 < labels.size(); ++i)
        EXPECT_NEAR(labels[i + 1].last - labels[i].last, inch, 1.0);
}

/// A dark desktop: light numbers and ticks on a deep strip.
class DarkColours : public InterfaceColours_IF {
public:
    InterfaceColour colourForRole(InterfaceColourRole role) const override
    {
        switch (role) {
        case InterfaceColourRole::kRulerBackground:
            return {0.16, 0.16, 0.18, 1.0};
        case InterfaceColourRole::kRulerTick:
            return {0.7, 0.7, 0.72, 1.0};
        case InterfaceColourRole::kRulerPrimaryLabel:
            return {0.92, 0.92, 0.94, 1.0};
        case InterfaceColourRole::kRulerSecondaryLabel:
            return {1.0, 0.55, 0.3, 1.0};
        case InterfaceColourRole::kDocumentViewBackground:
        case InterfaceColourRole::kThumbnailsViewBackground:
        case InterfaceColourRole::kRulerViewBackground:
        case InterfaceColourRole::kBodyCanvas:
        case InterfaceColourRole::kMasterCanvas:
            break;
        }
        return fixedInterfaceColour(role);
    }
};

/// A window of device pixels at the backing scale, as a HiDPI screen's.
class ScaledWindowHost : public ScreenBufferHost_IF {
public:
    ScaledWindowHost(int width, int height, double scale)
        : m_width(width), m_height(height), m_scale(scale),
          m_window(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width * scale),
                                              static_cast<int>(height * scale)))
    {
        cairo_surface_set_device_scale(m_window.get(), scale, scale);
        m_context.reset(cairo_create(m_window.get()));
    }
    PWExtents viewSize() const override { return PWExtents(m_width, m_height); }
    double backingScaleFactor() const override { return m_scale; }
    bool canDraw() const override { return true; }
    cairo_t* windowContext() override { return m_context.get(); }

    /// The window's bytes, row by row.
    std::string pixels()
    {
        cairo_surface_flush(m_window.get());
        const int stride = cairo_image_surface_get_stride(m_window.get());
        const int rows = cairo_image_surface_get_height(m_window.get());
        const auto* data = reinterpret_cast<const char*>(cairo_image_surface_get_data(m_window.get()));
        return std::string(data, static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows));
    }

private:
    int m_width;
    int m_height;
    double m_scale;
    CairoSurfacePtr m_window;
    CairoContextPtr m_context;
};

/// What a look, a screen and the units make of a strip.
struct RulerState {
    const char* name;
    bool dark;
    double dotsPerInch;
    int units;
    double zoom;
};

/// The strip drawn whole by the ruler given, as the ruler's manager draws it, in the state.
std::string drawnStrip(Ruler& ruler, const RulerState& state, double scale)
{
    ScaledWindowHost host(kWidth, kHeight, scale);
    auto context = std::make_unique<CairoScreenBufferRenderContext>(&host);
    auto canvas = std::make_unique<PWCairoCanvas>(*context);
    CairoScreenView view(std::move(canvas), std::move(context), nullptr);
    EXPECT_TRUE(view.beginDrawing());
    const double pixelsPerMm = state.dotsPerInch / 25.4;
    drawWhole(ruler, view, pixelsPerMm, state.zoom, state.units, 7.5);
    return host.pixels();
}

TEST(RulerNumbersKept, ARulerDrawnAgainShowsWhatANewRulerDrawsAfterTheLookTheScreenOrTheUnitsChange)
{
    // The numbers a ruler lays out once are drawn again at later portrayals: each portrayal
    // after a change of look, screen resolution, units or zoom must show what a ruler that never
    // drew before shows, at a pixel ratio of 1 and of 2.
    const std::vector<RulerState> states = {
        {"light, 96 dpi, inches at 300 %", false, 96.0, 1, 3.0},
        {"dark, 96 dpi, inches at 300 %", true, 96.0, 1, 3.0},
        {"dark, 120 dpi, inches at 300 %", true, 120.0, 1, 3.0},
        {"dark, 120 dpi, millimetres", true, 120.0, 0, 1.0},
        {"light, 120 dpi, millimetres", false, 120.0, 0, 1.0},
        {"light, 96 dpi, points", false, 96.0, 3, 1.0},
        {"light, 96 dpi, inches at 300 %", false, 96.0, 1, 3.0},
    };
    DarkColours dark;
    for (const double scale : {1.0, 2.0}) {
        Ruler kept(FontManagerImpl::instance().getLabelFont(), kThickness, 300.0);
        for (const RulerState& state : states) {
            SCOPED_TRACE(std::string(state.name) + ", pixel ratio " + std::to_string(scale));
            ScreenResolutionSeam::Scoped screen(
                std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{0, 0, state.dotsPerInch}));
            InterfaceColours_IF* before = setInterfaceColours(state.dark ? &dark : nullptr);
            const std::string drawnAgain = drawnStrip(kept, state, scale);
            Ruler fresh(FontManagerImpl::instance().getLabelFont(), kThickness, 300.0);
            const std::string drawnNew = drawnStrip(fresh, state, scale);
            setInterfaceColours(before);
            EXPECT_GT(kept.keptLabelCount(), 0U) << "the ruler keeps no numbers";
            EXPECT_TRUE(drawnAgain == drawnNew) << "the ruler drawn again differs from a new one";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RulerPixels,
                         ::testing::Values(
                             // The spread at the pasteboard's very edge: its 0 is the strip's end.
                             RulerCase{120.0, 0.0, "ruler-inches-120dpi.png"},
                             RulerCase{96.0, 7.5, "ruler-inches-96dpi.png"}));

} // namespace
