/*
 * Puts editing controllers over a graphic: frames, a centre marker and small handles for its
 * nodes, its size, its rotation and its image placement. A controller's constructor builds its
 * handles as child nodes, each with a code and an index that tell the owner which one is meant. A
 * moved handle does not move itself; it passes the position to its owner's notify. The node and
 * scale controllers answer by changing the element's outline, refreshing its caches and text
 * flows, and only then putting the handles in their new places. Handle outlines are kept in screen
 * millimetres and multiplied by the view's inverse scale when drawn or hit, so zooming needs no
 * rebuild. The factory at the end hands the controllers out behind an interface.
 */
#include "core_engine/tools/q7_graphic_controllers.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/portrayal/q7_le_image.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/shapes/q7_shape_builders.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/text/q7_reflow.h"

#include <cmath>
#include <list>
#include <memory>
#include <numbers>
#include <set>
#include <type_traits>
#include <utility>

namespace Q7_NS {

namespace {

// In radians. Smaller angles count as none, so the coordinates of unrotated graphics pass through
// without rounding from a sine and cosine.
constexpr double kTinyAngle = 1e-6;
// One typographic point in millimetres, about 0.353; it turns line widths and dash lengths given
// in points into document lengths.
constexpr double kPointMillimetres = 25.4 / 72.0;
// Half the length of the centre marker's cross arms, and below it the radius of its circle, in
// screen millimetres. The arms thus stick out 1.0 beyond the circle.
constexpr double kMarkerOuter = 2.5;
constexpr double kMarkerInner = 1.5;
// The handle sizes are single-precision values as the handle tables give them.
constexpr double kNodeRadius = static_cast<double>(1.4f);
constexpr double kControlPointRadius = static_cast<double>(1.05f);
constexpr double kMarkerArm = static_cast<double>(1.4f);
// How far the tip of an edge handle's triangle stands off the edge, in screen millimetres.
constexpr double kEdgeTip = static_cast<double>(2.4f);
constexpr double kHandleOpacity = static_cast<double>(0.8f);
// Serves twice: to build the circles and to flatten any contour for the distance test of a press.
// A smaller value makes both coarser.
constexpr unsigned kCircleSteps = 20;
// In screen millimetres; the node holder converts it with the view factor each time it is drawn.
constexpr double kHolderPickTolerance = 5.0;
// How far beside its drawing a handle still takes a press, in screen millimetres: three pixels
// of a 96 dpi screen. The controllers ask their handles within their render bounds grown by one
// screen millimetre, so the reach must stay below that.
constexpr double kHandleReach = 0.8;

// Ids in the colour manager's stock table, so the values must match that table and cannot be
// renumbered here.
enum StockColourId : int {
    kBlack = 1,
    kDarkGrey = 19,
    kRed = 21,
    kBlue = 23,
    kOrange = 28,
};

const ColourVal& stock(int id) { return ColourManagerBody::instance().getStockColour(id); }
// Takes channels from 0 to 255. The division by 255.0 keeps the fraction: 169 becomes about 0.663,
// where an integer division would give 0.
ColourVal rgb255(int r, int g, int b)
{
    return ColourManagerBody::instance().makeRGBColour(r / 255.0, g / 255.0, b / 255.0);
}

/// The group's first point; the origin for an empty group.
PWPosition firstPointOf(const PWVertexGroup& group)
{
    // Points are held through pointers, so a null first entry is treated like a missing one.
    return group.points.empty() || !group.points.front() ? PWPosition() : *group.points.front();
}

// Turns spread coordinates into a rotated frame or back. Leaving tiny angles alone keeps repeated
// drags of an unrotated graphic from gathering rounding errors.
PWPosition rotatedUnlessTiny(const PWPosition& p, double angle)
{
    return std::fabs(angle) < kTinyAngle ? p : p.rotated(angle);
}

// The stroke shared by outlines and frames. A dash entry of {0, 0} means a solid line; one entry
// gives the on length and the off length.
StrokeAttributes hairline(double width, const std::vector<DashEntry>& dashes)
{
    StrokeAttributes stroke;
    stroke.hairline = true;
    stroke.width = width;
    stroke.alpha = 1.0;
    stroke.dash.phase = 0.0;
    stroke.dash.entries = dashes;
    stroke.cap = kButtCap;
    stroke.join = kMiterJoin;
    stroke.miterLimit = 10.0;
    return stroke;
}

/// The index of the pooled solid hairline of handle outlines in that colour.
std::uint32_t handleStrokeIndex(const ColourVal& colour, double width)
{
    RenderStylePools& pools = *RenderStylePools::instance();
    // The style is held in a local handle until its index has been read, because indexOf takes the
    // bare pointer.
    const HandleType<StrokeRenderStyle> style =
        pools.pooled(StrokeRenderStyle(hairline(width, {DashEntry{0.0, 0.0}}), colour, /*antialias=*/true, 0));
    return pools.strokeIndex.indexOf(style.get());
}

// The fill is slightly transparent, at kHandleOpacity, so the outline under a handle can still be
// seen while it is dragged.
HandleType<FillRenderStyle> handleFill(const ColourVal& colour, bool antialias)
{
    FillAttributes fill;
    fill.kind = kFlatFill;
    fill.primaryAlpha = kHandleOpacity;
    fill.secondaryAlpha = 1.0;
    fill.gradientAngle = 0.0;
    return RenderStylePools::instance()->pooled(FillRenderStyle(fill, colour, antialias, stock(kBlack), 0));
}

PWPathDef pathOf(const PWContour_IF& contour)
{
    PWPathDef path;
    path.appendContour(contour, /*update=*/true);
    return path;
}

// Centred on the origin, so the location given to a round handle is its centre.
PWPathDef circleOutline(double radius)
{
    return pathOf(buildEllipseContour(radius, kCircleSteps, PWPosition(0.0, 0.0)));
}

PWPathDef closedPolyLine(const std::vector<PWPosition>& points)
{
    PWPolyLineDef line;
    for (const PWPosition& p : points)
        line.appendPoint(p);
    // The start is repeated so that the closing side is a real segment, which the distance test in
    // withinReach walks like the others. The list must hold at least one point.
    line.appendPoint(points.front());
    line.update();
    PWContourDef contour;
    contour.appendCurve(line, /*join=*/false);
    contour.setClosed(true);
    contour.update();
    return pathOf(contour);
}

/// A square of 2.8 with the quadrant x > 0, y > 0 cut out: at each corner's angle the notch
/// faces the inside of the graphic.
PWPathDef cornerMarker()
{
    // The notch's inner corner is the origin, so a handle's location lies exactly on the corner of
    // the graphic. At angle 0 that is the lower left corner, whose inside is up and to the right.
    const double a = kMarkerArm;
    return closedPolyLine({{0, 0}, {a, 0}, {a, -a}, {-a, -a}, {-a, a}, {0, a}});
}

/// A triangle pointing away from the graphic.
PWPathDef edgeMarker()
{
    const double a = kMarkerArm;
    // The base lies on x = 0 from -1.4 to 1.4 and the tip at (-2.4, 0). At angle 0 it points left,
    // as the handle of the left edge needs; the other edges turn it.
    return closedPolyLine({{0, 0}, {0, a}, {-kEdgeTip, 0}, {0, -a}});
}

PWPathDef rectanglePath(const PWBounds& bounds)
{
    // Invalid bounds give an empty path, so callers may stroke the result without a check of their
    // own.
    if (!bounds.valid)
        return PWPathDef();
    PWPolyLineDef line(bounds);
    line.update();
    PWContourDef contour;
    contour.appendCurve(line, /*join=*/false);
    contour.setClosed(true);
    contour.update();
    return pathOf(contour);
}

/// Strokes the path as a hairline, dashed with on and off lengths `dash` (0: solid), without
/// antialiasing and in the normal draw mode.
void strokeFrame(StyledView_IF& view, const PWPath_IF& path, const ColourVal& colour, double dash)
{
    view.setAntialias(false);
    view.setDrawMode(kNormalDrawMode);
    view.setStrokeColour(colour);
    view.setStrokeAttributes(hairline(0.0, {DashEntry{dash, dash}}));
    view.portray(path, 0);
}

/// The dash of the controllers' frames: two screen points.
double frameDash(const PWView_IF& view) { return 2.0 * viewFactor(view).x * kPointMillimetres; }

/// Lays the flows of the element's containers out again after its outline changed.
void reflowFlowsOf(DE_IF& element)
{
    // A set, because the element's frame and its path may belong to the same flow, which should
    // then be laid out only once.
    std::set<Flow*> flows;
    if (auto* frame = element.getBoundedLayoutContainer(); frame && frame->hasFlow())
        flows.insert(frame->flow());
    if (auto* path = element.getPathLayoutContainer(); path && path->hasFlow())
        flows.insert(path->flow());
    for (Flow* flow : flows) {
        // The old layout is dropped first, so the reflow starts from nothing that was measured
        // against the former outline.
        flow->resetLayout();
        reflowFlow(*flow);
    }
}

/// After an in-place change of the outline: caches, observers, text.
void refreshAfterShapeChange(DE_IF& element)
{
    // update comes first, so that the observers told by shapeChanged, and the reflow after them,
    // read bounds and curves that match the new outline.
    element.update();
    element.shapeChanged();
    reflowFlowsOf(element);
}

/// The node's location moved by a spread displacement, converted into its parent's frame.
void moveNodeBy(LE_IF& node, const PWPosition& displacement)
{
    // Stays the default location for a node without a parent, whose displacement then needs no
    // conversion.
    PWLocation parentGlobal;
    if (const LE_IF* parent = node.getParent())
        leLocationToGlobal(*parent, parentGlobal);
    PWLocation location = node.getLocation();
    // Locations are relative to the parent, so the displacement is turned back by the parent's
    // angle. With a parent turned by 90 degrees, a spread move of (1, 0) becomes (0, -1) in its
    // frame, which the parent turns into (1, 0) again.
    location.position += rotatedUnlessTiny(displacement, -parentGlobal.orientation.angle);
    node.setLocation(location);
}

/// Runs the build of a controller's handles. A constructor that throws runs no destructor, so
/// a failed build drops the handles built so far, and an observer's subscriptions, itself.
template <class Controller, class Build>
void buildOrRelease(Controller& controller, Build build)
{
    try {
        build();
    } catch (...) {
        // Decided at compile time, so a controller that is no observer needs no unsubscribeAll.
        // Unsubscribing comes before the children go, so no message from the element can meet a
        // half-emptied controller.
        if constexpr (std::is_base_of_v<DEObserverImpl, Controller>)
            controller.unsubscribeAll();
        controller.deleteAllChildren();
        // The constructor must still fail for its caller; swallowing the exception would hand out
        // a controller without handles.
        throw;
    }
}

} // namespace

// Multiplying by this turns a length on screen into one in the document. At a view scale of 2 the
// factor is 0.5, so a node radius of 1.4 is drawn 0.7 in the document and shows as 1.4 on screen.
ViewScale viewFactor(const PWView_IF& view) { return view.getInverseScale(); }

namespace {

/// Whether the point lies inside the path's outline, by the even-odd rule, or at most `reach`
/// from one of its sides.
bool withinReach(const PWPathDef& path, const PWPosition& point, double reach)
{
    // A cheap first test against the widened box. An empty path has no valid box and so takes no
    // press.
    const PWBounds near = layout_detail::widenBounds(path.bounds(), reach);
    if (!near.valid || !isPositionInBounds(near, point))
        return false;
    // The inside is tested before the sides, since one region test settles most presses that are
    // well inside without flattening a curve.
    PWRegionDef region(path);
    region.update();
    if (isPositionInRegion(region, point))
        return true;
    for (const auto& contour : path.contours()) {
        // A closed contour's points end with its start again: the closing side is among them.
        std::list<PWPosition> points;
        contour.appendFlattened(points, static_cast<int>(kCircleSteps));
        // One point makes no pair for the loop below, so its distance is measured to a segment of
        // zero length.
        if (points.size() == 1 && distanceToSegment(points.front(), points.front(), point) <= reach)
            return true;
        for (auto a = points.begin(), b = std::next(a); b != points.end(); a = b++)
            if (distanceToSegment(*a, *b, point) <= reach)
                return true;
    }
    return false;
}

} // namespace

// Draws a cross within a circle around `centre`, which is given in the frame of `placement`. The
// two sizes are screen millimetres. The view's transform, draw mode, antialiasing and stroke are
// left changed.
void drawCentreMarker(double outer, double inner, StyledView_IF& view, const PWLocation& placement,
                      const PWPosition& centre)
{
    const double fx = viewFactor(view).x;
    const double arm = outer * fx;
    view.setTransform(placement);
    view.setAntialias(true);
    view.setDrawMode(kNormalDrawMode);
    view.setStrokeColour(stock(kDarkGrey));
    StrokeAttributes stroke = hairline(0.5 * kPointMillimetres * fx, {DashEntry{0.0, 0.0}});
    // The helper makes hairlines; with the flag off, the width of half a point, about 0.18 mm on
    // screen, decides the thickness.
    stroke.hairline = false;
    view.setStrokeAttributes(stroke);
    PWPathDef cross;
    for (const auto& [from, to] : {std::pair{PWPosition(-arm, 0), PWPosition(arm, 0)},
                                   std::pair{PWPosition(0, -arm), PWPosition(0, arm)}}) {
        PWPolyLineDef line;
        line.appendPoint(centre + from);
        line.appendPoint(centre + to);
        line.update();
        // Both arms go into one path, so the update waits until the second is in and runs once.
        cross.appendContour(line, /*update=*/false);
    }
    cross.update();
    // The cast picks the overload that strokes a path with the attributes just set on the view.
    view.portray(static_cast<const PWPath_IF&>(cross), 0);
    const PWPathDef circle = pathOf(buildEllipseContour(inner * fx, kCircleSteps, centre));
    view.portray(static_cast<const PWPath_IF&>(circle), 0);
}

// --- LEGraphicBodyController

void LEGraphicBodyController::recordChange(const LE_IF*, const PWBounds*)
{
    // The controller lives in a tool's feedback tree, which redraws it whole; a change under it
    // is no change of the document's spread.
    forgetCachedBounds();
}

// The outline's bounds in the element's own frame, without any handles; invalid when the
// controller has no element. Frames, scale handles and centre marker are placed from it.
PWBounds LEGraphicBodyController::shapeBounds() const
{
    const DE_IF* de = element();
    return de ? de->getBounds() : PWBounds();
}

PWBounds LEGraphicBodyController::getBounds() const
{
    return layout_detail::uniteChildBounds(shapeBounds(), childList(), layout_detail::BoundsKind::Plain, nullptr);
}

// Starts from the graphic's own render bounds rather than shapeBounds, so that its strokes are
// covered too, then adds the handles at their size in this view.
PWBounds LEGraphicBodyController::getRenderBounds(PWView_IF& view) const
{
    return layout_detail::uniteChildBounds(graphic().getRenderBounds(view), childList(),
                                           layout_detail::BoundsKind::Render, &view);
}

// Reports the controller in place of its graphic, followed by the handles under the point.
// suppressVisit silences only the controller's own visit; the handles are still asked with the
// visitor.
bool LEGraphicBodyController::hit(PWView_IF& view, const PWPosition& point, double& tolerance,
                                  LEVisitor_IF* visitor, bool suppressVisit)
{
    const PWBounds within = layout_detail::widenBounds(getRenderBounds(view), tolerance);
    if (!within.valid || !isPositionInBounds(within, point))
        return false;
    bool result = false;
    // A local picker catches the graphic's visit, so the caller's visitor never sees the graphic
    // itself, only this controller. The picker learns of a hit only through visits, hence the
    // false for suppressVisit in the next call.
    LEGraphicPickerForGraphicTools picker;
    graphic().hit(view, point, tolerance, &picker, /*suppressVisit=*/false);
    if (picker.getPicked()) {
        result = true;
        if (visitor && !suppressVisit)
            visitor->visit(*this);
    }
    // Asked even when the graphic was missed, because handles reach beyond the outline. Their
    // visits come after the controller's own.
    if (layout_detail::hitChildren(childList(), view, point, tolerance, visitor))
        result = true;
    return result;
}

// The graphic and this controller hang under parents of their own, so the same spread displacement
// is converted for each. The element is told last, when both stand in their new places.
void LEGraphicBodyController::moveGraphicAndSelf(const PWPosition& displacement)
{
    moveNodeBy(graphic(), displacement);
    moveNodeBy(*this, displacement);
    if (DE_IF* de = element())
        de->locationChanged();
}

// Finishes a copy made by a copy constructor, which builds no handles: clones of the children are
// appended here, in their present order.
std::unique_ptr<LE_IF> LEGraphicBodyController::withClonedChildren(std::unique_ptr<LE_IF> copy) const
{
    layout_detail::appendClonesOf(childList(), *copy);
    return copy;
}

// --- LEGraphicHandleController

LEGraphicHandleController::LEGraphicHandleController(LEGraphicControl_IF* owner, const PWPathDef& outline,
                                                     std::uint32_t strokeStyleIndex,
                                                     HandleType<FillRenderStyle> fillStyle, LE_IF& graphic,
                                                     const std::uint16_t& code, const std::uint64_t& index)
    : LEGraphicControllerImpl(graphic, code, index),
      m_owner(owner),
      m_strokeStyleIndex(strokeStyleIndex),
      m_fillStyle(fillStyle),
      m_outline(outline)
{
}

std::unique_ptr<LE_IF> LEGraphicHandleController::clone() const
{
    auto copy = std::make_unique<LEGraphicHandleController>(m_owner, m_outline, m_strokeStyleIndex, m_fillStyle,
                                                            const_cast<LE_IF&>(graphic()), handleCode(),
                                                            handleIndex());
    // The location is no constructor argument, so without this line the copy would stand at its
    // parent's origin.
    copy->setLocation(getLocation());
    return copy;
}

// Works on a copy, so m_outline stays in screen millimetres and any zoom can be served from it.
// Scaling is about the origin, which keeps the handle's anchor point where its location puts it.
PWPathDef LEGraphicHandleController::scaledOutline(const PWView_IF& view) const
{
    const ViewScale factor = viewFactor(view);
    PWPathDef scaled(m_outline);
    for (auto& contour : scaled.contours())
        scaleContour({factor.x, factor.y}, contour);
    scaled.update();
    return scaled;
}

void LEGraphicHandleController::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                        const PortrayContext&, bool cull)
{
    const PWLocation absolute = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(getRenderBounds(view), absolute))
        return;
    view.setTransform(absolute);
    const PWPathDef scaled = scaledOutline(view);
    PWRegionDef region(scaled);
    region.update();
    // Look the stroke up first: an unknown index draws nothing at all.
    const StrokeRenderStyle* stroke = RenderStylePools::instance()->strokeIndex.getObject(m_strokeStyleIndex);
    // The fill goes first and the outline over it; the other way round the fill would cover the
    // inner half of the stroke.
    view.portray(static_cast<const PWRegion_IF&>(region), m_fillStyle, false);
    view.portray(static_cast<const PWPath_IF&>(scaled), HandleType<StrokeRenderStyle>(stroke), 0);
}

