/*
 * Checks the geometry values in three respects: how bounds are built, joined, transformed and
 * compared, when normalising and dividing refuse their input, and how numbers travel to XML
 * attributes and back. Coordinates are doubles in memory, but the text form has six decimals and
 * the reader goes through single precision, so a stored value may come back changed. The
 * persistence tests fix which changes are allowed: after one round trip the text must stay the
 * same, and the locale must have no say in it. One test switches that locale, which the whole
 * process shares, and has to put it back.
 */
#include "core_engine/foundation/q7_value_types.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_number.h"
#include "support/persisted.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <numbers>

using namespace Q7_NS;

namespace {

using test::persisted;

// The centre has no expected value of its own: it must equal the origin plus half the extents, so
// 0, 0, 10, 2 demands a centre of 5, 1.
void expectBounds(const PWBounds& b, bool valid, int kind, double ox, double oy, double w, double h)
{
    EXPECT_EQ(b.valid, valid);
    EXPECT_EQ(b.kind, kind);
    EXPECT_NEAR(b.origin.x, ox, 1e-9);
    EXPECT_NEAR(b.origin.y, oy, 1e-9);
    EXPECT_NEAR(b.extents.width, w, 1e-9);
    EXPECT_NEAR(b.extents.height, h, 1e-9);
    EXPECT_NEAR(b.centre.x, ox + w / 2, 1e-9);
    EXPECT_NEAR(b.centre.y, oy + h / 2, 1e-9);
}

} // namespace

TEST(PWBounds, KindFollowsTheExtentsAgainstTheTolerance)
{
    struct Case { const char* name; PWPosition a, b; int kind; };
    const Case kCases[] = {
        {"same point", {3, 4}, {3, 4}, PWBounds::Point},
        {"height below tolerance", {0, 0}, {10, 5e-7}, PWBounds::Line},
        {"width below tolerance", {0, 0}, {5e-7, 10}, PWBounds::Line},
        {"area", {0, 0}, {10, 2}, PWBounds::Area},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PWBounds b(c.a, c.b);
        EXPECT_TRUE(b.valid);
        EXPECT_EQ(b.kind, c.kind);
    }
    expectBounds(PWBounds(PWPosition(0, 0), PWPosition(10, 2)), true, 2, 0, 0, 10, 2);
    expectBounds(PWBounds(std::vector<PWPosition>{}), false, 0, 0, 0, 0, 0);
    expectBounds(PWBounds(2.0, 1.0), true, 2, 0, 0, 2, 1);
}

TEST(PWBounds, UniteHandlesInvalidSidesAndGrows)
{
    const PWBounds b(PWPosition(1, 2), PWPosition(4, 8));
    PWBounds invalid;
    // Invalid bounds contribute no point, so the other side is taken over whole; treating them as
    // a box at zero would give 0, 0, 4, 8 instead of 1, 2, 3, 6.
    invalid.unite(b);
    expectBounds(invalid, true, 2, 1, 2, 3, 6);

    PWBounds unchanged = b;
    unchanged.unite(PWBounds());
    expectBounds(unchanged, true, 2, 1, 2, 3, 6);

    PWBounds grown(PWPosition(0, 0), PWPosition(1, 1));
    grown.unite(PWBounds(PWPosition(5, 5), PWPosition(6, 6)));
    expectBounds(grown, true, 2, 0, 0, 6, 6);

    // Growing down and left moves the origin too, so the far edge has to be kept: 5 plus 1 is 6,
    // and from the new origin 0 the width becomes 6.
    PWBounds leftDown(PWPosition(5, 5), PWPosition(6, 6));
    leftDown.unite(PWBounds(PWPosition(0, 0), PWPosition(1, 1)));
    expectBounds(leftDown, true, 2, 0, 0, 6, 6);
}

TEST(PWBounds, TransformRotatesCornersOrOnlyTranslatesBelowTolerance)
{
    const PWBounds box(PWPosition(0, 0), PWPosition(10, 10));
    // A quarter turn takes the corners' x range 0..10 to -10..0, and adding 100 gives 90..100; y
    // stays 0..10. The result is the upright box around the turned corners.
    const PWBounds rotated = transformBounds(box, PWLocation(PWPosition(100, 0), PWOrientation(std::numbers::pi / 2)));
    expectBounds(rotated, true, 2, 90, 0, 10, 10);

    // Really turning by 5e-7 would widen the box by about 5e-6, so extents of 10 show that the
    // angle was ignored and just the offset was added.
    const PWBounds translated = transformBounds(box, PWLocation(PWPosition(5, 7), PWOrientation(5e-7)));
    EXPECT_EQ(translated.origin, PWPosition(5, 7));
    EXPECT_EQ(translated.extents, PWExtents(10, 10));

    EXPECT_FALSE(transformBounds(PWBounds(), PWLocation()).valid);
}

