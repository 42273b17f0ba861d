/*
 * Checks the small port boxes that a text frame or a text path shows where its flow comes in, goes
 * on or overflows. Two frames linked into one flow, a frame alone and an open path give the links;
 * a reset of the flow with its layout nodes in place, then setting the overflow, gives the rest.
 * Marks are judged from a recording view, which turns a drawing into a short list of colour and
 * stroke events and keeps the bounds of the stroked outlines. Drawing comes before the checks of
 * place at a zoom, as the ports are placed for the view they are drawn in.
 */
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/text/q7_flow_io_markers.h"
#include "core_engine/text/q7_le_bounded_lc.h"
#include "core_engine/text/q7_le_path_lc.h"
#include "support/fake_colours.h"
#include "support/flow_container_text_layout.h"
#include "support/geometry.h"
#include "support/layout_fakes.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A recording view at a chosen zoom that also notes the colours it is given by name and
/// the antialiasing of each outline it strokes.
class ColourView : public pw_test::RecordingView {
public:
    void setFillColour(const ColourVal& colour) override
    {
        RecordingView::setFillColour(colour);
        events.push_back("fill " + nameOf(colour));
    }
    void setStrokeColour(const ColourVal& colour) override
    {
        RecordingView::setStrokeColour(colour);
        events.push_back("stroke " + nameOf(colour));
    }
    void setAntialias(bool antialias) override
    {
        RecordingView::setAntialias(antialias);
        // Kept because portray is not told how the outline is smoothed; the next stroke reads it.
        m_antialias = antialias;
    }
    void portray(const PWPath_IF& path, int flag) override
    {
        RecordingView::portray(path, flag);
        events.push_back(m_antialias ? "stroked smooth" : "stroked crisp");
        strokedBounds.push_back(path.bounds());
    }
    ViewScale getInverseScale() const override { return inverseScale; }

    std::vector<std::string> events;
    // Grows over all drawings of a test, as drawn() empties the events alone; the latest outline
    // is at the back.
    std::vector<PWBounds> strokedBounds;
    ViewScale inverseScale;

private:
    // Needs the colour manager that SetUp installs. A colour outside the table becomes "other", so
    // an unexpected one shows up in the event list instead of being dropped.
    static std::string nameOf(const ColourVal& colour)
    {
        const ColourManagerBody& colours = ColourManagerBody::instance();
        const std::pair<int, const char*> names[] = {
            {0, "white"}, {19, "dark grey"}, {21, "red"}, {22, "green"}, {28, "orange"}};
        for (const auto& [index, name] : names)
            if (colour == colours.getStockColour(index))
                return name;
        return "other";
    }
    bool m_antialias = false;
};

std::unique_ptr<DEGraphic> elementWith(const PWPathDef& outline)
{
    return makeDefaultShapeDE(std::make_unique<GenericShape>(outline, false));
}

class FlowIOMarkerTest : public ::testing::Test {
protected:
    void SetUp() override { FakeColourManager::install(); }

    /// The colour and stroke events of drawing the node at the origin.
    std::vector<std::string> drawn(LE_IF& node)
    {
        m_view.events.clear();
        node.portray(m_view, PWLocation(), PortrayContext{}, false);
        return m_view.events;
    }

    pw_test::FlowContainerTextLayout m_layout;
    FlowManager m_flows;
    ColourView m_view;
};

using Events = std::vector<std::string>;

