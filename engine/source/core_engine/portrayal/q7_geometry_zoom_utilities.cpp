/*
 * Fits, zooms and scrolls a bounded view onto nodes or bounds, and measures, flips and reads the
 * rotation of graphics placed in a spread. Zooming first takes the ratio of device size to target
 * size, stores its inverse as the view's scale, and then scrolls. The order matters because the
 * visible area is measured in document units and changes with the scale, so it is read again after
 * setScale. Graphics are measured by placing a copy of their path at their location. No state is
 * kept between calls; results live in the view or element passed in.
 */
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/render/q7_bounded_view_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kTwoPi = 6.283185307179586;
// Smallest fit zoomToFitNode accepts; it also keeps the 1 / fit in setUniformScale from growing
// past 100.
constexpr double kMinimumFit = 0.01;
constexpr double kAngleTolerance = 1e-6;

double globalAngle(const DE_IF& element)
{
    PWLocation location;
    deLocationToGlobal(&element, location);
    return location.orientation.angle;
}

// A line shape carries a direction of its own, so a line drawn at 30 degrees in a graphic turned
// by 45 reads 75. lineFlag is written on each call, whatever it held before.
double rotationSum(const DE_IF& element, bool& lineFlag)
{
    lineFlag = element.isStraightLine();
    return globalAngle(element) + (lineFlag ? element.getLineAngle() : 0.0);
}

/// The view's size over the target, per axis (Q7DivideByZeroError for a zero target extent).
std::pair<double, double> fitRatios(const BoundedView_IF& view, const PWBounds& bounds, double factor)
{
    const PWExtents target(bounds.extents.width * factor, bounds.extents.height * factor);
    return view.getDeviceSize() / target;
}

// Scale is document units per device pixel, the inverse of fit: at fit 2, or 200 %, one pixel
// covers half a unit.
void setUniformScale(BoundedView_IF& view, double fit)
{
    ViewScale scale;
    scale.x = scale.y = 1.0 / fit;
    view.setScale(scale);
}

PWPosition globalPosition(const LE_IF& node)
{
    PWLocation location;
    leLocationToGlobal(node, location);
    return location.position;
}

// scrollX and scrollY set the left and bottom edges, so half the visible size is taken off the
// centre. The scale must be final before this is called.
void centreOn(BoundedView_IF& view, const PWPosition& centre)
{
    const PWBounds visible = view.getVisibleArea();
    view.scrollX(centre.x - visible.extents.width / 2.0);
    view.scrollY(centre.y - visible.extents.height / 2.0);
}

/// Where the bounds' centre goes on one axis when they stick out of the visible span.
bool scrollOffset(double start, double span, double b, double bspan, double& offset)
{
    const bool before = start > b;
    const bool after = b + bspan > start + span;
    if (!before && !after)
        return false;
    // Bounds that overhang both ends or are no smaller than the span are centred. Otherwise a
    // fifth of the free space stays on the side they came from: span 100 and bounds 20 give 10 +
    // 0.2 * 80 = 26 when they lie before, 74 when after, so a gap of 16 either way.
    if ((before && after) || bspan >= span)
        offset = span / 2.0;
    else if (before)
        offset = bspan / 2.0 + 0.2 * (span - bspan);
    else
        offset = bspan / 2.0 + 0.8 * (span - bspan);
    return true;
}

} // namespace

PWPathDef pathAtLocation(const PWPath_IF& path, const PWLocation& location)
{
    PWPathDef copy(path);
    for (PWContour_IFWrapper& contour : copy.contours()) {
        transformContourByLocation(location, contour);
        // Contours are recomputed after they move and the path after all of them, so that bounds()
        // on the copy measures the placed geometry.
        contour.update();
    }
    copy.update();
    return copy;
}

// Measuring after placement keeps the box tight: a circle 10 wide stays 10 wide when turned, where
// turning its box by 45 degrees would give about 14.1.
PWBounds pathBoundsAtLocation(const PWPath_IF& path, const PWLocation& location)
{
    return pathAtLocation(path, location).bounds();
}

namespace {

PWLocation elementGlobalLocation(const DE_IF& element)
{
    PWLocation location;
    deLocationToGlobal(&element, location);
    return location;
}

PWBounds boundsAt(const PWPathDef* path, const PWLocation& location)
{
    return path ? pathBoundsAtLocation(*path, location) : PWBounds();
}

} // namespace

PWBounds shapeBoundsInSpread(const DE_IF& element)
{
    return boundsAt(element.getPath(), elementGlobalLocation(element));
}

