/*
 * Draws one ruler strip and answers which of its marks would change if the visible range moved.
 * The setters only store numbers; rebuild() turns thickness and scaled length into the outline,
 * background and scale tables, and until it has run there are no tables and so no ticks or
 * numbers. portray() refreshes the colours, paints background and outline, then hands a
 * MarkVisitor to walkTicks(), which finds the marks on both sides of the origin. sameMarksNear()
 * runs the same walk with a visitor that collects instead of drawing. portrayStretch() and
 * sameMarksNear() work by temporarily changing the visible range members that the walk reads.
 */
#include "core_engine/presentation/q7_ruler.h"

#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/render/q7_image_display_quality.h"
#include "core_engine/render/q7_interface_colours.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/render/q7_styled_view_if.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace Q7_NS {

namespace {

constexpr int kStockBlack = 1;
constexpr int kStockBackground = 3;
constexpr int kStockTick = 16;
/// The ruler numbers' size in screen pixels.
constexpr double kLabelSize = 8.0;
/// How far from the strip's inner edge the numbers run, in screen points.
constexpr double kLabelInset = 2.8;
constexpr int kLabelImageQuality = kImageQualityNone;
const double kQuarterTurn = static_cast<double>(static_cast<float>(1.5707963267948966));

const ColourVal& stock(int id) { return ColourManagerBody::instance().getStockColour(id); }

ColourVal colourOf(InterfaceColourRole role)
{
    const InterfaceColour colour = interfaceColour(role);
    return ColourManagerBody::instance().makeRGBColour(colour.red, colour.green, colour.blue);
}

StrokeAttributes tickStroke()
{
    StrokeAttributes stroke;
    stroke.hairline = true;
    stroke.width = 1.0;
    stroke.alpha = 1.0;
    stroke.dash.phase = 0.0;
    stroke.dash.entries = {DashEntry{0.0, 0.0}};
    stroke.cap = kButtCap;
    stroke.join = kMiterJoin;
    stroke.miterLimit = 10.0;
    return stroke;
}

FillAttributes plainFill()
{
    FillAttributes fill;
    fill.kind = kFlatFill;
    fill.primaryAlpha = 1.0;
    fill.secondaryAlpha = 1.0;
    return fill;
}

} // namespace

// The scaled length can start as the plain length because the zoom starts at 1. The label styles
// are made in the body since makeLabelStyle() reads m_Font. These stock colours last until the
// first portrayal, when refreshColours() replaces them with the interface colours.
Ruler::Ruler(Font_IF* font, double thickness, double length)
    : m_Thickness(thickness)
    , m_Length(length)
    , m_ScaledLength(length)
    , m_BackgroundColour(stock(kStockBackground))
    , m_TickColour(stock(kStockTick))
    , m_PrimaryLabelColour(stock(kStockBlack))
    , m_SecondaryLabelColour(ColourManagerBody::instance().makeRGBColour(170.0 / 255.0, 52.0 / 255.0, 1.0 / 255.0))
    , m_Font(font)
{
    m_ScaleTables.reserve(5);
    m_PrimaryLabelStyle = makeLabelStyle(m_PrimaryLabelColour);
    m_SecondaryLabelStyle = makeLabelStyle(m_SecondaryLabelColour);
}

Ruler::~Ruler() = default;

// Keeps m_ScaledLength equal to length times zoom, as setZoom() does. The outline and background
// keep their former size until rebuild() runs again.
void Ruler::setLength(const double& length)
{
    m_Length = length;
    m_ScaledLength = m_Length * m_Zoom;
}

void Ruler::setZoom(const double& zoom)
{
    m_Zoom = zoom;
    m_ScaledLength = m_Length * m_Zoom;
}

void Ruler::rebuild()
{
    const double t = m_Thickness;
    // The shape is built at the zoomed length, so a zoom change also makes the next rebuild() do
    // its work.
    const double l = m_ScaledLength;
    // Every scroll along the strip asks again; the shape and tables follow only these two.
    if (m_Built && t == m_BuiltThickness && l == m_BuiltLength)
        return;
    m_Built = true;
    m_BuiltThickness = t;
    m_BuiltLength = l;
    m_Outline.clear();
    // The far edge lies 5 units past the thickness: a strip 15 thick and 800 long gets corners at
    // x 0 and 20, y 0 and 800. The background below uses the same size, so both must change
    // together.
    for (const PWPosition& point : {PWPosition(0, 0), PWPosition(t + 5.0, 0), PWPosition(t + 5.0, l), PWPosition(0, l)})
        m_Outline.appendPoint(point);
    m_Outline.update();
    m_Background = PWRegionDef(PWPathDef(PWBounds(t + 5.0, l)));
    m_Background.update();
    m_ScaleTables.clear();
    m_ScaleTables = makeRulerScaleTables(t);
}

