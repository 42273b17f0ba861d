/*
 * Defines the orders by which the style pools decide whether two stroke, fill or glyph styles are
 * the same, and gives access to the one set of pools. Small three-way helpers return negative,
 * zero or positive, and each style's operator< chains them, stopping at the first field that
 * differs. Numeric attributes are compared exactly, colours only after rounding to a grid. Stroke
 * and fill styles have to be pooled before the glyph style that points to them, because glyph
 * styles compare those pointers by address.
 */
#include "core_engine/render/q7_render_styles.h"

#include <loki/Singleton.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace Q7_NS {

namespace {

/// Exact three-way comparison that still orders NaN (after every number), so that a bad
/// value cannot break the pools' ordering.
int compareDoubles(double a, double b)
{
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    // Reached only when neither value is less: they are equal, or at least one is NaN. NaN against
    // 3.0 gives 1, 3.0 against NaN gives -1, and two NaNs tie.
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
}

template <class T>
int compareValues(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Lexicographic over the on/off pairs; when one list is a prefix of the other, the shorter orders
// first. The phase is left to the caller.
int compareDashes(const DashPattern& a, const DashPattern& b)
{
    const size_t common = std::min(a.entries.size(), b.entries.size());
    for (size_t i = 0; i < common; ++i) {
        if (int c = compareDoubles(a.entries[i].on, b.entries[i].on))
            return c;
        if (int c = compareDoubles(a.entries[i].off, b.entries[i].off))
            return c;
    }
    return compareValues(a.entries.size(), b.entries.size());
}

// A field left out of this chain would let strokes that differ only in that field count as equal,
// so a new attribute needs a step here.
int compareStrokeAttributes(const StrokeAttributes& a, const StrokeAttributes& b)
{
    if (int c = compareDoubles(a.width, b.width))
        return c;
    if (int c = compareDoubles(a.alpha, b.alpha))
        return c;
    if (int c = compareDoubles(a.dash.phase, b.dash.phase))
        return c;
    if (int c = compareDashes(a.dash, b.dash))
        return c;
    if (int c = compareValues(a.cap, b.cap))
        return c;
    if (int c = compareValues(a.join, b.join))
        return c;
    if (int c = compareDoubles(a.miterLimit, b.miterLimit))
        return c;
    return compareValues(a.hairline, b.hairline);
}

int compareFillAttributes(const FillAttributes& a, const FillAttributes& b)
{
    if (int c = compareValues(a.kind, b.kind))
        return c;
    if (int c = compareDoubles(a.primaryAlpha, b.primaryAlpha))
        return c;
    if (int c = compareDoubles(a.secondaryAlpha, b.secondaryAlpha))
        return c;
    if (int c = compareValues(a.fillRule, b.fillRule))
        return c;
    // The angle counts whatever the fill kind, so two fills differing only in angle stay distinct.
    return compareDoubles(a.gradientAngle, b.gradientAngle);
}

int compareTextAttributes(const GlyphRenderAttributes& a, const GlyphRenderAttributes& b)
{
    if (int c = compareDoubles(a.size.width, b.size.width))
        return c;
    if (int c = compareDoubles(a.size.height, b.size.height))
        return c;
    if (int c = compareValues(a.textMode, b.textMode))
        return c;
    if (int c = compareValues(a.transformKind, b.transformKind))
        return c;
    return compareDoubles(a.skewAngle, b.skewAngle);
}

/// Draw modes compare as two bytes, the low byte first, as they always have: 256 (difference
/// blending) orders before 1.
int compareDrawModes(uint16_t a, uint16_t b)
{
    // 256 has low byte 0 and 1 has low byte 1, so this step decides between them; 0 and 256 tie
    // here and are separated by the high byte.
    if (int c = compareValues(a & 0xFF, b & 0xFF))
        return c;
    return compareValues(a >> 8, b >> 8);
}

/// A colour component on the drawing layer's 16-bit grid; NaN and out-of-range values get
/// fixed keys beyond the grid so every value has one.
int64_t quantisedComponent(double component)
{
    // Steps of 1/65536 put 0, 0.5, 1 and every tenth well inside a step, so everyday colours
    // a hair apart never straddle a step boundary.
    constexpr double kSteps = 65536.0;
    // Must come first: NaN fails both range tests below and has no defined rounding.
    if (std::isnan(component))
        return std::numeric_limits<int64_t>::max();
    // Infinities end here too. Values that pass both limits scale to at most about 6.6e10, well
    // within 64 bits.
    if (component > 1e6)
        return std::numeric_limits<int64_t>::max() - 1;
    if (component < -1e6)
        return std::numeric_limits<int64_t>::min();
    // 0.1 scales to 6553.6 and 0.1000001 to about 6553.607; both round to 6554 and so compare
    // equal.
    return std::llround(component * kSteps);
}

// std::less gives a total order even for pointers to unrelated objects, which the built-in < does
// not promise.
template <class T>
int compareAddresses(const T* a, const T* b)
{
    return std::less<const T*>()(a, b) ? -1 : (std::less<const T*>()(b, a) ? 1 : 0);
}

} // namespace

StrokeRenderStyle::StrokeRenderStyle(const StrokeAttributes& attributes, const ColourVal& colour, bool antialias,
                                     uint16_t drawMode)
    : strokeAttributes(attributes), colour(colour), antialias(antialias), drawMode(drawMode)
{
}

FillRenderStyle::FillRenderStyle(const FillAttributes& attributes, const ColourVal& primaryColour, bool antialias,
                                 const ColourVal& secondaryColour, uint16_t drawMode)
    : fillAttributes(attributes), primaryColour(primaryColour), antialias(antialias),
      secondaryColour(secondaryColour), drawMode(drawMode)
{
}

int comparePooledColours(const ColourVal& a, const ColourVal& b)
{
    if (int c = compareValues(a.colourspaceIndex, b.colourspaceIndex))
        return c;
    const size_t count = a.getComponentCount();
    // Settled before the loop, so that each index below exists in both colours.
    if (int c = compareValues(count, b.getComponentCount()))
        return c;
    for (size_t i = 0; i < count; ++i) {
        if (int c = compareValues(quantisedComponent(a.getComponent(i)), quantisedComponent(b.getComponent(i))))
            return c;
    }
    return 0;
}

// Built on the same comparison as operator<, so the two cannot disagree; two NaN widths count as
// equal here.
bool operator==(const StrokeAttributes& a, const StrokeAttributes& b)
{
    return compareStrokeAttributes(a, b) == 0;
}

bool operator<(const StrokeAttributes& a, const StrokeAttributes& b) { return compareStrokeAttributes(a, b) < 0; }
bool operator<(const FillAttributes& a, const FillAttributes& b) { return compareFillAttributes(a, b) < 0; }

bool operator==(const GlyphRenderAttributes& a, const GlyphRenderAttributes& b)
{
    return compareTextAttributes(a, b) == 0;
}

bool operator<(const GlyphRenderAttributes& a, const GlyphRenderAttributes& b)
{
    return compareTextAttributes(a, b) < 0;
}

bool operator<(const StrokeRenderStyle& a, const StrokeRenderStyle& b)
{
    if (int c = compareStrokeAttributes(a.strokeAttributes, b.strokeAttributes))
        return c < 0;
    if (int c = comparePooledColours(a.colour, b.colour))
        return c < 0;
    if (int c = compareValues(a.antialias, b.antialias))
        return c < 0;
    return compareDrawModes(a.drawMode, b.drawMode) < 0;
}

bool operator<(const FillRenderStyle& a, const FillRenderStyle& b)
{
    if (int c = compareFillAttributes(a.fillAttributes, b.fillAttributes))
        return c < 0;
    if (int c = comparePooledColours(a.primaryColour, b.primaryColour))
        return c < 0;
    // Takes part for flat fills as well, so a differing secondary colour alone makes a separate
    // style.
    if (int c = comparePooledColours(a.secondaryColour, b.secondaryColour))
        return c < 0;
    if (int c = compareValues(a.antialias, b.antialias))
        return c < 0;
    return compareDrawModes(a.drawMode, b.drawMode) < 0;
}

// Address order can change from run to run, so nothing lasting may depend on the order of glyph
// styles. Null pointers are allowed and tie with each other.
bool operator<(const GlyphRenderStyle& a, const GlyphRenderStyle& b)
{
    if (int c = compareTextAttributes(a.textAttributes, b.textAttributes))
        return c < 0;
    if (int c = compareAddresses(a.font, b.font))
        return c < 0;
    if (int c = compareAddresses(a.stroke, b.stroke))
        return c < 0;
    return compareAddresses(a.fill, b.fill) < 0;
}

namespace {
using RenderStylePoolsHolder = Loki::SingletonHolder<RenderStylePools, Loki::CreateUsingNew, Loki::DefaultLifetime,
                                                     Loki::SingleThreaded>;
}

// The holder's single-threaded policy takes no lock around creation, so a first call from two
// threads could race.
RenderStylePools* RenderStylePools::instance() { return &RenderStylePoolsHolder::Instance(); }

} // namespace Q7_NS
