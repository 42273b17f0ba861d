/*
 * Turns measurements and geometry into canvas feedback: text labels, regions to repaint, rectangle
 * selection and outlines drawn straight into the view. A label starts as a list of formatted
 * lines, becomes a styled label, and may then be wrapped in an aligner that places it near the
 * pointer. Lengths are held in millimetres and converted to the working unit only when formatted.
 * Bounds in spread coordinates are shifted by the spread's origin before they are drawn or queued
 * for repaint. The drawing functions share the view's pen and restore only part of it, so a caller
 * that depends on stroke width or dash must set them again.
 */
#include "core_engine/tools/q7_tool_readouts.h"

#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/shapes/q7_shape_builders.h"
#include "core_engine/presentation/q7_main_model.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/text/q7_locator_nodes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

constexpr float kLabelOpacity = 0.85f;
constexpr int kPointerCorners = 0x1111;
constexpr int kPositionCorners = 0x1101;
// An inch is 25.4 mm or 72 points, so one point is about 0.353 mm.
constexpr double kPointsToMillimetres = 25.4 / 72.0;

/// The value with a fixed number of decimals, always with a full stop.
std::string fixed(double value, int digits)
{
    // to_chars ignores the locale, which keeps the full stop, and writes no terminator, hence the
    // string built up to result.ptr. The largest float has 39 integer digits, so with sign, point
    // and three decimals it takes 44 of the 64 characters.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                      digits);
    // For example -0.004 to two decimals prints as "-0.00" and loses its sign below, while "-0.01"
    // contains a 1 and keeps it.
    std::string text(buffer.data(), result.ptr);
    // "-0.00" reads as a value below zero that is not there.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

double viewScale(const DocPresentationContext& context)
{
    return context.getBoundedView().getScale().x;
}

PWPosition spreadOrigin(const DocPresentationContext& context)
{
    return context.getSpreadLocation().position;
}

std::unique_ptr<LE_IF> atPointer(DocPresentationContext& context, std::unique_ptr<LE_IF> label)
{
    const double s = viewScale(context);
    auto aligner = std::make_unique<LEAligner<TopLeftAlignPolicy>>(std::move(label));
    // The offset is 5 times the view scale along each axis, so the label stands clear of the
    // pointer by a distance that follows the zoom. The aligner takes over the label.
    aligner->setLocation(PWLocation(context.getModelPosition() + PWPosition(5.0 * s, -5.0 * s), PWOrientation()));
    return aligner;
}

bool isLineElement(const DE_IF& element)
{
    // rotationReadout is called for its output flag alone; the angle it returns is dropped.
    bool line = false;
    (void)rotationReadout(element, line);
    return line;
}

/// The image's angle inside its frame, in degrees of single precision, within [0, 360).
double imageAngleDegrees(const DE_IF& element)
{
    // An angle of -pi/2 gains one turn, becomes about 4.712 and is returned as 270. The order of
    // the loops matters: a tiny negative angle plus a turn can round to kTurn itself in single
    // precision, and the second loop then brings it to 0.
    auto radians = static_cast<float>(element.getImageLocation().orientation.angle);
    constexpr auto kTurn = static_cast<float>(2.0 * M_PI);
    while (radians < 0.0f)
        radians += kTurn;
    while (radians >= kTurn)
        radians -= kTurn;
    return static_cast<double>(radians * static_cast<float>(57.29577951308232));
}

} // namespace

const ReadoutUnit& readoutUnit(int workingUnits)
{
    // A row holds the factor from millimetres, the number of decimals and the suffix. With index
    // 3, 25.4 mm becomes 72.0 pt; with index 4 it becomes 6.0 pc. The array is static because a
    // reference into it is returned.
    static const std::array<ReadoutUnit, 5> kUnits{{{1.0, 2, " mm"},
                                                    {1.0 / 25.4, 3, " in"},
                                                    {1.0 / 25.4, 3, " in"},
                                                    {72.0 / 25.4, 1, " pt"},
                                                    {6.0 / 25.4, 1, " pc"}}};
    // An unknown unit index falls back to millimetres instead of failing.
    if (workingUnits < 0 || workingUnits >= static_cast<int>(kUnits.size()))
        return kUnits[0];
    return kUnits[static_cast<std::size_t>(workingUnits)];
}