HandleType<GlyphRenderStyle> Ruler::makeLabelStyle(const ColourVal& colour) const
{
    RenderStylePools& pools = *RenderStylePools::instance();
    const HandleType<StrokeRenderStyle> stroke = pools.pooled(StrokeRenderStyle(tickStroke(), stock(kStockBlack), /*antialias=*/true, 0));
    const HandleType<FillRenderStyle> fill = pools.pooled(FillRenderStyle(plainFill(), colour, /*antialias=*/true, colour, 0));
    const double pixel = static_cast<double>(getScreenMillimetresPerPixel());
    // The point factor cancels out, leaving eight pixels in millimetres: a pixel of 0.25 mm gives
    // a size of 2.0. The style therefore depends on the screen's resolution, which is why
    // refreshColours() compares the pixel size too.
    const double size = (pixel / kMillimetresPerPoint) * (kLabelSize * kMillimetresPerPoint);
    GlyphRenderAttributes attributes;
    attributes.size = PWExtents(size, size);
    attributes.textMode = kFillText;
    attributes.transformKind = 0;
    attributes.skewAngle = 0.0;
    return pools.pooled(GlyphRenderStyle(m_Font, attributes, stroke.get(), fill.get()));
}

void Ruler::refreshColours()
{
    const std::array<InterfaceColour, 4> colours = {
        interfaceColour(InterfaceColourRole::kRulerBackground), interfaceColour(InterfaceColourRole::kRulerTick),
        interfaceColour(InterfaceColourRole::kRulerPrimaryLabel),
        interfaceColour(InterfaceColourRole::kRulerSecondaryLabel)};
    const float pixel = getScreenMillimetresPerPixel();
    // m_ColoursMade forces the first call through, whatever the compared members start with. Later
    // calls cost only four colour lookups and a comparison.
    if (m_ColoursMade && colours == m_ColoursMadeFrom && pixel == m_LabelPixelMadeFrom)
        return;
    m_ColoursMade = true;
    m_ColoursMadeFrom = colours;
    m_LabelPixelMadeFrom = pixel;
    m_BackgroundColour = colourOf(InterfaceColourRole::kRulerBackground);
    m_TickColour = colourOf(InterfaceColourRole::kRulerTick);
    m_PrimaryLabelColour = colourOf(InterfaceColourRole::kRulerPrimaryLabel);
    m_SecondaryLabelColour = colourOf(InterfaceColourRole::kRulerSecondaryLabel);
    // The new styles go into locals first, because the check below needs the old ones still in the
    // members to decide whether the kept numbers can stay.
    const HandleType<GlyphRenderStyle> primary = makeLabelStyle(m_PrimaryLabelColour);
    const HandleType<GlyphRenderStyle> secondary = makeLabelStyle(m_SecondaryLabelColour);
    // The numbers kept were laid out in the styles they had.
    if (!(primary == m_PrimaryLabelStyle) || !(secondary == m_SecondaryLabelStyle))
        m_Labels.clear();
    m_PrimaryLabelStyle = primary;
    m_SecondaryLabelStyle = secondary;
}

// The returned node belongs to m_Labels. A later call may empty that map, as may refreshColours(),
// so the pointer must be used at once and not stored.
LE_IF* Ruler::label(const RulerScale& band, double value)
{
    std::string whole;
    std::string fraction;
    if (!rulerLabelTexts(band.labelUnit, value, whole, fraction))
        return nullptr;
    // The separators keep different splits apart: with unit 0, "1" and "2" give "0|1|2" while "12"
    // with no fraction gives "0|12|". Values that produce the same texts share one node.
    std::string key = std::to_string(band.labelUnit);
    key.append(1, '|').append(whole).append(1, '|').append(fraction);
    if (const auto kept = m_Labels.find(key); kept != m_Labels.end())
        return kept->second.get();
    // A strip walks a few dozen numbers; zooming through the bands, or a long pasteboard
    // scrolled end to end, meets new ones without end.
    constexpr std::size_t kMostLabels = 512;
    if (m_Labels.size() >= kMostLabels)
        m_Labels.clear();
    std::unique_ptr<LE_IF> node = makeRulerLabel(band, value, m_PrimaryLabelStyle, m_SecondaryLabelStyle);
    LE_IF* made = node.get();
    // A null result is not kept, so the same value is tried again next time.
    if (node)
        m_Labels.emplace(std::move(key), std::move(node));
    return made;
}

