#include "core_engine/portrayal/q7_glyph_node_factory.h"

#include "core_engine/portrayal/q7_glyph_node.h"

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_break_opportunities.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"
#include "core_engine/text/q7_layout_item_builder.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_le_straight_baseline.h"
#include "core_engine/text/q7_line_damage.h"
#include "portrayal_fixture.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace Q7_NS::test {
namespace {

/// Notes each styled glyph drawn: its number, its style and the last placement set before it.
class GlyphView : public pw_test::RecordingView {
public:
    struct Drawn {
        Glyph glyph;
        const GlyphRenderStyle* style;
        PWPosition at;
    };
    using RecordingView::portray;
    void portray(const GlyphRecord& glyph, const HandleType<GlyphRenderStyle>& style, bool cull) override
    {
        const PWPosition at = transforms().empty() ? PWPosition() : transforms().back().position;
        drawn.push_back({glyph.glyph, style.get(), at});
        RecordingView::portray(glyph, style, cull);
    }
    std::vector<Drawn> drawn;
};

class GlyphNodeFactoryTest : public ::testing::Test {
protected:
    static constexpr double kSize = 2.0;

    void SetUp() override
    {
        FakeColourManager::install();
        m_fonts = installStandardFonts();
        m_font = FontManagerImpl::instance().getFontByName("FakeSans");
        ASSERT_NE(m_font, nullptr);
        m_nodes.emplace(std::make_shared<PortrayalGlyphNodeFactory>());
    }

    CSItemStyle plain() const { return CSItemStyle(m_font, kSize); }
    static int32_t indexOf(const CSItemStyle& style)
    {
        return static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSItemStyle(style));
    }

    /// Lays out one paragraph of the text, each character in its style (0: the paragraph's own).
    void layOut(const std::u32string& text, const std::vector<int32_t>& styles)
    {
        // Made here, not with the fixture: a style needs the colour manager installed.
        m_para = std::make_unique<CSParaStyle>();
        m_para->itemStyle = plain();
        m_para->updateLineHeight();
        for (std::size_t i = 0; i < text.size(); ++i)
            m_stream.appendItem(std::make_unique<CodePointCSItem>(static_cast<int32_t>(text[i]), styles.at(i), 0));
        m_stream.appendParagraphSeparator(
            static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));
        expandParagraph(m_stream.begin(), std::prev(m_stream.end()), m_expanded, nullptr);
        m_breaks = std::make_unique<BreakOpportunities>(m_expanded, *m_para);
        m_breaks->rebuild();
        LayoutItemBuilder builder(m_expanded, *m_breaks, *m_para, m_stream.end(), *std::prev(m_stream.end()), m_cache);
        builder.build(m_items);
    }

    /// The first item drawing the glyph.
    const LayoutItem_IF& item(int32_t glyph) const
    {
        const auto found = std::find_if(m_items.begin(), m_items.end(), [glyph](const auto& it) {
            return it->glyph() == glyph && it->isContentItem();
        });
        EXPECT_NE(found, m_items.end());
        return **found;
    }

    InstalledFonts m_fonts;
    std::optional<GlyphNodeFactorySeam::Scoped> m_nodes;
    Font_IF* m_font = nullptr;
    std::unique_ptr<CSParaStyle> m_para;
    ContentStream m_stream;
    ExpandedItems m_expanded;
    GlyphMetricsCache m_cache;
    std::unique_ptr<BreakOpportunities> m_breaks;
    LayoutItemList m_items;
};

TEST_F(GlyphNodeFactoryTest, GlyphsAreLeavesWrappedInTheirShadowAndScriptLocator)
{
    CSItemStyle shadowed = plain();
    shadowed.has_shadow = true;
    shadowed.shadow_offset = 2.0;
    shadowed.shadow_angle = 0.0;
    shadowed.shadow_blur = 0.5;
    shadowed.shadow_alpha = 0.5;
    shadowed.overall_alpha = 0.8;
    CSItemStyle superscript = plain();
    MarkupFont raised = superscript.font;
    raised.sub_super_script = MarkupFont::Superscript;
    superscript.setMarkupFont(raised);
    layOut(U"abc", {0, indexOf(shadowed), indexOf(superscript)});

    const std::unique_ptr<LE_IF> a = item('a').createNode(kInsideLine);
    const std::unique_ptr<LE_IF> b = item('b').createNode(kInsideLine);
    const std::unique_ptr<LE_IF> c = item('c').createNode(kInsideLine);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->getDebugName(), "LE_CSItem[LELayoutItemStub[LEHost[LEGlyphImpl]]]");
    EXPECT_EQ(b->getDebugName(), "LE_CSItem[LELayoutItemStub[LEShadowGeom[D: LEHost[LEGlyphImpl]]]]");
    EXPECT_NE(c->getDebugName().find("LEHost[LEGlyphImpl]"), std::string::npos);

    // The glyph leaf is measured by the font: 1 mm wide in a 2 mm FakeSans.
    const PWBounds ink = a->getBounds();
    ASSERT_TRUE(ink.valid);
    EXPECT_DOUBLE_EQ(ink.extents.width, 1.0);
    const PWBounds fromFont = item('a').glyphBounds();
    pw_test::expectBounds(ink, fromFont.origin.x, fromFont.origin.y, fromFont.extents.width, fromFont.extents.height);
    // The shadow, 2 mm to the right and blurred by 0.5 mm, reaches 2.5 mm past the glyph.
    EXPECT_NEAR(b->getStyledBounds().extents.width, item('b').glyphBounds().extents.width + 2.5, 1e-9);

    // Portrayed one after the other along the baseline, text shadows shown.
    GlyphView view;
    PortrayContext context;
    context.options = kShowTextShadows;
    a->portray(view, PWLocation(PWPosition(10.0, 20.0), PWOrientation()), context, false);
    b->portray(view, PWLocation(PWPosition(11.0, 20.0), PWOrientation()), context, false);
    c->setLocation(PWLocation(PWPosition(12.0, 20.0), PWOrientation()));
    c->portray(view, PWLocation(), context, false);

    ASSERT_EQ(view.drawn.size(), 3U);
    const CSItemStyle* const styles[] = {item('a').itemStyle(), item('b').itemStyle(), item('c').itemStyle()};
    const char32_t glyphs[] = {U'a', U'b', U'c'};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const GlyphView::Drawn& drawn = view.drawn[i];
        EXPECT_EQ(drawn.glyph, static_cast<Glyph>(glyphs[i]));
        EXPECT_EQ(drawn.style, glyphRenderStyleFor(*styles[i], false).get());
        EXPECT_EQ(drawn.style->font, m_font);
        EXPECT_EQ(drawn.style->textAttributes.size, styles[i]->font.effectiveSize);
        EXPECT_EQ(drawn.style->textAttributes.textMode, kFillText);
        EXPECT_DOUBLE_EQ(drawn.at.x, 10.0 + static_cast<double>(i));
    }
    EXPECT_DOUBLE_EQ(view.drawn[0].at.y, 20.0);
    EXPECT_DOUBLE_EQ(view.drawn[1].at.y, 20.0);
    // The superscript is raised above the baseline by its shift.
    ASSERT_GT(styles[2]->font.baselineShift, 0.0);
    EXPECT_DOUBLE_EQ(view.drawn[2].at.y, 20.0 + styles[2]->font.baselineShift);
    // Only the shadowed glyph opens a shadow group; the group draws it with its shadow.
    EXPECT_EQ(std::count(view.log().begin(), view.log().end(), "beginShadow"), 1);
    EXPECT_EQ(std::count(view.log().begin(), view.log().end(), "portray styled glyph"), 3);
}

