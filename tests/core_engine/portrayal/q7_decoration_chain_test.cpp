/*
 * Checks how a graphic's style settings become a nested chain of drawing nodes. Most tests start
 * from a closed rectangle or an open line, switch all decoration off, then enable just the
 * settings under test before building. The result is inspected through its debug name, which lists
 * nodes from the outermost inwards, or by walking the wrappers to a node of a given type. Helpers
 * for line ends, dash lists, fills and shadows are also called directly. A chain is a snapshot:
 * after the graphic is edited, it must be built again to show the change.
 */
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/portrayal/q7_graphic_decorators.h"
#include "core_engine/portrayal/q7_decoration_chain.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/text/q7_locator_nodes.h"
#include "portrayal_fixture.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

namespace Q7_NS::test {
namespace {

// Matches may overlap, since the search resumes one character further on: "aa" occurs twice in
// "aaa". A match inside a longer node name counts too, so the part must be distinctive.
int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Supplies the two outlines that matter to the chain, closed and open, and a common undecorated
// starting point.
class DecorationChainTest : public pw_test::PortrayalTest {
protected:
    static std::unique_ptr<DEGraphic> rectangle()
    {
        return makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 20, 10)), false));
    }
    static std::unique_ptr<DEGraphic> openLine()
    {
        PWPathDef path(segmentContour({PWPosition(0, 0), PWPosition(10, 0)}, false));
        return makeDefaultShapeDE(std::make_unique<GenericShape>(path, false));
    }
    // Clears stroke, fill, shadow and both line ends, so that a new graphic's defaults cannot add
    // nodes and upset the counts.
    static void plain(DE_IF& graphic)
    {
        graphic.setHasStroke(false);
        graphic.setHasFill(false);
        graphic.setHasShadow(false);
        graphic.setFirstEndStyle(0);
        graphic.setLastEndStyle(0);
    }
};

TEST_F(DecorationChainTest, NodesFollowTheStyle)
{
    auto graphic = rectangle();
    plain(*graphic);
    // Even an undecorated graphic gets three wrappers around an empty leaf. The outline dash node
    // is there because nothing is stroked; it is gone once the stroke is on.
    EXPECT_EQ(buildDecorationChain(*graphic)->getDebugName(),
              "LEGeometryHitLogger[D: LEShapeOutlineDash[D: LEOverallAlpha[D: LEHost[LENullImpl]]]]");

    graphic->setHasStroke(true);
    graphic->setHasFill(true);
    graphic->setFillType(0);
    graphic->setHasShadow(true);
    const std::string name = buildDecorationChain(*graphic)->getDebugName();
    EXPECT_EQ(occurrences(name, "LEShapeOutlineDash"), 0) << name;
    EXPECT_EQ(occurrences(name, "LEStyledGeom"), 2) << "fill and stroke: " << name;
    EXPECT_EQ(occurrences(name, "LEShadowGeom"), 1) << name;
    // An outer node's name comes earlier in the string, so a smaller position means it wraps the
    // other.
    EXPECT_LT(name.find("LEShadowGeom"), name.find("LEStyledGeom")) << "the shadow wraps fill and stroke";

    // A fill type outside flat and gradient adds no fill node.
    graphic->setFillType(7);
    // Stroke is still on and accounts for the one remaining node.
    EXPECT_EQ(occurrences(buildDecorationChain(*graphic)->getDebugName(), "LEStyledGeom"), 1);
}

TEST_F(DecorationChainTest, LineEndsOnlyOnOpenOutlines)
{
    for (const bool open : {true, false}) {
        auto graphic = open ? openLine() : rectangle();
        plain(*graphic);
        graphic->setHasStroke(true);
        graphic->setFirstEndStyle(2);
        graphic->setLastEndStyle(1);
        const std::string name = buildDecorationChain(*graphic)->getDebugName();
        // An open line gets its stroke plus one node for each end, three in all. The rectangle has
        // the same end styles set but keeps just its stroke.
        EXPECT_EQ(occurrences(name, "LEStyledGeom"), open ? 3 : 1) << name;
    }
}

