/*
 * Converts lengths between millimetres and the display units, formats them, and turns stepper
 * clicks and logarithmic sliders into values. The tables share one unit order, and the functions
 * that look up a unit pass its index through checkedUnitIndex first. The stepper helpers read the
 * waiting step, set the stepper back to 0 and then apply the bounds of the formatter. The slider
 * helpers turn two bounds into a LogScale, through which valueAt and moveTo map position to value
 * and back, apart from rounding to whole slider positions.
 */
#include "ui/widgets/UnitTables.h"

#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWNumberFormatter.h"
#include "ui/widgets/PWStepper.h"

#include <QAbstractSlider>
#include <QString>

#include <cmath>

namespace Q7_NS {

// Entries follow the unit index: millimetres, the two inch forms, points, picas. A new unit needs
// an entry in each of these tables, a row and a column in the conversion table, and a larger
// kUnitCount.
const char* const unitSuffixes[kUnitCount] = {" mm", " in", " in", " pt", " pc"};
const uint16_t unitFractionDigits[kUnitCount] = {2, 3, 3, 1, 1};
const double unitSteps[kUnitCount] = {1.0, 0.025, 0.025, 1.0, 1.0};

namespace {
constexpr double kMmPerInch = 25.4;
constexpr double kMmPerPoint = kMmPerInch / 72.0;
constexpr double kMmPerPica = kMmPerPoint * 12.0;
} // namespace

// Cells mirrored across the diagonal are reciprocals. For example, 10 mm times row 0, column 3
// gives about 28.35 pt, and row 3, column 0 leads back to 10 mm.
const double unitConversionFactors[kUnitCount][kUnitCount] = {
    {1.0, 1.0 / kMmPerInch, 1.0 / kMmPerInch, 1.0 / kMmPerPoint, 1.0 / kMmPerPica},
    {kMmPerInch, 1.0, 1.0, 72.0, 6.0},
    {kMmPerInch, 1.0, 1.0, 72.0, 6.0},
    {kMmPerPoint, 1.0 / 72.0, 1.0 / 72.0, 1.0, 1.0 / 12.0},
    {kMmPerPica, 1.0 / 6.0, 1.0 / 6.0, 12.0, 1.0},
};

unsigned checkedUnitIndex(unsigned unitIndex)
{
    return unitIndex < kUnitCount ? unitIndex : unsigned{kUnitsMillimetres};
}

double millimetresToUnits(double millimetres, unsigned unitIndex)
{
    const unsigned unit = checkedUnitIndex(unitIndex);
    return unit == kUnitsMillimetres ? millimetres : millimetres * unitConversionFactors[0][unit];
}

double unitsToMillimetres(double value, unsigned unitIndex)
{
    const unsigned unit = checkedUnitIndex(unitIndex);
    return unit == kUnitsMillimetres ? value : value * unitConversionFactors[unit][0];
}

QString pageSizeInUnits(double widthMillimetres, double heightMillimetres, unsigned unitIndex)
{
    const unsigned unit = checkedUnitIndex(unitIndex);
    const double width = static_cast<float>(millimetresToUnits(widthMillimetres, unit));
    const double height = static_cast<float>(millimetresToUnits(heightMillimetres, unit));
    const int digits = unitFractionDigits[unit];
    // Inches read better with the inch mark than with the fields' " in".
    const bool inches = unit == kUnitsInches || unit == kUnitsDecimalInches;
    const QString suffix = inches ? QStringLiteral("\"") : QString::fromUtf8(unitSuffixes[unit]);
    // The suffix follows both sides: 210 by 297 mm in inches reads 8.268" x 11.693".
    return QString::number(width, 'f', digits) + suffix + QStringLiteral(" x ") + QString::number(height, 'f', digits) +
           suffix;
}

void setupUnitNumberFormatter(PWNumberFormatter& formatter, unsigned unitIndex, float maximum, float minimum)
{
    const unsigned unit = checkedUnitIndex(unitIndex);
    const QString suffix = QString::fromUtf8(unitSuffixes[unit]);
    formatter.setPositiveSuffix(suffix);
    formatter.setNegativeSuffix(suffix);
    // Equal minimum and maximum digits fix the number of decimals shown.
    formatter.setMinimumFractionDigits(unitFractionDigits[unit]);
    formatter.setMaximumFractionDigits(unitFractionDigits[unit]);
    // The maximum comes before the minimum in the parameter list, and swapped arguments would
    // still compile.
    formatter.setMaximum(millimetresToUnits(maximum, unit));
    formatter.setMinimum(millimetresToUnits(minimum, unit));
    formatter.setLenient(true);
}

float stepUnitValue(const PWNumberFormatter& formatter, PWStepper& stepper, unsigned unitIndex, float currentValue)
{
    const unsigned unit = checkedUnitIndex(unitIndex);
    // Two waiting clicks in inches take 1.0 to 1.05, since each is worth 0.025.
    auto value = static_cast<float>(currentValue + stepper.floatValue() * unitSteps[unit]);
    // Reset before the bounds are checked, so that no return path leaves the step to be counted
    // again.
    stepper.setValue(0.0);
    // The formatter's bounds are in display units here, as is the value, so neither side is
    // converted.
    if (const auto minimum = formatter.minimum(); minimum && value < static_cast<float>(*minimum))
        return static_cast<float>(*minimum);
    if (const auto maximum = formatter.maximum(); maximum && value > static_cast<float>(*maximum))
        return static_cast<float>(*maximum);
    return value;
}

float stepUnitValueToMillimetres(const PWNumberFormatter& formatter, PWStepper& stepper, unsigned unitIndex,
                                 float currentValue)
{
    const float value = stepUnitValue(formatter, stepper, unitIndex, currentValue);
    return static_cast<float>(unitsToMillimetres(value, unitIndex));
}

void setStepperIntValue(int& stored, PWNumberField& field, PWStepper& stepper)
{
    const int sum = stored + stepper.intValue();
    // An ignored step is used up too; left in place, it would be added to the next click.
    stepper.setValue(0.0);
    const auto minimum = field.formatter().minimum();
    const auto maximum = field.formatter().maximum();
    if (minimum && sum < static_cast<int>(*minimum))
        return;
    // The bounds are cut to whole numbers for the comparison: a maximum of 10.7 lets 10 through
    // and stops 11.
    if (maximum && sum > static_cast<int>(*maximum))
        return;
    stored = sum;
    field.setIntValue(sum);
}

void setStepperFloatValue(float& stored, PWNumberField& field, PWStepper& stepper)
{
    auto sum = static_cast<float>(stored + stepper.floatValue());
    stepper.setValue(0.0);
    // Unlike the whole-number form, a step too far lands on the bound: 9.5 plus 1 with a maximum
    // of 10 stores 10.
    if (const auto minimum = field.formatter().minimum(); minimum && sum < static_cast<float>(*minimum))
        sum = static_cast<float>(*minimum);
    else if (const auto maximum = field.formatter().maximum(); maximum && sum > static_cast<float>(*maximum))
        sum = static_cast<float>(*maximum);
    stored = sum;
    field.setFloatValue(sum);
}

namespace {

/// The decades of the scale: lo and hi are the logarithms of its ends.
struct LogScale {
    double lo;
    double hi;
};

float valueAt(const QAbstractSlider& slider, LogScale scale)
{
    const double smin = slider.minimum();
    const double smax = slider.maximum();
    // An empty slider range would divide by zero below, so it yields the lower end of the scale.
    if (smax <= smin)
        return static_cast<float>(std::pow(10.0, scale.lo));
    const double t = (slider.value() - smin) / (smax - smin);
    // On a slider from 0 to 100 with bounds 10 and 1000, lo is 1 and hi is 3, so position 50 gives
    // 10 to the power 2, which is 100.
    return static_cast<float>(std::pow(10.0, scale.lo + (scale.hi - scale.lo) * t));
}

void moveTo(QAbstractSlider& slider, LogScale scale, float value)
{
    // A value of 0 or less has no place on a logarithmic scale: the slider goes to its start.
    if (!(value > 0.0F) || scale.hi == scale.lo) {
        slider.setValue(slider.minimum());
        return;
    }
    const double smin = slider.minimum();
    const double smax = slider.maximum();
    // The inverse of valueAt: with the same slider and bounds, 100 has the logarithm 2, halfway
    // from 1 to 3, and gives position 50. A value beyond the bounds gives a position beyond the
    // range, which setValue clamps.
    const double position = smin + (std::log10(value) - scale.lo) / (scale.hi - scale.lo) * (smax - smin);
    slider.setValue(static_cast<int>(std::lround(position)));
}

LogScale formatterScale(const PWNumberFormatter& formatter)
{
    // A missing or non-positive minimum would make the scale infinite; 1 stands in for it.
    const double minimum = formatter.minimum().value_or(1.0);
    // Without a maximum the scale spans one decade above a positive minimum.
    const double maximum = formatter.maximum().value_or(minimum * 10.0);
    const double lo = minimum > 0.0 ? std::log10(static_cast<float>(minimum)) : 0.0;
    // A maximum of 0 or less makes both ends equal; moveTo then goes to the slider's start and
    // valueAt returns the same value for every position.
    const double hi = maximum > 0.0 ? std::log10(static_cast<float>(maximum)) : lo;
    return {lo, hi};
}

LogScale rangeScale(float upperBound, float lowerBound)
{
    // The logarithm of 0 is minus infinity, so a lower bound of about 0 starts at 10 to the power
    // 0. Otherwise both bounds must be positive for the logarithms to be usable.
    const double lo = std::fabs(lowerBound) < 1e-6F ? 0.0 : std::log10(lowerBound);
    return {lo, std::log10(upperBound)};
}

} // namespace

float logSliderValue(const QAbstractSlider& slider, const PWNumberFormatter& formatter)
{
    return valueAt(slider, formatterScale(formatter));
}

void setLogSliderPosition(QAbstractSlider& slider, const PWNumberFormatter& formatter, float value)
{
    moveTo(slider, formatterScale(formatter), value);
}

float logSliderValueInRange(const QAbstractSlider& slider, float upperBound, float lowerBound)
{
    return valueAt(slider, rangeScale(upperBound, lowerBound));
}

void setLogSliderPositionInRange(QAbstractSlider& slider, float value, float upperBound, float lowerBound)
{
    moveTo(slider, rangeScale(upperBound, lowerBound), value);
}

int percentFromFraction(double fraction)
{
    // Converting NaN or infinity to int is undefined, so both count as 0.
    if (!std::isfinite(fraction))
        return 0;
    // Stored fractions are single-precision floats: 0.29 is held as 0.28999999165..., so 100
    // times it falls short of 29 by about 1e-6. A margin far above that error and far below the
    // smallest fraction of a per cent a palette shows lets those reach their per cent.
    constexpr double kRepresentationMargin = 1e-4;
    const double percent = fraction * 100.0;
    // Both branches cut towards zero, with the margin pointing away from it: 0.999 gives 99, and
    // -0.29 gives -29 just as 0.29 gives 29.
    return static_cast<int>(percent < 0.0 ? std::ceil(percent - kRepresentationMargin)
                                          : std::floor(percent + kRepresentationMargin));
}

} // namespace Q7_NS