PWBounds LEGraphicHandleController::getRenderBounds(PWView_IF& view) const
{
    PWBounds bounds = scaledOutline(view).bounds();
    const StrokeRenderStyle* stroke = RenderStylePools::instance()->strokeIndex.getObject(m_strokeStyleIndex);
    if (!bounds.valid)
        return bounds;
    const StrokeAttributes& attributes = stroke->strokeAttributes;
    // Room for the stroke around the outline. A hairline gets half a screen millimetre at any
    // zoom. A mitred corner can stick out by half the width times the miter limit of 10, hence 5
    // widths; other joins stay within half a width.
    const double grow = attributes.hairline ? 0.5 * viewFactor(view).x
                                            : attributes.width * (attributes.join == kMiterJoin ? 5.0 : 0.5);
    return layout_detail::widenBounds(bounds, grow);
}

bool LEGraphicHandleController::hit(PWView_IF& view, const PWPosition& point, double&, LEVisitor_IF* visitor,
                                    bool suppressVisit)
{
    // A handle is a few pixels across: a press aimed at it lands on its edge or just beside it
    // as often as inside, so it takes every press on its drawing or a little beside it, the same
    // on screen at any zoom.
    if (!withinReach(scaledOutline(view), point, kHandleReach * std::fabs(viewFactor(view).x)))
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

// Mode 1 tells the owner that the position is a displacement. The handle's own location is left
// alone; the owner places it anew after the element has changed.
void LEGraphicHandleController::moveBy(const PWPosition& displacement)
{
    if (m_owner)
        m_owner->notify(displacement, 1, handleCode(), handleIndex());
}

// Mode 0 tells the owner that the position is absolute, in spread coordinates. A handle without an
// owner ignores the move.
void LEGraphicHandleController::moveTo(const PWPosition& position)
{
    if (m_owner)
        m_owner->notify(position, 0, handleCode(), handleIndex());
}

void LEGraphicHandleController::placeHandles()
{
    if (m_owner)
        m_owner->placeHandles();
}

// To be called before the first move of a drag, so that the owner can record where it starts; the
// scale controller takes its reference corners then.
void LEGraphicHandleController::beginDrag()
{
    if (m_owner)
        m_owner->beginDrag();
}

// --- LEGraphicNodeController

LEGraphicNodeController::LEGraphicNodeController(LE_IF& graphic, LEGraphicNodeControllerHolder* holder,
                                                 const PWVertexGroupControl_IFWrapper& control,
                                                 std::int32_t controlMode, const std::uint16_t& code,
                                                 const std::uint64_t& index)
    : LEGraphicControllerImpl(graphic, code, index), m_holder(holder), m_control(control), m_controlMode(controlMode)
{
    // Subscribed before the handles are built, so a failing build has a subscription to undo,
    // which buildOrRelease does.
    subscribe(element());
    buildOrRelease(*this, [this] { buildHandles(); });
}

// Takes over the control and the holder but builds no handles; clone() appends copies of the
// present ones.
LEGraphicNodeController::LEGraphicNodeController(const LEGraphicNodeController& other)
    : LEGraphicControllerImpl(other),
      DEObserverImpl(other),
      m_holder(other.m_holder),
      m_control(other.m_control),
      m_controlMode(other.m_controlMode)
{
}

LEGraphicNodeController::~LEGraphicNodeController()
{
    // Leaving the element first means that no change of it can reach this controller while its
    // handles are being deleted.
    unsubscribeAll();
    deleteAllChildren();
}

std::unique_ptr<LE_IF> LEGraphicNodeController::clone() const
{
    std::unique_ptr<LE_IF> copy(new LEGraphicNodeController(*this));
    layout_detail::appendClonesOf(childList(), *copy);
    return copy;
}

// Inside a holder the answer is the holder's, so all of its node controllers name the same
// graphic; one standing alone names its own.
const LE_IF* LEGraphicNodeController::controlledGraphic() const
{
    return m_holder ? static_cast<const LEGraphicControl_IF*>(m_holder)->controlledGraphic() : &graphic();
}

LE_IF* LEGraphicNodeController::controlledGraphic()
{
    return m_holder ? static_cast<LEGraphicControl_IF*>(m_holder)->controlledGraphic() : &graphic();
}

const LEGraphicControl_IF* LEGraphicNodeController::ownerController() const { return m_holder; }
LEGraphicControl_IF* LEGraphicNodeController::ownerController() { return m_holder; }

// Makes one handle for each group of the control, in group order, with the group number as its
// index. updateHandles and notify both depend on that pairing.
void LEGraphicNodeController::buildHandles()
{
    deleteAllChildren();
    if (!m_control.get())
        return;
    const std::uint32_t strokeIndex = handleStrokeIndex(stock(kBlue), 1.0);
    // Control mode 1 shows orange nodes, matching the orange frame that the holder draws in that
    // mode.
    const HandleType<FillRenderStyle> nodeFill =
        handleFill(m_controlMode == 1 ? stock(kOrange) : rgb255(169, 209, 240), /*antialias=*/true);
    const HandleType<FillRenderStyle> controlFill = handleFill(rgb255(198, 160, 233), /*antialias=*/true);
    const PWPathDef nodeCircle = circleOutline(kNodeRadius);
    const PWPathDef controlCircle = circleOutline(kControlPointRadius);
    for (unsigned i = 0; i < m_control.groupCount(); ++i) {
        const bool isNode = m_control.getGroup(i).isVertex;
        const std::uint16_t code = isNode ? kNodeHandleCode : kControlPointHandleCode;
        appendChild(std::make_unique<LEGraphicHandleController>(this, isNode ? nodeCircle : controlCircle, strokeIndex,
                                                  isNode ? nodeFill : controlFill, graphic(), code,
                                                  std::uint64_t(i)));
    }
    // The handles are created at the origin and get their places only here.
    updateHandles();
}

// Walks handles and groups in step, so it may run only while there are as many handles as groups;
// refreshControl checks this before calling it.
void LEGraphicNodeController::updateHandles()
{
    if (!m_control.get())
        return;
    unsigned i = 0;
    for (auto it = getChildIterator(); !it->isAtEnd(); it->next(), ++i)
        it->current()->setLocation(PWLocation(firstPointOf(m_control.getGroup(i)), PWOrientation(0.0)));
}

void LEGraphicNodeController::refreshControl()
{
    // A control points into the outline it was made from. Putting a saved outline back (an
    // undo, a drag step starting again from the drag's first outline) makes the shape's
    // controls anew, and the copy held here would read curves that are gone.
    const DE_IF* de = m_holder ? m_holder->getDE() : element();
    // The index given at construction is the position of this controller's control in the
    // element's list, which is how the matching control is found again.
    const auto index = static_cast<std::size_t>(handleIndex());
    const PWVertexGroupControl_IF* live = de && index < de->getControlCount() ? de->getControl(index) : nullptr;
    const auto* wrapper = dynamic_cast<const PWVertexGroupControl_IFWrapper*>(live);
    // The control is gone when the list has become shorter or when its wrapper is empty. Handles
    // without a control could not move anything, so both are dropped.
    if (live == nullptr || (wrapper != nullptr && wrapper->get() == nullptr)) {
        m_control = PWVertexGroupControl_IFWrapper();
        deleteAllChildren();
        return;
    }
    // A clone is kept, because the element owns the control that `live` points to and may replace
    // it.
    m_control = PWVertexGroupControl_IFWrapper(live->clone());
    // The handles are rebuilt only when their number has changed. Otherwise the same objects stay
    // and merely move, so a drag that holds one of them can go on.
    if (getChildCount() != m_control.groupCount())
        buildHandles();
    else
        updateHandles();
}

void LEGraphicNodeController::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                      const PortrayContext& context, bool cull)
{
    const PWLocation absolute = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(getRenderBounds(view), absolute))
        return;
    view.setTransform(absolute);
    // A node with control points gets a line from group 0 to each other group. The lines are drawn
    // before the children, so the handles cover their ends.
    if (m_control.get() && m_control.groupCount() > 1) {
        view.setAntialias(true);
        view.setDrawMode(kNormalDrawMode);
        view.setStrokeColour(stock(kBlue));
        view.setStrokeAttributes(hairline(0.0, {DashEntry{0.0, 0.0}}));
        const PWPosition node = firstPointOf(m_control.getGroup(0));
        for (unsigned i = 1; i < m_control.groupCount(); ++i) {
            PWPolyLineDef line;
            line.appendPoint(node);
            line.appendPoint(firstPointOf(m_control.getGroup(i)));
            line.update();
            view.portray(static_cast<const PWPolyLine_IF&>(line), 0);
        }
    }
    layout_detail::portrayChildren(childList(), view, absolute, context, cull);
}

