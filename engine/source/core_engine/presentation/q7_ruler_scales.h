#pragma once

#include "core_engine/render/q7_render_styles.h"

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

class LE_IF;

/// One tick level of a ruler band: how far its ticks reach across the ruler (millimetres of the
/// ruler view) and how far apart they are (in the band's label unit).
struct RulerTickLevel {
    double length = 0.0;
    double interval = 0.0;
};

/// One zoom band of a ruler's scale: its label unit, the highest zoom it serves and its tick
/// levels, coarsest (labelled) first.
struct RulerScale {
    int labelUnit = 0;
    double upperZoomLimit = 0.0;
    std::vector<RulerTickLevel> levels;
};

/// Label units of a band; they pick the unit-to-millimetre factor and the label format.
enum RulerLabelUnit : int {
    kRulerMillimetres = 0,
    kRulerInchFractions = 1,
    kRulerDecimalInches = 2,
    kRulerPoints = 3,
};

/// The working units that index the four tables: 0 millimetres to 3 points.
constexpr int kRulerUnitCount = 4;

/// A working units index from the settings or a file, brought into 0..3: an index beyond the
/// ruler's tables (picas, 4, among them) shows points, the nearest unit a ruler has.
int clampRulerUnits(long units);

/// Millimetres per unit of a label unit (25.4 / 72 for points); 0 for an unknown unit.
double rulerUnitFactor(int labelUnit);

/// The four scale tables, in working-units order, with the inch tables' tick lengths taken
/// from the ruler thickness given.
std::vector<std::vector<RulerScale>> makeRulerScaleTables(double thickness);

/// The band of the table serving the zoom: the first whose upper limit is not below it, the
/// last when the zoom exceeds them all. Q7ProgramError for an empty table.
const RulerScale& chooseRulerScale(const std::vector<RulerScale>& table, double zoom);

/// The reduced fraction of 32nds nearest to v ("1/2", "31/32"); false, text untouched, unless
/// 1e-6 < v < 1 and the nearest 32nd lies within 1..31.
bool rulerFractionLabel(double v, std::string& text);

/// The label text of a value as one label (units 0, 2, 3), or the whole number and its fraction
/// (unit 1; the fraction empty when there is none); a negative value that does not show as
/// nought leads with a minus sign. False for an unknown label unit.
bool rulerLabelTexts(int labelUnit, double value, std::string& whole, std::string& fraction);

/// The label node of a tick value (never negative) in the band's unit, owned by the caller: one
/// label in the primary style, or for inch fractions a group of the whole number (primary) and
/// the fraction (secondary) placed 1.0 past it. Null for a label unit above 3.
std::unique_ptr<LE_IF> makeRulerLabel(const RulerScale& band, double value, HandleType<GlyphRenderStyle> primary,
                                      HandleType<GlyphRenderStyle> secondary);

} // namespace Q7_NS
