#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/tools/q7_graphic_controllers.h"
#include "core_engine/portrayal/portrayal_fixture.h"
#include "support/fake_render_image.h"
#include "support/geometry.h"
#include "support/layout_fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A recording view whose factor (model millimetres per screen millimetre) is 1 / zoom.
class ZoomedView : public pw_test::RecordingView {
public:
    ViewScale getInverseScale() const override { return {factor, factor}; }
    void setStrokeColour(const ColourVal& colour) override
    {
        strokeColours.push_back(colour);
        RecordingView::setStrokeColour(colour);
    }
    void setStrokeAttributes(const StrokeAttributes& attributes) override
    {
        strokes.push_back(attributes);
        RecordingView::setStrokeAttributes(attributes);
    }
    double factor = 1.0;
    std::vector<ColourVal> strokeColours;
    std::vector<StrokeAttributes> strokes;
};

/// Every node a hit test reports, in order.
class VisitLog : public LEVisitor_IF {
public:
    void visit(LE_IF& node) override { nodes.push_back(&node); }
    std::vector<LE_IF*> nodes;
};

/// A controller that records what its handles tell it.
class RecordingOwner : public LEGraphicRotateController {
public:
    using LEGraphicRotateController::LEGraphicRotateController;
    void notify(const PWPosition& position, std::int32_t mode, const std::uint16_t& code,
                const std::uint64_t& index) override
    {
        last = {position, mode, code, index};
        ++calls;
    }
    struct Call {
        PWPosition position;
        std::int32_t mode = -1;
        std::uint16_t code = 0;
        std::uint64_t index = 0;
    } last;
    int calls = 0;
};

std::unique_ptr<DEGraphic> rectangle(double x, double y, double w, double h, bool constrained = false)
{
    return makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(x, y, w, h)), constrained));
}

std::unique_ptr<DEGraphic> openLine(const std::vector<PWPosition>& points)
{
    PWPolyLineDef line;
    for (const PWPosition& p : points)
        line.appendPoint(p);
    line.update();
    PWContourDef contour;
    contour.appendCurve(line, false);
    contour.update();
    return makeDefaultShapeDE(std::make_unique<GenericShape>(contour, false));
}

std::vector<LEGraphicControl_IF*> controls(LE_IF& node)
{
    std::vector<LEGraphicControl_IF*> found;
    for (auto it = node.getChildIterator(); !it->isAtEnd(); it->next())
        found.push_back(dynamic_cast<LEGraphicControl_IF*>(it->current()));
    return found;
}

void expectAt(const LE_IF& node, double x, double y, double angle = 0.0)
{
    EXPECT_NEAR(node.getLocation().position.x, x, 1e-9);
    EXPECT_NEAR(node.getLocation().position.y, y, 1e-9);
    EXPECT_NEAR(node.getLocation().orientation.angle, angle, 1e-9);
}

class ControllersTest : public pw_test::ElementNodesTest {
protected:
    ZoomedView zoomed;
    double tolerance = 5.0;
};

TEST_F(ControllersTest, HolderHasOneNodeControllerOfCodeZeroPerVertexWithCircleHandlesOnThem)
{
    auto element = openLine({{0, 0}, {10, 0}, {10, 5}, {3, 8}});
    const auto graphic = element->createLE();
    LEGraphicNodeControllerHolder holder(*graphic, 0, 1, 0);
    ASSERT_EQ(holder.getChildCount(), element->getControlCount());
    ASSERT_EQ(holder.getChildCount(), 4u);
    const PWPosition expected[] = {{0, 0}, {10, 0}, {10, 5}, {3, 8}};
    std::uint64_t index = 0;
    for (LEGraphicControl_IF* node : controls(holder)) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getDebugName(), "LEGraphicNodeController");
        EXPECT_EQ(node->handleCode(), kVertexGroupHandleCode);
        EXPECT_EQ(node->handleIndex(), index);
        EXPECT_EQ(node->ownerController(), &holder);
        EXPECT_EQ(node->controlledGraphic(), graphic.get());
        const auto handles = controls(*node);
        ASSERT_EQ(handles.size(), 1u) << "a straight vertex has one group";
        EXPECT_EQ(handles[0]->handleCode(), kNodeHandleCode);
        EXPECT_EQ(handles[0]->ownerController(), node);
        expectAt(*handles[0], expected[index].x, expected[index].y);
        ++index;
    }
    // The holder is a body, its handles are not; the holder has no owner.
    EXPECT_EQ(holder.handleCode(), kControllerBodyCode);
    EXPECT_EQ(holder.ownerController(), nullptr);
}