// A plain glyph is laid out as one node; everything a caller can see of it must be what the
// content node wrapped around the glyph node shows.
TEST_F(GlyphNodeFactoryTest, APlainGlyphIsOneNodeThatShowsWhatAContentNodeAroundItsGlyphShows)
{
    layOut(U"ab", {0, 0});
    const LayoutItem_IF& a = item('a');
    const std::unique_ptr<LE_IF> single = a.createNode(kInsideLine);
    ASSERT_NE(dynamic_cast<LEGlyphCSItem*>(single.get()), nullptr);

    GlyphNodeRequest request;
    request.glyph = a.glyph();
    request.style = a.itemStyle();
    request.bounds = a.glyphBounds();
    CSItemPlacement placement;
    placement.contentPosition = a.contentPosition();
    placement.ascent = a.itemStyle()->font.effectiveMetrics.ascent;
    placement.descent = a.itemStyle()->font.effectiveMetrics.descent;
    placement.baselineShift = a.itemStyle()->font.baselineShift;
    PortrayalGlyphNodeFactory factory;
    const auto pair = std::make_unique<LE_CSItem>(factory.makeGlyphNode(request), false, placement);

    const std::unique_ptr<LE_IF> copy = single->clone();
    for (LE_IF* node : {static_cast<LE_IF*>(pair.get()), single.get()}) {
        node->setLocation(PWLocation(PWPosition(10.5, -3.25), PWOrientation(0.3)));
        interfaceCast<LE_CSItem_IF>(*node, kLECSItemInterface)->setBaselineDistance(7.75);
    }
    const auto& content = *interfaceCast<LE_CSItem_IF>(*single, kLECSItemInterface);
    const auto& expected = *interfaceCast<LE_CSItem_IF>(*pair, kLECSItemInterface);
    EXPECT_EQ(single->getDebugName(), pair->getDebugName());
    EXPECT_EQ(content.contentPosition(), expected.contentPosition());
    EXPECT_EQ(content.ascent(), expected.ascent());
    EXPECT_EQ(content.descent(), expected.descent());
    EXPECT_EQ(content.baselineShift(), expected.baselineShift());
    EXPECT_EQ(content.expansionIndex(), expected.expansionIndex());
    EXPECT_EQ(content.expansionLength(), expected.expansionLength());
    EXPECT_EQ(content.baselineDistance(), 7.75);
    EXPECT_NE(interfaceCast<LELayoutItem_IF>(*single, kLELayoutItemInterface), nullptr);
    EXPECT_EQ(single->getLocation().position, pair->getLocation().position);
    EXPECT_EQ(single->getLocation().orientation.angle, pair->getLocation().orientation.angle);
    pw_test::RecordingView sizing;
    for (const auto& [mine, theirs] : {std::pair{single->getBounds(), pair->getBounds()},
                                       {single->getStyledBounds(), pair->getStyledBounds()},
                                       {single->getRenderBounds(sizing), pair->getRenderBounds(sizing)}}) {
        EXPECT_EQ(mine.valid, theirs.valid);
        EXPECT_EQ(mine.kind, theirs.kind);
        EXPECT_EQ(mine.origin, theirs.origin);
        EXPECT_EQ(mine.extents.width, theirs.extents.width);
        EXPECT_EQ(mine.extents.height, theirs.extents.height);
    }

    // Drawn whole, culled away and with ink boxes outlined: the same calls in the same order.
    for (const bool cull : {false, true}) {
        GlyphView mine;
        GlyphView theirs;
        PortrayContext context;
        context.options = kOutlineGlyphInkBoxes;
        if (cull) {
            mine.setVisibleArea(PWBounds(PWPosition(500.0, 500.0), PWPosition(600.0, 600.0)));
            theirs.setVisibleArea(PWBounds(PWPosition(500.0, 500.0), PWPosition(600.0, 600.0)));
        }
        single->portray(mine, PWLocation(PWPosition(1.0, 2.0), PWOrientation()), context, cull);
        pair->portray(theirs, PWLocation(PWPosition(1.0, 2.0), PWOrientation()), context, cull);
        EXPECT_EQ(mine.log(), theirs.log()) << "cull " << cull;
        EXPECT_EQ(mine.drawn.size(), cull ? 0U : 1U);
    }
    // Hit within the render box widened by the tolerance, and nowhere else.
    const PWBounds box = single->getRenderBounds(sizing);
    for (const PWPosition& point : {box.centre, box.origin - PWPosition(0.05, 0.0), box.origin - PWPosition(0.5, 0.0)}) {
        double tolerance = 0.1;
        EXPECT_EQ(single->hit(sizing, point, tolerance, nullptr, false), pair->hit(sizing, point, tolerance, nullptr, false))
            << point.x;
    }

    // The clone keeps the glyph and the content, not the location given after it was made.
    const auto* cloned = dynamic_cast<const LEGlyphCSItem*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->glyph(), static_cast<int32_t>('a'));
    EXPECT_EQ(cloned->contentPosition(), a.contentPosition());
    EXPECT_EQ(cloned->getLocation().position, PWPosition());

    // Glyphs of one style share one record.
    const std::unique_ptr<LE_IF> b = item('b').createNode(kInsideLine);
    ASSERT_NE(dynamic_cast<LEGlyphCSItem*>(b.get()), nullptr);
    EXPECT_EQ(&dynamic_cast<LEGlyphCSItem&>(*b).runStyle(), &dynamic_cast<LEGlyphCSItem&>(*single).runStyle());
}

