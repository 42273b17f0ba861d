// Ruler scales and drawing: the four unit tables and their zoom bands, the numbers' texts with
// the 31 inch fractions, and the tick walk over the visible part of a strip.

#include "core_engine/presentation/q7_ruler.h"
#include "core_engine/presentation/q7_ruler_scales.h"

#include "core_engine/geometry/q7_curve.h"
#include "core_engine/portrayal/q7_label.h"
#include "core_engine/styles/q7_font_manager.h"
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// The texts of a ruler label node: one label, or the whole number and its fraction.
std::vector<std::string> labelTexts(const LE_IF* node)
{
    std::vector<std::string> texts;
    // A null node gives an empty list, which is how the tests below recognise a label unit that
    // writes nothing.
    if (node == nullptr)
        return texts;
    // Copies character by character into a plain string, which is enough for the digits, signs,
    // points and slashes compared here.
    const auto asText = [](const LELabel& label) { return std::string(label.text().begin(), label.text().end()); };
    if (const auto* label = dynamic_cast<const LELabel*>(node)) {
        texts.push_back(asText(*label));
        return texts;
    }
    auto children = node->getChildIteratorRO();
    // Keeps the order of the children, so the whole number comes before its fraction. The cast to
    // a reference throws std::bad_cast for a child that is no label, so a stray node fails the
    // test.
    for (children->first(); !children->isAtEnd(); children->next())
        texts.push_back(asText(dynamic_cast<const LELabel&>(*children->current())));
    return texts;
}

std::vector<std::string> labelOf(int labelUnit, double value)
{
    // The rest of the band is the same on each call, so a difference in the text comes from the
    // label unit or the value. Empty style handles are enough, as only the texts are read.
    RulerScale band{labelUnit, 1.0, {{10.0, 1.0}}};
    const HandleType<GlyphRenderStyle> style;
    std::unique_ptr<LE_IF> node = makeRulerLabel(band, value, style, style);
    return labelTexts(node.get());
}

TEST(RulerScaleTables, EveryUnitHasItsBandsAndTheZoomPicksTheFirstBandNotBelowIt)
{
    const auto tables = makeRulerScaleTables(15.0);
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0].size(), 10u);
    EXPECT_EQ(tables[1].size(), 13u);
    EXPECT_EQ(tables[2].size(), 14u);
    EXPECT_EQ(tables[3].size(), 10u);
    for (const auto& table : tables) {
        // The limits must rise strictly: a band whose limit is not above the previous one could
        // never be the first match.
        for (std::size_t i = 1; i < table.size(); ++i)
            EXPECT_LT(table[i - 1].upperZoomLimit, table[i].upperZoomLimit);
        EXPECT_EQ(table.back().upperZoomLimit, 100.0);
    }

    // A limit belongs to its own band: 0.14 still picks majors of 100, and 0.1400001 already moves
    // on to majors of 50.
    const RulerScale& onLimit = chooseRulerScale(tables[0], 0.14);
    EXPECT_EQ(onLimit.levels[0].interval, 100.0);
    EXPECT_EQ(onLimit.levels[1].interval, 20.0);
    EXPECT_EQ(onLimit.levels[1].length, 1.5);
    EXPECT_EQ(chooseRulerScale(tables[0], 0.1400001).levels[0].interval, 50.0);
    // 0.8f widened to double is not the double 0.8, so the exact comparison needs the cast.
    EXPECT_EQ(chooseRulerScale(tables[0], 6.65).levels.back().length, static_cast<double>(0.8f));

    for (const auto& table : tables) {
        // Comparing addresses shows that the result refers to the band inside the table and is no
        // copy. A zoom past the last limit, such as 250 against 100, falls back to the last band.
        EXPECT_EQ(&chooseRulerScale(table, 0.01), &table.front());
        EXPECT_EQ(&chooseRulerScale(table, 250.0), &table.back());
    }
    // The inch tables' tick lengths follow the thickness they were built with.
    const RulerScale& inches = chooseRulerScale(tables[1], 1.0);
    ASSERT_EQ(inches.levels.size(), 5u);
    // The lengths are shares of the thickness: 15 x 0.4 = 6 and 15 x 0.1 = 1.5. With a thickness
    // of 20 the second level becomes 20 x 0.4 = 8.
    EXPECT_DOUBLE_EQ(inches.levels[0].length, 15.0);
    EXPECT_DOUBLE_EQ(inches.levels[1].length, 6.0);
    EXPECT_DOUBLE_EQ(inches.levels[4].length, 1.5);
    // The tables are a temporary that lives to the end of this statement, so the length is read at
    // once. A reference to the band kept for later would dangle.
    EXPECT_DOUBLE_EQ(chooseRulerScale(makeRulerScaleTables(20.0)[1], 1.0).levels[1].length, 8.0);

    // Decimal inches: whole inches by label unit 1 up to 0.05, decimals from there on.
    EXPECT_EQ(chooseRulerScale(tables[2], 0.04).labelUnit, 1);
    EXPECT_EQ(chooseRulerScale(tables[2], 0.04).levels[0].interval, 12.0);
    EXPECT_EQ(chooseRulerScale(tables[2], 0.06).labelUnit, 2);
    EXPECT_EQ(chooseRulerScale(tables[2], 0.06).levels[0].interval, 6.0);
    // A table without bands has no last band to fall back on, so the choice throws instead of
    // returning a reference.
    EXPECT_THROW(chooseRulerScale({}, 1.0), Q7ProgramError);
}