std::string formatLinearReadout(char letter, double millimetres, int workingUnits)
{
    const ReadoutUnit& unit = readoutUnit(workingUnits);
    // The bound 5 repeats the size of the table in readoutUnit, so a row added there needs this
    // test changed too. For 'W', 50.8 and unit 1 the result is "W: 2.000 in".
    const double converted = workingUnits > 0 && workingUnits < 5 ? millimetres * unit.factor : millimetres;
    const auto narrowed = static_cast<float>(converted);
    return std::string(1, letter) + ": " + fixed(static_cast<double>(narrowed), unit.fractionDigits) + unit.suffix;
}

std::string formatAngleReadout(double degrees)
{
    std::string text = "A: " + fixed(degrees, 2) + "\u00B0";
    // Adding 0.005 and truncating the hundredths applies rounding to the test, so the signed
    // alternative appears from a displayed 180.01 upwards. 270 gives "A: 270.00°" followed by
    // "(-90.00°)", while 180.004 yields 18000 and shows one figure.
    if (static_cast<long long>((degrees + 0.005) * 100.0) >= 18001)
        text += " (" + fixed(degrees - 360.0, 2) + "\u00B0)";
    return text;
}

double normaliseReadoutDegrees(double degrees)
{
    // Infinity would turn into NaN in fmod, so values that are not finite are answered as 0 first.
    if (!std::isfinite(degrees))
        return 0.0;
    // fmod keeps the sign, so -90 stays -90 and needs the added turn to become 270.
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    // Angles less than 0.05 short of a full turn snap to 0: 359.97 reads as 0, 359.9 is kept. This
    // also catches a tiny negative angle that rounded up to exactly 360.
    return 360.0 - degrees < 0.05 ? 0.0 : degrees;
}

unsigned graphicReadoutContent(const DE_IF& element)
{
    // A line shows its angle even when that is zero; other graphics show one only when the readout
    // is at least 1e-6.
    if (isLineElement(element))
        return kReadoutWidth | kReadoutHeight | kReadoutLength | kReadoutAngle;
    bool line = false;
    if (rotationReadout(element, line) < 1e-6)
        return kReadoutWidth | kReadoutHeight;
    return kReadoutWidth | kReadoutHeight | kReadoutAngle;
}

std::vector<std::string> graphicReadoutLines(const DE_IF& element, unsigned content, const std::string* title,
                                             const std::string* title2, int units)
{
    // The order of the tests below fixes the order of the lines, whatever the caller's flags. A
    // title needs both its flag and a non-null pointer, so callers may set the flag without having
    // a title.
    std::vector<std::string> lines;
    if ((content & kReadoutTitle) && title)
        lines.push_back(*title);
    if ((content & kReadoutTitle2) && title2)
        lines.push_back(*title2);
    const bool line = isLineElement(element);
    if (content & (kReadoutWidth | kReadoutHeight)) {
        // A line is measured by its shape's bounds in the spread, other elements by their own
        // bounds.
        const PWExtents extents = line ? shapeBoundsInSpread(element).extents : element.getBounds().extents;
        if (content & kReadoutWidth)
            lines.push_back(formatLinearReadout('W', extents.width, units));
        if (content & kReadoutHeight)
            lines.push_back(formatLinearReadout('H', extents.height, units));
    }
    if (content & (kReadoutImageWidth | kReadoutImageHeight)) {
        // The image size uses the same letters W and H as the frame size, so asking for both sets
        // gives two pairs that differ only by position.
        const PWExtents extents = element.getImagePlacement().extents;
        if (content & kReadoutImageWidth)
            lines.push_back(formatLinearReadout('W', extents.width, units));
        if (content & kReadoutImageHeight)
            lines.push_back(formatLinearReadout('H', extents.height, units));
    }
    if (content & (kReadoutX | kReadoutY)) {
        const PWBounds bounds = shapeBoundsInSpread(element);
        if (content & kReadoutX)
            lines.push_back(formatLinearReadout('X', bounds.origin.x, units));
        if (content & kReadoutY)
            lines.push_back(formatLinearReadout('Y', bounds.origin.y, units));
    }
    // Length is left out without notice when the element is not a line or has no path.
    if ((content & kReadoutLength) && line && element.getPath())
        lines.push_back(formatLinearReadout('L', element.getPath()->length(), units));
    if (content & kReadoutAngle) {
        bool isLine = false;
        lines.push_back(formatAngleReadout(rotationReadout(element, isLine)));
    }
    if (content & kReadoutImageAngle)
        lines.push_back(formatAngleReadout(imageAngleDegrees(element)));
    return lines;
}

