// A ruler drawn through the cairo screen view at 100 % in inches: an inch of the ruler is an
// inch of the screen as its logical resolution gives it, ticks and numbers alike.

#include "core_engine/presentation/q7_ruler.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/canvas/q7_cairo_screen_view.h"
#include "render_test_support.h"
#include "support/fake_screen_resolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
    ruler.setZoom(1.0);
    ruler.setUnits(1);
    ruler.setOrigin(param.origin);
    // As the ruler's manager does: the strip is placed in its view, and the view shows the
    // stretch from minus that placement to the view's length minus it.
    ruler.setVisibleStart(-kLift);
    ruler.setVisibleEnd(kHeight / pixelsPerMm - kLift);
    ruler.rebuild();
    view.activate();
    view.clearBuffer();
    ruler.portray(view, PWLocation(PWPosition(0.0, kLift), PWOrientation(0.0)));
    view.updateScreenFromBuffer();
    view.deactivate();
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

INSTANTIATE_TEST_SUITE_P(Screens, RulerPixels,
                         ::testing::Values(
                             // The spread at the pasteboard's very edge: its 0 is the strip's end.
                             RulerCase{120.0, 0.0, "ruler-inches-120dpi.png"},
                             RulerCase{96.0, 7.5, "ruler-inches-96dpi.png"}));

} // namespace