PWBounds outlineBoundsInSpread(const DE_IF& element)
{
    return boundsAt(element.getOutline(), elementGlobalLocation(element));
}

PWBounds shapeBoundsInParent(const DE_IF& element) { return boundsAt(element.getPath(), element.getLocation()); }

PWBounds outlineBoundsInParent(const DE_IF& element)
{
    return boundsAt(element.getOutline(), element.getLocation());
}

void flipGraphicInPlace(DE_IF& element, bool vertical)
{
    const double angle = globalAngle(element);
    const PWBounds before = shapeBoundsInSpread(element);
    const PWPathDef* path = element.getPath();
    if (!path)
        return;
    // The centre is held by value because the translate calls move the path it came from. Flipping
    // happens about the origin, hence the shift there and back.
    const PWPosition c = path->bounds().centre;
    element.translate(PWPosition(-c.x, -c.y));
    element.flip(vertical);
    element.translate(c);
    element.update();

    PWLocation location(element.getLocation().position, PWOrientation(-angle));
    element.setLocation(location);
    // Measured with the mirrored angle already set, since the new rotation moves the outline's
    // centre too; the difference is then added to the position.
    const PWBounds after = shapeBoundsInSpread(element);
    if (before.valid && after.valid) {
        location.position.x += before.centre.x - after.centre.x;
        location.position.y += before.centre.y - after.centre.y;
        element.setLocation(location);
    }
}

double rotationReadout(const DE_IF& element, bool& lineFlag)
{
    double degrees = rotationSum(element, lineFlag) * kDegreesPerRadian;
    while (degrees < 0.0)
        degrees += 360.0;
    while (degrees >= 360.0)
        degrees -= 360.0;
    // Snaps after wrapping, so -0.02 becomes 359.98 and then 0, while 359.9 stays as it is.
    return 360.0 - degrees < 0.05 ? 0.0 : degrees;
}

double graphicRotationAngle(const DE_IF& element, bool& lineFlag)
{
    double angle = rotationSum(element, lineFlag);
    while (angle < 0.0)
        angle += kTwoPi;
    while (angle >= kTwoPi)
        angle -= kTwoPi;
    return angle;
}

void zoomToFitNode(const LE_IF& node, BoundedView_IF& view, double factor)
{
    const auto r = fitRatios(view, node.getBounds(), factor);
    // The smaller ratio wins so that both dimensions fit: ratios of 2 and 0.5 zoom to 0.5.
    setUniformScale(view, std::max(kMinimumFit, std::min(r.first, r.second)));
    scrollToNodeCentre(node, view);
}

void zoomToFitNodeWidth(const LE_IF& node, BoundedView_IF& view, double factor, double maximum, double minimum)
{
    const PWBounds bounds = node.getBounds();
    const auto r = fitRatios(view, bounds, factor);
    // Limits are percentages, so 25 and 400 bound the fit to 0.25 and 4. std::clamp needs minimum
    // to be no greater than maximum.
    const double fit = std::clamp(r.first, 0.01 * minimum, 0.01 * maximum);
    const PWBounds before = view.getVisibleArea();
    // Read before the scale changes; afterwards the visible area no longer tells which height was
    // in the middle.
    const double centreY = view.getOffset().y + before.centre.y;
    setUniformScale(view, fit);
    const PWBounds visible = view.getVisibleArea();
    const double centreX = bounds.centre.x + globalPosition(node).x;
    view.scrollX(centreX - visible.extents.width / 2.0);
    view.scrollY(centreY - visible.extents.height / 2.0);
}

void zoomToBounds(const PWBounds& bounds, BoundedView_IF& view, double factor, double maximum, double minimum)
{
    const auto r = fitRatios(view, bounds, factor);
    setUniformScale(view, std::clamp(std::min(r.first, r.second), 0.01 * minimum, 0.01 * maximum));
    centreOn(view, bounds.centre);
}

