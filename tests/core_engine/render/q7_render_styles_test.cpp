/*
 * Checks that equal stroke, fill and glyph styles intern to one pooled pointer, and that the
 * ordering behind this stays consistent for nearly equal colours. The fixture installs a fake
 * colour manager, builds styles through small helpers and passes them to the process-wide pools.
 * Those pools outlive a single test, so the tests compare pointers with each other and do not rely
 * on a pool being empty. The last test checks what happens when the pools are used after their
 * destruction at exit.
 */
#include "core_engine/render/q7_render_styles.h"

#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

using namespace Q7_NS;
using Q7_NS::test::FakeColourManager;

namespace {

Q7_NS::test::FakeFont fakeFont(const char* name)
{
    Q7_NS::test::FakeFontTraits fontTraits;
    fontTraits.name = name;
    return Q7_NS::test::FakeFont(fontTraits);
}

class RenderStyles : public ::testing::Test {
protected:
    // The rgb helper asks the colour manager's instance for its colours, so the fake must be in
    // place before a test body runs.
    void SetUp() override { FakeColourManager::install(); }

    static ColourVal rgb(double r, double g, double b) { return ColourManagerBody::instance().makeRGBColour(r, g, b); }
    static RenderStylePools& pools() { return *RenderStylePools::instance(); }

    static StrokeAttributes dashed(std::vector<DashEntry> entries, double phase = 0.0)
    {
        StrokeAttributes attributes;
        attributes.dash.entries = std::move(entries);
        attributes.dash.phase = phase;
        return attributes;
    }
    static StrokeRenderStyle stroke(const StrokeAttributes& attributes, const ColourVal& colour, uint16_t drawMode = 0)
    {
        // Only the attributes, the colour and the draw mode vary between the strokes built here,
        // so a difference in order or pointer comes from one of these.
        return StrokeRenderStyle(attributes, colour, true, drawMode);
    }
    static FillRenderStyle fill(const ColourVal& colour) { return FillRenderStyle(FillAttributes(), colour, true, colour, 0); }
};

} // namespace

TEST_F(RenderStyles, EqualValuesInternToOnePointerAndAnyFieldChangeToAnother)
{
    const StrokeAttributes base = dashed({{2, 1}});
    const auto a = pools().pooled(stroke(base, rgb(0.2, 0.3, 0.4)));
    const auto b = pools().pooled(stroke(base, rgb(0.2, 0.3, 0.4)));
    EXPECT_EQ(a.get(), b.get());
    // Each of the next three lines changes one field: the dash phase, one colour component, then
    // the draw mode. A field left out of the comparison would give back the first pointer.
    EXPECT_NE(a.get(), pools().pooled(stroke(dashed({{2, 1}}, 0.5), rgb(0.2, 0.3, 0.4))).get());
    EXPECT_NE(a.get(), pools().pooled(stroke(base, rgb(0.2, 0.3, 0.41))).get());
    EXPECT_NE(a.get(), pools().pooled(stroke(base, rgb(0.2, 0.3, 0.4), 256)).get());

    // The pooled copy is deep: it does not share the caller's dash list or colour.
    StrokeAttributes changing = dashed({{7, 7}});
    const auto pooled = pools().pooled(stroke(changing, rgb(0.9, 0.1, 0.1)));
    // The caller's list is changed after pooling. If the entries were shared, the pooled style
    // would change in place and no longer match its position in the pool.
    changing.dash.entries[0].on = 1;
    EXPECT_EQ(pooled->strokeAttributes.dash.entries[0].on, 7);
}

TEST_F(RenderStyles, StrokeOrderFollowsTheFieldsInTurn)
{
    const ColourVal black = rgb(0, 0, 0);
    struct Case {
        const char* name;
        StrokeRenderStyle less;
        StrokeRenderStyle more;
    };
    // The thin stroke gets white and the default stroke black, so the colours alone would order
    // them the other way round. The case passes only if width is compared before colour.
    StrokeAttributes thin;
    thin.width = 0.5;
    StrokeAttributes hairline;
    hairline.hairline = true;
    const Case cases[] = {
        {"width first", stroke(thin, rgb(1, 1, 1)), stroke(StrokeAttributes(), black)},
        {"a dash list that is a prefix orders first", stroke(dashed({{2, 1}}), black),
         stroke(dashed({{2, 1}, {1, 1}}), black)},
        {"on length before off length", stroke(dashed({{1, 5}}), black), stroke(dashed({{2, 0}}), black)},
        {"hairline false before true", stroke(StrokeAttributes(), black), stroke(hairline, black)},
        {"colour after the attributes", stroke(StrokeAttributes(), rgb(0, 0, 0)),
         stroke(StrokeAttributes(), rgb(0, 0, 0.5))},
        {"draw mode's low byte before its high byte", stroke(StrokeAttributes(), black, 256),
         stroke(StrokeAttributes(), black, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.less < c.more);
        // The reverse check rules out an order that calls both styles less than each other, which
        // an ordered set cannot work with.
        EXPECT_FALSE(c.more < c.less);
    }
}

TEST_F(RenderStyles, ColoursWithinTheToleranceShareOneFillStyle)
{
    const auto a = pools().pooled(fill(rgb(0.25, 0.5, 0.75)));
    // A shift of 5e-7 in one component, up or down, still finds the first style, while the shift
    // of 0.01 below makes a new one.
    EXPECT_EQ(a.get(), pools().pooled(fill(rgb(0.25 + 5e-7, 0.5, 0.75))).get());
    EXPECT_EQ(a.get(), pools().pooled(fill(rgb(0.25, 0.5 - 5e-7, 0.75))).get());
    EXPECT_NE(a.get(), pools().pooled(fill(rgb(0.25, 0.5, 0.76))).get());
}

// With a tolerance in the order, a ~ b and b ~ c but a < c: an ordered set then breaks (the
// same value could be found or not depending on what else is pooled). Chains of colours
// each a hair apart must still intern consistently, whatever the insertion order.
TEST_F(RenderStyles, ColourChainsInternConsistently)
{
    // Neighbours differ by 0.6e-6, little more than the 5e-7 that shares a style above, but the
    // whole chain spans 49 x 0.6e-6 = 2.94e-5. The ends are thus far apart although each link is
    // tiny.
    const double step = 0.6e-6;
    std::vector<HandleType<FillRenderStyle>> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(pools().pooled(fill(rgb(0.3 + i * step, 0.6, 0.1))));
    // The second pass runs backwards over a pool that now holds the full chain. A lookup that
    // depended on what had been pooled earlier could return a different pointer here.
    for (int i = 49; i >= 0; --i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first[i].get(), pools().pooled(fill(rgb(0.3 + i * step, 0.6, 0.1))).get());
    }
    for (int i = 0; i + 1 < 50; ++i) {
        const FillRenderStyle& a = *first[i];
        const FillRenderStyle& b = *first[i + 1];
        // Neighbours may have interned to the same style, so the test asks that the later one is
        // not less, rather than that the earlier one is strictly less.
        EXPECT_FALSE(b < a) << "the order must not run backwards at " << i;
    }
}