TEST_F(FlowIOMarkerTest, FramesShowTheirLinksAndTheOverflowOfTheLastFrame)
{
    auto first = elementWith(PWPathDef(box(0, 0, 40, 30)));
    auto second = elementWith(PWPathDef(box(0, 0, 40, 30)));
    auto single = elementWith(PWPathDef(box(0, 0, 40, 30)));
    first->getBoundedLayoutContainer()->startNewFlow(m_flows);
    Flow& flow = *first->getBoundedLayoutContainer()->flow();
    second->getBoundedLayoutContainer()->appendToFlow(flow, m_flows);
    single->getBoundedLayoutContainer()->startNewFlow(m_flows);
    LEBoundedLC firstFrame(*first);
    LEBoundedLC secondFrame(*second);
    LEBoundedLC singleFrame(*single);
    // The nodes above have to exist by now: the reset collects the columns of the flow from them.
    flow.resetLayout();

    LEBoundedFlowIOMarker firstMarkers(std::make_unique<LELeafHost>(), *first);
    LEBoundedFlowIOMarker secondMarkers(std::make_unique<LELeafHost>(), *second);
    LEBoundedFlowIOMarker singleMarkers(std::make_unique<LELeafHost>(), *single);

    // A linked port gives four events: a fill and a smooth outline for the box, then a second fill
    // with no stroke. The overflow gives five, with two crisp strokes, first the box and then the
    // plus.
    const Events linkedOut{"fill orange", "stroke dark grey", "stroked smooth", "fill dark grey"};
    const Events linkedIn{"fill green", "stroke dark grey", "stroked smooth", "fill dark grey"};
    const Events overflow{"fill white", "stroke red", "stroked crisp", "stroke red", "stroked crisp"};
    EXPECT_EQ(drawn(firstMarkers), linkedOut);
    EXPECT_EQ(drawn(secondMarkers), linkedIn);
    EXPECT_EQ(drawn(singleMarkers), Events{});
    EXPECT_FALSE(firstMarkers.inPort().isShown());
    EXPECT_FALSE(secondMarkers.outPort().isShown());

    // Text left over after the last frame: its out-port shows the plus from the next drawing.
    flow.setOverflow(flow.end());
    // The in-port is drawn before the out-port, so its four events lead. An overflow at end()
    // counts like any other; no text is needed to bring out the plus.
    Events expected = linkedIn;
    expected.insert(expected.end(), overflow.begin(), overflow.end());
    EXPECT_EQ(drawn(secondMarkers), expected);
    EXPECT_EQ(drawn(firstMarkers), linkedOut);
    Flow& alone = *single->getBoundedLayoutContainer()->flow();
    // A flow of its own, which the reset of the linked flow above did not touch.
    alone.resetLayout();
    alone.setOverflow(alone.end());
    EXPECT_EQ(drawn(singleMarkers), overflow);

    // The plus spans 0.7 to 2.3 of the 3 mm box.
    const PWBounds plus = m_view.strokedBounds.back();
    // The stroke before the last one is the box, from whose left edge the plus is measured.
    EXPECT_NEAR(plus.origin.x - m_view.strokedBounds[m_view.strokedBounds.size() - 2].origin.x, 0.7, 1e-6);
    EXPECT_NEAR(plus.extents.width, 1.6, 1e-6);

    alone.clearOverflow();
    EXPECT_EQ(drawn(singleMarkers), Events{});
}

TEST_F(FlowIOMarkerTest, FrameMarkersSitInsideTheCornersAtEveryZoom)
{
    auto element = elementWith(PWPathDef(box(10, 20, 40, 30)));
    auto next = elementWith(PWPathDef(box(0, 0, 40, 30)));
    element->getBoundedLayoutContainer()->startNewFlow(m_flows);
    next->getBoundedLayoutContainer()->appendToFlow(*element->getBoundedLayoutContainer()->flow(), m_flows);
    // The frame's in-port is not linked: the out-port alone shows.
    LEBoundedFlowIOMarker markers(std::make_unique<LELeafHost>(), *element);

    struct Case {
        double scale;
        PWPosition in;
        PWPosition out;
    };
    // The frame reaches from 10 to 50 across and from 20 to 50 in y. A port is 3 mm times the
    // inverse scale, so at 4.0 it measures 12 and sits at 50 - 12 = 38; at 0.5 it measures 1.5 and
    // sits at 48.5.
    for (const Case& c : {Case{1.0, {10, 47}, {47, 20}}, Case{0.5, {10, 48.5}, {48.5, 20}},
                          Case{4.0, {10, 38}, {38, 20}}}) {
        m_view.inverseScale = ViewScale{c.scale, c.scale};
        // Has to come first: getLocation is given no view, so the ports stand where the last
        // drawing put them.
        drawn(markers);
        EXPECT_EQ(markers.inPort().getLocation().position, c.in) << c.scale;
        EXPECT_EQ(markers.outPort().getLocation().position, c.out) << c.scale;
        // What the out-port covers on screen is its 3 mm box at this zoom, plus half a mm.
        const PWBounds covered = markers.outPort().getRenderBounds(m_view);
        EXPECT_NEAR(covered.extents.width, 3.0 * c.scale + c.scale, 1e-9) << c.scale;
        const PWBounds all = markers.getRenderBounds(m_view);
        EXPECT_LE(all.origin.x, c.out.x - 0.5 * c.scale + 1e-9) << c.scale;
        // At 4.0 the out-port covers 38 - 2 = 36 to 50 + 2 = 52, so the rendered area reaches past
        // the frame's edge at 50.
        EXPECT_GE(all.origin.x + all.extents.width, c.out.x + 3.0 * c.scale + 0.5 * c.scale - 1e-9) << c.scale;
        // The box drawn is 3 canvas millimetres wide.
        EXPECT_NEAR(m_view.strokedBounds.back().extents.width, 3.0 * c.scale, 1e-9) << c.scale;
    }
    // The port's own box is still 3 mm after the drawing at 4.0: the zoom does not change
    // getBounds.
    const PWBounds box = markers.outPort().getBounds();
    EXPECT_EQ(box.origin, PWPosition(0, 0));
    EXPECT_NEAR(box.extents.width, 3.0, 1e-9);
    EXPECT_NEAR(box.extents.height, 3.0, 1e-9);
}

