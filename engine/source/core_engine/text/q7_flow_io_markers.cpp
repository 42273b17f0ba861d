/*
 * Draws the port boxes of a selected graphic that holds flow text, by wrapping the selection's own
 * layout node. Each wrapper places its two markers and rereads the overflow state whenever it is
 * portrayed, then draws the markers and last the wrapped node. Links to neighbouring containers,
 * by contrast, are read once, in the constructors. The bounds methods place nothing themselves:
 * they use the marker locations left by the latest placement.
 */
#include "core_engine/text/q7_flow_io_markers.h"

#include "core_engine/render/q7_render_context.h"
#include "core_engine/text/q7_le_layout_container_if.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/render/q7_styled_view_if.h"
#include "core_engine/styles/q7_colour.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

// The sign's corners are single-precision constants.
constexpr double kNear = static_cast<double>(0.7f);
// With kNear this leaves 0.7 free on either side of the 3-unit box, so both signs are centred on
// kMiddle: 0.7 and 2.3 each lie 0.8 from 1.5, give or take float rounding.
constexpr double kFar = static_cast<double>(2.3f);
constexpr double kMiddle = 1.5;

// The values are indices that stock() hands to the colour manager unchanged, so they have to stay
// in step with its stock colours.
enum StockColour : int { kWhite = 0, kDarkGrey = 19, kRed = 21, kGreen = 22, kOrange = 28 };

PWPolyLineDef polyLineThrough(std::initializer_list<PWPosition> points, double sx, double sy)
{
    PWPolyLineDef line;
    for (const PWPosition& p : points)
        line.appendPoint(PWPosition(p.x * sx, p.y * sy));
    line.update();
    return line;
}

// Each call adds a contour of its own, which is what keeps the two strokes of the plus from being
// joined.
void appendPolyLine(PWPathDef& path, const PWPolyLineDef& line, bool closed)
{
    PWContourDef contour;
    contour.appendCurve(line, /*join=*/false);
    contour.setClosed(closed);
    contour.update();
    path.appendContour(contour, /*update=*/true);
}

/// The box, kBoxSize square, scaled by (sx, sy).
PWPolyLineDef boxOutline(double sx, double sy)
{
    const double s = LEFlowIOMarker::kBoxSize;
    // The first corner is repeated at the end because m_box is kept as a bare polyline, without
    // the closed flag that a contour would add.
    return polyLineThrough({{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}}, sx, sy);
}

// Two open strokes crossing at (1.5, 1.5) before scaling; they enclose no area, so this sign is
// stroked, never filled.
PWPathDef plusSign(double sx, double sy)
{
    PWPathDef path;
    appendPolyLine(path, polyLineThrough({{kNear, kMiddle}, {kFar, kMiddle}}, sx, sy), /*closed=*/false);
    appendPolyLine(path, polyLineThrough({{kMiddle, kNear}, {kMiddle, kFar}}, sx, sy), /*closed=*/false);
    return path;
}

// The upright side is at x = 0.7 and the tip at (2.3, 1.5), so the triangle points to the right on
// in-ports and out-ports alike.
PWPathDef triangleSign(double sx, double sy)
{
    PWPathDef path;
    appendPolyLine(path, polyLineThrough({{kNear, kNear}, {kNear, kFar}, {kFar, kMiddle}, {kNear, kNear}}, sx, sy),
                   /*closed=*/true);
    return path;
}

PWRegionDef regionOf(const PWPath_IF& path)
{
    PWRegionDef region(path);
    region.update();
    return region;
}

FillAttributes flatFill()
{
    FillAttributes attributes;
    attributes.kind = kFlatFill;
    attributes.primaryAlpha = 1.0;
    attributes.secondaryAlpha = 1.0;
    attributes.fillRule = kEvenOddRule;
    attributes.gradientAngle = 0.0;
    return attributes;
}