std::unique_ptr<LE_IF> makeGraphicReadout(DocPresentationContext& context, const DE_IF& element, unsigned content,
                                          int cornerMask, const std::string* title, const std::string* title2,
                                          float opacity)
{
    const std::vector<std::string> lines = graphicReadoutLines(element, content, title, title2, currentWorkingUnits());
    // Repeats the condition under which graphicReadoutLines puts the title first. If the two
    // drifted apart, a measurement could be styled as a title.
    const bool titled = (content & kReadoutTitle) && title;
    return makeStyledTextLabel(lines, cornerMask, titled, viewScale(context), opacity);
}

std::unique_ptr<LE_IF> makeGraphicReadoutAtPointer(DocPresentationContext& context, const DE_IF& element)
{
    return atPointer(context, makeGraphicReadout(context, element, graphicReadoutContent(element), kPointerCorners,
                                                 nullptr, nullptr, kLabelOpacity));
}

std::unique_ptr<LE_IF> makeRotationReadoutAtPointer(DocPresentationContext& context, const DE_IF& element,
                                                    const std::string* title)
{
    unsigned content = kReadoutAngle;
    // Turning a line is shown with its length beside the angle; other graphics get the angle
    // alone.
    if (isLineElement(element))
        content |= kReadoutLength;
    if (title)
        content |= kReadoutTitle;
    return atPointer(context,
                     makeGraphicReadout(context, element, content, kPointerCorners, title, nullptr, kLabelOpacity));
}

std::unique_ptr<LE_IF> makeExtentsReadout(DocPresentationContext& context, const PWBounds& bounds,
                                          const std::string* title)
{
    const int units = currentWorkingUnits();
    std::vector<std::string> lines;
    if (title)
        lines.push_back(*title);
    lines.push_back(formatLinearReadout('W', bounds.extents.width, units));
    lines.push_back(formatLinearReadout('H', bounds.extents.height, units));
    // The title is drawn at the same size as the measurements here, unlike in makeGraphicReadout.
    return makeStyledTextLabel(lines, kPointerCorners, /*firstLineLarger=*/false, viewScale(context), kLabelOpacity);
}

std::unique_ptr<LE_IF> makeExtentsReadoutAtPointer(DocPresentationContext& context, const PWBounds& bounds,
                                                   const std::string* title)
{
    return atPointer(context, makeExtentsReadout(context, bounds, title));
}

std::unique_ptr<LE_IF> makeTextReadoutAtPointer(DocPresentationContext& context, const std::string* text)
{
    const std::vector<std::string> lines{text ? *text : std::string("??")};
    return atPointer(context, makeStyledTextLabel(lines, kPointerCorners, /*firstLineLarger=*/false, viewScale(context), kLabelOpacity));
}

std::unique_ptr<LE_IF> makeImageReadoutAtPointer(DocPresentationContext& context, const DE_IF& element)
{
    unsigned content = kReadoutImageWidth | kReadoutImageHeight;
    // An unturned image shows no angle line.
    if (std::fabs(imageAngleDegrees(element)) >= 1e-6)
        content |= kReadoutImageAngle;
    return atPointer(context,
                     makeGraphicReadout(context, element, content, kPointerCorners, nullptr, nullptr, kLabelOpacity));
}