// A plain glyph on a straight line keeps only its distance along it and asks the line for
// its location: that must be exactly where the line would have placed it, and the glyph must
// keep that place once it leaves the line, is copied, or is moved on its own.
TEST_F(GlyphNodeFactoryTest, AGlyphOnAStraightLineLiesWhereTheLinePlacesItAndKeepsThatPlaceOffTheLine)
{
    layOut(U"a", {0});
    const LayoutItem_IF& a = item('a');
    // A slanted line, so that both coordinates and the angle come from it.
    LEStraightBaseline line(PWPosition(3.0, 4.0), PWPosition(43.0, 34.0), 12.0, nullptr, 3.0, 1.0);
    ASSERT_TRUE(line.addSegment(5.0, 30.0));
    LEBaselineSegment_IF& segment = *line.segments().front();

    // Offsets inside the segment, at its end and past the line's end (where the line clamps).
    for (const double offset : {0.0, 7.125, 25.0, 60.0}) {
        SCOPED_TRACE(offset);
        std::unique_ptr<LE_IF> owned = a.createNode(kInsideLine);
        auto* glyph = dynamic_cast<LEGlyphCSItem*>(owned.get());
        ASSERT_NE(glyph, nullptr);
        segment.addItemNode(std::move(owned), offset, 1.0);
        ASSERT_EQ(line.getLastChild(), glyph);
        EXPECT_TRUE(glyph->followsBaseline());

        const PWLocation expected = line.locationAt(5.0 + offset);
        const auto same = [&](const LE_IF& node) {
            EXPECT_EQ(node.getLocation().position, expected.position);
            EXPECT_EQ(node.getLocation().orientation.angle, expected.orientation.angle);
            EXPECT_EQ(interfaceCast<LE_CSItem_IF>(node, kLECSItemInterface)->baselineDistance(), 5.0 + offset);
        };
        same(*glyph);
        const std::unique_ptr<LE_IF> copy = glyph->clone();
        same(*copy);
        ASSERT_TRUE(line.detachChild(glyph));
        owned.reset(glyph);
        EXPECT_FALSE(glyph->followsBaseline());
        same(*glyph);
        // Given a place of its own, the glyph keeps it and its distance.
        glyph->setLocation(PWLocation(PWPosition(-1.5, 2.5), PWOrientation(0.25)));
        EXPECT_EQ(glyph->getLocation().position, PWPosition(-1.5, 2.5));
        EXPECT_EQ(glyph->getLocation().orientation.angle, 0.25);
        EXPECT_EQ(glyph->baselineDistance(), 5.0 + offset);
    }

    // A glyph with no line to follow says so and keeps its place.
    const std::unique_ptr<LE_IF> loose = a.createNode(kInsideLine);
    auto& looseGlyph = dynamic_cast<LEGlyphCSItem&>(*loose);
    EXPECT_THROW(looseGlyph.followBaseline(4.0), Q7ProgramError);
    EXPECT_FALSE(looseGlyph.followsBaseline());
    EXPECT_EQ(looseGlyph.getLocation().position, PWPosition());
    EXPECT_EQ(looseGlyph.baselineDistance(), 0.0);

    // A line emptied and filled again places its new glyphs afresh.
    line.clearLine();
    EXPECT_FALSE(line.hasChildren());
    ASSERT_TRUE(line.addSegment(0.0, 10.0));
    std::unique_ptr<LE_IF> again = a.createNode(kInsideLine);
    LE_IF* placed = again.get();
    line.segments().back()->addItemNode(std::move(again), 2.0, 1.0);
    EXPECT_EQ(line.getChildCount(), 1U);
    EXPECT_EQ(placed->getLocation().position, line.locationAt(2.0).position);
}

// A straight line keeps its plain glyphs as values until a caller asks for its nodes. Until
// then it must draw, bound and describe itself exactly as the same line holding the glyphs'
// nodes; once asked, it must hand out those very nodes, in order, each where the line places
// it, and keep them; a node of another kind appended later must come after them.
TEST_F(GlyphNodeFactoryTest, ALineKeepingPlainGlyphsAsValuesShowsAndHandsOutWhatItsNodesWould)
{
    const std::u32string text = U"glyph runs";
    layOut(text, std::vector<int32_t>(text.size(), 0));
    // Slanted, so that positions and the angle both come from the line; two segments.
    const auto makeLine = [] {
        auto line = std::make_unique<LEStraightBaseline>(PWPosition(3.0, 4.0), PWPosition(83.0, 14.0), 12.0,
                                                         nullptr, 3.0, 1.0);
        EXPECT_TRUE(line->addSegment(1.0, 20.0));
        EXPECT_TRUE(line->addSegment(30.0, 70.0));
        return line;
    };
    const std::unique_ptr<LEStraightBaseline> nodes = makeLine();
    const std::unique_ptr<LEStraightBaseline> kept = makeLine();
    double offset = 0.0;
    std::size_t placed = 0;
    for (const auto& layoutItem : m_items) {
        std::unique_ptr<LE_IF> node = layoutItem->createNode(kInsideLine);
        if (!node)
            continue;
        const auto* glyph = dynamic_cast<const LEGlyphCSItem*>(node.get());
        ASSERT_NE(glyph, nullptr);
        const std::size_t segment = placed++ < 4 ? 0 : 1;
        ASSERT_TRUE(kept->segments()[segment]->addPlainGlyph(glyph->plainGlyph(0.0), offset));
        nodes->segments()[segment]->addItemNode(std::move(node), offset, 1.0);
        offset += 1.375;
    }
    // Every character and the paragraph's end mark.
    ASSERT_EQ(placed, text.size() + 1);
    EXPECT_EQ(kept->keptGlyphCount(), placed);
    EXPECT_EQ(kept->getChildCount(), placed);
    EXPECT_TRUE(kept->hasChildren());

    // Bounds to the last bit, the drawing calls (whole, culled, with ink boxes and with the
    // marks of invisibles shown), and the description that decides whether a moved line
    // needs drawing again.
    const auto sameBounds = [](const PWBounds& mine, const PWBounds& theirs) {
        EXPECT_EQ(mine.valid, theirs.valid);
        EXPECT_EQ(mine.kind, theirs.kind);
        EXPECT_EQ(mine.origin, theirs.origin);
        EXPECT_EQ(mine.extents.width, theirs.extents.width);
        EXPECT_EQ(mine.extents.height, theirs.extents.height);
        EXPECT_EQ(mine.centre, theirs.centre);
    };
    pw_test::RecordingView sizing;
    sameBounds(kept->getStyledBounds(), nodes->getStyledBounds());
    sameBounds(kept->getBounds(), nodes->getBounds());
    sameBounds(kept->getRenderBounds(sizing), nodes->getRenderBounds(sizing));
    const PWBounds partly(PWPosition(10.0, 0.0), PWPosition(40.0, 30.0));
    for (const auto& [options, area] : {std::pair<uint64_t, PWBounds>{0, PWBounds()}, {kOutlineGlyphInkBoxes, partly},
                                        {kShowInvisibleFlowItems, partly}}) {
        for (const bool cull : {false, true}) {
            GlyphView mine;
            GlyphView theirs;
            if (area.valid) {
                mine.setVisibleArea(area);
                theirs.setVisibleArea(area);
            }
            PortrayContext context;
            context.options = options;
            const PWLocation at(PWPosition(1.0, 2.0), PWOrientation(0.1));
            kept->portray(mine, at, context, cull);
            nodes->portray(theirs, at, context, cull);
            EXPECT_EQ(mine.log(), theirs.log()) << options << " cull " << cull;
            EXPECT_FALSE(mine.drawn.empty());
        }
    }
    EXPECT_TRUE(LineDrawing(*kept).drawsLike(LineDrawing(*nodes)));
    EXPECT_EQ(kept->keptGlyphCount(), placed) << "drawing and bounds made no nodes";

    // Asked for its children, the line makes them: the same glyphs at the same places.
    const LE_IF* first = kept->getFirstChild();
    EXPECT_EQ(kept->keptGlyphCount(), 0U);
    ASSERT_EQ(kept->getChildCount(), placed);
    EXPECT_EQ(kept->getFirstChild(), first) << "the nodes are made once";
    const auto mine = kept->getChildIteratorRO();
    const auto theirs = nodes->getChildIteratorRO();
    for (mine->first(), theirs->first(); !theirs->isAtEnd(); mine->next(), theirs->next()) {
        ASSERT_FALSE(mine->isAtEnd());
        const auto& made = dynamic_cast<const LEGlyphCSItem&>(*mine->current());
        const auto& given = dynamic_cast<const LEGlyphCSItem&>(*theirs->current());
        EXPECT_EQ(made.getParent(), kept.get());
        EXPECT_TRUE(made.followsBaseline());
        EXPECT_EQ(made.glyph(), given.glyph());
        EXPECT_EQ(&made.runStyle(), &given.runStyle());
        EXPECT_EQ(made.contentPosition(), given.contentPosition());
        EXPECT_EQ(made.expansionIndex(), given.expansionIndex());
        EXPECT_EQ(made.expansionLength(), given.expansionLength());
        EXPECT_EQ(made.baselineDistance(), given.baselineDistance());
        EXPECT_EQ(made.getLocation().position, given.getLocation().position);
        EXPECT_EQ(made.getLocation().orientation.angle, given.getLocation().orientation.angle);
    }
    EXPECT_TRUE(mine->isAtEnd());
    sameBounds(kept->getStyledBounds(), nodes->getStyledBounds());

    // A node of another kind goes after the glyphs a line kept; a glyph after it is a node too.
    const std::unique_ptr<LEStraightBaseline> mixed = makeLine();
    const auto glyphOf = [&](char32_t c) {
        const std::unique_ptr<LE_IF> node = item(static_cast<int32_t>(c)).createNode(kInsideLine);
        return dynamic_cast<const LEGlyphCSItem&>(*node).plainGlyph(0.0);
    };
    LEBaselineSegment_IF& segment = *mixed->segments().front();
    ASSERT_TRUE(segment.addPlainGlyph(glyphOf('g'), 0.0));
    auto other = std::make_unique<LEGroupHost>();
    const LE_IF* otherNode = other.get();
    segment.addItemNode(std::move(other), 2.0, 1.0);
    ASSERT_TRUE(segment.addPlainGlyph(glyphOf('l'), 4.0));
    EXPECT_EQ(mixed->keptGlyphCount(), 0U);
    ASSERT_EQ(mixed->getChildCount(), 3U);
    const auto order = mixed->getChildIteratorRO();
    order->first();
    EXPECT_EQ(dynamic_cast<const LEGlyphCSItem&>(*order->current()).glyph(), static_cast<int32_t>('g'));
    order->next();
    EXPECT_EQ(order->current(), otherNode);
    order->next();
    EXPECT_EQ(dynamic_cast<const LEGlyphCSItem&>(*order->current()).getLocation().position,
              mixed->locationAt(1.0 + 4.0).position);

    // Cleared, the line holds nothing, kept or made.
    kept->clearLine();
    const std::unique_ptr<LEStraightBaseline> cleared = makeLine();
    ASSERT_TRUE(cleared->segments().front()->addPlainGlyph(glyphOf('y'), 1.0));
    cleared->clearLine();
    for (const LEStraightBaseline* line : {kept.get(), cleared.get()}) {
        EXPECT_FALSE(line->hasChildren());
        EXPECT_EQ(line->getChildCount(), 0U);
        EXPECT_EQ(line->keptGlyphCount(), 0U);
        EXPECT_FALSE(line->getBounds().valid);
    }
}