// Moves one group of the control to follow its handle. The index is the group number; one out of
// range, a missing element or an empty control changes nothing.
void LEGraphicNodeController::notify(const PWPosition& position, std::int32_t mode, const std::uint16_t&,
                                     const std::uint64_t& index)
{
    DE_IF* de = m_holder ? m_holder->getDE() : element();
    if (!de || !m_control.get() || index >= m_control.groupCount())
        return;
    PWLocation global;
    deLocationToGlobal(de, global);
    const double theta = global.orientation.angle;
    const unsigned group = static_cast<unsigned>(index);
    // The target must be in the element's frame. A displacement is only turned and added to the
    // group's present place. An absolute position also loses the element's origin: with an
    // unturned element at (10, 20), the position (12, 25) becomes (2, 5).
    const PWPosition target = mode == 1
                                  ? firstPointOf(m_control.getGroup(group)) + rotatedUnlessTiny(position, -theta)
                                  : rotatedUnlessTiny(position - global.position, -theta);
    // The control writes straight into the element's outline, so the refresh has to follow at
    // once, and the handles come last because they read the moved groups.
    m_control.moveGroup(group, target);
    refreshAfterShapeChange(*de);
    updateHandles();
}

// --- LEGraphicNodeControllerHolder

LEGraphicNodeControllerHolder::LEGraphicNodeControllerHolder(LE_IF& graphic, std::int32_t controlMode,
                                                             const std::uint16_t& code,
                                                             const std::uint64_t& index)
    : LEGraphicBodyController(graphic, code, index), m_controlMode(controlMode)
{
    buildOrRelease(*this, [this] { buildNodeControllers(); });
}