TEST_F(RenderStyles, GlyphStylesOrderByTextAttributesThenIdentities)
{
    Q7_NS::test::FakeFont fontA = fakeFont("A");
    Q7_NS::test::FakeFont fontB = fakeFont("B");
    const auto black = pools().pooled(fill(rgb(0, 0, 0)));
    // Equal strokes and fills intern to one pointer each, so a glyph style can compare its pen and
    // fill by address instead of by value.
    const auto pen = pools().pooled(stroke(StrokeAttributes(), rgb(0, 0, 0)));
    GlyphRenderAttributes text;
    const auto a = pools().pooled(GlyphRenderStyle(&fontA, text, pen.get(), black.get()));
    EXPECT_EQ(a.get(), pools().pooled(GlyphRenderStyle(&fontA, text, pen.get(), black.get())).get());
    EXPECT_NE(a.get(), pools().pooled(GlyphRenderStyle(&fontB, text, pen.get(), black.get())).get());
    GlyphRenderAttributes skewed = text;
    // The font, pen and fill stay the same, so the new pointer can come only from the text
    // attributes.
    skewed.skewAngle = 0.1;
    EXPECT_NE(a.get(), pools().pooled(GlyphRenderStyle(&fontA, skewed, pen.get(), black.get())).get());
    EXPECT_FALSE(text == skewed);
}

TEST_F(RenderStyles, IndicesStartAtOneAndStayWithTheirStyle)
{
    RenderStyleIndex<StrokeRenderStyle> index; // a fresh index, as the pools' starts
    const auto a = pools().pooled(stroke(dashed({{3, 3}}), rgb(0.1, 0.1, 0.1)));
    const auto b = pools().pooled(stroke(dashed({{4, 4}}), rgb(0.1, 0.1, 0.1)));
    // Indices are given on first request, counting from 1: a gets 1, b gets 2, and asking for a
    // again returns 1 instead of 3.
    EXPECT_EQ(index.indexOf(a.get()), 1u);
    EXPECT_EQ(index.indexOf(b.get()), 2u);
    EXPECT_EQ(index.indexOf(a.get()), 1u);
    EXPECT_EQ(index.getObject(2), b.get());
    // The exception is caught by hand because the message is checked as well as the type.
    try {
        index.getObject(3);
        FAIL() << "an unknown index must throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "ObjectIndexer::getObject(): Object not found with requested index");
    }
    const uint32_t pooledIndex = pools().strokeIndex.indexOf(a.get());
    // Other tests in the same process may already have taken indices from the shared index, so the
    // exact number is not known, only that it is at least 1 and does not change.
    EXPECT_GE(pooledIndex, 1u);
    EXPECT_EQ(pools().strokeIndex.indexOf(a.get()), pooledIndex);
}

namespace {

// Runs as an exit handler and reports through the exit code: 3 for the expected error with its
// exact message, 4 when no error came or the message differed. It leaves by _Exit because calling
// exit again from inside an exit handler is undefined.
void useThePoolsAfterExit()
{
    try {
        RenderStylePools::instance();
    } catch (const std::logic_error& e) {
        if (std::string(e.what()) == "Dead Reference Detected")
            std::_Exit(3);
    }
    std::_Exit(4);
}

} // namespace

TEST(RenderStylePoolsDeathTest, UseAfterExitDestructionIsTheDeadReferenceError)
{
    // The threadsafe style starts the test program afresh for the child, so pools created by
    // earlier tests do not exist there and the handler can be registered ahead of them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers and static destructors run in reverse order of registration and construction.
    // The child asks to exit with 0, but the handler replaces that with 3. The empty pattern
    // accepts any error output.
    EXPECT_EXIT(
        {
            // Registered before the pools exist, so it runs after their destruction at exit.
            std::atexit(&useThePoolsAfterExit);
            RenderStylePools::instance();
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "");
}