// A kept glyph's content position must come back as given, whatever the order of the items
// (one item's expansion, the next item, items skipped or gone back to, items far apart in the
// stream and in memory): in the made nodes, the line's first and last positions, and the
// search for an item on the line. A line whose items were erased, until it is laid out again,
// makes its nodes without reading them.
TEST_F(GlyphNodeFactoryTest, ALineHandsOutTheContentPositionsItsKeptGlyphsWereGiven)
{
    const std::u32string text = U"ab";
    layOut(text, std::vector<int32_t>(text.size(), 0));
    const std::unique_ptr<LE_IF> model = item('a').createNode(kInsideLine);
    const PlainGlyph modelGlyph = dynamic_cast<const LEGlyphCSItem&>(*model).plainGlyph(0.0);
    const std::vector<std::vector<std::size_t>> cases = {
        {0, 1, 2, 3}, {1, 1, 2, 3, 3, 3, 4}, {5}, {0, 2, 3}, {1, 2, 4, 5}, {2, 1}, {3, 3, 3, 2},
        {0, 79, 1, 78, 78, 40}, {79, 0},
    };
    for (const bool erased : {false, true}) {
        for (const std::vector<std::size_t>& items : cases) {
            SCOPED_TRACE(::testing::PrintToString(items) + (erased ? " erased" : ""));
            ContentStream stream;
            for (int32_t index = 0; index < 80; ++index)
                stream.appendItem(std::make_unique<CodePointCSItem>('a' + index % 26, 0, 0));
            std::vector<ContentPosition> positions;
            for (auto at = stream.begin(); at != stream.end(); ++at)
                positions.push_back(at);
            LEStraightBaseline line(PWPosition(0.0, 0.0), PWPosition(50.0, 0.0), 5.0, nullptr, 3.0, 1.0);
            ASSERT_TRUE(line.addSegment(0.0, 50.0));
            for (std::size_t index = 0; index < items.size(); ++index) {
                PlainGlyph glyph = modelGlyph;
                glyph.position = positions.at(items[index]);
                ASSERT_TRUE(line.segments().front()->addPlainGlyph(glyph, 2.0 * static_cast<double>(index)));
            }
            EXPECT_EQ(line.keptGlyphCount(), items.size());
            EXPECT_EQ(firstContentPosition(line), positions[items.front()]);
            EXPECT_EQ(lastContentPosition(line), positions[items.back()]);
            for (std::size_t index = 0; index < positions.size(); ++index) {
                const bool onLine = std::find(items.begin(), items.end(), index) != items.end();
                EXPECT_EQ(line.keepsGlyphAt(positions[index]), onLine) << "item " << index;
            }
            if (erased)
                stream.clear();
            ASSERT_EQ(line.getChildCount(), items.size());
            const auto made = line.getChildIteratorRO();
            made->first();
            for (std::size_t index = 0; index < items.size(); ++index, made->next()) {
                ASSERT_FALSE(made->isAtEnd());
                const auto& node = dynamic_cast<const LEGlyphCSItem&>(*made->current());
                EXPECT_EQ(node.contentPosition(), positions[items[index]]) << "glyph " << index;
                EXPECT_EQ(node.baselineDistance(), 2.0 * static_cast<double>(index));
            }
            EXPECT_EQ(line.keptGlyphCount(), 0U);
        }
    }
}