// One child for each control of the element. The loop index becomes the child's handle index,
// which refreshControl later uses to look the control up again, so the order must stay that of the
// element.
void LEGraphicNodeControllerHolder::buildNodeControllers()
{
    const DE_IF* de = element();
    if (!de)
        return;
    PWVertexGroupControls controls;
    de->copyControls(controls);
    for (std::size_t i = 0; i < controls.size(); ++i)
        appendChild(std::make_unique<LEGraphicNodeController>(graphic(), this, controls[i], m_controlMode,
                                                kVertexGroupHandleCode, std::uint64_t(i)));
}

std::unique_ptr<LE_IF> LEGraphicNodeControllerHolder::clone() const
{
    return withClonedChildren(std::unique_ptr<LE_IF>(new LEGraphicNodeControllerHolder(*this)));
}

PWBounds LEGraphicNodeControllerHolder::getRenderBounds(PWView_IF& view) const
{
    PWBounds bounds = LEGraphicBodyController::getRenderBounds(view);
    if (!bounds.valid)
        return bounds;
    // A straight horizontal or vertical line gets a box of 2T across it, to be hit at all.
    const double t = m_pickTolerance;
    // With T = 5, a flat line at y = 7 gets the origin 2 and the height 10, so it can be hit from
    // 2 to 12. A height of 2 lacks 3, which is added on both sides and gives 8.
    if (bounds.extents.height < t) {
        // The origin moves before the height changes, because both steps need the old height.
        bounds.origin.y -= t - bounds.extents.height;
        bounds.extents.height += 2.0 * (t - bounds.extents.height);
        bounds.updateKind();
    }
    if (bounds.extents.width < t) {
        bounds.origin.x -= t - bounds.extents.width;
        bounds.extents.width += 2.0 * (t - bounds.extents.width);
        bounds.updateKind();
    }
    // Origin and extents were edited by hand, so the centre has to be worked out again to match
    // them.
    bounds.centre = bounds.origin + PWPosition(bounds.extents.width / 2.0, bounds.extents.height / 2.0);
    return bounds;
}