StrokeAttributes hairline()
{
    StrokeAttributes attributes;
    attributes.hairline = true;
    attributes.width = 0.0;
    attributes.alpha = 1.0;
    attributes.dash.phase = 0.0;
    attributes.dash.entries = {DashEntry{0.0, 0.0}};
    attributes.cap = kButtCap;
    attributes.join = kMiterJoin;
    attributes.miterLimit = 10.0;
    return attributes;
}

const ColourVal& stock(int index)
{
    return ColourManagerBody::instance().getStockColour(index);
}

/// Whether the layout node registered in the flow for the container carries the flow's
/// overflow marker.
bool overflowsAt(LayoutContainer_IF& container)
{
    // A container without a flow, without a registered node, or whose node is no layout container
    // counts as not overflowing.
    Flow* flow = container.flow();
    LE_IF* node = flow ? flow->getFlowContainer(&container) : nullptr;
    const LELayoutContainer_IF* layoutNode = node ? layoutContainerNodeOf(*node) : nullptr;
    return layoutNode && layoutNode->hasOverflowMarker();
}

/// The bounds of a marker placed by its location (of the given kind: plain or drawn).
PWBounds placedBounds(const LEFlowIOMarker& marker, PWView_IF* view)
{
    // A marker's bounds start at its own origin; its location carries them into the wrapped node's
    // frame, where they can be united with that node's bounds.
    const PWBounds bounds = view ? marker.getRenderBounds(*view) : marker.getBounds();
    return transformBounds(bounds, marker.getLocation());
}

/// The wrapped node's bounds with both port markers placed on it: drawn bounds when a view is
/// given, plain bounds otherwise.
PWBounds boundsWithPorts(const LE_IF& wrapped, const LEFlowIOMarker& in, const LEFlowIOMarker& out, PWView_IF* view)
{
    // Both boxes are counted even when a marker shows nothing, so the result can be larger than
    // what is drawn.
    PWBounds bounds = view ? wrapped.getRenderBounds(*view) : wrapped.getBounds();
    bounds.unite(placedBounds(in, view));
    bounds.unite(placedBounds(out, view));
    return bounds;
}

/// Draws both port markers in the wrapped node's frame, then the wrapped node itself.
void portrayWithPorts(LE_IF& wrapped, LEFlowIOMarker& in, LEFlowIOMarker& out, StyledView_IF& view,
                      const PWLocation& parentLocation, const PortrayContext& context, bool cull)
{
    const PWLocation location = composeLocation(parentLocation, wrapped.getLocation());
    // The test covers the union, so a port box reaching beyond the wrapped node is still drawn
    // when only the box is in view.
    if (cull && !view.isVisible(boundsWithPorts(wrapped, in, out, &view), location))
        return;
    in.portray(view, location, context, cull);
    out.portray(view, location, context, cull);
    // The wrapped node gets the parent's location, not the composed one, because a node adds its
    // own location while portraying; the markers are placed relative to the wrapped node and so
    // take the composed one.
    wrapped.portray(view, parentLocation, context, cull);
}

} // namespace

// ---- one marker ----

LEFlowIOMarker::LEFlowIOMarker(bool isInPort, bool isLinked) : m_isInPort(isInPort), m_isLinked(isLinked)
{
    buildMarkerGeometry();
}

std::unique_ptr<LE_IF> LEFlowIOMarker::clone() const
{
    throw Q7NotImplementedError("LEFlowIOMarker", "clone()", "not supported");
}

// Sets up the unscaled shapes behind the plain bounds and the accessors; portray makes its own
// scaled ones. The symbol is cleared first so that a marker with neither state ends up without
// one, and overflow wins over a link. setShowsOverflow only stores the flag, so this has to be
// called after it.
void LEFlowIOMarker::buildMarkerGeometry()
{
    m_symbol = PWPathDef();
    m_box = boxOutline(1.0, 1.0);
    if (m_showsOverflow)
        m_symbol = plusSign(1.0, 1.0);
    else if (m_isLinked)
        m_symbol = triangleSign(1.0, 1.0);
}