// A line keeps the runs and expansions of its glyphs once each, in a palette of a bounded
// size, and past it keeps nodes. Glyphs that go back and forth between a few kinds, as many
// as the palette holds, and one more, must each come out with their own run and expansion.
TEST_F(GlyphNodeFactoryTest, ALineHandsOutTheRunAndExpansionOfEachKeptGlyph)
{
    layOut(U"ab", {0, indexOf(CSItemStyle(m_font, 2 * kSize))});
    PlainGlyph a{};
    PlainGlyph b{};
    {
        const std::unique_ptr<LE_IF> nodeA = item('a').createNode(kInsideLine);
        const std::unique_ptr<LE_IF> nodeB = item('b').createNode(kInsideLine);
        a = dynamic_cast<const LEGlyphCSItem&>(*nodeA).plainGlyph(0.0);
        b = dynamic_cast<const LEGlyphCSItem&>(*nodeB).plainGlyph(0.0);
    }
    ASSERT_NE(a.run, b.run) << "each glyph's run is its own";
    // One item's expansion of `kinds` glyphs, alternating between the two runs.
    const auto glyphsOf = [&](std::size_t kinds) {
        std::vector<PlainGlyph> glyphs;
        for (std::size_t index = 0; index < kinds; ++index) {
            PlainGlyph glyph = index % 2 == 0 ? a : b;
            glyph.position = a.position;
            glyph.expansionIndex = index / 2;
            glyph.expansionLength = (kinds + 1) / 2;
            glyphs.push_back(glyph);
        }
        // And the first kinds again, which the line has in its palette by then.
        for (std::size_t index = 0; index < std::min<std::size_t>(kinds, 3); ++index)
            glyphs.push_back(glyphs[index]);
        return glyphs;
    };
    struct Case {
        std::size_t kinds;
        bool keptAsValues;
    };
    for (const Case& c : {Case{2, true}, Case{32, true}, Case{33, false}}) {
        SCOPED_TRACE(c.kinds);
        std::vector<PlainGlyph> glyphs = glyphsOf(c.kinds);
        LEStraightBaseline line(PWPosition(0.0, 0.0), PWPosition(500.0, 0.0), 5.0, nullptr, 3.0, 1.0);
        ASSERT_TRUE(line.addSegment(0.0, 500.0));
        for (std::size_t index = 0; index < glyphs.size(); ++index)
            ASSERT_TRUE(line.segments().front()->addPlainGlyph(glyphs[index], 1.5 * static_cast<double>(index)));
        EXPECT_EQ(line.keptGlyphCount(), c.keptAsValues ? glyphs.size() : 0U);
        // Bounded, then given one more glyph further on: the bounds take it in.
        const PWBounds before = line.getBounds();
        ASSERT_TRUE(line.segments().front()->addPlainGlyph(glyphs.front(), 400.0));
        EXPECT_GT(line.getBounds().extents.width, before.extents.width);
        EXPECT_GT(line.getStyledBounds().extents.width, before.extents.width);
        glyphs.push_back(glyphs.front());
        std::size_t visited = 0;
        line.forEachKeptGlyph([&](const LEBaselineBase::KeptGlyph& kept) {
            ASSERT_LT(visited, glyphs.size());
            EXPECT_EQ(kept.run, glyphs[visited].run) << "glyph " << visited;
            EXPECT_EQ(kept.glyph, glyphs[visited].glyph) << "glyph " << visited;
            EXPECT_EQ(kept.expansionIndex, glyphs[visited].expansionIndex) << "glyph " << visited;
            EXPECT_EQ(kept.along, visited + 1 == glyphs.size() ? 400.0 : 1.5 * static_cast<double>(visited));
            ++visited;
        });
        EXPECT_EQ(visited, line.keptGlyphCount());
        ASSERT_EQ(line.getChildCount(), glyphs.size());
        const auto made = line.getChildIteratorRO();
        made->first();
        for (std::size_t index = 0; index < glyphs.size(); ++index, made->next()) {
            ASSERT_FALSE(made->isAtEnd());
            const auto& node = dynamic_cast<const LEGlyphCSItem&>(*made->current());
            EXPECT_EQ(&node.runStyle(), &GlyphRunStyle::at(static_cast<uint32_t>(glyphs[index].run))) << index;
            EXPECT_EQ(node.glyph(), static_cast<int32_t>(glyphs[index].glyph)) << index;
            EXPECT_EQ(node.expansionIndex(), static_cast<int64_t>(glyphs[index].expansionIndex)) << index;
            EXPECT_EQ(node.expansionLength(), static_cast<int64_t>(glyphs[index].expansionLength)) << index;
            EXPECT_EQ(node.contentPosition(), a.position);
            EXPECT_EQ(node.baselineDistance(), index + 1 == glyphs.size() ? 400.0 : 1.5 * static_cast<double>(index));
        }
    }
}

// A line along the page bounds its kept glyphs from their ink boxes' numbers rather than from
// each glyph's placed bounds: the union must be the nodes' to the last bit, for glyphs inside
// the line, at its start and past its end (where a glyph stands at the line's last point),
// on a line placed at awkward coordinates.
TEST_F(GlyphNodeFactoryTest, ALevelLineBoundsItsKeptGlyphsExactlyAsItsNodes)
{
    const std::u32string text = U"Ink, boxes.";
    layOut(text, std::vector<int32_t>(text.size(), 0));
    struct Case {
        double x, y, length;
        std::vector<double> offsets; ///< one per glyph, repeated over the glyphs
    };
    const Case cases[] = {
        {0.0, 0.0, 40.0, {0.0, 1.25, 3.5}},
        {-17.3, 251.7, 9.0, {0.1, 8.9, 9.0, 12.0}}, // the last glyphs lie on and past the end
        {1e-3, -0.3, 100.0, {33.3, 0.0, 66.6}},     // not in order along the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const auto makeLine = [&c] {
            auto line = std::make_unique<LEStraightBaseline>(PWPosition(c.x, c.y), PWPosition(c.x + c.length, c.y),
                                                             5.0, nullptr, 3.0, 1.0);
            EXPECT_TRUE(line->addSegment(0.0, c.length));
            return line;
        };
        const std::unique_ptr<LEStraightBaseline> nodes = makeLine();
        const std::unique_ptr<LEStraightBaseline> kept = makeLine();
        std::size_t placed = 0;
        for (const auto& layoutItem : m_items) {
            std::unique_ptr<LE_IF> node = layoutItem->createNode(kInsideLine);
            if (!node)
                continue;
            const auto* glyph = dynamic_cast<const LEGlyphCSItem*>(node.get());
            ASSERT_NE(glyph, nullptr);
            const double offset = c.offsets[placed++ % c.offsets.size()];
            ASSERT_TRUE(kept->segments()[0]->addPlainGlyph(glyph->plainGlyph(0.0), offset));
            nodes->segments()[0]->addItemNode(std::move(node), offset, 1.0);
        }
        ASSERT_EQ(kept->keptGlyphCount(), placed);
        const PWBounds mine = kept->getStyledBounds();
        const PWBounds theirs = nodes->getStyledBounds();
        EXPECT_TRUE(mine.valid);
        EXPECT_EQ(mine.valid, theirs.valid);
        EXPECT_EQ(mine.kind, theirs.kind);
        EXPECT_EQ(mine.origin, theirs.origin);
        EXPECT_EQ(mine.extents.width, theirs.extents.width);
        EXPECT_EQ(mine.extents.height, theirs.extents.height);
        EXPECT_EQ(mine.centre, theirs.centre);
        EXPECT_EQ(kept->keptGlyphCount(), placed) << "bounding made no nodes";
    }
}