// Later steps paint over earlier ones: background, outline, then the marks. Background and outline
// are always portrayed whole, so portrayStretch() relies on the caller's clip to confine them.
void Ruler::portray(StyledView_IF& view, const PWLocation& location)
{
    view.setTransform(location);
    // The desktop's appearance may have changed since the last portrayal.
    refreshColours();

    view.setAntialias(false);
    view.setDrawMode(kNormalDrawMode);
    view.setFillAttributes(plainFill());
    view.setFillColour(m_BackgroundColour);
    view.portray(m_Background, false);

    view.setAntialias(false);
    view.setDrawMode(kNormalDrawMode);
    view.setStrokeAttributes(tickStroke());
    view.setStrokeColour(m_TickColour);
    view.portray(m_Outline, 0);

    // Both callbacks must be set, since the walks call them unchecked and an empty std::function
    // throws. They capture locals by reference, which is fine as the walk ends before this method
    // returns.
    MarkVisitor visitor;
    visitor.tick = [&](double x, double length) { portrayTick(view, location, x, length); };
    visitor.number = [&](const RulerScale& band, double value, double x, double limit) {
        portrayLabel(view, location, band, value, x, limit);
    };
    walkTicks(visitor);
}

double Ruler::majorStep() const
{
    if (m_ScaleTables.size() <= static_cast<std::size_t>(m_Units))
        return 0.0;
    const RulerScale band = chooseRulerScale(m_ScaleTables[static_cast<std::size_t>(m_Units)], m_Zoom);
    if (band.levels.empty())
        return 0.0;
    // The first level is the numbered one. An interval of 10 with a unit factor of 2 at zoom 1.5
    // gives 30. A result that is not finite or not positive becomes 0, so callers can add it to a
    // range without checking.
    const double step = band.levels.front().interval * rulerUnitFactor(band.labelUnit) * m_Zoom;
    return std::isfinite(step) && step > 0.0 ? step : 0.0;
}

void Ruler::walkTicks(const MarkVisitor& visitor)
{
    if (m_ScaleTables.size() <= static_cast<std::size_t>(m_Units))
        return;
    const RulerScale band = chooseRulerScale(m_ScaleTables[static_cast<std::size_t>(m_Units)], m_Zoom);
    if (band.levels.empty())
        return;
    // e is the major step in label units and c the same step along the strip; position and value
    // must advance together by these two.
    const double e = band.levels.front().interval;
    const double c = e * rulerUnitFactor(band.labelUnit) * m_Zoom;
    // Written as a negation so that NaN is refused as well as zero and negative steps, none of
    // which would bring the walk forward.
    if (!(c > 0.0))
        return;

    // The forward walk starts at the origin or, if that is far before the view, within one step
    // before the visible start, so that finer ticks and a number reaching into view are still met.
    // With origin 0, c 100 and visible start 1050, the floor gives 9 steps to 900, and the loop
    // adds one more to reach 1000.
    double d = m_Origin * m_Zoom;
    double v = 0.0;
    if (d < m_VisibleStart - c) {
        // Whole major steps up to the visible start, counted rather than walked one by one.
        const double steps = std::floor((m_VisibleStart - c - d) / c);
        d += steps * c;
        v += steps * e;
        while (d < m_VisibleStart - c) {
            d += c;
            v += e;
        }
    }
    walkTicksForward(visitor, band, 0, std::min(m_VisibleEnd, m_ScaledLength), d, v);

    // If the forward pass skipped ahead, d now lies before the visible start and the backward walk
    // ends at once, so w may start at 0. Otherwise d is still the origin, and when that is in view
    // both walks visit its tick and number.
    double t = d;
    double w = 0.0;
    // The mirror of the skip above: with the origin at 1000, c 100 and visible end 300, six steps
    // bring t to 400, one step past the end, and w to six intervals.
    if (t > m_VisibleEnd + c) {
        const double steps = std::floor((t - m_VisibleEnd - c) / c);
        t -= steps * c;
        w += steps * e;
        while (t > m_VisibleEnd + c) {
            t -= c;
            w += e;
        }
    }
    walkTicksBackward(visitor, band, 0, std::max(m_VisibleStart, 0.0), t, w);
}

