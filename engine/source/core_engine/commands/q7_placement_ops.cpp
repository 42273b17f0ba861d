/*
 * Does the arithmetic behind placing, turning, resizing and mirroring graphics, and the tree walk
 * that records and restores their geometry. The move functions only set a location, because
 * LocationOp::apply keeps the old one beforehand and announces the change afterwards. The reshape
 * functions announce their own changes and lay out the flows again, and their answer decides
 * whether ReshapeOp::restore puts anything back. Spread values are converted here into the frame
 * in which an element stores its location or shape.
 */
#include "core_engine/commands/q7_placement_ops.h"

#include "core_engine/geometry/q7_path.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Q7_NS {

namespace {

// A zero target would flatten the outline to an extent that resizeGraphic then refuses to scale,
// so the size could not be raised again.
constexpr double kSmallestExtent = 0.01;

// Skipping negligible angles keeps the coordinates of unrotated frames free of sine and cosine
// rounding.
PWPosition turned(const PWPosition& point, double angle)
{
    return std::fabs(angle) < kPWTolerance ? point : point.rotated(angle);
}

double globalAngleOf(const DE_IF& element)
{
    PWLocation frame;
    deLocationToGlobal(&element, frame);
    return frame.orientation.angle;
}

// Walks parent first. A group adds only a location, a graphic one entry to each list: a group of
// two graphics gives three locations, two shapes and two image locations.
void captureInto(DE_IF& element, GeometryMemento& memento)
{
    memento.locations.push_back(element.getLocation());
    if (Group_IF* group = asGroup(element)) {
        for (DE_IF* member : group->getMembers())
            captureInto(*member, memento);
        return;
    }
    PWShape_IF* shape = element.getShape();
    // A graphic without a shape still adds an empty copy, so that later shapes keep their index.
    memento.shapes.push_back(shape != nullptr ? ShapeCopy(*shape) : ShapeCopy());
    memento.imageLocations.push_back(element.getImageLocation());
}

// Two counters are needed because groups advance the location but not the shape.
struct GeometryCursor {
    std::size_t location = 0;
    std::size_t shape = 0;
};

// Must visit elements in the same order as captureInto, over the same members. The size checks
// prevent reading past the end but do not detect a changed tree.
void restoreInto(DE_IF& element, const GeometryMemento& memento, GeometryCursor& cursor)
{
    if (cursor.location < memento.locations.size())
        element.setLocation(memento.locations[cursor.location++]);
    if (Group_IF* group = asGroup(element)) {
        for (DE_IF* member : group->getMembers())
            restoreInto(*member, memento, cursor);
        return;
    }
    if (cursor.shape < memento.shapes.size()) {
        const ShapeCopy& shape = memento.shapes[cursor.shape++];
        // Cloning leaves the memento its own copy, so it stays intact for another restore.
        if (shape.get() != nullptr)
            element.setShape(shape.clone());
    }
}

/// The outline rebuild may move a graphic's image; the captured placement wins.
void restoreImageLocations(DE_IF& element, const GeometryMemento& memento, std::size_t& next)
{
    forEachLeafGraphic(element, [&](DE_IF& graphic) {
        if (next < memento.imageLocations.size())
            graphic.setImageLocation(memento.imageLocations[next++]);
    });
}

/// A straight line stretched by the factors about origin, both in spread coordinates; its
/// location does not change.
void stretchLineInSpread(DE_IF& element, const std::pair<double, double>& factors, const PWPosition& origin)
{
    PWShape_IF* shape = element.getShape();
    if (shape == nullptr)
        return;
    PWLocation frame;
    deLocationToGlobal(&element, frame);
    PWPathDef placed(shape->getPath());
    for (auto& contour : placed.contours())
        transformContourByLocation(frame, *contour.get());
    placed.update();
    GenericShape working(placed, false);
    working.translate(-origin);
    working.scale(factors);
    working.translate(origin);
    working.update();
    const double back = -frame.orientation.angle;
    // Inverts "turn, then shift": the negated shift must itself be turned back. With a half turn
    // and position (10, 0), the inverse position is (10, 0) again, not (-10, 0).
    const PWLocation inverse(turned(-frame.position, back), PWOrientation(back));
    PWPathDef local(working.getPath());
    for (auto& contour : local.contours())
        transformContourByLocation(inverse, *contour.get());
    local.update();
    element.setShape(std::make_unique<GenericShape>(local, shape->isAspectFixed()));
}

/// Resizes one dimension (0 width, 1 height) to target; false when the graphic has no such
/// extent to scale.
bool resizeGraphic(DE_IF& element, double target, int dimension)
{
    // Collected before the outline changes and laid out again once the new one is in place.
    const std::vector<Flow*> flows = collectFlowsOfDE(element);
    const bool line = element.isStraightLine();
    const PWBounds bounds = line ? graphicSpreadBounds(element) : element.getBounds();
    const double extent = dimension == 0 ? bounds.extents.width : bounds.extents.height;
    // Also guards the division below: a horizontal line has no height to scale.
    if (!bounds.valid || bounds.kind == PWBounds::Point || std::fabs(extent) < kPWTolerance)
        return false;
    // Width 40 with target 100 gives factors 2.5 and 1, leaving the other dimension alone.
    const std::pair<double, double> factors =
        dimension == 0 ? std::make_pair(target / extent, 1.0) : std::make_pair(1.0, target / extent);
    if (line) {
        stretchLineInSpread(element, factors, bounds.origin);
    } else {
        // Scaling works about zero, so the bounds' origin is brought there first and that corner
        // stays put.
        element.translate(-bounds.origin);
        element.scale(factors);
        element.translate(bounds.origin);
    }
    element.update();
    element.shapeChanged();
    relayoutFlows(flows);
    return true;
}

// Corrects the caller's value in place, so 0 becomes 0.01. NaN must be refused first, since
// std::clamp would pass it through.
bool acceptExtent(double& extent)
{
    if (!std::isfinite(extent))
        return false;
    extent = std::clamp(extent, kSmallestExtent, kLargestCoordinate);
    return true;
}

} // namespace