std::vector<std::string> lineReadoutLines(const PWPosition& start, const PWPosition& end, unsigned content,
                                          const std::string* title, const std::string* title2, int units)
{
    std::vector<std::string> lines;
    if ((content & kReadoutTitle) && title)
        lines.push_back(*title);
    if ((content & kReadoutTitle2) && title2)
        lines.push_back(*title2);
    // Width and height drop the sign, but the angle keeps the direction. From (0, 0) to (-30, 40)
    // the values are W 30, H 40, L 50 and 126.87 degrees; with the ends swapped only the angle
    // changes, to 306.87.
    const PWPosition d = end - start;
    if (content & kReadoutWidth)
        lines.push_back(formatLinearReadout('W', std::fabs(d.x), units));
    if (content & kReadoutHeight)
        lines.push_back(formatLinearReadout('H', std::fabs(d.y), units));
    if (content & kReadoutLength)
        lines.push_back(formatLinearReadout('L', d.length(), units));
    if (content & kReadoutAngle)
        lines.push_back(formatAngleReadout(normaliseReadoutDegrees(std::atan2(d.y, d.x) * 57.29577951308232)));
    return lines;
}

std::unique_ptr<LE_IF> makeLineReadout(DocPresentationContext& context, const PWPosition& start,
                                       const PWPosition& end, unsigned content, const std::string* title,
                                       const std::string* title2)
{
    const std::vector<std::string> lines =
        lineReadoutLines(start, end, content, title, title2, currentWorkingUnits());
    return makeStyledTextLabel(lines, kPointerCorners, (content & kReadoutTitle) && title, viewScale(context),
                               kLabelOpacity);
}

std::unique_ptr<LE_IF> makeLineReadoutAtPointer(DocPresentationContext& context, const PWPosition& start,
                                                const PWPosition& end, bool full, const std::string* title,
                                                const std::string* title2)
{
    // The short form leaves out the second title, the length and the angle. Title flags can be set
    // unconditionally because lineReadoutLines skips null titles.
    const unsigned content = full ? kReadoutTitle | kReadoutTitle2 | kReadoutWidth | kReadoutHeight |
                                        kReadoutLength | kReadoutAngle
                                  : kReadoutTitle | kReadoutWidth | kReadoutHeight;
    return atPointer(context, makeLineReadout(context, start, end, content, title, title2));
}

std::unique_ptr<LE_IF> makePositionReadout(DocPresentationContext& context, const PWBounds& bounds, bool moveToModel)
{
    const int units = currentWorkingUnits();
    std::vector<std::string> lines;
    // Holding the Function modifier suppresses the snap title even while snapping to the grid is
    // on.
    const bool titled = context.snapToGrid() && (context.getModifierFlags() & kModFunction) == 0;
    if (titled)
        lines.emplace_back("Snap Point");
    // The figures come from the bounds as passed in; moveToModel affects only where the label is
    // placed.
    lines.push_back(formatLinearReadout('X', bounds.origin.x, units));
    lines.push_back(formatLinearReadout('Y', bounds.origin.y, units));
    const PWBounds placed = moveToModel ? spreadBoundsToModel(context, bounds) : bounds;
    auto label = makeStyledTextLabel(lines, kPositionCorners, titled, viewScale(context), kLabelOpacity);
    // The size must be read before the label is moved into the aligner, since the pointer is empty
    // afterwards.
    const PWExtents size = label->getBounds().extents;
    auto aligner = std::make_unique<LEAligner<BottomLeftAlignPolicy>>(std::move(label));
    aligner->setLocation(
        PWLocation(placed.origin - PWPosition(size.width, size.height), PWOrientation()));
    return aligner;
}