void LEGraphicNodeControllerHolder::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                            const PortrayContext& context, bool cull)
{
    const PWLocation absolute = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(getRenderBounds(view), absolute))
        return;
    view.setTransform(absolute);
    // The dashed outline is drawn before the node controllers so that it runs beneath their
    // handles.
    if (const DE_IF* de = element(); de && de->getPath()) {
        strokeFrame(view, *de->getPath(), stock(m_controlMode == 1 ? kOrange : kBlue), frameDash(view));
    }
    layout_detail::portrayChildren(childList(), view, absolute, context, cull);
    const PWBounds bounds = shapeBounds();
    if (bounds.valid)
        drawCentreMarker(kMarkerOuter, kMarkerInner, view, absolute, bounds.centre);
    // Stored for getRenderBounds, which hit goes through, so the pick margin follows the zoom of
    // the last drawing: at a view scale of 2 it is 2.5. A portrayal that was culled returns
    // earlier and leaves the former value.
    m_pickTolerance = kHolderPickTolerance * viewFactor(view).x;
}

// --- LEGraphicRotateController

namespace {

// The stroke and fill common to all rotation knobs, fetched once for a build.
struct RotateHandleLook {
    std::uint32_t strokeIndex;
    HandleType<FillRenderStyle> fill;
};

RotateHandleLook rotateHandleLook()
{
    const ColourVal gold = ColourManagerBody::instance().makeRGBColour(1.0, 215.0 / 255.0, 0.0);
    return {handleStrokeIndex(stock(kBlue), 0.0), handleFill(gold, /*antialias=*/false)};
}

} // namespace

LEGraphicRotateController::LEGraphicRotateController(LE_IF& graphic, const std::uint16_t& code,
                                                     const std::uint64_t& index)
    : LEGraphicBodyController(graphic, code, index)
{
    buildOrRelease(*this, [this] { buildHandles(); });
}

// Gives four corner knobs to a graphic with an area and two end knobs to a line. Their order must
// match the places listed in placeRotateHandles.
void LEGraphicRotateController::buildHandles()
{
    const DE_IF* de = element();
    if (!de)
        return;
    const PWBounds bounds = de->getBounds();
    // A level or upright line has bounds without area. A slanting one does have an area, so it
    // takes the second test to get end knobs instead of corner knobs.
    m_lineMode = bounds.kind != PWBounds::Area || de->isStraightLine();
    const RotateHandleLook look = rotateHandleLook();
    const PWPathDef knob = circleOutline(kNodeRadius);
    if (!m_lineMode) {
        for (std::uint16_t i = 0; i < 4; ++i)
            appendChild(std::make_unique<LEGraphicHandleController>(this, knob, look.strokeIndex, look.fill, graphic(),
                                                      std::uint16_t(kCornerHandleCode0 + i), std::uint64_t(i)));
    } else {
        appendChild(std::make_unique<LEGraphicHandleController>(this, knob, look.strokeIndex, look.fill, graphic(),
                                                  std::uint16_t(kLineStartHandleCode), std::uint64_t(0)));
        appendChild(std::make_unique<LEGraphicHandleController>(this, knob, look.strokeIndex, look.fill, graphic(),
                                                  std::uint16_t(kLineEndHandleCode), std::uint64_t(1)));
    }
    placeRotateHandles();
}

void LEGraphicRotateController::placeRotateHandles()
{
    const DE_IF* de = element();
    if (!de)
        return;
    std::vector<PWPosition> places;
    if (!m_lineMode) {
        const PWBounds b = de->getBounds();
        const double x0 = b.origin.x, y0 = b.origin.y;
        const double x1 = x0 + b.extents.width, y1 = y0 + b.extents.height;
        // Counterpart of the corner codes in order: lower left, upper left, upper right, lower
        // right, with y growing upwards.
        places = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    } else if (const PWPathDef* path = de->getPath()) {
        places = {path->startPosition(), path->endPosition()};
    }
    std::size_t i = 0;
    // Stops at the shorter of the two lists. When a line has no path there are no places, and the
    // knobs stay where they are.
    for (auto it = getChildIterator(); !it->isAtEnd() && i < places.size(); it->next(), ++i)
        it->current()->setLocation(PWLocation(places[i], PWOrientation(0.0)));
}

std::unique_ptr<LE_IF> LEGraphicRotateController::clone() const
{
    return withClonedChildren(std::unique_ptr<LE_IF>(new LEGraphicRotateController(*this)));
}