void translateGraphicGlobal(const PWPosition& offset, DE_IF& element)
{
    const double parentAngle = element.hasParent() ? globalAngleOf(*element.getParent()) : 0.0;
    PWLocation location = element.getLocation();
    // The location is stored in the parent's frame, so the spread offset is turned back by the
    // parent's angle; the element's own angle plays no part.
    location.position += turned(offset, -parentAngle);
    element.setLocation(location);
}

void rotateGraphicAboutPoint(DE_IF& element, const PWPosition& point, double angle)
{
    PWLocation location = element.getLocation();
    const PWPosition centre = element.hasParent() ? location.apply(point) : point;
    // The position swings about the centre by the same angle the orientation gains; changing the
    // orientation alone would turn the element about its frame's origin.
    location.position = centre + turned(location.position - centre, angle);
    location.orientation.angle += angle;
    element.setLocation(location);
}

PWBounds graphicSpreadBounds(const DE_IF& element)
{
    return shapeBoundsInSpread(element);
}

GeometryMemento captureGeometry(DE_IF& element)
{
    GeometryMemento memento;
    captureInto(element, memento);
    return memento;
}

void restoreGeometry(DE_IF& element, const GeometryMemento& memento)
{
    const std::vector<Flow*> flows = collectFlowsOfDE(element);
    GeometryCursor cursor;
    restoreInto(element, memento, cursor);
    element.update();
    std::size_t next = 0;
    restoreImageLocations(element, memento, next);
    element.shapeChanged();
    element.locationChanged();
    relayoutFlows(flows);
}

void GraphicOp_SetGlobalX::move(double x, DE_IF& element)
{
    const PWBounds bounds = graphicSpreadBounds(element);
    // Only the difference is applied: with the left edge at 30, a value of 50 moves by 20.
    if (bounds.valid)
        translateGraphicGlobal(PWPosition(x - bounds.origin.x, 0.0), element);
}

void GraphicOp_SetGlobalY::move(double y, DE_IF& element)
{
    const PWBounds bounds = graphicSpreadBounds(element);
    if (bounds.valid)
        translateGraphicGlobal(PWPosition(0.0, y - bounds.origin.y), element);
}

void GraphicOp_SetAngle::move(double angle, DE_IF& element)
{
    // The parent's share cancels out: parent at 0.5, element at 0.2 and target 1.0 give a turn of
    // 0.3, leaving the element at 0.5 in its parent.
    const double turn = angle - globalAngleOf(element);
    if (turn != 0.0)
        rotateGraphicAboutPoint(element, element.getBounds().centre, turn);
}

void GraphicOp_Rotate::move(double angle, DE_IF& element)
{
    rotateGraphicAboutPoint(element, element.getBounds().centre, angle);
}

bool GraphicOp_SetWidth::accept(double& width)
{
    return acceptExtent(width);
}

bool GraphicOp_SetWidth::reshape(double width, DE_IF& element)
{
    return resizeGraphic(element, width, 0);
}

bool GraphicOp_SetHeight::accept(double& height)
{
    return acceptExtent(height);
}

bool GraphicOp_SetHeight::reshape(double height, DE_IF& element)
{
    return resizeGraphic(element, height, 1);
}

bool GraphicOp_Flip::reshape(int direction, DE_IF& element)
{
    const std::vector<Flow*> flows = collectFlowsOfDE(element);
    // For a group the answer is false, so undo restores nothing.
    const bool flipped = !element.isGroup();
    if (flipped) {
        flipGraphicInPlace(element, direction != 0);
        element.shapeChanged();
        element.locationChanged();
    }
    relayoutFlows(flows);
    return flipped;
}

} // namespace Q7_NS