void zoomByFactorAbout(const PWPosition& point, BoundedView_IF& view, double factor, double maximum, double minimum)
{
    const ViewScale old = view.getScale();
    ViewScale scale{old.x / factor, old.y / factor};
    double s = scale.x;
    bool limited = false;
    // A maximum zoom is a minimum scale: 400 % stops at 0.25 units per pixel. Reaching either
    // limit gives both axes the limited value.
    if (s < 100.0 / maximum) {
        s = 100.0 / maximum;
        limited = true;
    }
    if (s > 100.0 / minimum) {
        s = 100.0 / minimum;
        limited = true;
    }
    if (limited)
        scale.x = scale.y = s;
    // The corner is the top-left one before the zoom; scrolling sets the bottom-left edge.
    const PWBounds before = view.getVisibleArea();
    const PWPosition offset = view.getOffset();
    const double cornerX = offset.x + before.origin.x;
    const double cornerY = offset.y + before.origin.y + before.extents.height;
    view.setScale(scale);
    // Share of the way from corner to point that the corner moves. Going from scale 1 to 0.5 with
    // the corner at 0 and the point at 100 gives keep 0.5 and left 50; the point is 100 pixels
    // from the edge before and after. An unchanged scale gives 0 and leaves the corner in place.
    const double keep = 1.0 - s / old.x;
    const double left = cornerX + keep * (point.x - cornerX);
    const double top = cornerY + keep * (point.y - cornerY);
    view.scrollX(left);
    view.scrollY(top - view.getVisibleArea().extents.height);
}

void scrollToNodeCentre(const LE_IF& node, BoundedView_IF& view)
{
    const PWPosition position = globalPosition(node);
    const PWBounds bounds = node.getBounds();
    centreOn(view, PWPosition(bounds.centre.x + position.x, bounds.centre.y + position.y));
}

void scrollToNodeTopLeft(const LE_IF& node, BoundedView_IF& view)
{
    PWLocation location;
    leLocationToGlobal(node, location);
    const PWBounds b = transformBounds(node.getBounds(), location);
    const PWBounds visible = view.getVisibleArea();
    // Five per cent of the device width turned into document units, used on both axes: 1000 pixels
    // at scale 0.5 give 25.
    const double margin = view.getDeviceSize().width * view.getScale().x * 0.05;
    view.scrollX(b.origin.x - margin);
    // Heights grow upwards, so the bottom edge is the node's top less the visible height; adding
    // the margin leaves the gap above the node.
    view.scrollY((b.origin.y + b.extents.height - visible.extents.height) + margin);
}

bool scrollToShowBounds(const PWBounds& bounds, BoundedView_IF& view)
{
    const PWBounds visible = view.getVisibleArea();
    const PWPosition offset = view.getOffset();
    const double X0 = visible.origin.x + offset.x;
    const double Y0 = visible.origin.y + offset.y;
    const double W = visible.extents.width;
    const double H = visible.extents.height;
    double dx = 0.0;
    double dy = 0.0;
    // Each axis is judged alone, so bounds out of sight only sideways leave the vertical position
    // untouched.
    const bool scrollsX = scrollOffset(X0, W, bounds.origin.x, bounds.extents.width, dx);
    const bool scrollsY = scrollOffset(Y0, H, bounds.origin.y, bounds.extents.height, dy);
    if (scrollsX)
        view.scrollX(bounds.centre.x - dx);
    if (scrollsY)
        view.scrollY(bounds.centre.y - dy);
    return scrollsX || scrollsY;
}

LE_IF* nearestGraphicPart(LE_IF& frame, const PWPosition& point)
{
    std::vector<LEFlowContainer_IF*> columns;
    for (auto it = frame.getChildIterator(); !it->isAtEnd(); it->next()) {
        if (auto* column = dynamic_cast<LEFlowContainer_IF*>(it->current()))
            columns.push_back(column);
    }
    return nearestGraphicPart(frame, columns, point);
}

LE_IF* nearestGraphicPart(const LE_IF& frame, const std::vector<LEFlowContainer_IF*>& columns,
                          const PWPosition& point)
{
    if (columns.empty())
        return nullptr;
    if (columns.size() == 1)
        return columns.front();
    // Starts from the frame's own location and carries it up through the parents, giving the
    // frame's place in the point's coordinates.
    PWLocation location = frame.getLocation();
    if (const LE_IF* parent = frame.getParent())
        leLocationToGlobal(*parent, location);
    // Undoes the placement in reverse: the shift comes off first, then the turn, leaving x along
    // the frame's own axis.
    PWPosition local(point.x - location.position.x, point.y - location.position.y);
    if (std::fabs(location.orientation.angle) >= kAngleTolerance)
        local = local.rotated(-location.orientation.angle);
    LEFlowContainer_IF* nearest = columns.front();
    // Only x counts, to the column's centre: with centres at 50, 150 and 250, a local x of 180 is
    // 130, 30 and 70 away and picks the second.
    double best = std::fabs(nearest->getBounds().centre.x - local.x);
    for (std::size_t i = 1; i < columns.size(); ++i) {
        const double distance = std::fabs(columns[i]->getBounds().centre.x - local.x);
        if (distance < best) {
            best = distance;
            nearest = columns[i];
        }
    }
    return nearest;
}

} // namespace Q7_NS
