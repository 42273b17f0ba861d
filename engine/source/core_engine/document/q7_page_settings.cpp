/*
 * Saves and loads page margins, bleed and the document grid as attribute lists, and turns the grid
 * settings into drawable lines and snapped positions. Loading changes just the fields whose
 * attributes are present, so defaults survive a sparse element. Snapping computes from the current
 * intervals and origin on each call. The drawn lines are instead nodes kept in m_lineHost, so a
 * change to bounds, origin, spacing, frequency, colour or alpha shows up only after
 * rebuildGridLines() runs again; portray() just draws what that call left there.
 */
#include "core_engine/document/q7_page_settings.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/layout/q7_outline_path.h"
#include "core_engine/layout/q7_styled_geometry.h"
#include "core_engine/render/q7_render_styles.h"

#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

constexpr int kStockBlack = 1;

const char* flag(bool on)
{
    return on ? "1" : "0";
}

double snapCoordinate(double value, double interval, double origin)
{
    // The quotient is narrowed to single precision before rounding, so a value within float error
    // of a halfway point may be treated as exactly halfway. Widening it would change which line
    // such positions snap to.
    const float r = static_cast<float>((value - origin) / interval);
    const double sign = r >= 0.0f ? 1.0 : -1.0;
    const float magnitude = std::fabs(r);
    long n = static_cast<long>(std::floor(magnitude));
    if (magnitude - static_cast<float>(n) >= 0.5f)
        ++n;
    return static_cast<double>(n) * sign * interval + origin;
}

// Shared test for spacings. The comparison alone would let infinity through, hence the separate
// finiteness check.
bool usableInterval(double value)
{
    return std::isfinite(value) && value > 0.0;
}

} // namespace

// Writes the four sides only; factor is neither written here nor restored by readAttributes().
void MarginManager::persist(Archiver_IF& archiver) const
{
    archiver.emptyElement("Margins", {makeDoubleAttribute("left_margin", left),
                                      makeDoubleAttribute("right_margin", right),
                                      makeDoubleAttribute("top_margin", top),
                                      makeDoubleAttribute("bottom_margin", bottom)});
}

void MarginManager::readAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "left_margin")
            left = parseSingle(attribute.second);
        else if (attribute.first == "right_margin")
            right = parseSingle(attribute.second);
        else if (attribute.first == "top_margin")
            top = parseSingle(attribute.second);
        else if (attribute.first == "bottom_margin")
            bottom = parseSingle(attribute.second);
    }
}

void BleedInfo::persist(Archiver_IF& archiver) const
{
    archiver.emptyElement("Bleed", {makeDoubleAttribute("left_bleed", left), makeDoubleAttribute("right_bleed", right),
                                    makeDoubleAttribute("top_bleed", top), makeDoubleAttribute("bottom_bleed", bottom),
                                    {"use", flag(use)}, {"exportCutMarks", flag(exportCutMarks)},
                                    makeDoubleAttribute("cutMarkLength", cutMarkLength)});
}

// Unknown names are skipped, and a repeated name leaves the last value in force. The two flags
// compare against "0" alone, so "1" and "true" both read as true.
void BleedInfo::readAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        const std::string& name = attribute.first;
        if (name == "left_bleed")
            left = parseSingle(attribute.second);
        else if (name == "right_bleed")
            right = parseSingle(attribute.second);
        else if (name == "top_bleed")
            top = parseSingle(attribute.second);
        else if (name == "bottom_bleed")
            bottom = parseSingle(attribute.second);
        else if (name == "use")
            use = attribute.second != "0";
        else if (name == "exportCutMarks")
            exportCutMarks = attribute.second != "0";
        else if (name == "cutMarkLength")
            cutMarkLength = parseSingle(attribute.second);
    }
}

Grid::Grid() : colour(ColourManagerBody::instance().getStockColour(kStockBlack)) {}

Grid::~Grid()
{
    m_lineHost.deleteAllChildren();
}

PWPosition Grid::snapToGrid(const PWPosition& position) const
{
    return PWPosition(snapX(position.x), snapY(position.y));
}

// Ignores lineFrequency: with interval 5 and frequency 2, lines are drawn every 10 but positions
// still snap every 5.
double Grid::snapX(double x) const
{
    return snapCoordinate(x, horizontalInterval, origin.x);
}

double Grid::snapY(double y) const
{
    return snapCoordinate(y, verticalInterval, origin.y);
}

GridStroke Grid::getStroke() const
{
    GridStroke stroke;
    stroke.alpha = alpha;
    stroke.colour = colour;
    return stroke;
}