TEST(RulerScaleTables, UnitFactorsAndUnitsIndexAreBounded)
{
    // The factors turn one unit into millimetres: 25.4 for both inch tables and 25.4 / 72 =
    // 0.3527... for index 3. Index 4 has no table and gives 0.
    EXPECT_EQ(rulerUnitFactor(0), 1.0);
    EXPECT_EQ(rulerUnitFactor(1), 25.4);
    EXPECT_EQ(rulerUnitFactor(2), 25.4);
    EXPECT_DOUBLE_EQ(rulerUnitFactor(3), 0.35277777777777775);
    EXPECT_EQ(rulerUnitFactor(4), 0.0);
    // Picas (4) and anything a damaged setting holds stay inside the four tables.
    const std::map<long, int> cases{{-7, 0}, {0, 0}, {1, 1}, {3, 3}, {4, 3}, {1000000, 3}};
    for (const auto& [units, expected] : cases)
        EXPECT_EQ(clampRulerUnits(units), expected) << units;
}

TEST(RulerLabels, AllThirtyOneInchFractionsAndTheValuesThatHaveNone)
{
    const std::vector<std::string> expected{
        "1/32",  "1/16", "3/32",  "1/8",   "5/32",  "3/16", "7/32",  "1/4",   "9/32",  "5/16",  "11/32",
        "3/8",   "13/32", "7/16", "15/32", "1/2",   "17/32", "9/16", "19/32", "5/8",   "21/32", "11/16",
        "23/32", "3/4",  "25/32", "13/16", "27/32", "7/8",  "29/32", "15/16", "31/32"};
    // n / 32 is exact in binary, so rounding plays no part here. The texts are in lowest terms: n
    // = 8 gives 1/4 and n = 12 gives 3/8.
    for (int n = 1; n <= 31; ++n) {
        std::string text;
        EXPECT_TRUE(rulerFractionLabel(n / 32.0, text)) << n;
        EXPECT_EQ(text, expected[static_cast<std::size_t>(n - 1)]);
    }
    // Other values go to the nearest 32nd: 0.015625 is half of one and rounds up to 1/32, and 0.97
    // x 32 = 31.04 gives 31/32.
    const std::map<double, std::string> rounded{{0.5, "1/2"}, {0.015625, "1/32"}, {0.97, "31/32"}};
    for (const auto& [v, text] : rounded) {
        std::string out;
        EXPECT_TRUE(rulerFractionLabel(v, out)) << v;
        EXPECT_EQ(out, text);
    }
    // 0.99 x 32 = 31.68 rounds to 32, a whole inch, and 1e-7 rounds to 0, so neither has a
    // fraction. Values outside 0 to 1 and NaN are refused too, and a refusal must leave the
    // caller's string as it was.
    for (double v : {0.99, 0.0, 1e-7, 1.0, -0.5, 1.5, std::nan("")}) {
        std::string out = "kept";
        EXPECT_FALSE(rulerFractionLabel(v, out)) << v;
        EXPECT_EQ(out, "kept");
    }
}

