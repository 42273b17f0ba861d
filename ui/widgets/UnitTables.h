#pragma once

#include "core_engine/document/q7_app_runtime_config.h"

#include <cstdint>

class QAbstractSlider;
class QString;

namespace Q7_NS {

class PWNumberField;
class PWNumberFormatter;
class PWStepper;

// The working units are the engine's (WorkingUnits, by the index the application manager
// keeps): a second enum of that name here would clash in every palette, which sees both.
/// The engine's inches shown with decimals, by the name the widgets use.
constexpr int kUnitsDecimalInches = kUnitsInchesFractions;
constexpr unsigned kUnitCount = 5;

/// Per unit: the suffix fields show (with its leading blank), the fraction digits, and what one
/// stepper click adds, in the unit itself.
extern const char* const unitSuffixes[kUnitCount];
extern const uint16_t unitFractionDigits[kUnitCount];
extern const double unitSteps[kUnitCount];
/// [source][target]: target units in one source unit. Row 0 turns millimetres into a unit,
/// column 0 a unit into millimetres.
extern const double unitConversionFactors[kUnitCount][kUnitCount];

/// An index outside the tables counts as millimetres, so a bad setting never reads past them.
unsigned checkedUnitIndex(unsigned unitIndex);
/// Millimetres to the unit (index 0 unchanged) and back.
double millimetresToUnits(double millimetres, unsigned unitIndex);
double unitsToMillimetres(double value, unsigned unitIndex);

/// A page size in the unit as every label shows it: "210.00 mm x 297.00 mm", each side held in
/// single precision and given the unit's fraction digits.
QString pageSizeInUnits(double widthMillimetres, double heightMillimetres, unsigned unitIndex);

/// Sets a field's format for a length in the unit: suffix, fraction digits, the bounds (given
/// in millimetres) converted to the unit, lenient reading.
void setupUnitNumberFormatter(PWNumberFormatter& formatter, unsigned unitIndex, float maximum, float minimum);

/// Takes the stepper's waiting step in the unit's step size from `currentValue` (display
/// units), sets the stepper back to 0 and keeps the result within the formatter's bounds.
float stepUnitValue(const PWNumberFormatter& formatter, PWStepper& stepper, unsigned unitIndex, float currentValue);
/// As stepUnitValue, the result in millimetres.
float stepUnitValueToMillimetres(const PWNumberFormatter& formatter, PWStepper& stepper, unsigned unitIndex,
                                 float currentValue);
/// Whole steps: a step that would leave the field's bounds is ignored; otherwise `stored` and
/// the field take the new value.
void setStepperIntValue(int& stored, PWNumberField& field, PWStepper& stepper);
/// Fractional steps: the result is clamped to the field's bounds, then stored and shown.
void setStepperFloatValue(float& stored, PWNumberField& field, PWStepper& stepper);

/// Logarithmic sliders: the slider's range stands for the decades from the lower to the upper
/// bound. The formatter forms take the field's bounds (the minimum must be positive); in the
/// range forms a lower bound of about 0 starts the scale at 1.
float logSliderValue(const QAbstractSlider& slider, const PWNumberFormatter& formatter);
void setLogSliderPosition(QAbstractSlider& slider, const PWNumberFormatter& formatter, float value);
float logSliderValueInRange(const QAbstractSlider& slider, float upperBound, float lowerBound);
void setLogSliderPositionInRange(QAbstractSlider& slider, float value, float upperBound, float lowerBound);

/// The whole per cent a stored fraction stands for (0.29 shows 29, 0.555 shows 55, 0.999 shows
/// 99): the part below a whole per cent is dropped, but a fraction that lies a hair under a
/// whole per cent only because binary floats cannot hold it exactly counts as that per cent.
int percentFromFraction(double fraction);

} // namespace Q7_NS