// Old lines go first, so invalid bounds leave the grid with no lines rather than stale ones. Lines
// are clipped by position only: each one spans the full width or height of the bounds.
void Grid::rebuildGridLines()
{
    m_lineHost.deleteAllChildren();
    if (!bounds.valid)
        return;
    // A frequency of 0 counts as 1, since a zero step would be rejected below and draw nothing.
    const double frequency = static_cast<double>(lineFrequency < 1 ? 1 : lineFrequency);
    const double minX = bounds.origin.x;
    const double maxX = bounds.origin.x + bounds.extents.width;
    const double minY = bounds.origin.y;
    const double maxY = bounds.origin.y + bounds.extents.height;

    // Each pass walks k = 0, -1, -2 ... then 1, 2 ... so that a line never drifts from
    // origin + k x step by repeated addition.
    // Grid lines are screen aids like guides: one pooled solid stroke, drawn without antialiasing.
    const GridStroke look = getStroke();
    StrokeAttributes attributes;
    attributes.width = look.width;
    attributes.alpha = look.alpha;
    attributes.dash.entries = {DashEntry{0.0, 0.0}};
    RenderStylePools& pools = *RenderStylePools::instance();
    // The pool index is looked up once and captured by the lambda, so all lines in both directions
    // refer to the same stroke style.
    const uint32_t strokeIndex =
        pools.strokeIndex.indexOf(pools.pooled(StrokeRenderStyle(attributes, look.colour, /*antialias=*/false, 0)).get());

    auto addLines = [this, strokeIndex](double start, double step, double low, double high, const PWSharedPath& outline,
                                        bool horizontal) {
        // Without this a step of 0 would keep `at` fixed; with the start above high, the first
        // loop would neither add a line nor reach its break.
        if (!usableInterval(step))
            return;
        // One count serves both passes, so the cap applies to the direction as a whole. It counts
        // lines added, not steps walked.
        std::size_t count = 0;
        auto add = [&](double at) {
            std::unique_ptr<LE_IF> line = makeGuideNode(outline, strokeIndex, 0);
            // The shared path lies at 0 on the axis it is repeated along, so the location supplies
            // only that one coordinate and the path already holds the extent on the other.
            line->setLocation(PWLocation(horizontal ? PWPosition(0.0, at) : PWPosition(at, 0.0), PWOrientation(0.0)));
            m_lineHost.appendChild(std::move(line));
            ++count;
        };
        // Walks down from the start and covers k = 0. A start above high is stepped over without
        // adding until the range is reached. For start 0, step 5 and range 0 to 20, this pass adds
        // 0 and stops at -5; the next adds 5, 10, 15 and 20.
        for (long k = 0; count < kMaxLinesPerDirection; --k) {
            const double at = start + static_cast<double>(k) * step;
            if (at < low)
                break;
            if (at <= high)
                add(at);
        }
        // Begins at 1 because the pass above has already handled k = 0; starting at 0 would draw
        // that line twice.
        for (long k = 1; count < kMaxLinesPerDirection; ++k) {
            const double at = start + static_cast<double>(k) * step;
            if (at > high)
                break;
            if (at >= low)
                add(at);
        }
        if (count >= kMaxLinesPerDirection)
            q7Log("Grid::rebuildGridLines() too many grid lines, drawing the first %zu, line %d", count, __LINE__);
    };
    // Every line of a direction is the same path at another place: they share it.
    const PWSharedPath horizontalLine = std::make_shared<const PWPathDef>(
        buildOutlinePath(PWLineSegDef(PWPosition(minX, 0.0), PWPosition(maxX, 0.0))));
    const PWSharedPath verticalLine = std::make_shared<const PWPathDef>(
        buildOutlinePath(PWLineSegDef(PWPosition(0.0, minY), PWPosition(0.0, maxY))));
    // Horizontal lines repeat along y, so they take origin.y and the vertical interval; vertical
    // lines take the x counterparts.
    addLines(origin.y, frequency * verticalInterval, minY, maxY, horizontalLine, true);
    addLines(origin.x, frequency * horizontalInterval, minX, maxX, verticalLine, false);
}

void Grid::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context, bool cull)
{
    m_lineHost.portray(view, parentLocation, context, cull);
}

// Origin and bounds are not part of the element. The colour goes into a nested "Colour" element,
// which comes back through readColour() rather than readAttributes().
void Grid::persist(Archiver_IF& archiver) const
{
    AttributeList attributes{makeDoubleAttribute("horiz_interval", horizontalInterval),
                             makeDoubleAttribute("vert_interval", verticalInterval),
                             makeAttribute("line_freq", lineFrequency), makeDoubleAttribute("alpha", alpha),
                             {"grid_appearance", appearance == 0 ? "uniform" : "basic_graph"}};
    // Written only when true; a new Grid starts with false, so absence reads back the same way.
    if (shouldPrint)
        attributes.emplace_back("should_print", "true");
    archiver.openElement("Grid", attributes);
    AttributeList colourAttributes;
    ColourManagerBody::instance().serialiseColour(colour, colourAttributes);
    archiver.emptyElement("Colour", colourAttributes);
    archiver.closeElement("Grid");
}

void Grid::readAttributes(const AttributeList& attributes)
{
    for (const Attribute& attribute : attributes) {
        const std::string& name = attribute.first;
        const std::string& value = attribute.second;
        if (name == "horiz_interval" || name == "vert_interval") {
            const double interval = parseSingle(value);
            // A rejected interval keeps the previous one, because snapCoordinate() divides by it.
            if (!usableInterval(interval)) {
                q7Log("Grid::readAttributes() unusable %s \"%s\" ignored, line %d", name.c_str(), value.c_str(),
                      __LINE__);
                continue;
            }
            (name == "horiz_interval" ? horizontalInterval : verticalInterval) = interval;
        } else if (name == "alpha") {
            const double read = parseSingle(value);
            if (std::isfinite(read))
                alpha = read;
        } else if (name == "line_freq") {
            const int frequency = parseAtoi(value);
            // Tested while still signed: cast to uint64_t first, -1 would become a huge frequency
            // and pass.
            if (frequency < 1) {
                q7Log("Grid::readAttributes() line frequency \"%s\" below 1 ignored, line %d", value.c_str(), __LINE__);
                continue;
            }
            lineFrequency = static_cast<uint64_t>(frequency);
        } else if (name == "grid_appearance") {
            appearance = value == "uniform" ? 0 : 1;
        } else if (name == "should_print") {
            // Exact match, unlike the bleed flags: "1" reads as false here.
            shouldPrint = value == "true";
        }
    }
}

// The attributes are decoded before the name is checked; for other elements the result is dropped.
void Grid::readColour(const std::string& elementName, const AttributeList& attributes, int64_t colourspaceIndex)
{
    ColourVal read = ColourManagerBody::instance().deserialiseColour(attributes, colourspaceIndex);
    if (elementName == "Colour")
        colour = std::move(read);
}

} // namespace Q7_NS