TEST_F(DecorationChainTest, LineEndShapes)
{
    // Width 0: k = 0.91. An arrow at (10, 0) pointing back along a line that runs in +x.
    const PWLocation end(PWPosition(10, 0), PWOrientation(std::numbers::pi));
    // The size follows from k: the arrow is 2.7 * 0.91 = 2.457 long, so it spans x = 10 to 12.457,
    // and it is 2 * 0.91 = 1.82 high.
    const PWBounds arrow = lineEndShape(2, 0.0, end).bounds();
    EXPECT_NEAR(arrow.origin.x, 10.0, 1e-9);
    EXPECT_NEAR(arrow.origin.x + arrow.extents.width, 10.0 + 2.7 * 0.91, 1e-9) << "the tip lies beyond the end, away from the line";
    EXPECT_NEAR(arrow.extents.height, 2 * 0.91, 1e-9);

    // Style 1 is centred on the end point instead of starting there, hence the check on the centre
    // rather than the origin.
    const PWBounds blob = lineEndShape(1, 0.0, end).bounds();
    EXPECT_NEAR(blob.extents.width, 2 * 0.91, 1e-3);
    EXPECT_NEAR(blob.centre.x, 10.0, 1e-6);

    // An end style without a shape yields an empty path, not an error.
    EXPECT_TRUE(lineEndShape(5, 1.0, end).isEmpty());
    // Width 1 scales the size: k = 2.31.
    EXPECT_NEAR(lineEndShape(2, 1.0, end).bounds().extents.height, 2 * 2.31, 1e-9);
}

TEST_F(DecorationChainTest, DashLists)
{
    struct Case {
        int type;
        std::vector<std::pair<double, double>> dashes;
    };
    // Each pair is an on and an off length, as returned for a width of 2. Type 4 alternates two
    // pairs, while the unlisted type 9 falls back to the same single zero pair as type 0.
    const Case cases[] = {{0, {{0, 0}}},       {1, {{2, 2}}},         {2, {{6, 2}}},
                          {3, {{16, 2}}},      {4, {{10, 2}, {2, 2}}}, {9, {{0, 0}}}};
    for (const Case& c : cases) {
        const std::vector<DashEntry> list = strokeDashList(c.type, 2.0);
        // Stops on a length mismatch, because the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(list.size(), c.dashes.size()) << c.type;
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].on, c.dashes[i].first) << c.type;
            EXPECT_EQ(list[i].off, c.dashes[i].second) << c.type;
        }
    }
}

/// The first node of that type down the chain of wrappers.
template <class Node>
const Node* findInChain(const LE_IF* node)
{
    while (node) {
        if (const auto* found = dynamic_cast<const Node*>(node))
            return found;
        // A node that is not a wrapper ends the walk. The pointer returned still belongs to the
        // chain, which must outlive it.
        const auto* wrapper = dynamic_cast<const LE_IFWrapper*>(node);
        node = wrapper ? LEWrapperPriv::wrappedOf(*wrapper) : nullptr;
    }
    return nullptr;
}

// The fill needs a closed outline: it shares the stroke's when that is closed already, and
// closes a copy of its own otherwise, leaving the stroke of an open line open.
TEST_F(DecorationChainTest, FillSharesTheStrokesOutlineOnlyWhenItIsClosed)
{
    for (const bool closed : {true, false}) {
        auto graphic = closed ? rectangle() : openLine();
        plain(*graphic);
        graphic->setHasStroke(true);
        graphic->setHasFill(true);
        graphic->setFillType(0);
        const auto chain = buildDecorationChain(*graphic);
        const auto* fill = findInChain<LEStyledRegion>(chain.get());
        const auto* stroke = findInChain<LEStrokedPath>(chain.get());
        ASSERT_TRUE(fill && stroke) << chain->getDebugName();
        EXPECT_TRUE(fill->impl().region().path().allClosed()) << closed;
        EXPECT_EQ(stroke->impl().geometry().allClosed(), closed);
        // Addresses are compared, not contents: equal outlines in separate copies would not count
        // as shared.
        EXPECT_EQ(&fill->impl().region().path() == &stroke->impl().geometry(), closed);
    }
}