PWBounds spreadBoundsToModel(const DocPresentationContext& context, const PWBounds& bounds)
{
    // Only the spread's position is added, not its rotation. With the spread at (100, 200), a 40
    // by 30 area at (10, 20) moves to (110, 220) and its centre becomes (130, 235).
    PWBounds moved = bounds;
    moved.origin += spreadOrigin(context);
    moved.centre = moved.origin + PWPosition(moved.extents.width / 2.0, moved.extents.height / 2.0);
    // The result is marked valid whatever came in, so validity has to be tested on the input, as
    // addRepairBounds and portrayBoundsFeedback do.
    moved.valid = true;
    return moved;
}

void addRepairBounds(const PWBounds& bounds, std::vector<PWBounds>& regions, const DocPresentationContext& context,
                     bool moveToModel, bool screenGrowth)
{
    // Invalid bounds and those that are not an area add nothing to the regions.
    if (!bounds.valid || bounds.kind != PWBounds::Area)
        return;
    PWBounds grown = moveToModel ? spreadBoundsToModel(context, bounds) : bounds;
    const double margin = screenGrowth ? 2.0 / viewScale(context) : 2.0;
    // The margin goes on every side, so the extents grow by twice its size. A 40 by 30 area at
    // (110, 220) with margin 2 becomes 44 by 34 at (108, 218), around the same centre.
    grown.origin -= PWPosition(margin, margin);
    grown.extents = PWExtents(grown.extents.width + 2.0 * margin, grown.extents.height + 2.0 * margin);
    grown.centre = grown.origin + PWPosition(grown.extents.width / 2.0, grown.extents.height / 2.0);
    grown.updateKind();
    regions.push_back(grown);
}

void addGraphicsRepairBounds(const std::vector<LE_IF*>& nodes, std::vector<PWBounds>& regions,
                             const DocPresentationContext& context, double width)
{
    const auto w = static_cast<double>(static_cast<float>(width * viewScale(context)));
    for (const LE_IF* node : nodes) {
        // The outline is placed by the node's own location, which leaves it in spread coordinates;
        // that is why moveToModel is passed as true below.
        PWBounds bounds = pathBoundsAtLocation(node->getOutline(), node->getLocation());
        if (!bounds.valid)
            continue;
        // Half the scaled stroke width is added on each side before the kind is worked out again.
        // A straight horizontal outline has no height, and this growth gives it some before the
        // area test. With width 3 and scale 0.5 that is 0.75 per side, and addRepairBounds adds 2
        // more.
        bounds.origin -= PWPosition(w / 2.0, w / 2.0);
        bounds.extents = PWExtents(bounds.extents.width + w, bounds.extents.height + w);
        bounds.centre = bounds.origin + PWPosition(bounds.extents.width / 2.0, bounds.extents.height / 2.0);
        bounds.updateKind();
        if (bounds.kind == PWBounds::Area)
            addRepairBounds(bounds, regions, context, /*moveToModel=*/true, /*screenGrowth=*/false);
    }
}

std::vector<LE_IF*> collectGraphicsInRectangle(DocPresentationContext& context, const PWBounds& rectangle,
                                               bool wholeOnly)
{
    std::vector<LE_IF*> caught;
    PageManager* pages = context.getPageManager();
    const int64_t spread = context.getCurrentSpreadIndex();
    // The null and negative tests come first so that neither the page manager nor the unsigned
    // cast is used with a bad value. An invalid rectangle catches nothing.
    if (!pages || spread < 0 || static_cast<std::size_t>(spread) >= pages->getSpreadCount() || !rectangle.valid)
        return caught;
    Workspace& workspace = pages->getSpread(static_cast<std::size_t>(spread)).getWorkspace();
    const auto layer = static_cast<std::size_t>(context.getCurrentLayerIndex());
    if (layer >= workspace.getLayerCount())
        return caught;
    LE_IF& root = workspace.getLayer(layer).getLayoutRoot();
    if (!root.hasChildren())
        return caught;
    const PWLocation spreadPlace = context.getSpreadLocation();
    const double minX = rectangle.origin.x;
    const double minY = rectangle.origin.y;
    const double maxX = minX + rectangle.extents.width;
    const double maxY = minY + rectangle.extents.height;
    // Only direct children of the layer's root are visited, and those without a document element
    // are passed over, so nested nodes are not caught on their own.
    for (auto it = root.getChildIterator(); !it->isAtEnd(); it->next()) {
        LE_IF* node = it->current();
        if (node == nullptr || !node->hasDE())
            continue;
        // Composing the spread's place with the node's puts the outline in the same frame as the
        // rectangle, including any rotation.
        const PWPathDef outline = pathAtLocation(node->getOutline(), composeLocation(spreadPlace, node->getLocation()));
        const PWBounds bounds = outline.bounds();
        if (!bounds.valid)
            continue;
        // Edges are inclusive: for a rectangle spanning 0 to 100, bounds from 60 to 100 are
        // inside. Bounds from 60 to 110 are not, and depend on the crossing test, which runs only
        // when wholeOnly is false.
        const bool inside = bounds.origin.x >= minX && bounds.origin.x + bounds.extents.width <= maxX &&
                            bounds.origin.y >= minY && bounds.origin.y + bounds.extents.height <= maxY;
        if (inside || (!wholeOnly && pathCrossesBoundsEdges(outline, rectangle)))
            caught.push_back(node);
    }
    return caught;
}