TEST(RulerLabels, EachLabelUnitWritesItsNumbers)
{
    using Texts = std::vector<std::string>;
    // A half rounds away from zero: 2.5 becomes 3, not the even 2, just as -2.5 becomes -3 in the
    // next test.
    EXPECT_EQ(labelOf(0, 2.5), Texts{"3"});
    EXPECT_EQ(labelOf(0, 1000.0), Texts{"1000"});
    EXPECT_EQ(labelOf(3, 25.0), Texts{"25"});
    // Label unit 2 writes decimals without trailing zeros, so 2.5 does not become 2.50 and 12 has
    // no decimal point.
    EXPECT_EQ(labelOf(2, 0.35), Texts{"0.35"});
    EXPECT_EQ(labelOf(2, 2.5), Texts{"2.5"});
    EXPECT_EQ(labelOf(2, 12.0), Texts{"12"});
    EXPECT_EQ(labelOf(2, 0.02), Texts{"0.02"});
    EXPECT_EQ(labelOf(1, 0.0), Texts{"0"});
    // Label unit 1 splits the value into two labels, and a value without a fraction gets the whole
    // number alone.
    EXPECT_EQ(labelOf(1, 1.5), (Texts{"1", "1/2"}));
    EXPECT_EQ(labelOf(1, 2.0), Texts{"2"});
    EXPECT_TRUE(labelOf(4, 1.0).empty());
    EXPECT_TRUE(labelOf(99, 1.0).empty());
}