// A line set from shaped words has its glyphs written through a KeptWriter, which holds the
// list's numbers aside and hands a glyph it cannot write (no room left, a run not in the
// palette yet) back to addPlainGlyph; its ink is united as the glyphs are written. The line
// must keep, hand out and bound the glyphs exactly as one given them one by one, and as nodes.
TEST_F(GlyphNodeFactoryTest, GlyphsWrittenThroughALinesWriterAreThoseAddedOneByOne)
{
    const std::u32string text = U"Ink, boxes and\u00A0blanks.";
    layOut(text, std::vector<int32_t>(text.size(), 0));
    std::vector<PlainGlyph> glyphs;
    std::vector<std::unique_ptr<LE_IF>> nodes;
    for (const auto& layoutItem : m_items) {
        std::unique_ptr<LE_IF> node = layoutItem->createNode(kInsideLine);
        if (const auto* glyph = dynamic_cast<const LEGlyphCSItem*>(node.get())) {
            glyphs.push_back(glyph->plainGlyph(0.0));
            nodes.push_back(std::move(node));
        }
    }
    ASSERT_GT(glyphs.size(), 20U);
    const std::vector<double> offsets = {0.0, 1.25, 3.5, 8.9, 9.0, 12.0};
    const auto makeLine = [] {
        auto line = std::make_unique<LEStraightBaseline>(PWPosition(-17.3, 251.7), PWPosition(-8.3, 251.7), 5.0,
                                                         nullptr, 3.0, 1.0);
        EXPECT_TRUE(line->addSegment(0.0, 9.0));
        return line;
    };
    const std::unique_ptr<LEStraightBaseline> oneByOne = makeLine();
    const std::unique_ptr<LEStraightBaseline> written = makeLine();
    const std::unique_ptr<LEStraightBaseline> asNodes = makeLine();
    LEStraightBaseline::InkUnion ink;
    ink.follow(*written);
    std::size_t handedBack = 0;
    {
        LEBaselineBase::KeptWriter writer(*written);
        for (std::size_t index = 0; index < glyphs.size(); ++index) {
            const PlainGlyph& glyph = glyphs[index];
            const double along = offsets[index % offsets.size()];
            ASSERT_TRUE(oneByOne->segments()[0]->addPlainGlyph(glyph, along));
            asNodes->segments()[0]->addItemNode(std::move(nodes[index]), along, 1.0);
            ink.add(GlyphRunStyle::at(static_cast<uint32_t>(glyph.run)).ink(static_cast<int32_t>(glyph.glyph)), along);
            const uint32_t slot = writer.open() ? writer.slotOf(LEBaselineBase::detailBitsOf(glyph))
                                                : LEBaselineBase::KeptWriter::kNoSlot;
            if (slot != LEBaselineBase::KeptWriter::kNoSlot &&
                writer.write(glyph.position, static_cast<uint32_t>(glyph.glyph), slot, along))
                continue;
            ++handedBack;
            writer.done();
            written->addPlainGlyph(glyph, along);
            writer.reopen();
        }
    }
    EXPECT_LT(handedBack, glyphs.size() / 2) << "most glyphs were written by the writer";
    EXPECT_GT(handedBack, 1U) << "the first glyph, the blanks' first and a full list go back to the line";
    written->takeKeptGlyphBounds(ink);

    ASSERT_EQ(written->keptGlyphCount(), glyphs.size());
    std::vector<LEBaselineBase::KeptGlyph> expected;
    oneByOne->forEachKeptGlyph([&](const LEBaselineBase::KeptGlyph& kept) { expected.push_back(kept); });
    std::size_t visited = 0;
    written->forEachKeptGlyph([&](const LEBaselineBase::KeptGlyph& kept) {
        ASSERT_LT(visited, expected.size());
        EXPECT_EQ(kept.position, expected[visited].position) << visited;
        EXPECT_EQ(kept.along, expected[visited].along) << visited;
        EXPECT_EQ(kept.glyph, expected[visited].glyph) << visited;
        EXPECT_EQ(kept.run, expected[visited].run) << visited;
        ++visited;
    });
    EXPECT_EQ(visited, expected.size());
    // The bounds taken from the union are the nodes' to the last bit.
    const PWBounds mine = written->getStyledBounds();
    const PWBounds theirs = asNodes->getStyledBounds();
    EXPECT_TRUE(mine.valid);
    EXPECT_EQ(mine.kind, theirs.kind);
    EXPECT_EQ(mine.origin, theirs.origin);
    EXPECT_EQ(mine.extents.width, theirs.extents.width);
    EXPECT_EQ(mine.extents.height, theirs.extents.height);
    EXPECT_EQ(mine.centre, theirs.centre);
    EXPECT_EQ(written->keptGlyphCount(), glyphs.size()) << "bounding made no nodes";
}