void selectGraphicsInRectangle(DocPresentationContext& context, const PWBounds& rectangle, bool wholeOnly)
{
    SelectionManager& selection = context.selection();
    // Clearing and adding stay silent, so the single call at the end announces the finished
    // selection. That call is made even when the rectangle caught nothing.
    selection.clearGraphicSelection(/*notify=*/false);
    for (LE_IF* node : collectGraphicsInRectangle(context, rectangle, wholeOnly))
        selection.addGraphic(node, /*notify=*/false);
    context.graphicSelectionChanged();
}

namespace {

void strokeFeedbackSegment(BoundedView& view, const PWPosition& a, const PWPosition& b, double width,
                           const DashPattern& dash)
{
    // Antialiasing stays off on return and the stroke attributes stay as set here; only the draw
    // mode is put back, to normal and not to its earlier value.
    view.setAntialias(false);
    view.setDrawMode(kDifferenceDrawMode);
    StrokeAttributes stroke = view.getStrokeAttributes();
    stroke.width = width;
    stroke.dash = dash;
    stroke.cap = 0;
    stroke.join = 0;
    stroke.miterLimit = 10.0;
    view.setStrokeAttributes(stroke);
    view.portray(PWLineSegDef(a, b), 1);
    view.setDrawMode(kNormalDrawMode);
}

} // namespace

void strokeFeedbackGeometry(DocPresentationContext& context, const PWPosition& from, const PWPosition& to,
                            bool antialias, double width, const std::vector<double>& dash)
{
    BoundedView& view = context.getBoundedView();
    DashPattern pattern;
    // Lengths are read in pairs of on and off, so {4, 2, 1} gives one entry of 4 and 2 and drops
    // the last value. Writing the test as i + 1 < size avoids an unsigned wrap on an empty list.
    for (std::size_t i = 0; i + 1 < dash.size(); i += 2)
        pattern.entries.push_back(DashEntry{dash[i], dash[i + 1]});
    // The width is scaled here, so callers pass it unscaled; dash lengths go through as given.
    strokeFeedbackSegment(view, from, to, width * viewScale(context), pattern);
    // Must follow the stroke, which turns antialiasing off.
    view.setAntialias(antialias);
}

void portrayProtractorTicks(DocPresentationContext& context, const PWPosition& at, double outerRadius,
                            double innerRadius)
{
    const double s = viewScale(context);
    const double inner = innerRadius * s;
    const double band = (outerRadius - innerRadius) * s;
    // A tick starts at the inner radius and covers the given share of the band. With radii 50 and
    // 40 at scale 1, full ticks end at 50, those at 45 degrees at 47.5 and minor ones at 44.
    const auto tick = [&](double degrees, double share) {
        const PWPosition direction = PWPosition(1.0, 0.0).rotated(degrees * M_PI / 180.0);
        strokeFeedbackGeometry(context, at + direction * inner, at + direction * (inner + band * share), false, 0.5,
                               {});
    };
    // Six ticks per quarter give 24 in all, 15 degrees apart.
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double base = 90.0 * quarter;
        tick(base, 1.0);
        tick(base + 45.0, 0.75);
        for (const double minor : {15.0, 30.0, 60.0, 75.0})
            tick(base + minor, 0.4);
    }
}