TEST(RulerLabels, ValuesBeforeTheOriginCarryTheirMinusSign)
{
    using Texts = std::vector<std::string>;
    // The sign is settled after rounding, so -0.4 and -0.004 give a plain 0. With label unit 1 it
    // stays with the whole number, as in -1 and 1/2; -0.5 has no whole number to carry it and gets
    // a label with the sign alone.
    const struct {
        int unit;
        double value;
        Texts texts;
    } cases[] = {
        {0, -10.0, {"-10"}},  {0, -2.5, {"-3"}},      {0, -0.4, {"0"}},          {3, -25.0, {"-25"}},
        {2, -0.35, {"-0.35"}}, {2, -0.004, {"0"}},    {1, -1.5, {"-1", "1/2"}}, {1, -0.5, {"-", "1/2"}},
        {1, -2.0, {"-2"}},    {1, -0.0, {"0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labelOf(c.unit, c.value), c.texts) << c.unit << " " << c.value;
}

TEST(RulerLabels, InchesAtZoomThreeLabelEveryHalfInchWithItsFraction)
{
    const auto tables = makeRulerScaleTables(15.0);
    const RulerScale& band = chooseRulerScale(tables[1], 3.0);
    ASSERT_EQ(band.levels[0].interval, 0.5);
    std::vector<std::vector<std::string>> labels;
    for (int i = 0; i < 5; ++i) {
        const HandleType<GlyphRenderStyle> style;
        // The values are 0, 0.5, 1, 1.5 and 2. Half an inch keeps its 0 before the fraction,
        // unlike -0.5, where the sign takes that place.
        std::unique_ptr<LE_IF> node = makeRulerLabel(band, i * band.levels[0].interval, style, style);
        labels.push_back(labelTexts(node.get()));
    }
    EXPECT_EQ(labels, (std::vector<std::vector<std::string>>{{"0"}, {"0", "1/2"}, {"1"}, {"1", "1/2"}, {"2"}}));

    // The fraction sits 1.0 past the whole number's width, in the secondary style.
    RenderStylePools& pools = *RenderStylePools::instance();
    // The two sizes make two different styles, so the pointer checks below can tell which label
    // got which. A real font is needed this time because the width of the number is measured.
    GlyphRenderAttributes attributes;
    attributes.size = PWExtents(3.0, 3.0);
    const Font_IF* font = FontManagerImpl::instance().getLabelFont();
    const auto primary = pools.pooled(GlyphRenderStyle(font, attributes, nullptr, nullptr));
    attributes.size = PWExtents(3.5, 3.5);
    const auto secondary = pools.pooled(GlyphRenderStyle(font, attributes, nullptr, nullptr));
    std::unique_ptr<LE_IF> group = makeRulerLabel(band, 10.5, primary, secondary);
    auto children = group->getChildIteratorRO();
    children->first();
    const auto& whole = dynamic_cast<const LELabel&>(*children->current());
    children->next();
    const auto& fraction = dynamic_cast<const LELabel&>(*children->current());
    EXPECT_EQ(whole.style().get(), primary.get());
    EXPECT_EQ(fraction.style().get(), secondary.get());
    // The width in the next check means nothing unless the bounds are valid, so the test stops
    // here if they are not.
    ASSERT_TRUE(whole.getBounds().valid);
    EXPECT_DOUBLE_EQ(fraction.getLocation().position.x, whole.getBounds().extents.width + 1.0);
    EXPECT_EQ(fraction.getLocation().position.y, 0.0);
}

/// A view that keeps where each tick was drawn (its position along the strip and its length).
class TickView : public pw_test::RecordingView {
public:
    // The strip runs along y and a tick crosses it from the larger x to the smaller, so the
    // start's y is the position and the difference in x the length. The call to the base keeps its
    // log complete.
    void portray(const PWLineSegment_IF& segment, int flag) override
    {
        ticks.push_back({segment.startPoint().y,
                         segment.startPoint().x - segment.endPoint().x});
        pw_test::RecordingView::portray(segment, flag);
    }
    struct Tick {
        double along;
        double length;
    };
    std::vector<Tick> ticks;

    /// Positions of the ticks as long as the major level's, sorted and without repeats.
    std::vector<double> majors(double thickness) const
    {
        std::vector<double> out;
        for (const Tick& tick : ticks)
            if (std::fabs(tick.length - thickness) < 1e-9)
                out.push_back(tick.along);
        std::sort(out.begin(), out.end());
        // std::unique drops only neighbouring repeats, so the sort has to come first. Positions
        // are computed values, hence the tolerance instead of equality.
        out.erase(std::unique(out.begin(), out.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }),
                  out.end());
        return out;
    }
};

class RulerTest : public ::testing::Test {
protected:
    // rebuild() comes last because it shapes the strip and its tables from the values set before
    // it, and drawing needs those tables. The origin is given before zooming, while start and end
    // are positions on the zoomed strip.
    std::unique_ptr<Ruler> make(double zoom, int units, double origin, double start, double end)
    {
        auto made = std::make_unique<Ruler>(FontManagerImpl::instance().getLabelFont(), kThickness, 1000.0);
        Ruler& ruler = *made;
        ruler.setZoom(zoom);
        ruler.setUnits(units);
        ruler.setOrigin(origin);
        ruler.setVisibleStart(start);
        ruler.setVisibleEnd(end);
        ruler.rebuild();
        return made;
    }
    static constexpr double kThickness = 15.0;
};

TEST_F(RulerTest, RebuildShapesTheStripAndItsTables)
{
    Ruler ruler(FontManagerImpl::instance().getLabelFont(), 12.0, 300.0);
    ruler.setZoom(2.0);
    // Length times zoom, 300 x 2 = 600, which follows setZoom and setLength at once, without a
    // rebuild.
    EXPECT_EQ(ruler.getScaledLength(), 600.0);
    ruler.setLength(100.0);
    EXPECT_EQ(ruler.getScaledLength(), 200.0);
    EXPECT_TRUE(ruler.scaleTables().empty()) << "tables come with the first rebuild";
    ruler.rebuild();
    ASSERT_EQ(ruler.scaleTables().size(), 4u);
    EXPECT_EQ(ruler.outline().pointCount(), 4u);
    const PWBounds outline = ruler.outline().bounds();
    // The outline is 5 wider than the thickness, 12 + 5 = 17, and as high as the scaled length,
    // 100 x 2.
    EXPECT_DOUBLE_EQ(outline.extents.width, 17.0);
    EXPECT_DOUBLE_EQ(outline.extents.height, 200.0);
    EXPECT_DOUBLE_EQ(ruler.background().bounds().extents.width, 17.0);
    // A thickness change reaches the inch ticks only at the next rebuild.
    ruler.setThickness(20.0);
    // Still 0.4 x 12 = 4.8 from the old thickness; after the rebuild it is 0.4 x 20 = 8.
    EXPECT_DOUBLE_EQ(ruler.scaleTables()[1][6].levels[1].length, 4.8);
    ruler.rebuild();
    EXPECT_DOUBLE_EQ(ruler.scaleTables()[1][6].levels[1].length, 8.0);
    ruler.setUnits(4);
    EXPECT_EQ(ruler.getUnits(), 3);
}

TEST_F(RulerTest, MajorTicksRunBothWaysFromTheSpreadOriginOverTheVisibleRangeOnly)
{
    // Millimetres at 100 %: majors every 10 mm, the spread's origin 55 mm along the canvas.
    std::unique_ptr<Ruler> ruler = make(1.0, 0, 55.0, 0.0, 200.0);
    TickView view;
    ruler->portray(view, PWLocation());
    // From 55 the walk goes back to 5 and on to 195 in steps of 10. The positions are whole
    // numbers at this zoom, so they can be compared exactly.
    EXPECT_EQ(view.majors(kThickness), (std::vector<double>{5, 15, 25, 35, 45, 55, 65, 75, 85, 95, 105, 115, 125,
                                                            135, 145, 155, 165, 175, 185, 195}));
    // 1000 is the length of the strip; a tick must lie inside both ends, not on them.
    for (const auto& tick : view.ticks) {
        EXPECT_GT(tick.along, 0.0);
        EXPECT_LT(tick.along, 1000.0);
    }
    // Finer levels: 5 mm ticks 1.5 long between the majors, 1 mm ticks 0.8 long.
    std::size_t mid = 0;
    for (const auto& tick : view.ticks)
        mid += std::fabs(tick.length - 1.5) < 1e-9 ? 1 : 0;
    EXPECT_GT(mid, 0u);

    // Far along the canvas only the visible range is walked: a handful of ticks, not thousands.
    std::unique_ptr<Ruler> far = make(1.0, 0, 5.0, 900.0, 950.0);
    TickView farView;
    far->portray(farView, PWLocation());
    const std::vector<double> farMajors = farView.majors(kThickness);
    ASSERT_FALSE(farMajors.empty());
    // The majors in this range lie at 905 to 945. One step of 10 beyond either end is allowed,
    // since the walk may start or stop just outside the range.
    EXPECT_GE(farMajors.front(), 900.0 - 10.0 - 1e-9);
    EXPECT_LE(farMajors.back(), 950.0 + 10.0 + 1e-9);
    // One tick per millimetre over the whole strip of 1000 would already exceed this bound, so a
    // walk that ignored the range fails here.
    EXPECT_LT(farView.ticks.size(), 400u);
}

TEST_F(RulerTest, ASpreadAtThePasteboardEdgeStillGetsItsTicks)
{
    // The spread's origin on the strip's very end: the walk starts there, not nowhere.
    std::unique_ptr<Ruler> ruler = make(1.0, 1, 0.0, 0.0, 200.0);
    TickView view;
    ruler->portray(view, PWLocation());
    const std::vector<double> majors = view.majors(kThickness);
    // The majors lie at 0, 25.4 and so on up to 7 x 25.4 = 177.8; the next, at 203.2, is past the
    // visible end of 200.
    ASSERT_EQ(majors.size(), 8u);
    for (std::size_t i = 0; i < majors.size(); ++i)
        EXPECT_NEAR(majors[i], 25.4 * static_cast<double>(i), 1e-9);
    // Sixteenths fill every inch, the first one too.
    std::vector<long> firstInch;
    // Turns each position into a count of sixteenths. The two inch marks are left out by the
    // margins, so the counts 1 to 15 must remain.
    for (const TickView::Tick& tick : view.ticks)
        if (tick.along > 1e-6 && tick.along < 25.4 - 1e-6)
            firstInch.push_back(std::lround(tick.along / 25.4 * 16.0));
    std::sort(firstInch.begin(), firstInch.end());
    firstInch.erase(std::unique(firstInch.begin(), firstInch.end()), firstInch.end());
    EXPECT_EQ(firstInch.size(), 15u);
}

TEST_F(RulerTest, InchesAtZoomThreeDrawAMajorEveryHalfInchWithinTheStrip)
{
    // 0.5 in x 25.4 x 3 = 38.1 mm of strip between majors.
    std::unique_ptr<Ruler> ruler = make(3.0, 1, 10.0, 0.0, 200.0);
    TickView view;
    ruler->portray(view, PWLocation());
    const std::vector<double> majors = view.majors(kThickness);
    ASSERT_GE(majors.size(), 5u);
    // The majors lie at 30, 68.1, 106.2, 144.3 and 182.4, which makes the five required above. The
    // next one back from 30 would be at -8.1, off the strip.
    const auto origin = std::find_if(majors.begin(), majors.end(), [](double x) { return std::fabs(x - 30.0) < 1e-9; });
    ASSERT_NE(origin, majors.end()) << "the origin 10 mm x 3 carries a major tick";
    for (std::size_t i = 1; i < majors.size(); ++i)
        EXPECT_NEAR(majors[i] - majors[i - 1], 38.1, 1e-9);
    EXPECT_LT(majors.back(), 200.0);
}

TEST_F(RulerTest, WorkOnAStretchLeavesTheRulersRangeAsItWasEvenWhenTheViewThrows)
{
    std::unique_ptr<Ruler> ruler = make(1.0, 0, 55.0, 0.0, 200.0);
    TickView whole;
    // Drawn before any work on a stretch, as the measure for the portrayal at the end.
    ruler->portray(whole, PWLocation());

    // The range from 100 to 300 does not reach the stretch from 50 to 60, so the answer is false;
    // the getters then show that this way out also leaves the range alone.
    EXPECT_FALSE(ruler->sameMarksNear(50.0, 60.0, 100.0, 300.0)) << "a range that misses the stretch";
    EXPECT_EQ(ruler->getVisibleStart(), 0.0);
    EXPECT_EQ(ruler->getVisibleEnd(), 200.0);

    /// A view that gives up at the first tick, as one that runs out of memory would.
    class FailingView : public pw_test::RecordingView {
    public:
        void portray(const PWLineSegment_IF&, int) override { throw std::runtime_error("view failed"); }
        using pw_test::RecordingView::portray;
    };
    FailingView failing;
    // The exception must reach the caller, and the range must be back at 0 to 200 although the
    // drawing was cut short at its first tick.
    EXPECT_THROW(ruler->portrayStretch(failing, PWLocation(), 50.0, 60.0), std::runtime_error);
    EXPECT_EQ(ruler->getVisibleStart(), 0.0);
    EXPECT_EQ(ruler->getVisibleEnd(), 200.0);
    // The next whole portrayal strokes every tick again, not only the stretch's.
    TickView after;
    ruler->portray(after, PWLocation());
    EXPECT_EQ(after.ticks.size(), whole.ticks.size());
    EXPECT_EQ(after.majors(kThickness), whole.majors(kThickness));
}

TEST_F(RulerTest, AStretchLaysOnlyTheNumbersThatReachIntoIt)
{
    // Millimetres at 100 %: numbers 0, 10, 20 ... at 5, 15, 25 ... mm, each a few millimetres
    // long after its tick. The stretch's walk reaches a step past either end; what it lays must
    // still be what a whole portrayal shows there.
    std::unique_ptr<Ruler> ruler = make(1.0, 0, 5.0, 0.0, 200.0);
    // Counts the log lines that mention a glyph, as TickView itself keeps only ticks.
    const auto glyphsLaid = [](const pw_test::RecordingView& view) {
        return std::count_if(view.log().begin(), view.log().end(),
                             [](const std::string& line) { return line.find("glyph") != std::string::npos; });
    };
    struct Case {
        double from;
        double to;
        bool numbers;
    };
    // The numbers start at 15, 25 and 35. 14 to 17 and 24 to 26 each hold a start. 21.5 to 23.5
    // lies after the end of the number at 15 and before 25, and 30 to 32.5 lies in the same way
    // between 25 and 35, so neither may lay one.
    for (const Case& stretch : {Case{21.5, 23.5, false}, Case{14.0, 17.0, true}, Case{30.0, 32.5, false},
                                Case{24.0, 26.0, true}}) {
        TickView view;
        ruler->portrayStretch(view, PWLocation(), stretch.from, stretch.to);
        EXPECT_EQ(glyphsLaid(view) > 0, stretch.numbers) << stretch.from << " to " << stretch.to;
        // A stretch without numbers still has its ticks, so an empty drawing cannot pass for a
        // correct one.
        EXPECT_FALSE(view.ticks.empty()) << "the millimetre ticks in " << stretch.from << " to " << stretch.to;
    }
    // A whole portrayal still lays every number of the range.
    TickView whole;
    ruler->portray(whole, PWLocation());
    TickView stretch;
    // A stretch as long as the visible range must lay as many glyphs as the whole portrayal. The
    // check that this count is above 0 keeps two empty drawings from passing as equal.
    ruler->portrayStretch(stretch, PWLocation(), 0.0, 200.0);
    EXPECT_GT(glyphsLaid(whole), 0);
    EXPECT_EQ(glyphsLaid(stretch), glyphsLaid(whole));
}

} // namespace
} // namespace Q7_NS::test