TEST_F(GlyphNodeFactoryTest, OnlyGlyphsThatNeedMoreThanAPlainGlyphKeepTheContentNodeAroundTheirGlyph)
{
    layOut(U"a", {0});
    const LayoutItem_IF& a = item('a');
    CSItemStyle shadowed = plain();
    shadowed.has_shadow = true;
    CSItemStyle subscript = plain();
    MarkupFont lowered = subscript.font;
    lowered.sub_super_script = MarkupFont::Subscript;
    subscript.setMarkupFont(lowered);
    const CSItemStyle text = plain();

    PortrayalGlyphNodeFactory factory;
    struct Case {
        const char* what;
        const CSItemStyle* style;
        bool mark;
        int64_t expansionLength;
        PWBounds ink;
        bool single;
    };
    const PWBounds ink = a.glyphBounds();
    PWBounds other = ink;
    other.extents.width += 0.25;
    const Case cases[] = {
        {"plain", &text, false, 1, ink, true},
        {"mark", &text, true, 1, ink, true},
        {"mark of a shadowed character", &shadowed, true, 1, ink, true},
        {"shadowed", &shadowed, false, 1, ink, false},
        {"subscript", &subscript, false, 1, ink, false},
        {"the longest expansion a single node holds", &text, false, 4095, ink, true},
        {"an expansion one glyph longer", &text, false, 4096, ink, false},
        {"expansion beyond 16 bits", &text, false, 70000, ink, false},
        {"ink unlike the style's for the glyph", &text, false, 1, other, false},
    };
    for (const Case& c : cases) {
        GlyphNodeRequest request;
        request.glyph = a.glyph();
        request.style = c.style;
        request.mark = c.mark;
        request.bounds = c.ink;
        CSItemPlacement placement;
        placement.contentPosition = a.contentPosition();
        placement.ascent = c.style->font.effectiveMetrics.ascent;
        placement.descent = c.style->font.effectiveMetrics.descent;
        placement.baselineShift = c.style->font.baselineShift;
        placement.expansionLength = c.expansionLength;
        // The last glyph of the expansion: the largest index the length allows.
        placement.expansionIndex = c.expansionLength - 1;
        const std::unique_ptr<LE_IF> node = factory.makeGlyphContentNode(request, placement);
        EXPECT_EQ(node != nullptr, c.single) << c.what;
        if (node) {
            const auto& content = *interfaceCast<LE_CSItem_IF>(*node, kLECSItemInterface);
            EXPECT_EQ(content.expansionLength(), c.expansionLength) << c.what;
            EXPECT_EQ(content.expansionIndex(), c.expansionLength - 1) << c.what;
            EXPECT_EQ(content.contentPosition(), a.contentPosition()) << c.what;
            EXPECT_EQ(dynamic_cast<const LEGlyphCSItem&>(*node).glyph(), a.glyph()) << c.what;
        }
        // A mark's single node is hidden unless the view shows invisibles.
        if (node && c.mark) {
            GlyphView view;
            PortrayContext context;
            node->portray(view, PWLocation(), context, false);
            EXPECT_TRUE(view.drawn.empty()) << c.what;
            context.options = kShowInvisibleFlowItems;
            node->portray(view, PWLocation(), context, false);
            EXPECT_EQ(view.drawn.size(), 1U) << c.what;
        }
    }
}

TEST_F(GlyphNodeFactoryTest, RenderStylesArePooledAndMarksAreLight)
{
    CSItemStyle outlined = plain();
    outlined.outline = true;
    const CSItemStyle text = plain();
    EXPECT_EQ(glyphRenderStyleFor(text, false), glyphRenderStyleFor(plain(), false));
    EXPECT_NE(glyphRenderStyleFor(text, false), glyphRenderStyleFor(text, true));
    EXPECT_EQ(glyphRenderStyleFor(outlined, false)->textAttributes.textMode, kStrokeText);

    const HandleType<GlyphRenderStyle> mark = glyphRenderStyleFor(text, true);
    EXPECT_EQ(mark->textAttributes.textMode, kFillAndStrokeText);
    EXPECT_TRUE(mark->stroke->strokeAttributes.hairline);
    EXPECT_FALSE(glyphRenderStyleFor(text, false)->stroke->strokeAttributes.hairline);

    // The mark of a shadowed blank is a hidden leaf with no shadow, in the mark style.
    CSItemStyle shadowed = plain();
    shadowed.has_shadow = true;
    const int32_t index = indexOf(shadowed);
    layOut(U"x y", {index, index, index});
    const LayoutItem_IF& blank = item(0x00B7);
    ASSERT_TRUE(blank.itemStyle()->has_shadow);
    const std::unique_ptr<LE_IF> node = blank.createNode(kInsideLine);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getDebugName(), "LE_CSItem[LELayoutItemStub[LEHost[LEGlyphImpl]]]");
    GlyphView view;
    PortrayContext context;
    node->portray(view, PWLocation(), context, false);
    EXPECT_TRUE(view.drawn.empty());
    context.options = kShowInvisibleFlowItems | kShowTextShadows;
    node->portray(view, PWLocation(), context, false);
    ASSERT_EQ(view.drawn.size(), 1U);
    EXPECT_EQ(view.drawn[0].glyph, static_cast<Glyph>(0x00B7));
    EXPECT_EQ(view.drawn[0].style->textAttributes.textMode, kFillAndStrokeText);
    EXPECT_EQ(std::count(view.log().begin(), view.log().end(), "beginShadow"), 0);
}

TEST_F(GlyphNodeFactoryTest, ALayoutPassKeepsEachStylesRenderStyleOnlyUntilItEnds)
{
    PortrayalGlyphNodeFactory factory;
    PortrayalGlyphNodeFactory outsideAnyPass;
    CSItemStyle first = plain();
    CSItemStyle second = plain();
    second.colour = ColourManagerBody::instance().makeRGBColour(1.0, 0.0, 0.0);
    const auto renderOf = [](PortrayalGlyphNodeFactory& maker, const CSItemStyle& style, bool mark) {
        GlyphNodeRequest request;
        request.glyph = 'a';
        request.style = &style;
        request.mark = mark;
        const std::unique_ptr<LE_IF> node = maker.makeGlyphNode(request);
        const auto* glyph = dynamic_cast<const LEGlyphNode*>(node.get());
        return glyph ? glyph->glyph().style.get() : nullptr;
    };

    // Styles met in turn within a pass each keep their own render style, a mark its own.
    factory.beginLayoutPass();
    for (const auto& [style, mark] : {std::pair{&first, false}, {&second, false}, {&first, true}, {&first, false},
                                      {&second, false}, {&first, true}})
        EXPECT_EQ(renderOf(factory, *style, mark), renderOf(outsideAnyPass, *style, mark));
    EXPECT_EQ(renderOf(factory, first, false), glyphRenderStyleFor(first, false).get());
    EXPECT_NE(renderOf(factory, first, false), renderOf(factory, first, true));
    EXPECT_NE(renderOf(factory, first, false), renderOf(factory, second, false));
    factory.endLayoutPass();

    // A style changed between passes is drawn as it now is, not as the last pass saw it.
    first.colour = ColourManagerBody::instance().makeRGBColour(0.0, 0.0, 1.0);
    EXPECT_EQ(renderOf(factory, first, false), glyphRenderStyleFor(first, false).get());
    factory.beginLayoutPass();
    EXPECT_EQ(renderOf(factory, first, false), glyphRenderStyleFor(first, false).get());
    factory.endLayoutPass();
}