void Ruler::walkTicksForward(const MarkVisitor& visitor, const RulerScale& band, std::size_t level, double limit,
                             double x, double value)
{
    // Each level fills the gap up to its next tick with the finer level, starting at the same x.
    // With steps of 100 and 50, x 900 gets a tick from both levels and 950 only from the finer
    // one. Only level 0 reports numbers, so the value passed down affects none.
    const RulerTickLevel& tick = band.levels[level];
    const double step = tick.interval * rulerUnitFactor(band.labelUnit);
    // A spread that starts right at the pasteboard's edge puts its 0 on the strip's end: that
    // tick is still on the strip and must start the walk, or the whole forward pass is lost.
    while (x >= 0.0 && x < limit) {
        visitor.tick(x, tick.length);
        if (level == 0)
            visitor.number(band, value, x, limit);
        const double next = x + m_Zoom * step;
        value += tick.interval;
        if (level + 1 < band.levels.size())
            walkTicksForward(visitor, band, level + 1, std::min(limit, next), x, value);
        // Stops the walk when the step is too small to change x in floating point, or is NaN;
        // otherwise the loop would never end.
        if (!(next > x))
            break;
        x = next;
    }
}

void Ruler::walkTicksBackward(const MarkVisitor& visitor, const RulerScale& band, std::size_t level, double lower,
                              double x, double value)
{
    // The value counts upward while x moves down, and is negated when reported, so two steps of 10
    // before the origin read -20. Numbers run towards the strip's end, so their limit here is the
    // scaled length rather than the lower bound.
    const RulerTickLevel& tick = band.levels[level];
    const double step = tick.interval * rulerUnitFactor(band.labelUnit);
    while (x > lower && x < m_ScaledLength) {
        visitor.tick(x, tick.length);
        if (level == 0)
            visitor.number(band, -value, x, m_ScaledLength);
        const double next = x - m_Zoom * step;
        value += tick.interval;
        if (level + 1 < band.levels.size())
            walkTicksBackward(visitor, band, level + 1, std::max(0.0, next), x, value);
        if (!(next < x))
            break;
        x = next;
    }
}

namespace {

/// Two pixels in the strip's units: as far as a tick's hairline or a number's smoothed edge
/// reaches past its place.
double markSlack() { return 2.0 * static_cast<double>(getScreenMillimetresPerPixel()) / kMillimetresPerPoint; }

} // namespace

class Ruler::NarrowedRange {
public:
    /// Shows the part of the present visible range that lies within [lowest, highest].
    NarrowedRange(Ruler& ruler, double lowest, double highest)
        : m_Ruler(ruler), m_Start(ruler.m_VisibleStart), m_End(ruler.m_VisibleEnd), m_TicksFrom(ruler.m_TicksFrom),
          m_TicksTo(ruler.m_TicksTo), m_Lowest(lowest), m_Highest(highest)
    {
        // The constructor has already saved the ruler's own range, so show() can overwrite it.
        // Each later show() clamps to the same bounds and never alters the saved values, which the
        // destructor restores.
        show(m_Start, m_End);
    }
    NarrowedRange(const NarrowedRange&) = delete;
    NarrowedRange& operator=(const NarrowedRange&) = delete;
    ~NarrowedRange()
    {
        m_Ruler.m_VisibleStart = m_Start;
        m_Ruler.m_VisibleEnd = m_End;
        m_Ruler.m_TicksFrom = m_TicksFrom;
        m_Ruler.m_TicksTo = m_TicksTo;
    }

    /// Shows the part of [start, end] that lies within the narrowing's bounds instead.
    void show(double start, double end)
    {
        m_Ruler.m_VisibleStart = std::max(start, m_Lowest);
        m_Ruler.m_VisibleEnd = std::min(end, m_Highest);
    }
    /// Strokes only the ticks within [from, to] while the narrowing lasts.
    void strokeTicksWithin(double from, double to)
    {
        m_Ruler.m_TicksFrom = from;
        m_Ruler.m_TicksTo = to;
    }

private:
    Ruler& m_Ruler;
    const double m_Start;
    const double m_End;
    const double m_TicksFrom;
    const double m_TicksTo;
    const double m_Lowest;
    const double m_Highest;
};

void Ruler::portrayStretch(StyledView_IF& view, const PWLocation& location, double from, double to)
{
    // Only a number whose tick lies within a numbered step before the stretch reaches into it,
    // and a number fits or not by the same end as long as the range reaches a step past it.
    const double reach = majorStep();
    // The range is a step wider than the stretch on both sides, while the limits set next hold the
    // drawing to the stretch itself. Both are undone when narrowed goes out of scope, even if
    // portray() throws.
    NarrowedRange narrowed(*this, from - reach, to + reach);
    narrowed.strokeTicksWithin(from - markSlack(), to + markSlack());
    portray(view, location);
}