void LEGraphicRotateController::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                        const PortrayContext& context, bool cull)
{
    const PWLocation absolute = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(getRenderBounds(view), absolute))
        return;
    layout_detail::portrayChildren(childList(), view, absolute, context, cull);
    // Drawing the knobs has set the view's transform to theirs, so it is set back before the frame
    // is stroked.
    view.setTransform(absolute);
    const DE_IF* de = element();
    if (!de)
        return;
    const ColourVal gold = ColourManagerBody::instance().makeRGBColour(1.0, 215.0 / 255.0, 0.0);
    // A graphic with an area gets the box that its corner knobs stand on; a line gets its own
    // path, since a box around it would touch more than its two ends.
    if (!m_lineMode)
        strokeFrame(view, rectanglePath(de->getBounds()), gold, frameDash(view));
    else if (de->getPath())
        strokeFrame(view, *de->getPath(), gold, frameDash(view));
    const PWBounds bounds = de->getBounds();
    if (bounds.valid)
        drawCentreMarker(kMarkerOuter, kMarkerInner, view, absolute, bounds.centre);
}

// --- LEGraphicScaleController

namespace {

constexpr double kPi = std::numbers::pi;

// A place on the frame and the angle that turns a marker drawn for the lower left corner or the
// left edge to fit there.
struct ScaleHandlePlace {
    PWPosition position;
    double angle;
};

/// The places of handles 0 to 7 on the rectangle from (x0, y0) to (x1, y1).
std::vector<ScaleHandlePlace> scaleHandlePlaces(double x0, double y0, double x1, double y1)
{
    // Corners are 0 to 3 from the lower left, clockwise; edges are 4 to 7 from the left,
    // clockwise. For a box from (0, 0) to (4, 2), handle 1 is at (0, 2) turned by -90 degrees, and
    // handle 6 at (4, 1) turned by -180, so its triangle points right.
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
    return {{{x0, y0}, 0.0},       {{x0, y1}, -kPi / 2}, {{x1, y1}, -kPi},     {{x1, y0}, -3 * kPi / 2},
            {{x0, cy}, 0.0},       {{cx, y1}, -kPi / 2}, {{x1, cy}, -kPi},     {{cx, y0}, -3 * kPi / 2}};
}

} // namespace

LEGraphicScaleController::LEGraphicScaleController(LE_IF& graphic, bool edgeHandles, const std::uint16_t& code,
                                                   const std::uint64_t& index)
    : LEGraphicBodyController(graphic, code, index), m_edgeHandles(edgeHandles)
{
    subscribe(element());
    // Records the corners at once, so that notify has a start box even if a handle is moved
    // without an earlier beginDrag.
    beginDrag();
    buildOrRelease(*this, [this] { buildHandles(); });
}

LEGraphicScaleController::LEGraphicScaleController(const LEGraphicScaleController& other)
    : LEGraphicBodyController(other),
      DEObserverImpl(other),
      m_edgeHandles(other.m_edgeHandles),
      m_farCorner(other.m_farCorner),
      m_origin(other.m_origin)
{
}

LEGraphicScaleController::~LEGraphicScaleController()
{
    unsubscribeAll();
    deleteAllChildren();
}

// Handles 0 to 3 are corners and 4 to 7 edges. The index selects the row of the rule table in
// notify and the child order selects the place, so both must run the same way.
void LEGraphicScaleController::buildHandles()
{
    const std::uint32_t strokeIndex = handleStrokeIndex(stock(kBlue), 1.0);
    const HandleType<FillRenderStyle> cornerFill = handleFill(rgb255(169, 209, 240), /*antialias=*/true);
    const PWPathDef corner = cornerMarker();
    for (std::uint16_t i = 0; i < 4; ++i)
        appendChild(std::make_unique<LEGraphicHandleController>(this, corner, strokeIndex, cornerFill, graphic(),
                                                  std::uint16_t(kCornerHandleCode0 + i), std::uint64_t(i)));
    if (m_edgeHandles) {
        const HandleType<FillRenderStyle> edgeFill = handleFill(rgb255(198, 160, 233), /*antialias=*/true);
        const PWPathDef edge = edgeMarker();
        for (std::uint16_t i = 4; i < 8; ++i)
            appendChild(std::make_unique<LEGraphicHandleController>(this, edge, strokeIndex, edgeFill, graphic(),
                                                      std::uint16_t(kCornerHandleCode0 + i), std::uint64_t(i)));
    }
    placeHandles();
}

// Reads the element's present bounds, not the stored drag corners. Invalid bounds leave the
// handles where they were.
void LEGraphicScaleController::placeHandles()
{
    const PWBounds b = shapeBounds();
    if (!b.valid)
        return;
    const auto places =
        scaleHandlePlaces(b.origin.x, b.origin.y, b.origin.x + b.extents.width, b.origin.y + b.extents.height);
    std::size_t i = 0;
    for (auto it = getChildIterator(); !it->isAtEnd() && i < places.size(); it->next(), ++i)
        it->current()->setLocation(PWLocation(places[i].position, PWOrientation(places[i].angle)));
}

// Takes the corners from which the next moves are measured. During the drag notify carries them
// forward itself, so this is not needed again between steps.
void LEGraphicScaleController::beginDrag()
{
    const PWBounds b = shapeBounds();
    if (!b.valid)
        return;
    m_origin = b.origin;
    m_farCorner = b.origin + PWPosition(b.extents.width, b.extents.height);
}

std::unique_ptr<LE_IF> LEGraphicScaleController::clone() const
{
    return withClonedChildren(std::unique_ptr<LE_IF>(new LEGraphicScaleController(*this)));
}

void LEGraphicScaleController::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                       const PortrayContext& context, bool cull)
{
    const PWLocation world = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(getRenderBounds(view), world))
        return;
    layout_detail::portrayChildren(childList(), view, world, context, cull);
    const PWBounds bounds = shapeBounds();
    if (!bounds.valid)
        return;
    // The children have left their own transforms on the view; the frame and the marker need the
    // controller's.
    view.setTransform(world);
    strokeFrame(view, rectanglePath(bounds), stock(kBlue), frameDash(view));
    drawCentreMarker(kMarkerOuter, kMarkerInner, view, world, bounds.centre);
}