PWBounds LEFlowIOMarker::getRenderBounds(PWView_IF& view) const
{
    // The box is drawn kBoxSize canvas millimetres wide whatever the zoom, so what it covers
    // in the view follows the view's scale, not the box's own units.
    const ViewScale scale = view.getInverseScale();
    // With an inverse scale of 0.5 the box is 1.5 units wide in the view and is widened by 0.25.
    const PWBounds drawn = boxOutline(scale.x, scale.y).bounds();
    return layout_detail::widenBounds(drawn, 0.5 * scale.x);
}

void LEFlowIOMarker::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext&, bool cull)
{
    if (!isShown())
        return;
    const PWLocation location = composeLocation(parentLocation, getLocation());
    if (cull && !view.isVisible(getRenderBounds(view), location))
        return;
    // The transform carries the location only. The zoom is cancelled in the points instead, by
    // building every shape below with the inverse scale.
    view.setTransform(location);
    const ViewScale scale = view.getInverseScale();
    const PWPolyLineDef box = boxOutline(scale.x, scale.y);
    PWPathDef boxPath;
    appendPolyLine(boxPath, box, /*closed=*/true);

    // Overflow overrides the port's own colour. Fill, outline and sign are painted in that order,
    // as each would otherwise be covered by the one after it.
    const int boxFill = m_showsOverflow ? kWhite : (m_isInPort ? kGreen : kOrange);
    view.setAntialias(true);
    view.setDrawMode(kNormalDrawMode);
    view.setFillAttributes(flatFill());
    view.setFillColour(stock(boxFill));
    view.portray(regionOf(boxPath), false);

    // The overflow box and plus are drawn without antialiasing so that they stay crisp at
    // their small size.
    view.setAntialias(!m_showsOverflow);
    view.setDrawMode(kNormalDrawMode);
    view.setStrokeAttributes(hairline());
    view.setStrokeColour(stock(m_showsOverflow ? kRed : kDarkGrey));
    view.portray(boxPath, 0);

    if (m_showsOverflow) {
        view.setAntialias(false);
        view.setDrawMode(kNormalDrawMode);
        view.setStrokeAttributes(hairline());
        view.setStrokeColour(stock(kRed));
        view.portray(plusSign(scale.x, scale.y), 0);
        // A linked out-port that overflows shows the plus alone, without the triangle.
        return;
    }
    // Only linked markers get here: isShown() has turned away those with neither state, and the
    // overflowing ones have returned.
    view.setAntialias(true);
    view.setDrawMode(kNormalDrawMode);
    view.setFillAttributes(flatFill());
    view.setFillColour(stock(kDarkGrey));
    view.portray(regionOf(triangleSign(scale.x, scale.y)), false);
}

// ---- text frames ----

LEBoundedFlowIOMarker::LEBoundedFlowIOMarker(std::unique_ptr<LE_IF> wrapped, DEGraphic& graphic)
    : LE_IFWrapper(std::move(wrapped)),
      m_graphic(&graphic),
      m_in(/*isInPort=*/true, graphic.getGraphic() && graphic.getBoundedLayoutContainer()->hasPrevious()),
      m_out(/*isInPort=*/false, graphic.getGraphic() && graphic.getBoundedLayoutContainer()->hasNext())
{
}

std::unique_ptr<LE_IF> LEBoundedFlowIOMarker::clone() const
{
    throw Q7NotImplementedError("LEBoundedFlowIOMarker", "clone()", "not supported");
}