// A chain draws the outline it was built from: the graphic's own outline changes in place when
// the graphic is edited, and neither the chain nor a clone of it may follow until rebuilt.
TEST_F(DecorationChainTest, ChainAndItsClonesKeepTheOutlineTheyWereBuiltFrom)
{
    auto graphic = rectangle();
    plain(*graphic);
    // With the fill on and the stroke off, the chain holds both a fill node and an outline dash
    // node, so both can be checked for a stale or moved outline.
    graphic->setHasFill(true);
    graphic->setFillType(0);
    const auto chain = buildDecorationChain(*graphic);
    // The clone is taken before the edit, so it too must stay at the old origin.
    const auto copy = chain->clone();
    graphic->translate(PWPosition(100, 50));
    graphic->update();
    // Confirms that the edit really moved the graphic; otherwise an unchanged chain would prove
    // nothing.
    ASSERT_EQ(graphic->getOutline()->bounds().origin, PWPosition(100, 50));

    const auto rebuilt = buildDecorationChain(*graphic);
    for (const auto& [node, origin] : {std::pair{chain.get(), PWPosition(0, 0)}, std::pair{copy.get(), PWPosition(0, 0)},
                                       std::pair{rebuilt.get(), PWPosition(100, 50)}}) {
        const auto* fill = findInChain<LEStyledRegion>(node);
        const auto* dash = findInChain<LEShapeOutlineDash>(node);
        ASSERT_TRUE(fill && dash) << node->getDebugName();
        EXPECT_EQ(fill->impl().region().bounds().origin, origin);
        EXPECT_EQ(dash->getOutline().bounds().origin, origin);
        EXPECT_EQ(node->getBounds().origin, origin);
    }
}

TEST_F(DecorationChainTest, GradientKindAndShadowOffset)
{
    auto graphic = rectangle();
    plain(*graphic);
    graphic->setHasFill(true);
    graphic->setFillType(1);
    for (const auto& [gradient, kind] : {std::pair{1, int(kRadialGradientFill)}, std::pair{0, int(kLinearGradientFill)}}) {
        graphic->setGradType(gradient);
        auto node = addFillAndImage(std::make_unique<LELeafHost>(),
                                    std::make_shared<const PWPathDef>(*graphic->getOutline()), *graphic);
        // The cast looks at the outermost node alone, so the fill must directly wrap the leaf
        // passed in.
        auto* region = dynamic_cast<LEStyledRegion*>(node.get());
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->impl().style()->fillAttributes.kind, kind);
        EXPECT_EQ(region->impl().region().bounds().extents.width, 20.0);
    }

    graphic->setHasShadow(true);
    graphic->setShadowOffset(2.0);
    // The offset is the distance turned by an angle in radians, (2 cos a, 2 sin a). A quarter turn
    // gives (0, 2) with a tiny rounding error in x, which the tolerance absorbs.
    for (const auto& [angle, expected] :
         {std::pair{0.0, PWPosition(2, 0)}, std::pair{std::numbers::pi / 2, PWPosition(0, 2)}}) {
        graphic->setShadowAngle(angle);
        auto node = addShadow(std::make_unique<LELeafHost>(), *graphic);
        auto* shadow = dynamic_cast<LEShadowGeom*>(node.get());
        ASSERT_NE(shadow, nullptr);
        EXPECT_POSITION_NEAR(shadow->shadow().offset, expected, 1e-12);
    }
}

} // namespace
} // namespace Q7_NS::test