bool Ruler::sameMarksNear(double from, double to, double otherStart, double otherEnd)
{
    const double slack = markSlack();
    // Beyond a step past the stretch's reach, where the view ends changes nothing in it.
    const double reach = majorStep();
    const double lowest = from - slack - 2.0 * reach;
    const double highest = to + slack + 2.0 * reach;
    using Marks = std::vector<std::array<double, 3>>;
    // Each mark becomes a triple: 0, position and length for a tick, or 1, position and value for
    // a number. Sorting removes the effect of the walk order. Numbers that do not fit are left
    // out, so one that fits under only one of the ranges makes the answer false.
    const auto marks = [&] {
        Marks found;
        MarkVisitor visitor;
        visitor.tick = [&](double x, double length) {
            if (x >= from - slack && x <= to + slack)
                found.push_back({0.0, x, length});
        };
        visitor.number = [&](const RulerScale& band, double value, double x, double limit) {
            const std::optional<std::pair<double, double>> place = numberPlace(band, value, x, limit);
            if (place && place->first <= to + slack && place->first + place->second >= from - slack)
                found.push_back({1.0, x, value});
        };
        walkTicks(visitor);
        std::sort(found.begin(), found.end());
        return found;
    };
    NarrowedRange narrowed(*this, lowest, highest);
    const Marks now = marks();
    narrowed.show(otherStart, otherEnd);
    // The comparison is exact, so even a rounding difference in a position gives false.
    return now == marks();
}

void Ruler::portrayTick(StyledView_IF& view, const PWLocation& location, double x, double length)
{
    // The limits are infinite except within portrayStretch(), so a whole portrayal strokes every
    // tick it meets.
    if (x < m_TicksFrom || x > m_TicksTo)
        return;
    view.setTransform(location);
    view.setAntialias(false);
    view.setDrawMode(kNormalDrawMode);
    view.setStrokeAttributes(tickStroke());
    view.setStrokeColour(m_TickColour);
    // Ticks grow from the edge at the thickness back towards 0: thickness 15 and length 5 draw
    // from 15 to 10.
    view.portray(PWLineSegDef(PWPosition(m_Thickness, x), PWPosition(m_Thickness - length, x)), 0);
}

std::optional<std::pair<double, double>> Ruler::numberPlace(const RulerScale& band, double value, double x,
                                                             double limit)
{
    LE_IF* node = label(band, value);
    if (!node)
        return std::nullopt;
    const double pixel = static_cast<double>(getScreenMillimetresPerPixel());
    // The number starts one pixel past its tick, converted from millimetres to points. If that
    // pixel is 0.7 and the number 12 long, a tick at 100 needs a limit of at least 112.7.
    const double along = x + pixel / kMillimetresPerPoint;
    const PWBounds bounds = node->getBounds();
    // A node without valid bounds counts as having no width and still gets a place.
    const double width = bounds.valid ? bounds.extents.width : 0.0;
    if (!(limit >= along + width))
        return std::nullopt;
    return std::make_pair(along, width);
}

void Ruler::portrayLabel(StyledView_IF& view, const PWLocation& location, const RulerScale& band, double value,
                         double x, double limit)
{
    const std::optional<std::pair<double, double>> place = numberPlace(band, value, x, limit);
    // A stretch's walk meets the numbers of a step on either side: only those that reach into
    // its strokes are laid on it, the others would be clipped away whole.
    if (!place || place->first > m_TicksTo || place->first + place->second < m_TicksFrom)
        return;
    // This finds the node that numberPlace() has just laid out and kept, so it is not null here.
    LE_IF* node = label(band, value);
    const double pixel = static_cast<double>(getScreenMillimetresPerPixel());
    const double across = (pixel / kMillimetresPerPoint) * kLabelInset;
    // Kept nodes are reused across portrayals, so the place must be set each time before drawing.
    // The quarter turn makes the text run along the strip.
    node->setLocation(PWLocation(PWPosition(across, place->first), PWOrientation(kQuarterTurn)));
    PortrayContext context;
    context.options = kLabelPortrayOptions;
    context.imageDisplayQuality = kLabelImageQuality;
    node->portray(view, location, context, /*cull=*/false);
    // Puts the strip's own transform back after the node has been portrayed at its turned
    // location.
    view.setTransform(location);
}

} // namespace Q7_NS
