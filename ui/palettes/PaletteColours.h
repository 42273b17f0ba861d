#pragma once

#include "core_engine/styles/q7_colour.h"

#include <QColor>

namespace Q7_NS {

/// The colour a palette's well shows for an engine colour: its calibrated RGB, opaque (the
/// palettes keep opacity apart from colour).
QColor wellColourFromEngineColour(const ColourVal& colour);

/// The engine colour for a well's colour, made through the platform colour manager as every
/// colour the user picks is.
ColourVal engineColourFromWellColour(const QColor& colour);

} // namespace Q7_NS