TEST(PWBounds, EqualOnlyWhenEveryStoredFieldMatchesExactly)
{
    // Callers skip a repaint on equal bounds, so a change far below the tolerance still counts.
    const PWBounds base(PWPosition(0, 2), PWPosition(4, 8));
    struct Case { const char* name; void (*change)(PWBounds&); bool equal; };
    // Near 4 and 6 doubles lie under 1e-15 apart, so adding 1e-12 does change the stored number.
    // The centre takes no part, and -0.0 equals 0.0 as in ordinary floating-point comparison, so
    // comparing raw bytes would not do.
    const Case kCases[] = {
        {"a copy", [](PWBounds&) {}, true},
        {"the centre alone moved", [](PWBounds& b) { b.centre.x += 1.0; }, true},
        {"a negative zero origin", [](PWBounds& b) { b.origin.x = -0.0; }, true},
        {"no longer valid", [](PWBounds& b) { b.valid = false; }, false},
        {"another kind", [](PWBounds& b) { b.kind = PWBounds::Line; }, false},
        {"origin x a hair off", [](PWBounds& b) { b.origin.x += 1e-12; }, false},
        {"origin y a hair off", [](PWBounds& b) { b.origin.y += 1e-12; }, false},
        {"width a hair off", [](PWBounds& b) { b.extents.width += 1e-12; }, false},
        {"height a hair off", [](PWBounds& b) { b.extents.height += 1e-12; }, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PWBounds changed = base;
        c.change(changed);
        EXPECT_EQ(changed == base, c.equal);
        EXPECT_EQ(base == changed, c.equal);
        EXPECT_EQ(base != changed, !c.equal);
    }
    // Bounds that cannot be measured never match, not even themselves: they are always redrawn.
    PWBounds unmeasured = base;
    // NaN is unequal to itself, which carries this rule; a shortcut for comparing an object with
    // itself would break it.
    unmeasured.extents.width = std::nan("");
    EXPECT_FALSE(unmeasured == unmeasured);
}

TEST(PWPosition, NormaliseScalesOrThrowsLeavingTheValue)
{
    PWPosition p(3, 4);
    p.normalise();
    EXPECT_DOUBLE_EQ(p.x, 0.6);
    EXPECT_DOUBLE_EQ(p.y, 0.8);

    PWPosition tiny(1e-7, 3);
    tiny.normalise();
    EXPECT_NEAR(tiny.y, 1.0, 1e-12);

    PWPosition zero(5e-7, -5e-7);
    try {
        zero.normalise();
        FAIL() << "expected Q7DivideByZeroError";
    } catch (const Q7DivideByZeroError& e) {
        EXPECT_EQ(e.className(), "PWPosition");
        EXPECT_EQ(e.methodName(), "normalise()");
        EXPECT_EQ(e.furtherInfo(), "Attempt to normalise zero Position");
    }
    EXPECT_EQ(zero, PWPosition(5e-7, -5e-7));
}

TEST(PWExtents, AspectRatioAndDivisionCheckTheirDivisors)
{
    EXPECT_DOUBLE_EQ(PWExtents(20, 10).aspectRatio(), 2.0);
    EXPECT_THROW(PWExtents(20, 1e-7).aspectRatio(), Q7DomainError);
    const auto factors = PWExtents(10, 10) / PWExtents(5, 2);
    EXPECT_DOUBLE_EQ(factors.first, 2);
    EXPECT_DOUBLE_EQ(factors.second, 5);
    // Division refuses a divisor of exactly zero but accepts 1e-9, while aspectRatio above already
    // refuses a height of 1e-7, with another exception type.
    EXPECT_NO_THROW(PWExtents(1, 1) / PWExtents(1e-9, 1));
    EXPECT_THROW(PWExtents(1, 1) / PWExtents(0, 1), Q7DivideByZeroError);
}

TEST(ValuePersistence, ElementsAndNumberForms)
{
    // What rounds to zero is written as zero, whichever its sign: a file never holds "-0".
    EXPECT_EQ(persisted(PWPosition(-1e-7, 2)), "<Position x=\"0.000000\" y=\"2.000000\" />\n");
    EXPECT_EQ(persisted(PWPosition(-0.0, -0.0000006)), "<Position x=\"0.000000\" y=\"-0.000001\" />\n");
    EXPECT_EQ(persisted(PWPosition(-0.0000004, -1e300)).rfind("<Position x=\"0.000000\" y=\"-1000000000", 0), 0u);
    EXPECT_EQ(persisted(PWExtents(12, 0.5)), "<Extents width=\"12.000000\" height=\"0.500000\" />\n");
    EXPECT_EQ(persisted(PWOrientation(-0.5)), "<Orientation angle=\"-0.500000\" />\n");
    EXPECT_EQ(persisted(PWLocation(PWPosition(1, 2), PWOrientation(3))),
              "<Location x=\"1.000000\" y=\"2.000000\" angle=\"3.000000\" />\n");
    EXPECT_EQ(persisted(PWBounds(PWPosition(1, 2), PWPosition(4, 8))),
              "<Bounds>\n<Extents width=\"3.000000\" height=\"6.000000\" />\n"
              "<Position x=\"1.000000\" y=\"2.000000\" />\n</Bounds>\n");
    // A real goes as the reader will take it, the nearest single, where that keeps its integer
    // digits; a large one with all of them, one beyond a single's range too (the reader makes
    // it valid).
    EXPECT_EQ(makeDoubleAttribute("v", 1e20).second, "100000000000000000000.000000");
    EXPECT_EQ(makeDoubleAttribute("v", 53.2842705).second, "53.284271");
    EXPECT_EQ(makeDoubleAttribute("v", 1e300).second.rfind("1000000000000000052504760255204420248704", 0), 0u);
    EXPECT_EQ(makeDoubleAttribute("v", 1e-9).second, "0.000000");
}

TEST(ValuePersistence, RealsKeepTheirIntegerDigitsAndReadBackToTheSameText)
{
    // Around 2^24, where a single stops holding every whole number.
    const struct {
        double value;
        const char* written;
    } cases[] = {
        {0.1, "0.100000"},
        {8388608.3, "8388608.000000"},       // 2^23 + 0.3: a single's step is 1 there
        {16777215.25, "16777215.000000"},    // below 2^24: narrowed
        {-16777215.75, "-16777216.000000"},  // rounds to 2^24 as the reader would take it
        {16777216.0, "16777216.000000"},
        {16777217.0, "16777217.000000"},     // a single would make it 16777216
        {-16777217.0, "-16777217.000000"},
        {16777216.5, "16777216.500000"},
        {123456789.123, "123456789.123000"},
        {-1e20, "-100000000000000000000.000000"},
        {1e15 + 0.25, "1000000000000000.250000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string first = makeDoubleAttribute("v", c.value).second;
        EXPECT_EQ(first, c.written);
        // What the reader makes of it writes the same text from then on; below 2^24 at once.
        const std::string second = makeDoubleAttribute("v", parseSingle(first)).second;
        // For 16777217 the reader's single is 16777216, so the second text differs from the first;
        // from there on a further trip must change nothing.
        EXPECT_EQ(makeDoubleAttribute("v", parseSingle(second)).second, second);
        if (std::fabs(c.value) < kSingleWholeDigits) {
            EXPECT_EQ(second, first);
        }
    }
}

TEST(ValuePersistence, NumbersIgnoreACommaDecimalLocale)
{
    // Copied into a string because later setlocale calls may overwrite the storage the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing: run tools/install-deps.sh";
    std::locale::global(std::locale("de_DE.UTF-8"));
    EXPECT_EQ(makeDoubleAttribute("x", 12.5).second, "12.500000");
    PWPosition p;
    p.restore({{"x", "12.5"}, {"y", "-0.25"}});
    EXPECT_DOUBLE_EQ(p.x, 12.5);
    EXPECT_DOUBLE_EQ(p.y, -0.25);
    // This also resets the C locale to "C", so restoring the earlier C locale has to come after
    // it.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(ValuePersistence, RestoreReadsLikeAtofInSinglePrecision)
{
    PWPosition p(7, 9);
    // An attribute that is absent leaves its coordinate alone, so y stays 9, and the unknown z is
    // ignored.
    p.restore({{"x", "1e3"}, {"z", "5"}});
    EXPECT_EQ(p, PWPosition(1000, 9));
    p.restore({{"x", "abc"}, {"y", "0.1"}});
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, static_cast<double>(0.1f));
}

TEST(ValuePersistence, RestoreNeverStoresANonFiniteCoordinate)
{
    // The largest single is about 3.4e38, so 1e39 overflows to infinity. Such values are stored as
    // 0, not skipped, so the old 7 and 9 are gone.
    for (const char* text : {"nan", "-inf", "infinity", "1e39", "-1e300"}) {
        SCOPED_TRACE(text);
        PWPosition p(7, 9);
        p.restore({{"x", text}, {"y", text}});
        EXPECT_EQ(p, PWPosition(0, 0));
    }
}
