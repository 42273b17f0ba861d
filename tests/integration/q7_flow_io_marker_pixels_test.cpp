#include "integration/canvas/q7_cairo_screen_view.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/text/q7_flow_io_markers.h"
#include "core_engine/text/q7_le_bounded_lc.h"
#include "render_test_support.h"
#include "screen_view_fixture.h"
#include "support/flow_container_text_layout.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Q7_NS;
using pw_test::Pixel;
using pw_test::pixelAt;

namespace {

bool isRed(const Pixel& p) { return p.red > 200 && p.green < 60 && p.blue < 60; }
bool isWhite(const Pixel& p) { return p.red == 255 && p.green == 255 && p.blue == 255; }
bool isGreen(const Pixel& p) { return p.green > 150 && p.red < 100 && p.blue < 100; }

/// Port markers drawn through the screen buffer.
class FlowIOMarkerPixelsTest : public pw_test::ScreenViewFixture {
protected:
    /// Whether either pixel is red: a crisp hairline on a pixel edge may fall on either side.
    bool redAt(int column, int row, int otherColumn, int otherRow)
    {
        return isRed(pixelAt(host.window(), column, row)) || isRed(pixelAt(host.window(), otherColumn, otherRow));
    }

    pw_test::FlowContainerTextLayout layout;
    FlowManager flows;
};

} // namespace

TEST_F(FlowIOMarkerPixelsTest, AnOverfullFrameShowsTheRedPlusInItsBottomRightCorner)
{
    ASSERT_NEAR(view->getInverseScale().x, 1.0, 1e-9);
    auto first = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(PWPosition(0, 0),
                                                                                      PWPosition(5, 5))),
                                                                   false));
    auto frame = makeDefaultShapeDE(
        std::make_unique<GenericShape>(PWPathDef(PWBounds(PWPosition(10, 5), PWPosition(40, 20))), false));
    first->getBoundedLayoutContainer()->startNewFlow(flows);
    Flow& flow = *first->getBoundedLayoutContainer()->flow();
    frame->getBoundedLayoutContainer()->appendToFlow(flow, flows);
    LEBoundedLC firstNode(*first);
    LEBoundedLC frameNode(*frame);
    flow.resetLayout();
    LEBoundedFlowIOMarker markers(std::make_unique<LELeafHost>(), *frame);

    draw(markers);
    // The in-port (linked from the first frame) fills x 10..13, y 17..20 green; its corner
    // away from the triangle is at (10.3, 19.7).
    EXPECT_TRUE(isGreen(pixelAt(host.window(), 41, 21)));
    // No overflow yet: the out-port corner, x 37..40, y 5..8, stays blank.
    EXPECT_TRUE(isWhite(pixelAt(host.window(), 154, 74)));

    flow.setOverflow(flow.end());
    draw(markers);
    EXPECT_TRUE(isGreen(pixelAt(host.window(), 41, 21)));
    // The plus crosses at (38.5, 6.5): its strokes along x = 38.5 and y = 6.5.
    EXPECT_TRUE(redAt(153, 71, 154, 71));
    EXPECT_TRUE(redAt(152, 73, 152, 74));
    // A crisp hairline along a pixel edge still shows: the box's left edge at x = 37.
    EXPECT_TRUE(redAt(147, 75, 148, 75));
    // Inside the box, off the plus, the fill is white; beyond the box nothing is drawn.
    EXPECT_TRUE(isWhite(pixelAt(host.window(), 150, 78)));
    EXPECT_TRUE(isWhite(pixelAt(host.window(), 140, 74)));
}