// Scales the outline about the corner or edge opposite the moved handle. Mode 1 brings a
// displacement, any other mode an absolute position; both are first turned into the graphic's
// frame, and only the absolute one also loses the graphic's origin.
void LEGraphicScaleController::notify(const PWPosition& position, std::int32_t mode, const std::uint16_t&,
                                      const std::uint64_t& index)
{
    DE_IF* de = element();
    if (!de)
        return;
    PWLocation host;
    leLocationToGlobal(graphic(), host);
    const double angle = host.orientation.angle;
    const PWPosition p = mode == 1 ? rotatedUnlessTiny(position, -angle)
                                   : rotatedUnlessTiny(position - host.position, -angle);
    // Checked before the table of eight rows is read; an unknown index is a programming error and
    // leaves the element untouched.
    if (index > 7)
        throw Q7ProgramError("LEGraphicScaleController", "notify()", "bad switch idx");

    // The corners as they stood before this step. The members themselves are overwritten through
    // the pointers in the rules.
    const double x0 = m_origin.x, y0 = m_origin.y, x1 = m_farCorner.x, y1 = m_farCorner.y;
    // What a handle does: the anchor stays fixed, moveX and moveY tell which axes follow, d leads
    // from the anchor to the handle, and the pointers name the stored corner coordinates that move
    // along.
    struct Rule {
        PWPosition anchor;
        bool moveX, moveY;
        PWPosition d;
        double* cornerX;
        double* cornerY;
    };
    // Row 0 drags the lower left corner, so its anchor is the far corner and both parts of d are
    // negative. Row 5 is the top edge: it changes only y, against the bottom, and has no x
    // coordinate to carry.
    const Rule rules[8] = {
        {{x1, y1}, true, true, {x0 - x1, y0 - y1}, &m_origin.x, &m_origin.y},
        {{x1, y0}, true, true, {x0 - x1, y1 - y0}, &m_origin.x, &m_farCorner.y},
        {{x0, y0}, true, true, {x1 - x0, y1 - y0}, &m_farCorner.x, &m_farCorner.y},
        {{x0, y1}, true, true, {x1 - x0, y0 - y1}, &m_farCorner.x, &m_origin.y},
        {{x1, y1}, true, false, {x0 - x1, 0}, &m_origin.x, nullptr},
        {{x0, y0}, false, true, {0, y1 - y0}, nullptr, &m_farCorner.y},
        {{x0, y0}, true, false, {x1 - x0, 0}, &m_farCorner.x, nullptr},
        {{x1, y1}, false, true, {0, y0 - y1}, nullptr, &m_origin.y},
    };
    const Rule& rule = rules[index];
    // Returns the scale factor for one axis and moves the stored corner with it. With d = 10, an
    // offset of 5 gives 15 / 10 = 1.5, and so does an absolute point 15 away from the anchor. A
    // handle dragged past the anchor gives a negative factor, which mirrors the outline.
    const auto axis = [&](bool moves, double anchor, double d, double pointOrOffset, double* corner) {
        if (!moves)
            return 1.0;
        if (mode == 1) {
            double offset = pointOrOffset;
            // A factor of 0 would flatten the outline beyond recovery. With d = 10 and an offset
            // of -10, the offset becomes -10.01, the side -0.01 and the factor -0.001.
            if (std::fabs(d + offset) < 0.01)
                offset = (offset < 0 ? -0.01 : 0.01) - d;
            *corner += offset;
            return (d + offset) / d;
        }
        double v = pointOrOffset - anchor;
        // An absolute point almost on the anchor keeps the present size instead: v becomes d, the
        // factor 1, and the corner stays where it is.
        if (std::fabs(v) < 0.01)
            v = d;
        *corner = anchor + v;
        return v / d;
    };
    const double fx = axis(rule.moveX, rule.anchor.x, rule.d.x, p.x, rule.cornerX);
    const double fy = axis(rule.moveY, rule.anchor.y, rule.d.y, p.y, rule.cornerY);
    // Scaling works about the origin, so the anchor is brought there first and taken back
    // afterwards; that is what keeps it fixed.
    de->translate(-rule.anchor);
    de->scale({fx, fy});
    de->translate(rule.anchor);
    refreshAfterShapeChange(*de);
    // Has to follow the refresh, since the places are read from the element's updated bounds.
    placeHandles();
}

// --- LEImageController

namespace {

// Handle codes from 10 to 17; a code less 10 is the slot in scaleHandlePlaces.
struct ImageHandleRow {
    std::vector<std::uint16_t> corners;
    std::vector<std::uint16_t> edges;
};

/// The handles away from the side or corner the image is aligned to (y grows upwards).
ImageHandleRow imageHandleRow(int alignType)
{
    // An aligned side stays put, so it gets no handles. Top alignment leaves the lower corners 10
    // and 13 and the left, right and bottom edges 14, 16 and 17; the top edge 15 and the upper
    // corners 11 and 12 are missing.
    switch (alignType) {
    case kAlignTop: return {{10, 13}, {14, 16, 17}};
    case kAlignRight: return {{10, 11}, {14, 15, 17}};
    case kAlignBottom: return {{11, 12}, {14, 15, 16}};
    case kAlignLeft: return {{12, 13}, {15, 16, 17}};
    case kAlignTopLeft: return {{13}, {16, 17}};
    case kAlignTopRight: return {{10}, {14, 17}};
    case kAlignBottomLeft: return {{12}, {15, 16}};
    case kAlignBottomRight: return {{11}, {14, 15}};
    default: return {{10, 11, 12, 13}, {14, 15, 16, 17}};
    }
}

} // namespace

LEImageController::LEImageController(LE_IF& graphic, bool hasHandles, const std::uint16_t& code,
                                     const std::uint64_t& index)
    : LEGraphicBodyController(graphic, code, index), m_hasHandles(hasHandles)
{
    subscribe(element());
    buildOrRelease(*this, [this] { buildHandles(); });
}

LEImageController::LEImageController(const LEImageController& other)
    : LEGraphicBodyController(other),
      DEObserverImpl(other),
      m_hasHandles(other.m_hasHandles),
      m_edgeHandles(other.m_edgeHandles),
      m_alignType(other.m_alignType)
{
}

LEImageController::~LEImageController()
{
    unsubscribeAll();
    deleteAllChildren();
}

// Without the handle flag the controller still draws the image and its frames but has nothing to
// drag. The alignment is read once here and decides which handles exist.
void LEImageController::buildHandles()
{
    const DE_IF* de = element();
    if (!m_hasHandles || !de)
        return;
    const std::uint32_t strokeIndex = handleStrokeIndex(stock(kRed), 1.0);
    const HandleType<FillRenderStyle> cornerFill = handleFill(rgb255(255, 150, 150), /*antialias=*/true);
    const HandleType<FillRenderStyle> edgeFill = handleFill(rgb255(255, 200, 200), /*antialias=*/true);
    m_alignType = de->getImageAlignType();
    const ImageHandleRow row = imageHandleRow(m_alignType);
    const PWPathDef corner = cornerMarker();
    for (std::uint16_t code : row.corners)
        appendChild(std::make_unique<LEGraphicHandleController>(this, corner, strokeIndex, cornerFill, graphic(), code,
                                                  std::uint64_t(code - 10)));
    // An edge handle changes one dimension alone, which a locked aspect ratio forbids, so only the
    // corners are offered then.
    if (!de->getImageScaleAspectLocked()) {
        m_edgeHandles = true;
        const PWPathDef edge = edgeMarker();
        for (std::uint16_t code : row.edges)
            appendChild(std::make_unique<LEGraphicHandleController>(this, edge, strokeIndex, edgeFill, graphic(), code,
                                                      std::uint64_t(code - 10)));
    }
    repositionHandles();
}

void LEImageController::repositionHandles()
{
    const DE_IF* de = element();
    if (!m_hasHandles || !de)
        return;
    // Places are taken in the image's own frame, with its lower left corner at the origin;
    // getLocation supplies the offset and the turn.
    const PWExtents& size = de->getImagePlacement().extents;
    const auto places = scaleHandlePlaces(0.0, 0.0, size.width, size.height);
    for (auto it = getChildIterator(); !it->isAtEnd(); it->next()) {
        const auto* handle = dynamic_cast<const LEGraphicControl_IF*>(it->current());
        // Only some of the eight handles may exist, so the slot comes from the code and not from
        // the position in the list. A code below 10 wraps round to a huge unsigned number, and a
        // child that is no control gets the end slot; the range test skips both.
        const std::size_t slot = handle ? handle->handleCode() - 10u : places.size();
        if (slot < places.size())
            it->current()->setLocation(PWLocation(places[slot].position, PWOrientation(places[slot].angle)));
    }
}