TEST_F(FlowIOMarkerTest, PathMarkersFollowThePathAtItsDistances)
{
    auto element = elementWith(PWPathDef(segmentContour({{0, 0}, {0, 100}}, /*closed=*/false)));
    auto previous = elementWith(PWPathDef(box(0, 0, 40, 30)));
    previous->getBoundedLayoutContainer()->startNewFlow(m_flows);
    PathLayoutContainer& path = *element->getPathLayoutContainer();
    path.appendToFlow(*previous->getBoundedLayoutContainer()->flow(), m_flows);
    // Both distances run along the path, the second one back from its end: on 100 mm they give 10
    // and 100 - 5 = 95.
    path.setStartDist(10.0);
    path.setEndDist(5.0);

    LEPathFlowIOMarker markers(std::make_unique<LELeafHost>(), *element);
    EXPECT_EQ(markers.graphic(), element.get());
    EXPECT_TRUE(markers.inPort().isLinked());
    EXPECT_FALSE(markers.outPort().isLinked());
    const PWLocation in = markers.inPort().getLocation();
    const PWLocation out = markers.outPort().getLocation();
    EXPECT_NEAR(in.position.x, 0.0, 1e-9);
    EXPECT_NEAR(in.position.y, 10.0, 1e-9);
    EXPECT_NEAR(out.position.y, 95.0, 1e-9);
    EXPECT_NEAR(in.orientation.angle, std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(out.orientation.angle, std::numbers::pi / 2, 1e-9);

    // Turned with the path, the in-port box lies to the left of the line.
    const PWBounds bounds = markers.getBounds();
    // A quarter turn takes (x, y) to (-y, x), so a box from 0 to 3 comes to lie from -3 to 0
    // across.
    EXPECT_NEAR(bounds.origin.x, -3.0, 1e-9);

    LEPathLC pathNode(*element);
    Flow& flow = *path.flow();
    flow.resetLayout();
    EXPECT_EQ(drawn(markers), (Events{"fill green", "stroke dark grey", "stroked smooth", "fill dark grey"}));
    flow.setOverflow(flow.end());
    // Four events of the linked in-port and five of the overflow.
    EXPECT_EQ(drawn(markers).size(), 9u);
}

TEST_F(FlowIOMarkerTest, MarkersTakeNoClicksAndCannotBeCopied)
{
    auto element = elementWith(PWPathDef(box(0, 0, 40, 30)));
    element->getBoundedLayoutContainer()->startNewFlow(m_flows);
    auto target = std::make_unique<pw_test::TargetLeaf>("controller", box(0, 0, 40, 30));
    LEBoundedFlowIOMarker markers(std::move(target), *element);
    EXPECT_EQ(markers.getDebugName(), "LEBoundedFlowIOMarker");
    double tolerance = 0.5;
    // Inside the in-port's corner the wrapped controller answers, not the marker.
    EXPECT_TRUE(markers.hit(m_view, PWPosition(1, 29), tolerance, nullptr, false));
    EXPECT_FALSE(markers.hit(m_view, PWPosition(60, 60), tolerance, nullptr, false));
    // Linked, and hit inside its own 3 mm box, a port still lets the click pass.
    LEFlowIOMarker marker(/*isInPort=*/true, /*isLinked=*/true);
    EXPECT_FALSE(marker.hit(m_view, PWPosition(1, 1), tolerance, nullptr, false));
    EXPECT_THROW(marker.clone(), Q7NotImplementedError);
    EXPECT_THROW(markers.clone(), Q7NotImplementedError);
    LEPathFlowIOMarker pathMarkers(std::make_unique<LELeafHost>(), *element);
    EXPECT_THROW(pathMarkers.clone(), Q7NotImplementedError);
}

} // namespace
} // namespace Q7_NS::test
