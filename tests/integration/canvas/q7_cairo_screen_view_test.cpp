/*
 * Checks what reaches the window when a screen view copies its buffer there. The fixture supplies
 * the view and the host whose window surface is probed. One test runs the buffer operations
 * without activating the view first; the other leaves buffer and window in different colours, so
 * that the window shows exactly which pixels a region refresh copied.
 */
#include "integration/canvas/q7_cairo_screen_view.h"

#include "core_engine/foundation/q7_log.h"
#include "integration/render_test_support.h"
#include "integration/screen_view_fixture.h"

#include <gtest/gtest.h>

using namespace Q7_NS;
using pw_test::Pixel;
using pw_test::pixelAt;

namespace {

bool isBlue(const Pixel& p) { return p.red == 0 && p.green == 0 && p.blue == 255 && p.alpha == 255; }
bool isWhite(const Pixel& p) { return p.red == 255 && p.green == 255 && p.blue == 255 && p.alpha == 255; }

class CairoScreenViewTest : public pw_test::ScreenViewFixture {
protected:
    void fillView(const ColourVal& colour)
    {
        const auto style =
            RenderStylePools::instance()->pooled(FillRenderStyle(FillAttributes(), colour, false, colour, 0));
        // The transform is reset first so that the view's bounds, used as the region, cover the
        // view wherever earlier drawing left the origin.
        view->setTransform(PWLocation());
        view->portray(pw_test::rectangleRegion(view->getBounds()), style, false);
    }
};

} // namespace

TEST_F(CairoScreenViewTest, BufferOperationsOutsideAPassLogAndStillAct)
{
    // The capture has to exist before the calls whose messages it is searched for.
    ScopedLogCapture log;
    view->setBackgroundColour(pw_test::rgb(0, 0, 1));
    view->clearBuffer();
    view->updateScreenFromBuffer();
    EXPECT_TRUE(log.contains("CairoRenderContext Unactivated Canvas in clearBuffer, line "));
    EXPECT_TRUE(log.contains("CairoRenderContext Unactivated Canvas in updateScreenFromBuffer, line "));
    cairo_surface_flush(host.window());
    EXPECT_TRUE(isBlue(pixelAt(host.window(), 0, 0)));
    EXPECT_TRUE(isBlue(pixelAt(host.window(), kWidth - 1, kHeight - 1)));
}

// A region recorded with no width is stored 4 units wide and refreshed 6 units wide.
TEST_F(CairoScreenViewTest, ZeroWidthRegionRefreshesSixPixelColumns)
{
    view->activate();
    view->clearBuffer();
    // The window turns white here and the buffer blue just after, so a blue window pixel can only
    // come from the region refresh.
    view->updateScreenFromBuffer();
    fillView(pw_test::rgb(0, 0, 1)); // into the buffer only
    view->addModelRegion(PWBounds(PWPosition(10, 5), PWPosition(10, 10)));
    view->updateScreenFromModelRegions();
    view->deactivate();
    cairo_surface_flush(host.window());

    // Device x 40 widened to 38..42, copied 37..43; device y 20..40 grown to 18..42, which
    // is rows 58 to 81 from the top.
    cairo_surface_t* window = host.window();
    // Each edge is probed by a neighbouring pair, one pixel outside and one inside, so a refresh
    // one pixel too wide or too narrow fails.
    EXPECT_TRUE(isWhite(pixelAt(window, 36, 70)));
    EXPECT_TRUE(isBlue(pixelAt(window, 37, 70)));
    EXPECT_TRUE(isBlue(pixelAt(window, 42, 70)));
    EXPECT_TRUE(isWhite(pixelAt(window, 43, 70)));
    EXPECT_TRUE(isWhite(pixelAt(window, 40, 57)));
    EXPECT_TRUE(isBlue(pixelAt(window, 40, 58)));
    EXPECT_TRUE(isBlue(pixelAt(window, 40, 81)));
    EXPECT_TRUE(isWhite(pixelAt(window, 40, 82)));
}