// The image's position is stored relative to the lower left corner of the element's bounds. With
// bounds starting at (10, 10) and an offset of (2, 3), the image stands at (12, 13) in the
// element's frame.
PWLocation LEImageController::imagePlacement() const
{
    const DE_IF* de = element();
    if (!de)
        return PWLocation();
    const PWBounds bounds = de->getBounds();
    const PWLocation& image = de->getImageLocation();
    return PWLocation(bounds.origin + image.position, image.orientation);
}

// Appends the image's placement to the stored location, so everything this controller draws or
// hits is in the image's frame. It is worked out on each call and follows the element without
// being told.
PWLocation LEImageController::getLocation() const
{
    return composeLocation(LEGraphicBodyController::getLocation(), imagePlacement());
}

PWBounds LEImageController::imageRectangle() const
{
    const DE_IF* de = element();
    if (!de)
        return PWBounds();
    const PWExtents& size = de->getImagePlacement().extents;
    return PWBounds(size.width, size.height);
}

// The box of the graphic as seen from the image, the reverse of imagePlacement. With the graphic's
// corner at (10, 10) and an unturned image at (12, 13), that corner lies at (-2, -3).
PWPathDef LEImageController::frameInImageFrame() const
{
    const DE_IF* de = element();
    if (!de || !de->getBounds().valid)
        return PWPathDef();
    PWPathDef frame = rectanglePath(de->getBounds());
    const PWLocation placement = imagePlacement();
    for (auto& contour : frame.contours()) {
        // The shift is undone before the turn, because placing the image turns first and shifts
        // last; in the other order a turned image would get a displaced frame.
        translateContour(-placement.position, contour);
        if (std::fabs(placement.orientation.angle) >= kTinyAngle)
            rotateContour(PWOrientation(-placement.orientation.angle), contour);
    }
    frame.update();
    return frame;
}

std::unique_ptr<LE_IF> LEImageController::clone() const
{
    return withClonedChildren(std::unique_ptr<LE_IF>(new LEImageController(*this)));
}

// Replaces the inherited bounds, which are in the element's frame, by the image rectangle and the
// graphic's box, both in the image's frame, together with the handles.
PWBounds LEImageController::getBounds() const
{
    PWBounds bounds = imageRectangle();
    bounds.unite(frameInImageFrame().bounds());
    return layout_detail::uniteChildBounds(bounds, childList(), layout_detail::BoundsKind::Plain, nullptr);
}

PWBounds LEImageController::getRenderBounds(PWView_IF& view) const
{
    PWBounds bounds = imageRectangle();
    // The margin of 1 leaves room for the stroke of the graphic's frame, which would otherwise be
    // cut off when the frame is the outermost part.
    bounds.unite(layout_detail::widenBounds(frameInImageFrame().bounds(), 1.0));
    return layout_detail::uniteChildBounds(bounds, childList(), layout_detail::BoundsKind::Render, &view);
}

// Paints from the back: a faint copy of the whole image, the handles, a red dashed frame for the
// image, a solid blue one for the graphic, and the marker at the image's centre. The faint copy
// shows the parts that lie outside the graphic.
void LEImageController::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                const PortrayContext& context, bool cull)
{
    const PWLocation world = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(getRenderBounds(view), world))
        return;
    DE_IF* de = element();
    const PWBounds image = imageRectangle();
    if (de && de->getImage() && image.valid) {
        // The preview replaces tiling by manual placement, using the element's own image extents;
        // other fill types are passed on as they are.
        const int fill = de->getImageFillType() == kImageTile ? kImageManual : de->getImageFillType();
        // Made for this one drawing and dropped afterwards, so a changed picture, flip or size is
        // picked up the next time. It needs no culling, since the controller has already passed
        // that test.
        LERenderImage faint(std::make_unique<LELeafHost>(), de->getImage(), rectanglePath(image), fill,
                            de->getImageAlignType(), 0.25, de->getImageHorizFlip(), de->getImageVertFlip(),
                            PWLocation(), de->getImagePlacement().extents);
        view.setTransform(world);
        faint.portray(view, world, context, /*cull=*/false);
    }
    layout_detail::portrayChildren(childList(), view, world, context, cull);
    view.setTransform(world);
    if (image.valid)
        strokeFrame(view, rectanglePath(image), stock(kRed), frameDash(view));
    // Drawn even when the image has no valid rectangle; the path is simply empty if the element's
    // bounds are invalid.
    strokeFrame(view, frameInImageFrame(), stock(kBlue), 0.0);
    if (image.valid)
        drawCentreMarker(kMarkerOuter, kMarkerInner, view, world, image.centre);
}

bool LEImageController::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                            bool)
{
    const PWBounds within = layout_detail::widenBounds(getRenderBounds(view), tolerance);
    if (!within.valid || !isPositionInBounds(within, point))
        return false;
    bool result = false;
    // The image's rectangle counts here, not the graphic's outline as in the inherited hit, so
    // parts of the image outside the graphic can be grabbed too. A point that is only within the
    // graphic's frame is no hit unless a handle takes it.
    const PWBounds image = layout_detail::widenBounds(imageRectangle(), tolerance);
    if (image.valid && isPositionInBounds(image, point)) {
        result = true;
        // The image area always reports the controller, whatever the caller asked.
        if (visitor)
            visitor->visit(*this);
    }
    if (layout_detail::hitChildren(childList(), view, point, tolerance, visitor))
        result = true;
    return result;
}

// --- the factory the portrayal's builders use

namespace {

// Holds no state, so one instance can serve any number of callers. Each call builds a new
// controller, handles included, and gives its ownership to the caller; an exception from a build
// passes through.
class ToolsGraphicControllerFactory : public GraphicControllerFactory_IF {
public:
    std::unique_ptr<LEGraphicControl_IF> makeScaleController(LE_IF& graphic, bool edgeHandles,
                                                             const std::uint16_t& code,
                                                             const std::uint64_t& index) override
    {
        // Without edgeHandles only the four corners can be dragged, so both dimensions change
        // together in a drag.
        return std::make_unique<LEGraphicScaleController>(graphic, edgeHandles, code, index);
    }
    std::unique_ptr<LEGraphicControl_IF> makeRotateController(LE_IF& graphic, const std::uint16_t& code,
                                                              const std::uint64_t& index) override
    {
        return std::make_unique<LEGraphicRotateController>(graphic, code, index);
    }
    std::unique_ptr<LEGraphicControl_IF> makeImageController(LE_IF& graphic, bool hasHandles,
                                                             const std::uint16_t& code,
                                                             const std::uint64_t& index) override
    {
        return std::make_unique<LEImageController>(graphic, hasHandles, code, index);
    }
    std::unique_ptr<LEGraphicControl_IF> makeNodeControllerHolder(LE_IF& graphic, std::int32_t controlMode,
                                                                  const std::uint16_t& code,
                                                                  const std::uint64_t& index) override
    {
        return std::make_unique<LEGraphicNodeControllerHolder>(graphic, controlMode, code, index);
    }
};

} // namespace

std::shared_ptr<GraphicControllerFactory_IF> makeGraphicControllerFactory()
{
    return std::make_shared<ToolsGraphicControllerFactory>();
}

} // namespace Q7_NS