void portrayAngleIndicator(DocPresentationContext& context, const PWPosition& at, double degrees,
                           double firstWedge, double secondWedge, double outerRadius, double innerRadius)
{
    // The ticks go first so that the wedge is painted over them.
    portrayProtractorTicks(context, at, outerRadius, innerRadius);
    const double s = viewScale(context);
    BoundedView& view = context.getBoundedView();
    ColourManagerBody& colours = ColourManagerBody::instance();
    // The wedge is built around the origin from scaled radii and then moved to the given point.
    const PWPathDef wedge = pathAtLocation(
        PWPathDef(buildArcJoinedSegments(firstWedge * s, secondWedge * s, static_cast<float>(degrees))),
        PWLocation(at, PWOrientation()));
    const ColourVal stroke = view.getStrokeColour();
    FillAttributes fill;
    fill.primaryAlpha = 0.85;
    view.setFillAttributes(fill);
    view.setFillColour(colours.getStockColour(3));
    view.portray(PWRegionDef(wedge), false);
    // Read after the ticks, so the pen still carries their width, dash, cap and join; width and
    // dash are replaced here. At the end the stroke colour is restored, but not the pen or the
    // fill.
    StrokeAttributes outline = view.getStrokeAttributes();
    outline.width = kPointsToMillimetres * s;
    outline.dash = DashPattern();
    view.setStrokeAttributes(outline);
    view.setStrokeColour(colours.getStockColour(21));
    view.portray(wedge, 1);
    const double ray = outerRadius * s;
    // One ray lies along the positive x axis as the zero direction, the other is turned by the
    // measured angle.
    view.portray(PWLineSegDef(at, at + PWPosition(ray, 0.0)), 1);
    view.portray(PWLineSegDef(at, at + PWPosition(ray, 0.0).rotated(degrees * M_PI / 180.0)), 1);
    view.setStrokeColour(stroke);
}

PWBounds portrayHandleMarker(DocPresentationContext& context, const PWPosition& at, bool cross, bool circle,
                             double arm, double radius)
{
    const double s = viewScale(context);
    BoundedView& view = context.getBoundedView();
    const ColourVal stroke = view.getStrokeColour();
    StrokeAttributes pen = view.getStrokeAttributes();
    pen.width = 0.5 * kPointsToMillimetres * s;
    pen.dash = DashPattern();
    view.setStrokeAttributes(pen);
    view.setStrokeColour(ColourManagerBody::instance().getStockColour(19));
    if (circle)
        view.portray(buildEllipseContour(radius * s, 32, at), 1);
    if (cross) {
        view.portray(PWLineSegDef(at - PWPosition(arm * s, 0.0), at + PWPosition(arm * s, 0.0)), 1);
        view.portray(PWLineSegDef(at - PWPosition(0.0, arm * s), at + PWPosition(0.0, arm * s)), 1);
    }
    view.setStrokeColour(stroke);
    // The bounds cover the larger of arm and radius even if that part was not drawn. With arm 5,
    // radius 3 and scale 2 the half side is 10, giving a 20 by 20 square around the point.
    const double half = std::max(radius, arm) * s;
    return PWBounds(at - PWPosition(half, half), at + PWPosition(half, half));
}

