/*
 * Checks the arithmetic behind measure fields: lengths held in millimetres are converted to a
 * chosen unit, shown as text, stepped by arrows and placed on logarithmic sliders. The unit cases
 * share a helper that builds a formatter from bounds in millimetres. The stepping cases click a
 * stepper first; it holds the step until a helper adds it to the value and sets the stepper back
 * to zero. Cases with widgets call qtTestApplication() first, since Qt needs an application object
 * before a widget is made.
 */
#include "ui/widgets/UnitTables.h"

#include "support/qt_test_application.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWNumberFormatter.h"
#include "ui/widgets/PWStepper.h"

#include <gtest/gtest.h>

#include <QSlider>

using namespace Q7_NS;

namespace {

// Takes the maximum before the minimum, both in millimetres whatever the unit. The C locale fixes
// the decimal point, so texts such as "12.50 mm" do not depend on the machine's settings.
PWNumberFormatter unitFormatter(unsigned unit, float maximum, float minimum)
{
    PWNumberFormatter formatter;
    formatter.setLocale(QLocale::c());
    setupUnitNumberFormatter(formatter, unit, maximum, minimum);
    return formatter;
}

} // namespace

TEST(UnitNumberFormatter, LengthsShowInTheUnitWithItsDigitsAndSuffix)
{
    struct Case {
        const char* name;
        unsigned unit;
        double millimetres;
        const char* shown;
    };
    // The texts follow from 25.4 mm to the inch: 9999 / 25.4 = 393.6614, shown with three digits
    // as 393.661, while 25.4 mm makes 72 points or 6 picas.
    const Case cases[] = {
        {"9999 mm in inches", kUnitsInches, 9999.0, "393.661 in"},
        {"-9999 mm in inches", kUnitsInches, -9999.0, "-393.661 in"},
        {"decimal inches alike", kUnitsDecimalInches, 25.4, "1.000 in"},
        {"millimetres, two digits", kUnitsMillimetres, 12.5, "12.50 mm"},
        {"points, one digit", kUnitsPoints, 25.4, "72.0 pt"},
        {"picas, one digit", kUnitsPicas, 25.4, "6.0 pc"},
        {"a bad index counts as millimetres", 9, 3.0, "3.00 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PWNumberFormatter formatter = unitFormatter(c.unit, 9999.0F, -9999.0F);
        EXPECT_EQ(formatter.stringFromNumber(millimetresToUnits(c.millimetres, c.unit)), QString::fromUtf8(c.shown));
    }
}

TEST(UnitNumberFormatter, BoundsAreConvertedToTheUnit)
{
    const PWNumberFormatter points = unitFormatter(kUnitsPoints, 9999.0F, -9999.0F);
    ASSERT_TRUE(points.maximum() && points.minimum());
    EXPECT_NEAR(*points.maximum(), 9999.0F * 72.0 / 25.4, 1e-3);
    EXPECT_NEAR(*points.minimum(), -9999.0F * 72.0 / 25.4, 1e-3);
    const PWNumberFormatter millimetres = unitFormatter(kUnitsMillimetres, 500.0F, 0.0F);
    EXPECT_DOUBLE_EQ(*millimetres.maximum(), 500.0);
    EXPECT_TRUE(millimetres.isLenient());
}

TEST(UnitConversion, TableRowsAndColumnsAgree)
{
    for (unsigned source = 0; source < kUnitCount; ++source) {
        for (unsigned target = 0; target < kUnitCount; ++target) {
            SCOPED_TRACE(testing::Message() << source << " to " << target);
            // Through millimetres and directly give the same factor, and back again gives 1.
            EXPECT_NEAR(unitConversionFactors[source][target],
                        unitConversionFactors[source][0] * unitConversionFactors[0][target], 1e-12);
            EXPECT_NEAR(unitConversionFactors[source][target] * unitConversionFactors[target][source], 1.0, 1e-12);
        }
    }
    // The checks above would also pass with rows and columns swapped. These two fix the direction,
    // the row being the source: a swapped table would hold 1/72 here.
    EXPECT_DOUBLE_EQ(unitConversionFactors[1][3], 72.0);
    EXPECT_DOUBLE_EQ(unitConversionFactors[4][3], 12.0);
}

TEST(UnitStepping, OneClickInInchesAddsAStepAndGivesMillimetres)
{
    pw_test::qtTestApplication();
    const PWNumberFormatter formatter = unitFormatter(kUnitsInches, 9999.0F, -9999.0F);
    PWStepper stepper;
    stepper.click(PWStepper::Direction::Up);
    // The 1.0 passed in is in inches and the result in millimetres: a step of 0.025 gives 1.025
    // in, and 1.025 * 25.4 = 26.035.
    EXPECT_NEAR(stepUnitValueToMillimetres(formatter, stepper, kUnitsInches, 1.0F), 26.035, 1e-4);
    EXPECT_DOUBLE_EQ(stepper.floatValue(), 0.0) << "the step is taken once";

    stepper.click(PWStepper::Direction::Down);
    EXPECT_NEAR(stepUnitValue(formatter, stepper, kUnitsInches, 1.0F), 0.975, 1e-6);
}

TEST(UnitStepping, StepsStayWithinTheFormattersBounds)
{
    pw_test::qtTestApplication();
    const PWNumberFormatter formatter = unitFormatter(kUnitsMillimetres, 10.0F, 0.0F);
    PWStepper stepper;
    stepper.click(PWStepper::Direction::Up);
    EXPECT_FLOAT_EQ(stepUnitValue(formatter, stepper, kUnitsMillimetres, 9.5F), 10.0F);
    stepper.click(PWStepper::Direction::Down);
    EXPECT_FLOAT_EQ(stepUnitValue(formatter, stepper, kUnitsMillimetres, 0.5F), 0.0F);
}

TEST(StepperFields, AWholeStepPastTheMaximumIsIgnoredAFractionalOneClamped)
{
    pw_test::qtTestApplication();
    PWNumberField field;
    PWNumberFormatter bounds;
    bounds.setMinimum(0.0);
    bounds.setMaximum(100.0);
    field.setFormatter(bounds);
    PWStepper& stepper = field.stepper();
    stepper.setIncrement(5.0);

    int whole = 98;
    field.setIntValue(whole);
    stepper.click(PWStepper::Direction::Up);
    // 98 + 5 = 103 is past the maximum of 100, so the whole-number form drops the step instead of
    // stopping at 100: the variable and the field both keep 98.
    setStepperIntValue(whole, field, stepper);
    EXPECT_EQ(whole, 98);
    EXPECT_EQ(field.stringValue(), QStringLiteral("98"));
    stepper.click(PWStepper::Direction::Down);
    setStepperIntValue(whole, field, stepper);
    EXPECT_EQ(whole, 93);
    EXPECT_EQ(field.stringValue(), QStringLiteral("93"));

    // The field still shows 93 here, so the result comes from the variable: 98 + 5 = 103, cut to
    // 100. Starting from the field would give 98.
    float fraction = 98.0F;
    stepper.click(PWStepper::Direction::Up);
    setStepperFloatValue(fraction, field, stepper);
    EXPECT_FLOAT_EQ(fraction, 100.0F);
    EXPECT_EQ(field.stringValue(), QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(stepper.floatValue(), 0.0);
}

TEST(LogSlider, RangeFormsSpanTheDecadesAndStartAtOneForAZeroBound)
{
    pw_test::qtTestApplication();
    QSlider slider;
    slider.setRange(0, 100);
    slider.setValue(0);
    EXPECT_FLOAT_EQ(logSliderValueInRange(slider, 100.0F, 0.0F), 1.0F);
    slider.setValue(100);
    EXPECT_FLOAT_EQ(logSliderValueInRange(slider, 100.0F, 0.0F), 100.0F);
    slider.setValue(50);
    // Positions are spread evenly over the logarithm: halfway along the two decades from 1 to 100
    // lies 10^(2 * 0.5) = 10.
    EXPECT_NEAR(logSliderValueInRange(slider, 100.0F, 0.0F), 10.0F, 1e-4);

    setLogSliderPositionInRange(slider, 10.0F, 100.0F, 1.0F);
    EXPECT_EQ(slider.value(), 50);
    setLogSliderPositionInRange(slider, 0.0F, 100.0F, 1.0F);
    EXPECT_EQ(slider.value(), 0) << "no logarithm of 0: the slider goes to its start";
}

TEST(LogSlider, FormatterFormsUseTheFieldsBounds)
{
    pw_test::qtTestApplication();
    QSlider slider;
    slider.setRange(0, 300);
    PWNumberFormatter formatter;
    formatter.setMinimum(0.1);
    formatter.setMaximum(100.0);
    // From 0.1 to 100 is three decades over 300 positions, 100 to a decade. The value 1 lies one
    // decade above the minimum, hence position 100.
    setLogSliderPosition(slider, formatter, 1.0F);
    EXPECT_EQ(slider.value(), 100);
    EXPECT_NEAR(logSliderValue(slider, formatter), 1.0F, 1e-5);
    slider.setValue(300);
    EXPECT_NEAR(logSliderValue(slider, formatter), 100.0F, 1e-3);
}

TEST(PercentFromFraction, StoredFractionsShowTheirWholePerCent)
{
    // Regression: 0.29 and 0.58 are held as floats a hair below, and were shown as 28 and 57.
    struct Case {
        float stored;
        int shown;
    };
    // What lies past the whole per cent is cut off, not rounded: 0.999 gives 99 and 0.555 gives
    // 55. The conversion therefore has to make up a float's tiny shortfall without rounding up in
    // general.
    const Case cases[] = {{0.29F, 29}, {0.58F, 58}, {0.555F, 55}, {0.999F, 99}, {1.0F, 100},
                          {0.0F, 0},   {0.07F, 7},  {-0.29F, -29}, {0.005F, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(percentFromFraction(c.stored), c.shown);
    }
    EXPECT_EQ(percentFromFraction(0.29), 29) << "a double too";
}
