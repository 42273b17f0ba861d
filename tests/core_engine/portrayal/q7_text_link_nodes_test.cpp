/*
 * Checks hyperlinks from the address to the drawing. An address is first sorted into internal or
 * external; a text link then turns its runs on a baseline into a segment, which draws and emits
 * when the portray context asks for it. A linked graphic carries a badge round its outline
 * instead. The badge test changes the element, calls the matching change notification, and only
 * then reads the node again.
 */
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/portrayal/q7_le_graphic.h"
#include "core_engine/portrayal/q7_link_badge.h"
#include "core_engine/portrayal/q7_text_link_nodes.h"
#include "core_engine/text/q7_le_straight_baseline.h"
#include "portrayal_fixture.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace Q7_NS::test {
namespace {

constexpr uint64_t kShowHyperlinks = 0x2000;

TEST(LinkClassification, OnlyTheExactInternalSchemeWithAFragmentIsInternal)
{
    struct Case {
        const char* url;
        std::optional<std::string> destination;
    };
    // The scheme must match letter for letter, so other capitals make the link external, and a
    // fragment must follow. The destination is the text after "#". The scheme's name inside
    // another address's fragment does not count.
    const Case cases[] = {
        {"zoziveduvezivazar://page#0F1E-22", std::string("0F1E-22")},
        {"ZOZIVEDUVEZIVAZAR://page#0F1E-22", std::nullopt},
        {"Zoziveduvezivazar://page#0F1E-22", std::nullopt},
        {"zoziveduvezivazar://page", std::nullopt},
        {"https://example.org/a#zoziveduvezivazar:", std::nullopt},
        {"mailto:someone@example.org", std::nullopt},
        {"page#x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(internalLinkDestination(c.url), c.destination) << c.url;
}

TEST(LinkRectangles, BandsMergeForUprightRectanglesAndSplitForRotatedOnes)
{
    EXPECT_EQ(buildLinkOutlinePath(PWPathDef(box(0, 0, 19, 7))).size(), 1u);
    PWPathDef turned(box(0, 0, 19, 7));
    // The contours are changed in place, so update() is called before the path is cut into bands.
    // Turned by 0.5236 radians, about 30 degrees, the 19 x 7 box stands about 15.6 high, too much
    // for one band of at most 2.0.
    for (PWContour_IFWrapper& contour : turned.contours())
        transformContourByLocation(PWLocation(PWPosition(0, 0), PWOrientation(0.5236)), *contour.get());
    turned.update();
    const std::vector<PWBounds> bands = buildLinkOutlinePath(turned);
    EXPECT_GT(bands.size(), 1u);
    for (const PWBounds& band : bands)
        EXPECT_LE(band.extents.height, 2.0 + 1e-9);
}

class TextLinkTest : public pw_test::PortrayalTest {};

TEST_F(TextLinkTest, StraightLineGetsOneSegmentOverAllRuns)
{
    LEStraightBaseline line(PWPosition(0, 0), PWPosition(100, 0), 0.0, nullptr, 3.0, 1.0);
    // The runs are start and width: 5 to 15 and 20 to 24. The segment spans from the first start
    // to the last end, so it is 19 wide and covers the gap between them.
    PW_LE_CSLink link("https://example.org", {{5, 10}, {20, 4}}, &line, defaultHyperlinkColour(), 0.4);
    ASSERT_EQ(link.getChildCount(), 1u);
    LE_IF* segment = link.getFirstChild();
    EXPECT_POSITION_NEAR(segment->getLocation().position, PWPosition(5, 0), 1e-9);
    EXPECT_NEAR(segment->getBounds().extents.width, 19.0, 1e-9);
    EXPECT_NEAR(segment->getBounds().origin.y, -1.0, 1e-9);

    // Without runs there is no segment, and the link's bounds are invalid instead of being an
    // empty box at the origin.
    PW_LE_CSLink none("https://example.org", {}, &line, defaultHyperlinkColour(), 0.4);
    EXPECT_EQ(none.getChildCount(), 0u);
    EXPECT_FALSE(none.getBounds().valid);
}

TEST_F(TextLinkTest, SegmentsDrawAndEmitOnRequest)
{
    const auto style = fill();
    for (const auto& [url, expected] : {std::pair{"zoziveduvezivazar://page#G1", "internal link"},
                                        std::pair{"ZOZIVEDUVEZIVAZAR://page#G1", "external link"}}) {
        PW_LE_CSLinkSegment segment(url, box(0, 0, 19, 4), style);
        // A default context asks for neither drawing nor link output, so the segment must leave no
        // trace. The second half switches on both, the options bit for the region and linkOutput
        // for the link.
        PortrayContext context;
        view.clear();
        segment.portray(view, PWLocation(), context, false);
        EXPECT_EQ(count("portray styled region"), 0);
        EXPECT_EQ(count("internal link") + count("external link"), 0);

        context.options = kShowHyperlinks;
        context.linkOutput = true;
        view.clear();
        segment.portray(view, PWLocation(), context, false);
        EXPECT_EQ(count("portray styled region"), 1);
        EXPECT_EQ(count(expected), 1) << url;
    }
}

TEST_F(TextLinkTest, GraphicBadgeBandAndBounds)
{
    auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 10, 10)), false));
    // Without a stroke, the badge's size depends on the outline alone.
    element->setHasStroke(false);
    LEGraphic node(*element);
    EXPECT_EQ(node.badge(), nullptr);

    element->getHyperlink().setURL("https://example.org");
    element->hyperlinkChanged();
    ASSERT_NE(node.badge(), nullptr);
    const PWBounds band = node.badge()->getOutline().bounds();
    // The outline of 10 grows by 1.0 on each side to 12. The styled bounds of 17 reach 3.5 beyond
    // each side of the outline.
    EXPECT_NEAR(band.extents.width, 12.0, 1e-6) << "the outline grown by 1.0";
    EXPECT_NEAR(node.badge()->getStyledBounds().extents.width, 17.0, 1e-9);
    EXPECT_NEAR(node.getBounds().extents.width, 10.0, 1e-9) << "the badge is not in the plain bounds";
    EXPECT_NEAR(node.getStyledBounds().extents.width, 17.0, 1e-9);

    element->setHasStroke(true);
    element->setStrokeWidth(2.0);
    element->styleChanged();
    EXPECT_NEAR(node.badge()->getOutline().bounds().extents.width, 14.0, 1e-6) << "grown by 2.0 with a 2 mm stroke";
    // The wider stroke pushes the badge out: the band is 10 + 2 * 2.0 = 14 wide and the styled
    // bounds are 21.
    EXPECT_NEAR(node.badge()->getStyledBounds().extents.width, 10.0 + 2 * 5.5, 1e-9);

    // The badge's band and the graphic's stroke.
    PortrayContext context;
    context.options = kShowHyperlinks;
    view.clear();
    node.portray(view, PWLocation(), context, false);
    EXPECT_EQ(count("portray styled path"), 2);

    std::unique_ptr<LE_IF> copy = node.clone();
    auto* clone = dynamic_cast<LEGraphic*>(copy.get());
    ASSERT_NE(clone->badge(), nullptr);
    // The clone needs a badge of its own, with the clone as parent; a shared one would still
    // belong to the original node.
    EXPECT_NE(clone->badge(), node.badge());
    EXPECT_EQ(clone->badge()->getParent(), clone);

    double tolerance = 0.1;
    // The badge's outline now runs at x = -2. A point 0.7 outside it is a hit, and one 1.0 outside
    // is not.
    EXPECT_TRUE(node.badge()->hit(view, PWPosition(-2.7, 5), tolerance, nullptr, false));
    // Set again so that the second probe starts from 0.1, whatever the first call did with the
    // variable.
    tolerance = 0.1;
    EXPECT_FALSE(node.badge()->hit(view, PWPosition(-2.9 - 0.1, 5), tolerance, nullptr, false));

    element->getHyperlink().setURL("");
    element->hyperlinkChanged();
    EXPECT_EQ(node.badge(), nullptr);
}

} // namespace
} // namespace Q7_NS::test