TEST_F(ControllersTest, HandlesKeepTheirScreenSizeAndAreHitALittleBeyondTheirOutline)
{
    auto element = rectangle(0, 0, 40, 30);
    const auto graphic = element->createLE();
    LEGraphicNodeControllerHolder holder(*graphic, 1, 1, 0);
    auto* handle = dynamic_cast<LEGraphicHandleController*>(holder.getFirstChild()->getFirstChild());
    ASSERT_NE(handle, nullptr);
    const PWBounds plain = handle->getBounds();
    EXPECT_NEAR(plain.extents.width, 2.8, 0.01) << "a circle of radius 1.4 screen millimetres";

    zoomed.factor = 1.0;
    const PWBounds atOne = handle->getRenderBounds(zoomed);
    zoomed.factor = 0.5;
    const PWBounds atTwo = handle->getRenderBounds(zoomed);
    EXPECT_NEAR(atOne.extents.width, plain.extents.width + 1.0, 1e-9) << "hairline: 0.5 on each side";
    EXPECT_NEAR(atTwo.extents.width, atOne.extents.width / 2.0, 1e-9);
    EXPECT_EQ(handle->getBounds().extents.width, plain.extents.width) << "plain bounds do not follow the zoom";

    // A handle takes a press on its outline (a circle of radius 1.4 screen millimetres here)
    // and up to 0.8 screen millimetres beside it, a few pixels, in every direction, but no
    // further however wide the tolerance; at zoom 2 that covers half as many model millimetres.
    struct Case {
        double factor;
        PWPosition point; // screen millimetres from the handle's centre
        bool hit;
    };
    const Case cases[] = {
        {1.0, {0.0, 0.0}, true},  {1.0, {1.5, 0.0}, true},   {1.0, {2.1, 0.0}, true},  {1.0, {2.3, 0.0}, false},
        {1.0, {0.0, -2.1}, true}, {1.0, {0.0, -2.3}, false}, {1.0, {1.5, 1.5}, true},  {1.0, {1.6, 1.6}, false},
        {0.5, {2.1, 0.0}, true},  {0.5, {2.3, 0.0}, false},  {0.5, {-1.5, 1.5}, true}, {0.5, {-1.6, 1.6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + " at " + std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        zoomed.factor = c.factor;
        const PWPosition at(c.point.x * c.factor, c.point.y * c.factor);
        VisitLog log;
        double t = 5.0;
        EXPECT_EQ(handle->hit(zoomed, at, t, &log, false), c.hit);
        EXPECT_EQ(log.nodes.size(), c.hit ? 1u : 0u);
        VisitLog suppressed;
        EXPECT_EQ(handle->hit(zoomed, at, t, &suppressed, true), c.hit);
        EXPECT_TRUE(suppressed.nodes.empty()) << "a suppressed visit reports nothing";
    }
}

TEST_F(ControllersTest, HandleForwardsMovesToItsOwnerAndRefusesChildren)
{
    auto element = rectangle(0, 0, 10, 10);
    const auto graphic = element->createLE();
    RecordingOwner owner(*graphic, 1, 0);
    LEGraphicHandleController handle(&owner, PWPathDef(box(-1, -1, 2, 2)), 1, {}, *graphic, 21, 2);
    handle.moveBy(PWPosition(3, 4));
    EXPECT_EQ(owner.last.mode, 1);
    EXPECT_EQ(owner.last.code, 21);
    EXPECT_EQ(owner.last.index, 2u);
    EXPECT_EQ(owner.last.position, PWPosition(3, 4));
    handle.moveTo(PWPosition(5, 6));
    EXPECT_EQ(owner.last.mode, 0);
    EXPECT_EQ(owner.last.position, PWPosition(5, 6));
    EXPECT_EQ(owner.calls, 2);

    LEGroupHost parent;
    pw_test::listAtEnd(parent, &handle);
    LELeafHost child;
    EXPECT_THROW(handle.appendChild(std::make_unique<LELeafHost>()), Q7ProgramError);
    EXPECT_EQ(handle.getParent(), &parent);
    EXPECT_EQ(child.getParent(), nullptr);
    EXPECT_TRUE(handle.deleteChild(&child));
    parent.detachChild(&handle);

    // A stroke index the pools never handed out draws nothing and says so.
    LEGraphicHandleController unknown(&owner, PWPathDef(box(-1, -1, 2, 2)), 999999, {}, *graphic, 10, 0);
    EXPECT_THROW(unknown.getRenderBounds(zoomed), std::out_of_range);
    zoomed.clear();
    EXPECT_THROW(unknown.portray(zoomed, PWLocation(), PortrayContext(), false), std::out_of_range);
    EXPECT_EQ(std::count(zoomed.log().begin(), zoomed.log().end(), "portray styled region"), 0);
}

TEST_F(ControllersTest, ABodyHitIsReportedBeforeTheHandlesUnderThePoint)
{
    auto element = rectangle(0, 0, 40, 30);
    const auto graphic = element->createLE();
    LEGraphicNodeControllerHolder holder(*graphic, 0, 1, 0);
    VisitLog log;
    // The corner (40, 30) is both on the graphic and under its node handle.
    EXPECT_TRUE(holder.hit(zoomed, PWPosition(40, 30), tolerance, &log, false));
    ASSERT_EQ(log.nodes.size(), 2u);
    EXPECT_EQ(log.nodes[0], &holder);
    EXPECT_EQ(dynamic_cast<LEGraphicControl_IF*>(log.nodes[1])->handleCode(), kNodeHandleCode);

    LEControllerPicker picker;
    EXPECT_TRUE(holder.hit(zoomed, PWPosition(40, 30), tolerance, &picker, false));
    EXPECT_EQ(picker.getPicked(), log.nodes[1]) << "a handle is never displaced by a body";

    VisitLog far;
    EXPECT_FALSE(holder.hit(zoomed, PWPosition(100, 100), tolerance, &far, false));
    EXPECT_TRUE(far.nodes.empty());
}

TEST_F(ControllersTest, HolderRenderBoundsTakeTheLeastExtentAcrossAFlatLine)
{
    auto element = openLine({{0, 0}, {30, 0}});
    const auto graphic = element->createLE();
    LEGraphicNodeControllerHolder holder(*graphic, 0, 1, 0);
    const PWBounds bounds = holder.getRenderBounds(zoomed);
    ASSERT_TRUE(bounds.valid);
    const double graphicHeight = graphic->getRenderBounds(zoomed).extents.height;
    const double handleHeight = 2.8 + 1.0;
    const double e = std::max(graphicHeight, handleHeight);
    ASSERT_LT(e, 5.0);
    EXPECT_NEAR(bounds.extents.height, e + 2 * (5.0 - e), 1e-6);
    EXPECT_NEAR(bounds.origin.y + bounds.extents.height / 2, 0.0, 1e-6) << "centred on the line";
    EXPECT_GT(bounds.extents.width, 30.0) << "the long side stays as it was";

    // After drawing at zoom 2 the least extent follows the zoom.
    zoomed.factor = 0.5;
    holder.portray(zoomed, PWLocation(), PortrayContext(), false);
    EXPECT_DOUBLE_EQ(holder.pickTolerance(), 2.5);
}

TEST_F(ControllersTest, HolderFramesTheGraphicInTheColourOfItsTool)
{
    auto element = rectangle(0, 0, 10, 10);
    const auto graphic = element->createLE();
    for (const int mode : {0, 1}) {
        LEGraphicNodeControllerHolder holder(*graphic, mode, 1, 0);
        zoomed.clear();
        zoomed.strokeColours.clear();
        zoomed.strokes.clear();
        zoomed.factor = 0.5;
        holder.portray(zoomed, PWLocation(PWPosition(7, 8), PWOrientation(0.0)), PortrayContext(), false);
        const std::vector<std::string>& log = zoomed.log();
        ASSERT_FALSE(zoomed.strokeColours.empty());
        EXPECT_TRUE(zoomed.strokeColours.front() ==
                    ColourManagerBody::instance().getStockColour(mode == 1 ? 28 : 23));
        // The frame's dashes are two screen points at zoom 2.
        ASSERT_FALSE(zoomed.strokes.empty());
        ASSERT_EQ(zoomed.strokes.front().dash.entries.size(), 1u);
        EXPECT_NEAR(zoomed.strokes.front().dash.entries[0].on, 2 * 0.5 * 25.4 / 72, 1e-12);
        EXPECT_TRUE(zoomed.strokes.front().hairline);
        // Four node handles, each a filled and outlined circle.
        EXPECT_EQ(std::count(log.begin(), log.end(), "portray styled region"), 4);
        ASSERT_FALSE(zoomed.transforms().empty());
        EXPECT_EQ(zoomed.transforms().front().position, PWPosition(7, 8));
    }
}

TEST_F(ControllersTest, ScaleControllerHandlesByAspectAndFollowingShapeChanges)
{
    const double pi = std::numbers::pi;
    for (const bool constrained : {false, true}) {
        auto element = rectangle(2, 3, 10, 20, constrained);
        const auto graphic = element->createLE();
        LEGraphicScaleController scale(*graphic, !constrained, 1, 0);
        const auto handles = controls(scale);
        ASSERT_EQ(handles.size(), constrained ? 4u : 8u);
        struct Place {
            std::uint16_t code;
            double x, y, angle;
        };
        const Place places[] = {{10, 2, 3, 0},          {11, 2, 23, -pi / 2}, {12, 12, 23, -pi},
                                {13, 12, 3, -3 * pi / 2}, {14, 2, 13, 0},       {15, 7, 23, -pi / 2},
                                {16, 12, 13, -pi},      {17, 7, 3, -3 * pi / 2}};
        for (std::size_t i = 0; i < handles.size(); ++i) {
            EXPECT_EQ(handles[i]->handleCode(), places[i].code);
            EXPECT_EQ(handles[i]->handleIndex(), i);
            expectAt(*handles[i], places[i].x, places[i].y, places[i].angle);
        }

        // A change of the shape made elsewhere moves the handles without a rebuild.
        element->scale({2.0, 0.5});
        element->update();
        element->shapeChanged();
        const PWBounds b = element->getBounds();
        expectAt(*handles[2], b.origin.x + b.extents.width, b.origin.y + b.extents.height, -pi);
    }
}

TEST_F(ControllersTest, ACornerHandleTakesPressesBesideItAndLeavesTheCornersInsideToTheBody)
{
    // The corner handle at (0, 0) is an L around the corner, its notch over the graphic: a press
    // beside the L takes the handle, a press in the notch away from the L takes the body, so
    // that a graphic small on the screen can still be moved by its middle.
    auto element = rectangle(0, 0, 10, 10);
    const auto graphic = element->createLE();
    LEGraphicScaleController scale(*graphic, true, 1, 0);
    struct Case {
        double factor;
        PWPosition point; // screen millimetres from the corner
        int code;         // the picked controller's handle code: 10 the corner handle, 1 the body
    };
    // Beyond the handle's reach the body still answers, within the wide pick tolerance given.
    const Case cases[] = {
        {1.0, {-1.0, -1.0}, 10}, {1.0, {-2.1, 0.5}, 10}, {1.0, {0.5, 1.2}, 10}, {1.0, {1.2, 1.2}, 1},
        {1.0, {-2.4, -2.4}, 1},  {0.5, {-2.1, 0.5}, 10}, {0.5, {1.2, 1.2}, 1},  {0.5, {-2.4, -2.4}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + " at " + std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        zoomed.factor = c.factor;
        LEControllerPicker picker;
        scale.hit(zoomed, PWPosition(c.point.x * c.factor, c.point.y * c.factor), tolerance, &picker, false);
        const auto* picked = picker.getPicked() ? dynamic_cast<LEGraphicControl_IF*>(picker.getPicked()) : nullptr;
        EXPECT_EQ(picked ? int(picked->handleCode()) : -1, c.code);
    }
}

TEST_F(ControllersTest, ScaleControllerNotifyResizesAboutTheOppositeCorner)
{
    auto element = rectangle(0, 0, 10, 10);
    const auto graphic = element->createLE();
    LEGraphicScaleController scale(*graphic, true, 1, 0);
    // Handle 2 taken to (x0 + 2w, y1): twice as wide, as high as before.
    scale.notify(PWPosition(20, 10), 0, 12, 2);
    pw_test::expectBounds(element->getBounds(), 0, 0, 20, 10);
    expectAt(*controls(scale)[2], 20, 10, -std::numbers::pi);
    EXPECT_EQ(scale.farCorner(), PWPosition(20, 10));

    // Offset mode past the anchor: the width goes through zero to 0.01 on the other side.
    scale.beginDrag();
    scale.notify(PWPosition(-20, 0), 1, 12, 2);
    EXPECT_NEAR(scale.farCorner().x, -0.01, 1e-12);
    EXPECT_NEAR(element->getBounds().extents.width, 0.01, 1e-9);

    EXPECT_THROW(scale.notify(PWPosition(1, 1), 0, 12, 8), Q7ProgramError);
}

TEST_F(ControllersTest, NodeControllerNotifyMovesThePointInTheGraphicsFrame)
{
    auto element = openLine({{0, 0}, {10, 0}});
    element->setLocation(PWLocation(PWPosition(5, 5), PWOrientation(std::numbers::pi / 2)));
    const auto graphic = element->createLE();
    LEGraphicNodeControllerHolder holder(*graphic, 1, 1, 0);
    auto* second = dynamic_cast<LEGraphicControl_IF*>(controls(holder)[1]);
    ASSERT_NE(second, nullptr);
    // A displacement of (1, 0) on the spread is (0, -1) in a frame turned by 90 degrees.
    second->notify(PWPosition(1, 0), 1, 20, 0);
    const PWPosition moved = element->getPath()->endPosition();
    EXPECT_NEAR(moved.x, 10.0, 1e-9);
    EXPECT_NEAR(moved.y, -1.0, 1e-9);
    expectAt(*controls(*second)[0], 10, -1); // the handle stands on the new point
    // An absolute position at the graphic's spread position is its own origin.
    second->notify(PWPosition(5, 5), 0, 20, 0);
    EXPECT_NEAR(element->getPath()->endPosition().x, 0.0, 1e-9);
    EXPECT_NEAR(element->getPath()->endPosition().y, 0.0, 1e-9);
}

TEST_F(ControllersTest, NodeHandlesFollowAnOutlinePutBackWhileTheyAreUp)
{
    // An undo of a node drag puts the saved outline back, which makes the shape's controls
    // anew; the handles must stand on the outline put back, read from the new controls.
    auto element = openLine({{0, 0}, {10, 0}, {10, 5}});
    const auto graphic = element->createLE();
    LEGraphicNodeControllerHolder holder(*graphic, 1, 1, 0);
    element->saveGeometry();
    auto* last = dynamic_cast<LEGraphicControl_IF*>(controls(holder)[2]);
    ASSERT_NE(last, nullptr);
    last->notify(PWPosition(4, 4), 1, 20, 0);
    expectAt(*controls(*controls(holder)[2])[0], 14, 9);

    for (int round = 0; round < 3; ++round) {
        element->restoreGeometry();
        element->update();
        element->shapeChanged();
        const PWPosition expected[] = {{0, 0}, {10, 0}, {10, 5}};
        for (std::size_t i = 0; i < 3; ++i) {
            const auto handles = controls(*controls(holder)[i]);
            ASSERT_EQ(handles.size(), 1u) << round << " " << i;
            expectAt(*handles[0], expected[i].x, expected[i].y);
        }
        // The handles move the outline put back, not the one it replaced.
        dynamic_cast<LEGraphicControl_IF*>(controls(holder)[0])->notify(PWPosition(1, 1), 1, 20, 0);
        EXPECT_NEAR(element->getPath()->startPosition().x, 1.0, 1e-9) << round;
        expectAt(*controls(*controls(holder)[0])[0], 1, 1);
    }
}

TEST_F(ControllersTest, RotateControllerKnobsSitOnCornersOrLineEnds)
{
    auto frame = rectangle(1, 2, 10, 20);
    const auto frameNode = frame->createLE();
    LEGraphicRotateController corners(*frameNode, 1, 0);
    EXPECT_FALSE(corners.lineMode());
    const auto knobs = controls(corners);
    ASSERT_EQ(knobs.size(), 4u);
    const PWPosition places[] = {{1, 2}, {1, 22}, {11, 22}, {11, 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(knobs[i]->handleCode(), 10 + i);
        expectAt(*knobs[i], places[i].x, places[i].y);
    }

    auto line = openLine({{2, 3}, {12, 8}});
    const auto lineNode = line->createLE();
    LEGraphicRotateController ends(*lineNode, 0, 0);
    EXPECT_TRUE(ends.lineMode());
    const auto lineKnobs = controls(ends);
    ASSERT_EQ(lineKnobs.size(), 2u);
    EXPECT_EQ(lineKnobs[0]->handleCode(), kLineStartHandleCode);
    EXPECT_EQ(lineKnobs[1]->handleCode(), kLineEndHandleCode);
    expectAt(*lineKnobs[0], 2, 3);
    expectAt(*lineKnobs[1], 12, 8);

    // Code 0: the controller still reports itself on the body, and a picker takes it as a
    // handle rather than a body.
    VisitLog log;
    EXPECT_TRUE(ends.hit(zoomed, PWPosition(7, 5.5), tolerance, &log, false));
    ASSERT_FALSE(log.nodes.empty());
    EXPECT_EQ(log.nodes[0], &ends);
}

TEST_F(ControllersTest, ImageControllerHandlesLieAwayFromTheAlignedSide)
{
    struct Case {
        int align;
        bool locked;
        std::vector<std::uint16_t> codes;
    };
    const Case cases[] = {
        {kAlignTopLeft, false, {13, 16, 17}},
        {kAlignTopLeft, true, {13}},
        {kAlignTop, false, {10, 13, 14, 16, 17}},
        {kAlignBottomRight, false, {11, 14, 15}},
        {kAlignCentre, false, {10, 11, 12, 13, 14, 15, 16, 17}},
        {kAlignCentre, true, {10, 11, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        auto element = rectangle(0, 0, 40, 30);
        element->setImage(pw_test::FakeRenderImage::withExtents(20, 10));
        element->setImageAlignType(c.align);
        element->setImageScaleAspectLocked(c.locked);
        const auto graphic = element->createLE();
        LEImageController controller(*graphic, true, 1, 0);
        std::vector<std::uint16_t> codes;
        for (LEGraphicControl_IF* handle : controls(controller)) {
            codes.push_back(handle->handleCode());
            EXPECT_EQ(handle->handleIndex(), handle->handleCode() - 10u);
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(controller.edgeHandles(), !c.locked);
    }

    auto element = rectangle(0, 0, 40, 30);
    element->setImage(pw_test::FakeRenderImage::withExtents(20, 10));
    const auto graphic = element->createLE();
    LEImageController none(*graphic, false, 1, 0);
    EXPECT_EQ(none.getChildCount(), 0u);
    // Inside the image but far from any handle: the controller is reported even when the
    // caller asked for no report.
    const PWExtents size = element->getImagePlacement().extents;
    VisitLog log;
    const PWPosition inside(size.width / 2, size.height / 2);
    EXPECT_TRUE(none.hit(zoomed, inside, tolerance, &log, true));
    ASSERT_EQ(log.nodes.size(), 1u);
    EXPECT_EQ(log.nodes[0], &none);
}

} // namespace
} // namespace Q7_NS::test