// Without a graphic there is no container to ask, so the markers keep their last place and state.
void LEBoundedFlowIOMarker::placeMarkers(double inverseScale)
{
    if (!m_graphic->getGraphic())
        return;
    const PWBounds frame = m_graphic->getBounds();
    // Invalid bounds leave the markers where they were, but the overflow state is still read
    // below.
    if (frame.valid) {
        // A marker's origin is the lower left corner of its box, so the side is taken off the top
        // for the in-port and off the right for the out-port. For a frame at (10, 20) measuring
        // 100 by 50 and an inverse scale of 0.5, the side is 1.5, the in-port goes to (10, 68.5)
        // and the out-port to (108.5, 20).
        const double side = LEFlowIOMarker::kBoxSize * inverseScale;
        const double left = frame.origin.x;
        const double bottom = frame.origin.y;
        const double right = left + frame.extents.width;
        const double top = bottom + frame.extents.height;
        m_in.setLocation(PWLocation(PWPosition(left, top - side), PWOrientation(0.0)));
        m_out.setLocation(PWLocation(PWPosition(right - side, bottom), PWOrientation(0.0)));
    }
    // Only the out-port is ever told about overflow; the in-port's flag stays false.
    m_out.setShowsOverflow(overflowsAt(*m_graphic->getBoundedLayoutContainer()));
    m_out.buildMarkerGeometry();
}

void LEBoundedFlowIOMarker::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                    const PortrayContext& context, bool cull)
{
    // Placement comes first because the cull test in portrayWithPorts already uses the marker
    // locations.
    placeMarkers(view.getInverseScale().x);
    portrayWithPorts(wrapped(), m_in, m_out, view, parentLocation, context, cull);
}

PWBounds LEBoundedFlowIOMarker::getBounds() const
{
    return boundsWithPorts(wrapped(), m_in, m_out, nullptr);
}

PWBounds LEBoundedFlowIOMarker::getRenderBounds(PWView_IF& view) const
{
    return boundsWithPorts(wrapped(), m_in, m_out, &view);
}

// ---- text paths ----

LEPathFlowIOMarker::LEPathFlowIOMarker(std::unique_ptr<LE_IF> wrapped, DEGraphic& graphic)
    : LE_IFWrapper(std::move(wrapped)),
      m_graphic(&graphic),
      m_in(/*isInPort=*/true, graphic.getGraphic() && graphic.getPathLayoutContainer()->hasPrevious()),
      m_out(/*isInPort=*/false, graphic.getGraphic() && graphic.getPathLayoutContainer()->hasNext())
{
    // Places along a path do not depend on the zoom, so the bounds can include the markers before
    // the first portray. Overflow is not read until placeMarkers().
    positionMarkers();
}

std::unique_ptr<LE_IF> LEPathFlowIOMarker::clone() const
{
    throw Q7NotImplementedError("LEPathFlowIOMarker", "clone()", "not supported");
}

void LEPathFlowIOMarker::positionMarkers()
{
    // Without a graphic, an outline or any length there is no point to stand on, and the markers
    // keep their previous locations.
    const PWPathDef* outline = m_graphic->getGraphic() ? m_graphic->getOutline() : nullptr;
    if (!outline || !outline->hasLength())
        return;
    const PathLayoutContainer& container = *std::as_const(*m_graphic).getPathLayoutContainer();
    m_in.setLocation(outline->locationAtDistance(container.startDist()));
    // The end distance is measured back from the path's end: on a path 100 long with a start
    // distance of 5 and an end distance of 10, the markers stand at 5 and 90.
    m_out.setLocation(outline->locationAtDistance(outline->length() - container.endDist()));
}

void LEPathFlowIOMarker::placeMarkers()
{
    positionMarkers();
    if (!m_graphic->getGraphic())
        return;
    // Read even when the outline had no length and the markers were not moved.
    m_out.setShowsOverflow(overflowsAt(*m_graphic->getPathLayoutContainer()));
    m_out.buildMarkerGeometry();
}

void LEPathFlowIOMarker::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                 const PortrayContext& context, bool cull)
{
    placeMarkers();
    portrayWithPorts(wrapped(), m_in, m_out, view, parentLocation, context, cull);
}

PWBounds LEPathFlowIOMarker::getBounds() const
{
    return boundsWithPorts(wrapped(), m_in, m_out, nullptr);
}

PWBounds LEPathFlowIOMarker::getRenderBounds(PWView_IF& view) const
{
    return boundsWithPorts(wrapped(), m_in, m_out, &view);
}

} // namespace Q7_NS