Spread* spreadAtViewPosition(DocPresentationContext& context, const PWPosition& position, PWPosition& spreadPosition)
{
    MainModel& model = context.mainModel();
    const int64_t index = model.pickSpreadIndex(context.getBoundedView(), position);
    // spreadPosition is written only on success, so a null answer leaves the caller's value as it
    // was.
    if (index < 0)
        return nullptr;
    LE_IF* node = model.getSpreadNode(index);
    PageManager* pages = context.getPageManager();
    if (node == nullptr || pages == nullptr)
        return nullptr;
    PWLocation origin;
    leLocationToGlobal(*node, origin);
    // Same conversion as in hitCurrentLayer: the origin is subtracted first and the rotation
    // undone after. Turns below 1e-6 radians are ignored.
    PWPosition local = position - origin.position;
    if (std::fabs(origin.orientation.angle) >= 1e-6)
        local = local.rotated(-origin.orientation.angle);
    spreadPosition = local;
    return &pages->getSpread(static_cast<std::size_t>(index));
}

void portrayBoundsFeedback(const PWBounds& bounds, DocPresentationContext& context, bool moveToModel, bool diagonals,
                           double lineWidth, double dashOn, double dashOff)
{
    if (!bounds.valid || bounds.kind != PWBounds::Area)
        return;
    const PWBounds placed = moveToModel ? spreadBoundsToModel(context, bounds) : bounds;
    const double s = viewScale(context);
    DashPattern dash;
    // Both lengths must be positive, otherwise the pattern stays empty and the outline is solid.
    // They are given in points and converted to millimetres, so 4 at scale 1 becomes about 1.41.
    if (dashOn > 0.0 && dashOff > 0.0)
        dash.entries.push_back(DashEntry{dashOn * s * kPointsToMillimetres, dashOff * s * kPointsToMillimetres});
    BoundedView& view = context.getBoundedView();
    // The corners run round the rectangle, p0 and p2 being opposite, so consecutive pairs are
    // sides, and p0 to p2 and p1 to p3 are the diagonals.
    const PWPosition p0 = placed.origin;
    const PWPosition p2 = placed.origin + PWPosition(placed.extents.width, placed.extents.height);
    const PWPosition p1(p0.x, p2.y);
    const PWPosition p3(p2.x, p0.y);
    const double width = lineWidth * s;
    strokeFeedbackSegment(view, p0, p1, width, dash);
    strokeFeedbackSegment(view, p1, p2, width, dash);
    strokeFeedbackSegment(view, p2, p3, width, dash);
    strokeFeedbackSegment(view, p3, p0, width, dash);
    if (diagonals) {
        // Diagonals are one view scale wide, whatever lineWidth says.
        strokeFeedbackSegment(view, p0, p2, s, dash);
        strokeFeedbackSegment(view, p1, p3, s, dash);
    }
}

void portrayGraphicsInRectangle(DocPresentationContext& context, const PWBounds& rectangle, double width)
{
    // Without Shift only graphics wholly inside are outlined; with it, those crossing the edges as
    // well. For the preview to match the final selection, selectGraphicsInRectangle has to be
    // given the same choice.
    const bool wholeOnly = (context.getModifierFlags() & kModShift) == 0;
    BoundedView& view = context.getBoundedView();
    const double s = viewScale(context);
    const PWLocation spreadPlace = context.getSpreadLocation();
    for (LE_IF* node : collectGraphicsInRectangle(context, rectangle, wholeOnly)) {
        const PWPathDef outline = pathAtLocation(node->getOutline(), composeLocation(spreadPlace, node->getLocation()));
        StrokeAttributes stroke = view.getStrokeAttributes();
        stroke.dash = DashPattern();
        const ColourVal previous = view.getStrokeColour();
        // The wide pale blue stroke goes down first and the thin one in the previous colour on top
        // of it; the other order would cover the thin line. The width has to exceed 1 for the blue
        // to show on both sides.
        view.setStrokeColour(ColourManagerBody::instance().makeRGBColour(181.0 / 255.0, 213.0 / 255.0, 1.0));
        stroke.width = width * s;
        view.setStrokeAttributes(stroke);
        view.portray(outline, 1);
        view.setStrokeColour(previous);
        stroke.width = s;
        view.setStrokeAttributes(stroke);
        view.portray(outline, 1);
    }
}

} // namespace Q7_NS
