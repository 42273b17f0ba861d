/*
 * Builds the tick tables of the four working units, picks the band that serves a zoom, and turns
 * tick values into label texts and nodes. A working-units index selects a table from
 * makeRulerScaleTables(), chooseRulerScale() picks one of its bands, and makeRulerLabel() formats
 * a value by that band's labelUnit. Table index and label unit are separate: the decimal inch
 * table opens with bands labelled as inch fractions. No state is kept here, but a chosen band is a
 * reference into its table, which has to outlive it.
 */
#include "core_engine/presentation/q7_ruler_scales.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/portrayal/q7_label.h"

#include <cmath>
#include <memory>
#include <numeric>
#include <sstream>
#include <utility>

namespace Q7_NS {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The fine levels of the millimetre and point tables; 0.8 is kept in single precision.
constexpr double kMidTick = 1.5;
constexpr double kShortTick = static_cast<double>(0.8f);

/// Rounds half away from zero after narrowing to single precision, as the labels' digits are.
long roundHalfAway(double value)
{
    // Narrowing comes first and can lift a value onto the half: 2.49999999 becomes 2.5f and gives
    // 3. -2.5 gives -3.
    const float narrowed = static_cast<float>(value);
    const double magnitude = std::fabs(static_cast<double>(narrowed));
    double rounded = std::floor(magnitude);
    if (magnitude - rounded >= 0.5)
        rounded += 1.0;
    return static_cast<long>(narrowed < 0.0f ? -rounded : rounded);
}

// Widens byte by byte, which is right only for ASCII; a multi-byte UTF-8 character would become
// several code points.
std::u32string asCodePoints(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

using Levels = std::vector<RulerTickLevel>;

RulerScale band(int unit, double limit, Levels levels) { return RulerScale{unit, limit, std::move(levels)}; }

// Only the coarsest level follows the thickness. Its interval stays at 1 or more because these
// labels are rounded to whole numbers; a finer one would repeat labels.
std::vector<RulerScale> millimetreTable(double t)
{
    const double s = kShortTick;
    const double m = kMidTick;
    return {
        band(0, 0.02, {{t, 1000}, {m, 500}, {s, 100}}), band(0, 0.03, {{t, 500}, {m, 100}}),
        band(0, 0.07, {{t, 200}, {m, 100}, {s, 50}}),   band(0, 0.14, {{t, 100}, {m, 20}}),
        band(0, 0.6, {{t, 50}, {m, 10}, {s, 5}}),       band(0, 0.65, {{t, 10}, {m, 5}}),
        band(0, 1.65, {{t, 10}, {m, 5}, {s, 1}}),       band(0, 2.65, {{t, 5}, {s, 1}}),
        band(0, 6.65, {{t, 5}, {m, 1}, {s, 0.5}}),      band(0, 100.0, {{t, 1}, {m, 0.5}, {s, 0.1}}),
    };
}

// Every tick length is a share of the thickness: 10 gives 10, 4, 3, 2 and 1. The coarsest interval
// ends at 0.03125, one 32nd, the finest step rulerFractionLabel() can express.
std::vector<RulerScale> inchTable(double t)
{
    const double a = 0.4 * t;
    const double b = 0.3 * t;
    const double c = 0.2 * t;
    const double d = 0.1 * t;
    return {
        band(1, 0.02, {{t, 24}, {a, 12}, {b, 6}}),
        band(1, 0.03, {{t, 12}, {a, 6}}),
        band(1, 0.05, {{t, 12}, {a, 6}, {b, 3}}),
        band(1, 0.065, {{t, 6}, {a, 3}, {b, 1}}),
        band(1, 0.14, {{t, 4}, {a, 1}, {b, 0.5}}),
        band(1, 0.2, {{t, 1}, {a, 0.5}, {b, 0.25}}),
        band(1, 0.65, {{t, 1}, {a, 0.5}, {b, 0.25}, {c, 0.125}}),
        band(1, 2.0, {{t, 1}, {a, 0.5}, {b, 0.25}, {c, 0.125}, {d, 0.0625}}),
        band(1, 3.35, {{t, 0.5}, {a, 0.25}, {b, 0.125}, {c, 0.0625}, {d, 0.03125}}),
        band(1, 6.65, {{t, 0.25}, {a, 0.125}, {b, 0.0625}, {c, 0.03125}, {d, 0.015625}}),
        band(1, 13.3, {{t, 0.125}, {a, 0.0625}, {b, 0.03125}, {c, 0.015625}, {d, 0.0078125}}),
        band(1, 20.0, {{t, 0.0625}, {a, 0.03125}, {b, 0.015625}, {c, 0.0078125}, {d, 0.00390625}}),
        band(1, 100.0, {{t, 0.03125}, {a, 0.015625}, {b, 0.0078125}, {c, 0.00390625}, {d, 0.001953125}}),
    };
}

// The first three bands equal those of inchTable(), fraction label unit included; their labelled
// steps are whole inches. Later bands label no finer than 0.02, which the two decimals of the
// label can show.
std::vector<RulerScale> decimalInchTable(double t)
{
    const double a = 0.4 * t;
    const double b = 0.3 * t;
    const double c = 0.2 * t;
    return {
        band(1, 0.02, {{t, 24}, {a, 12}, {b, 6}}),
        band(1, 0.03, {{t, 12}, {a, 6}}),
        band(1, 0.05, {{t, 12}, {a, 6}, {b, 3}}),
        band(2, 0.065, {{t, 6}, {a, 3}, {b, 1}}),
        band(2, 0.14, {{t, 4}, {a, 1}, {b, 0.5}}),
        band(2, 0.2, {{t, 1}, {a, 0.5}, {b, 0.25}}),
        band(2, 0.4, {{t, 1}, {b, 0.2}}),
        band(2, 0.65, {{t, 1}, {b, 0.2}, {c, 0.1}}),
        band(2, 2.0, {{t, 1}, {a, 0.5}, {b, 0.1}, {c, 0.05}}),
        band(2, 3.35, {{t, 0.5}, {a, 0.1}, {b, 0.05}}),
        band(2, 6.65, {{t, 0.1}, {b, 0.02}}),
        band(2, 16.65, {{t, 0.1}, {b, 0.02}, {c, 0.01}}),
        band(2, 23.35, {{t, 0.02}, {a, 0.01}}),
        band(2, 100.0, {{t, 0.02}, {a, 0.01}, {c, 0.002}}),
    };
}

std::vector<RulerScale> pointTable(double t)
{
    const double s = kShortTick;
    const double m = kMidTick;
    return {
        band(3, 0.04, {{t, 2000}, {m, 1000}, {s, 500}}), band(3, 0.1, {{t, 1000}, {m, 500}, {s, 100}}),
        band(3, 0.2, {{t, 500}, {m, 100}, {s, 50}}),     band(3, 0.4, {{t, 100}, {m, 20}}),
        band(3, 1.65, {{t, 50}, {m, 10}, {s, 5}}),       band(3, 2.65, {{t, 10}, {m, 5}}),
        band(3, 6.65, {{t, 10}, {m, 5}, {s, 1}}),        band(3, 16.65, {{t, 5}, {m, 1}, {s, 0.5}}),
        band(3, 23.35, {{t, 1}, {m, 0.5}}),              band(3, 100.0, {{t, 1}, {m, 0.5}, {s, 0.1}}),
    };
}

} // namespace

int clampRulerUnits(long units)
{
    if (units < 0)
        return 0;
    if (units >= kRulerUnitCount)
        return kRulerUnitCount - 1;
    // The range is settled while the value is still a long, so the narrowing cannot wrap a huge
    // index into a valid one.
    return static_cast<int>(units);
}

// Multiplying an interval by this gives millimetres: 50 points are 50 * 25.4 / 72, about 17.64. A
// caller that divides has to rule out the 0 of an unknown unit.
double rulerUnitFactor(int labelUnit)
{
    switch (labelUnit) {
    case kRulerMillimetres:
        return 1.0;
    case kRulerInchFractions:
    case kRulerDecimalInches:
        return kMillimetresPerInch;
    case kRulerPoints:
        return kMillimetresPerInch / 72.0;
    default:
        return 0.0;
    }
}

std::vector<std::vector<RulerScale>> makeRulerScaleTables(double thickness)
{
    std::vector<std::vector<RulerScale>> tables;
    tables.reserve(5);
    // The push order is the table index and has to follow the RulerLabelUnit numbering.
    tables.push_back(millimetreTable(thickness));
    tables.push_back(inchTable(thickness));
    tables.push_back(decimalInchTable(thickness));
    tables.push_back(pointTable(thickness));
    return tables;
}

const RulerScale& chooseRulerScale(const std::vector<RulerScale>& table, double zoom)
{
    if (table.empty())
        throw Q7ProgramError("Ruler", "chooseRulerScale()", "!table.empty()");
    // The first match wins, so the limits within a table have to ascend. They are inclusive: in
    // the millimetre table 0.65 still gets the 10 and 5 band, while 0.66 gets the next one.
    for (const RulerScale& scale : table) {
        if (zoom <= scale.upperZoomLimit)
            return scale;
    }
    return table.back();
}

bool rulerFractionLabel(double v, std::string& text)
{
    // Written as a negation so that NaN is refused too.
    if (!(v > 1e-6 && v < 1.0))
        return false;
    // Rounding can reach either end: 0.01 gives 0 and 0.99 gives 32, neither of which is a proper
    // fraction.
    const long n = roundHalfAway(v * 32.0);
    if (n < 1 || n > 31)
        return false;
    // For 0.75, n is 24 and the divisor 8, which leaves "3/4".
    const long divisor = std::gcd(n, 32L);
    text = std::to_string(n / divisor) + "/" + std::to_string(32 / divisor);
    return true;
}

namespace {

/// The texts of a label for a value of at least 0.
bool magnitudeLabelTexts(int labelUnit, double value, std::string& whole, std::string& fraction)
{
    switch (labelUnit) {
    case kRulerMillimetres:
    case kRulerPoints:
        whole = std::to_string(roundHalfAway(value));
        return true;
    case kRulerInchFractions: {
        const double truncated = std::trunc(value);
        whole = std::to_string(static_cast<long>(truncated));
        // The result is ignored on purpose: for 3.0 the remainder is 0, the call declines, and
        // fraction stays empty as rulerLabelTexts() left it.
        rulerFractionLabel(value - truncated, fraction);
        return true;
    }
    case kRulerDecimalInches: {
        // Rounds to hundredths in single precision. The stream's default six significant digits
        // then hide the binary residue and drop trailing zeros, so 0.35 prints "0.35" and 1.50
        // prints "1.5".
        const double hundredths = static_cast<float>(value * 100.0);
        double rounded = std::floor(hundredths);
        if (hundredths - rounded >= 0.5)
            rounded += 1.0;
        std::ostringstream out;
        // Keeps the point as decimal separator and leaves out digit grouping whatever the global
        // locale; the nought test below looks for "0" and "." only.
        out.imbue(std::locale::classic());
        out << static_cast<double>(static_cast<float>(rounded * 0.01));
        whole = out.str();
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool rulerLabelTexts(int labelUnit, double value, std::string& whole, std::string& fraction)
{
    // Only the inch fraction format writes the fraction, so a string reused by the caller would
    // otherwise keep its old text.
    fraction.clear();
    if (!magnitudeLabelTexts(labelUnit, std::fabs(value), whole, fraction))
        return false;
    // Left of and above the origin the ruler counts down: without the sign it would read like
    // a mirror of the side after it. A value that shows as nought takes none.
    const bool nought = whole.find_first_not_of("0.") == std::string::npos;
    // In inch fractions -2.5 gives "-2" and "1/2", and -0.25 gives "-" and "1/4", the nought being
    // replaced by the sign. In millimetres -0.3 stays "0".
    if (value < 0.0 && !(nought && fraction.empty()))
        whole = nought ? std::string("-") : "-" + whole;
    return true;
}

std::unique_ptr<LE_IF> makeRulerLabel(const RulerScale& band, double value, HandleType<GlyphRenderStyle> primary,
                                      HandleType<GlyphRenderStyle> secondary)
{
    std::string whole;
    std::string fraction;
    if (!rulerLabelTexts(band.labelUnit, value, whole, fraction))
        return nullptr;
    std::unique_ptr<LELabel> number = makeLabel(asCodePoints(whole), primary);
    // Whole inches take this path too, so a group is made only when there is a fraction to show.
    if (fraction.empty())
        return number;
    std::unique_ptr<LELabel> part = makeLabel(asCodePoints(fraction), secondary);
    // The offset comes from the number's own width, so it is read before number is moved into the
    // group.
    part->setLocation(PWLocation(PWPosition(number->getBounds().extents.width + 1.0, 0.0), PWOrientation(0.0)));
    auto group = std::make_unique<LEGroupHost>();
    group->setLocation(PWLocation());
    group->appendChild(std::move(number));
    group->appendChild(std::move(part));
    return group;
}

} // namespace Q7_NS