TEST_F(GlyphNodeFactoryTest, GlyphsAndMarksMetInTurnWithinAPassEachTakeTheirOwnRun)
{
    PortrayalGlyphNodeFactory factory;
    PortrayalGlyphNodeFactory outsideAnyPass;
    const CSItemStyle first = plain();
    const CSItemStyle larger(m_font, 2.0 * kSize);
    const auto runOf = [&](PortrayalGlyphNodeFactory& maker, const CSItemStyle& style, bool mark) {
        GlyphNodeRequest request;
        request.glyph = mark ? 0x00B7 : 'a';
        request.style = &style;
        request.mark = mark;
        request.substituteFont = mark ? m_font : nullptr;
        request.bounds = m_font->getGlyphBounds(static_cast<Glyph>(request.glyph), style.font.effectiveSize);
        CSItemPlacement placement;
        placement.ascent = style.font.effectiveMetrics.ascent;
        placement.descent = style.font.effectiveMetrics.descent;
        placement.baselineShift = style.font.baselineShift;
        PlainGlyph glyph{};
        return maker.makePlainGlyph(request, placement, glyph) ? static_cast<int64_t>(glyph.run) : -1;
    };

    // The words of a line and the blanks between them, in two sizes.
    factory.beginLayoutPass();
    for (const auto& [style, mark] : {std::pair{&first, false}, {&first, true}, {&first, false}, {&larger, true},
                                      {&larger, false}, {&larger, true}, {&first, true}, {&first, false}}) {
        const int64_t run = runOf(factory, *style, mark);
        EXPECT_GE(run, 0);
        EXPECT_EQ(run, runOf(outsideAnyPass, *style, mark)) << "mark " << mark << " size " << style->font.base_size;
    }
    EXPECT_NE(runOf(factory, first, false), runOf(factory, first, true));
    EXPECT_NE(runOf(factory, first, true), runOf(factory, larger, true));
    factory.endLayoutPass();
}

// Within a pass the factory answers a glyph from the run it found last: a change of placement
// or of expansion must still give what a factory outside any pass gives for the same glyph.
TEST_F(GlyphNodeFactoryTest, APlainGlyphWithinAPassTakesTheRunAndFitOfItsOwnPlacement)
{
    PortrayalGlyphNodeFactory factory;
    PortrayalGlyphNodeFactory outsideAnyPass;
    const CSItemStyle style = plain();
    const double ascent = style.font.effectiveMetrics.ascent;
    const double descent = style.font.effectiveMetrics.descent;
    struct Step {
        double ascent;
        double descent;
        double baselineShift;
        int64_t expansionIndex;
        int64_t expansionLength;
        bool fits;
    };
    // The same style throughout, each step differing from the one before in one value.
    const Step steps[] = {
        {ascent, descent, 0.0, 0, 1, true},     {2.0 * ascent, descent, 0.0, 0, 1, true},
        {ascent, descent, 0.0, 0, 1, true},     {ascent, 2.0 * descent, 0.0, 0, 1, true},
        {ascent, descent, 0.5, 0, 1, true},     {ascent, descent, 0.0, 0, 1, true},
        {ascent, descent, 0.0, 5000, 1, false}, {ascent, descent, 0.0, 0, 5000, false},
        {ascent, descent, 0.0, 7, 2, true},     {ascent, descent, 0.0, 4095, 4095, true},
        {ascent, descent, 0.0, 0, 1, true},
    };
    const auto make = [&](PortrayalGlyphNodeFactory& maker, const Step& step, PlainGlyph& glyph) {
        GlyphNodeRequest request;
        request.glyph = 'a';
        request.style = &style;
        request.bounds = m_font->getGlyphBounds(static_cast<Glyph>(request.glyph), style.font.effectiveSize);
        CSItemPlacement placement;
        placement.ascent = step.ascent;
        placement.descent = step.descent;
        placement.baselineShift = step.baselineShift;
        placement.expansionIndex = step.expansionIndex;
        placement.expansionLength = step.expansionLength;
        return maker.makePlainGlyph(request, placement, glyph);
    };

    factory.beginLayoutPass();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        PlainGlyph inPass{};
        PlainGlyph expected{};
        const bool made = make(factory, step, inPass);
        ASSERT_EQ(made, step.fits) << "step " << i;
        ASSERT_EQ(make(outsideAnyPass, step, expected), made) << "step " << i;
        if (!made)
            continue;
        EXPECT_EQ(inPass.run, expected.run) << "step " << i;
        const GlyphRunStyle& run = GlyphRunStyle::at(static_cast<uint32_t>(inPass.run));
        EXPECT_EQ(run.ascent, step.ascent) << "step " << i;
        EXPECT_EQ(run.descent, step.descent) << "step " << i;
        EXPECT_EQ(run.baselineShift, step.baselineShift) << "step " << i;
        EXPECT_EQ(inPass.expansionIndex, static_cast<uint64_t>(step.expansionIndex)) << "step " << i;
        EXPECT_EQ(inPass.expansionLength, static_cast<uint64_t>(step.expansionLength)) << "step " << i;
        EXPECT_EQ(inPass.glyph, static_cast<uint64_t>('a')) << "step " << i;
    }
    factory.endLayoutPass();
}

TEST_F(GlyphNodeFactoryTest, UnknownPageNumberIsABoxedLabelThatTakesItsRoom)
{
    layOut(U"a\uE666", {0, 0});
    const LayoutItem_IF& marker = item(0xE666);
    // "#Pn" in FakeSans at 2 mm is 3 mm wide; the box takes a margin of a twentieth of that on
    // every side, and the whole is moved right by two margins: 3 mm and four margins of room.
    const double margin = 0.15;
    const PWPosition room = marker.measure(kInsideLine, 0.0);
    EXPECT_NEAR(room.x, 3.0 + 4.0 * margin, 1e-9);
    EXPECT_EQ(room.y, 0.0);
    const std::unique_ptr<LE_IF> node = marker.createNode(kInsideLine);
    ASSERT_NE(node, nullptr);
    const PWBounds bounds = node->getBounds();
    ASSERT_TRUE(bounds.valid);
    EXPECT_NEAR(bounds.origin.x, margin, 1e-9);
    EXPECT_NEAR(bounds.extents.width, 3.0 + 2.0 * margin, 1e-9);

    GlyphView view;
    node->setLocation(PWLocation(PWPosition(5.0, 0.0), PWOrientation()));
    node->portray(view, PWLocation(), PortrayContext(), false);
    ASSERT_EQ(view.drawn.size(), 3U);
    EXPECT_EQ(view.drawn[0].glyph, static_cast<Glyph>('#'));
    EXPECT_EQ(view.drawn[1].glyph, static_cast<Glyph>('P'));
    EXPECT_EQ(view.drawn[2].glyph, static_cast<Glyph>('n'));
    EXPECT_NEAR(view.drawn[0].at.x, 5.0 + 2.0 * margin, 1e-9);
    // Filled behind the label, outlined over it.
    const auto& log = view.log();
    const auto fill = std::find(log.begin(), log.end(), "portray styled region");
    const auto outline = std::find(log.begin(), log.end(), "portray styled contour");
    const auto firstGlyph = std::find(log.begin(), log.end(), "portray styled glyph");
    ASSERT_NE(fill, log.end());
    ASSERT_NE(outline, log.end());
    EXPECT_LT(fill, firstGlyph);
    EXPECT_GT(outline, firstGlyph);
}

} // namespace
} // namespace Q7_NS::test
