/*
 * Maps world geometry onto a canvas measured in millimetres and forwards drawing, clipping and
 * state to it. The mapping chains the inverse of the view's location with the current transform,
 * then multiplies by a scale taken from the sizes of canvas and view. Lengths such as stroke
 * widths, text sizes and shadow offsets are kept unscaled here and sent scaled, so they must be
 * sent again when the scale changes. beginDrawing prepares the canvas, derives the mapping and
 * sends that state. Without a canvas, drawing does nothing and most getters fall back to defaults.
 */
#include "core_engine/render/q7_view_2d.h"

#include "core_engine/render/q7_canvas_if.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_iterators.h"
#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_curve.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/styles/q7_colour.h"

#include <cmath>
#include <list>

namespace Q7_NS {

namespace {

constexpr int kBlackStockColour = 1;

PWPosition rotate(const PWPosition& v, double angle)
{
    // Tiny angles count as none, so views that are not rotated keep their coordinates free of
    // rounding from sine and cosine.
    if (std::fabs(angle) < kPWTolerance)
        return v;
    return v.rotated(angle);
}

PWPosition times(const ViewScale& s, const PWPosition& p) { return PWPosition(s.x * p.x, s.y * p.y); }

// Builds the view's own rectangle from its size: 400 x 200 gives the centre (200, 100).
PWBounds boundsOfExtents(const PWExtents& extents)
{
    PWBounds bounds;
    bounds.valid = true;
    bounds.extents = extents;
    bounds.centre = PWPosition(0.5 * extents.width, 0.5 * extents.height);
    bounds.updateKind();
    return bounds;
}

/// The bounds moved, their centre with them, and their kind recomputed.
PWBounds moved(PWBounds bounds, const PWPosition& offset)
{
    bounds.origin += offset;
    bounds.centre += offset;
    bounds.updateKind();
    return bounds;
}

/// Maps every vertex group once: points shared by adjacent curves stay identical.
template <class Shape, class Map>
void mapControllers(Shape& shape, const Map& map)
{
    std::list<PWVertexGroup> groups;
    shape.getControllers(groups);
    // A group holds pointers to points that must stay coincident. Mapping the first and writing
    // the result to all of them keeps joints closed, and a shared point is not mapped twice. The
    // pointers lead into the shape, which has to be updated by the caller afterwards.
    for (PWVertexGroup& group : groups) {
        if (group.points.empty())
            continue;
        const PWPosition mapped = map(*group.points.front());
        for (PWPosition* point : group.points)
            *point = mapped;
    }
}

/// Through the curve's own point iterator: indexed access may read a cache that the next
/// update rebuilds from the points.
template <class Map>
void mapPoints(PWCurve_IF& curve, const Map& map)
{
    for (std::unique_ptr<IterRW_IF<PWPosition>> it = curve.pointsRW(); !it->isAtEnd(); it->next())
        it->current() = map(it->current());
}

bool sameShadow(const ShadowAttributes& a, const ShadowAttributes& b)
{
    // Compares exactly, without a tolerance: the slightest difference makes beginShadow open a new
    // group.
    return a.colour == b.colour && a.alpha == b.alpha && a.blur == b.blur && a.offset.x == b.offset.x &&
           a.offset.y == b.offset.y;
}

// Has static lifetime because getCanvasExtents returns a reference, which must remain valid when
// there is no canvas.
const PWExtents kNoExtents;

} // namespace

// Applies b first, then a: b's position is turned by a's angle and added to a's position, and the
// angles add up. Without rotation, (10, 20) and (5, 5) give (15, 25).
PWLocation composeLocations(const PWLocation& a, const PWLocation& b)
{
    return PWLocation(a.position + rotate(b.position, a.orientation.angle),
                      PWOrientation(a.orientation.angle + b.orientation.angle));
}

// Undoes a location, so composing the two gives position zero and angle zero. The negated position
// has to be turned by the negated angle too, because composition rotates before it adds.
PWLocation inverseLocation(const PWLocation& a)
{
    const double angle = -a.orientation.angle;
    return PWLocation(rotate(-a.position, angle), PWOrientation(angle));
}

// Does not derive the mapping, which depends on the canvas size: beginDrawing does that once the
// canvas is prepared.
View2D::View2D(std::unique_ptr<Canvas_IF> canvas, const ViewScale& extentsFactor)
    : m_canvas(std::move(canvas)), m_extentsFactor(extentsFactor)
{
    // A solid line is one dash entry whose on length is 0.
    m_strokeAttributes.dash.entries = {DashEntry{0.0, 0.0}};
    m_shadow.colour = ColourManagerBody::instance().getStockColour(kBlackStockColour);
}

View2D::~View2D() = default;

// ---------------------------------------------------------------------------------------------
// Passes and mapping

void View2D::activate()
{
    if (!m_canvas)
        return;
    m_canvas->activate();
    // Sent on every activation, so scale changes made outside a pass, as by setExtentsFactor,
    // reach the canvas here.
    applyScaledState();
}

void View2D::deactivate()
{
    if (m_canvas)
        m_canvas->deactivate();
}

bool View2D::isPrepared() const { return m_canvas && m_canvas->isPrepared(); }

bool View2D::beginDrawing()
{
    // Preparation comes first because deriveMapping reads the canvas extents.
    if (!m_canvas || !m_canvas->prepare())
        return false;
    deriveMapping();
    applyScaledStateInPass();
    return true;
}

void View2D::updateMapping()
{
    if (!m_canvas)
        return;
    // The canvas refreshes its own mapping first, since the view's extents and scale are computed
    // from the canvas extents.
    m_canvas->updateMapping();
    deriveMapping();
    applyScaledStateInPass();
}

// isPrepared also covers the missing canvas, so the pointer is safe to use on the right.
bool View2D::canDraw() const { return isPrepared() && m_canvas->canDraw(); }

// Destroys the previous canvas. Extents and scale keep their old values until the mapping is
// derived again, for instance by beginDrawing.
void View2D::setCanvas(std::unique_ptr<Canvas_IF> canvas) { m_canvas = std::move(canvas); }

// Moves the view without changing its size or scale, so no stroke, text or shadow state has to be
// sent again.
void View2D::setLocation(const PWLocation& location)
{
    m_location = location;
    deriveFromLocation();
}

PWPosition View2D::getCentre() const { return m_bounds.centre + m_location.position; }

void View2D::setExtents(const PWExtents&)
{
    deriveMapping();
    applyScaledStateInPass();
}

const PWExtents& View2D::getCanvasExtents() const { return m_canvas ? m_canvas->getExtents() : kNoExtents; }

void View2D::setExtentsFactor(const ViewScale& factor)
{
    // The factor is world size per canvas size: with 2, a canvas of 200 x 100 mm shows 400 x 200
    // mm of world. Only the mapping is derived here; the scaled state follows at the next
    // activate, beginDrawing or updateMapping.
    m_extentsFactor = factor;
    deriveMapping();
}

// Works from the canvas outwards, and the order matters: extents first, then the bounds built from
// them, then locations and scales.
void View2D::deriveMapping()
{
    const PWExtents& canvasExtents = getCanvasExtents();
    m_extents = PWExtents(canvasExtents.width * m_extentsFactor.x, canvasExtents.height * m_extentsFactor.y);
    m_bounds = boundsOfExtents(m_extents);
    deriveFromLocation();
}

void View2D::deriveFromLocation()
{
    // The location places the origin of the view's rectangle, which is always (0, 0).
    m_inverseLocation = inverseLocation(m_location);
    // Cached so that toCanvas needs one rotation per point. It depends on both location and
    // transform, so setTransform recomputes it as well.
    m_mapping = composeLocations(m_inverseLocation, m_transform);
    deriveScales();
}

void View2D::deriveScales()
{
    // Reset first, so that a division by zero below leaves 1 and not the scale of an earlier
    // canvas.
    m_scale = ViewScale();
    m_inverseScale = ViewScale();
    const PWExtents& canvasExtents = getCanvasExtents();
    // An empty canvas or view has no scale: keep 1 for whatever could not be computed.
    try {
        // With a canvas of 200 x 100 and a view of 400 x 200 the scale is 0.5 on both axes and the
        // inverse is 2.
        const auto scale = canvasExtents / m_extents;
        m_scale = ViewScale{scale.first, scale.second};
        const auto inverse = m_extents / canvasExtents;
        m_inverseScale = ViewScale{inverse.first, inverse.second};
    } catch (const Q7DivideByZeroError&) {
    }
}

void View2D::applyScaledStateInPass()
{
    if (!m_canvas)
        return;
    // Activates the canvas itself and not through activate(), which would send the scaled state a
    // second time.
    m_canvas->activate();
    applyScaledState();
    m_canvas->deactivate();
}

// Expects a canvas that is present and active: activate and applyScaledStateInPass see to both.
void View2D::applyScaledState()
{
    m_canvas->setStrokeAttributes(scaled(m_strokeAttributes));
    m_canvas->setTextAttributes(scaled(m_textAttributes));
    m_canvas->setShadow(scaled(m_shadow));
}

StrokeAttributes View2D::scaled(const StrokeAttributes& attributes) const
{
    StrokeAttributes result = attributes;
    // A hairline keeps its width at any scale, while its dash lengths are scaled like those of
    // other strokes.
    if (!result.hairline)
        result.width *= m_scale.x;
    result.dash = attributes.dash.scaled(m_scale.x);
    return result;
}

GlyphRenderAttributes View2D::scaled(const GlyphRenderAttributes& attributes) const
{
    GlyphRenderAttributes result = attributes;
    // Both sides use the horizontal scale, so letters keep their proportions even when the two
    // extents factors differ.
    result.size = PWExtents(attributes.size.width * m_scale.x, attributes.size.height * m_scale.x);
    return result;
}

ShadowAttributes View2D::scaled(const ShadowAttributes& shadow) const
{
    ShadowAttributes result = shadow;
    result.blur *= m_scale.x;
    result.offset = shadow.offset * m_scale.x;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Coordinates

PWPosition View2D::deviceToWorld(const PWPosition& device) const
{
    const PWPosition millimetres = m_canvas ? m_canvas->deviceToMillimetres(device) : device;
    // Reverses worldToCanvas step by step: to millimetres, to view size, then rotation and
    // position. With scale 0.5 and the view at (10, 20) unrotated, the canvas point (10, 15)
    // becomes (20, 30) and then (30, 50). Without a canvas, device values are taken as
    // millimetres.
    return m_location.position + rotate(times(m_inverseScale, millimetres), m_location.orientation.angle);
}

PWPosition View2D::deviceExtentToWorld(const PWPosition& device) const
{
    // An extent is a size and not a place, so the view's position and rotation are left out.
    return times(m_inverseScale, m_canvas ? m_canvas->deviceExtentToMillimetres(device) : device);
}

PWPosition View2D::worldToCanvas(const PWPosition& world) const
{
    // Takes true world coordinates and ignores the transform, unlike toCanvas. With the view at
    // (10, 20) and scale 0.5, the world point (30, 50) lands at (10, 15).
    return times(m_scale, m_inverseLocation.position + rotate(world, m_inverseLocation.orientation.angle));
}

PWPosition View2D::worldToDevice(const PWPosition& world) const
{
    const PWPosition canvas = worldToCanvas(world);
    return m_canvas ? m_canvas->millimetresToDevice(canvas) : canvas;
}

// The world length covered by one device unit along x, useful for turning a pixel tolerance into a
// world one.
double View2D::getDeviceScale() const { return deviceExtentToWorld(PWPosition(1.0, 0.0)).x; }

void View2D::setTransform(const PWLocation& placement)
{
    m_transform = placement;
    // The scale does not depend on the transform, so this is cheap enough to call for every object
    // and needs no resend of state.
    m_mapping = composeLocations(m_inverseLocation, m_transform);
}

// Maps a point given in the coordinates of the current transform. With the view at (10, 20), the
// transform at (5, 5) and scale 0.5, the point (25, 35) moves by (-5, -15) to (20, 20) and ends at
// (10, 10).
PWPosition View2D::toCanvas(const PWPosition& point) const
{
    return times(m_scale, m_mapping.position + rotate(point, m_mapping.orientation.angle));
}

PWLocation View2D::canvasPlacement() const
{
    // For glyphs and images, which the canvas places itself: the position is scaled here, the
    // rotation is passed on, and sizes travel separately.
    return PWLocation(times(m_scale, m_mapping.position), m_mapping.orientation);
}

bool View2D::isVisible(const PWBounds& bounds, const PWLocation& placement) const
{
    PWBounds box = bounds;
    box.valid = true; // the valid flag is not consulted
    // Brings the box into the view's own coordinates, where both m_bounds and m_clipBounds are
    // kept. The placement is a parameter, so a box can be tested without changing the current
    // transform.
    const PWBounds b = transformBounds(box, composeLocations(m_inverseLocation, placement));
    const PWBounds& test = m_clipping ? m_clipBounds : m_bounds;
    // Boxes that merely touch count as visible, so an object with no height or width on the edge
    // is not lost.
    return b.origin.y <= test.origin.y + test.extents.height && test.origin.y <= b.origin.y + b.extents.height &&
           b.origin.x <= test.origin.x + test.extents.width && test.origin.x <= b.origin.x + b.extents.width;
}

// ---------------------------------------------------------------------------------------------
// Clipping

bool View2D::setClipBounds(const PWBounds& bounds)
{
    // Clips do not nest: while one is set, a second call returns false and leaves the first in
    // force. clearClipBounds has to come in between.
    if (m_clipping)
        return false;
    // Only the location's position is taken off: the view angle is not applied.
    m_clipBounds = intersectBounds(m_bounds, moved(bounds, -m_location.position));
    // An intersection without area, such as a clip that only touches the view's edge, sets no
    // clip, and the caller learns it from the result.
    if (!m_clipBounds.valid || m_clipBounds.kind != PWBounds::Area)
        return false;
    m_clipping = true;
    // Taken before the margin is added, so the canvas clips at the exact rectangle. With scale 0.5
    // and a view-local clip at (50, 50) of 100 x 40, the canvas gets (25, 25) to (75, 45), while
    // culling uses (49, 49) with 102 x 42.
    const PWPosition origin = times(m_scale, m_clipBounds.origin - m_bounds.origin);
    const PWPosition far = origin + times(m_scale, PWPosition(m_clipBounds.extents.width, m_clipBounds.extents.height));
    // Culling keeps a millimetre more on every side than the canvas clips, so objects whose
    // edges lie on the clip are still drawn.
    m_clipBounds.origin -= PWPosition(1.0, 1.0);
    m_clipBounds.extents = PWExtents(m_clipBounds.extents.width + 2.0, m_clipBounds.extents.height + 2.0);
    m_clipBounds.updateKind();
    if (!m_canvas)
        return true;
    const bool antialias = m_canvas->getAntialias();
    // The clip is set without antialiasing, and the canvas gets its former setting back
    // afterwards, so callers see no change.
    m_canvas->setAntialias(false);
    PWRegionDef clip{PWPathDef(PWBounds(origin, far))};
    clip.update();
    m_canvas->setClippingRegion(clip);
    m_canvas->setAntialias(antialias);
    return true;
}

void View2D::clearClipBounds()
{
    if (!m_clipping)
        return;
    m_clipping = false;
    // Undoes the one region set by setClipBounds. The test of m_clipping above keeps the calls
    // paired when no clip was set.
    if (m_canvas)
        m_canvas->restoreClippingRegion();
}

PWBounds View2D::getClipBounds() const
{
    if (!m_clipping)
        return PWBounds();
    // Returns the rectangle used for culling, margin included, moved back by the view's position.
    // A view-local clip at (50, 50) of 100 x 40 in a view at (100, 0) is reported at (149, 49)
    // with 102 x 42.
    return moved(m_clipBounds, m_location.position);
}

void View2D::setClippingRegion(const PWRegion_IF& region, bool antialias)
{
    if (!m_canvas)
        return;
    // The caller's region is const and stays in its own coordinates, so a copy is mapped. It is
    // read relative to the current transform.
    std::unique_ptr<PWRegionDef> mapped = region.clone();
    mapControllers(mapped->path(), [this](const PWPosition& p) { return toCanvas(p); });
    mapped->update();
    const bool previous = m_canvas->getAntialias();
    // Changes the setting for the clip alone and puts it back below, skipping both calls when
    // nothing differs.
    if (previous != antialias)
        m_canvas->setAntialias(antialias);
    m_canvas->setClippingRegion(*mapped);
    if (previous != antialias)
        m_canvas->setAntialias(previous);
}

void View2D::restoreClippingRegion()
{
    if (m_canvas)
        m_canvas->restoreClippingRegion();
}

// ---------------------------------------------------------------------------------------------
// State passed through, and the scaled state

void View2D::setAlpha(const double& alpha)
{
    if (m_canvas)
        m_canvas->setAlpha(alpha);
}

double View2D::getAlpha() const { return m_canvas ? m_canvas->getAlpha() : 1.0; }

void View2D::setAntialias(bool antialias)
{
    if (m_canvas)
        m_canvas->setAntialias(antialias);
}

bool View2D::getAntialias() const { return m_canvas ? m_canvas->getAntialias() : true; }

void View2D::beginShadowGroup()
{
    if (m_canvas)
        m_canvas->beginShadowGroup();
}

void View2D::endShadowGroup()
{
    if (m_canvas)
        m_canvas->endShadowGroup();
}

uint16_t View2D::getDrawMode() const { return m_canvas ? m_canvas->getDrawMode() : 0; }

void View2D::setDrawMode(const uint16_t& mode)
{
    if (m_canvas)
        m_canvas->setDrawMode(mode);
}

void View2D::setShadow(const ShadowAttributes& shadow)
{
    // The unscaled shadow is kept so that it can be scaled afresh when the mapping changes, and so
    // that beginShadow can compare it with the next one.
    m_shadow = shadow;
    if (m_canvas)
        m_canvas->setShadow(scaled(m_shadow));
}

void View2D::endShadow()
{
    // Closes only a group opened by beginShadow, so calling it again, or without one, does
    // nothing. Groups started through beginShadowGroup are not tracked here.
    if (!m_shadowGroupOpen)
        return;
    m_shadowGroupOpen = false;
    endShadowGroup();
}

void View2D::beginShadow(const ShadowAttributes& shadow)
{
    if (m_shadowGroupOpen) {
        // Consecutive objects with the same shadow share one group. A different shadow closes the
        // open group and starts another.
        if (sameShadow(shadow, m_shadow))
            return;
        endShadowGroup();
    }
    m_shadowGroupOpen = true;
    // The shadow has to be set before the group begins, so that the group starts with the new
    // values.
    setShadow(shadow);
    beginShadowGroup();
}

void View2D::setStrokeColour(const ColourVal& colour)
{
    if (m_canvas)
        m_canvas->setStrokeColour(colour);
}

ColourVal View2D::getStrokeColour() const { return m_canvas ? m_canvas->getStrokeColour() : ColourVal(); }

void View2D::setStrokeAttributes(const StrokeAttributes& attributes)
{
    // Kept unscaled: scaling an already scaled width again at the next change of mapping would add
    // up the factors.
    m_strokeAttributes = attributes;
    if (m_canvas)
        m_canvas->setStrokeAttributes(scaled(m_strokeAttributes));
}

StrokeAttributes View2D::getStrokeAttributes() const
{
    // Gives the scaled attributes in both cases, not those passed to the setter: a width of 1 at
    // scale 0.5 is reported as 0.5.
    return m_canvas ? m_canvas->getStrokeAttributes() : scaled(m_strokeAttributes);
}

void View2D::setFillColour(const ColourVal& colour)
{
    if (m_canvas)
        m_canvas->setFillColour(colour);
}

ColourVal View2D::getFillColour() const { return m_canvas ? m_canvas->getFillColour() : ColourVal(); }

void View2D::setSecondaryFillColour(const ColourVal& colour)
{
    if (m_canvas)
        m_canvas->setSecondaryFillColour(colour);
}

ColourVal View2D::getSecondaryFillColour() const
{
    return m_canvas ? m_canvas->getSecondaryFillColour() : ColourVal();
}

void View2D::setFillAttributes(const FillAttributes& attributes)
{
    if (m_canvas)
        m_canvas->setFillAttributes(attributes);
}

FillAttributes View2D::getFillAttributes() const { return m_canvas ? m_canvas->getFillAttributes() : FillAttributes(); }

void View2D::setFont(const Font_IF* font)
{
    if (m_canvas)
        m_canvas->setFont(font);
}

const Font_IF* View2D::getFont() const { return m_canvas ? m_canvas->getFont() : nullptr; }

void View2D::setTextAttributes(const GlyphRenderAttributes& attributes)
{
    // Stored even without a canvas, so the attributes reach one that is set later, at its first
    // beginDrawing.
    m_textAttributes = attributes;
    if (m_canvas)
        m_canvas->setTextAttributes(scaled(m_textAttributes));
}

GlyphRenderAttributes View2D::getTextAttributes() const
{
    return m_canvas ? m_canvas->getTextAttributes() : scaled(m_textAttributes);
}

// ---------------------------------------------------------------------------------------------
// Drawing: every call maps a copy of its geometry; nothing is cached between calls.

void View2D::portray(const PWLineSegment_IF& segment, int)
{
    if (!m_canvas)
        return;
    std::unique_ptr<PWCurve_IF> copy = segment.clone();
    // clone returns the general curve type. The cast relies on a segment's clone being a segment
    // again.
    auto& mapped = static_cast<PWLineSegment_IF&>(*copy);
    mapped.startPoint() = toCanvas(mapped.startPoint());
    mapped.endPoint() = toCanvas(mapped.endPoint());
    // Needed after the end points have been moved, so that whatever the segment derives from them
    // matches before it is drawn.
    mapped.update();
    m_canvas->portray(mapped);
}

void View2D::portray(const PWPolyLine_IF& polyLine, int)
{
    if (!m_canvas)
        return;
    std::unique_ptr<PWCurve_IF> copy = polyLine.clone();
    // The points are moved through the general curve interface, so no cast back to a polyline is
    // needed.
    mapPoints(*copy, [this](const PWPosition& p) { return toCanvas(p); });
    copy->update();
    m_canvas->portray(*copy, /*closed=*/false);
}

void View2D::portray(const PWBezier_IF& bezier, int)
{
    if (!m_canvas)
        return;
    std::unique_ptr<PWCurve_IF> copy = bezier.clone();
    mapPoints(*copy, [this](const PWPosition& p) { return toCanvas(p); });
    copy->update();
    // The cast names the general curve overload of the canvas explicitly.
    m_canvas->portray(static_cast<const PWCurve_IF&>(*copy));
}

void View2D::portray(const PWContour_IF& contour, int)
{
    if (!m_canvas)
        return;
    std::unique_ptr<PWContour_IF> copy = contour.clone();
    // Contours, paths and regions go through vertex groups and not single points, because their
    // neighbouring curves share end points.
    mapControllers(*copy, [this](const PWPosition& p) { return toCanvas(p); });
    copy->update();
    m_canvas->portray(*copy);
}

void View2D::portray(const PWPath_IF& path, int)
{
    if (!m_canvas)
        return;
    std::unique_ptr<PWPath_IF> copy = path.clone();
    mapControllers(*copy, [this](const PWPosition& p) { return toCanvas(p); });
    copy->update();
    m_canvas->portray(*copy);
}

void View2D::portray(const PWRegion_IF& region, bool)
{
    if (!m_canvas)
        return;
    // The frame orients gradients: the unmapped region's bounding rectangle, mapped alike.
    PWPolyLineDef frame(region.bounds());
    // Mapping the four corners, and not taking the bounds of the mapped region, makes the frame
    // turn with the region, so a gradient keeps its direction relative to the shape.
    mapPoints(frame, [this](const PWPosition& p) { return toCanvas(p); });
    frame.update();
    std::unique_ptr<PWRegionDef> copy = region.clone();
    mapControllers(copy->path(), [this](const PWPosition& p) { return toCanvas(p); });
    copy->update();
    m_canvas->portray(*copy, frame);
}

void View2D::portray(const GlyphRecord& glyph, bool cull)
{
    // Culling uses the current transform, the same one the glyph is then placed with.
    if (!m_canvas || (cull && !isVisible(glyph.bounds, m_transform)))
        return;
    // The glyph is not mapped point by point: its placement is passed here, and its size comes
    // from the scaled text attributes sent earlier.
    m_canvas->portray(glyph.glyph, canvasPlacement());
}

void View2D::portray(const std::vector<Glyph>&, const std::vector<PWPosition>&, const PWLocation&) {}

void View2D::portray(const RenderImage_IF& image, int displayQuality, const PWExtents& size, const double& alpha,
                     bool flipHorizontally, bool flipVertically, bool cull)
{
    // The image is tested as a box of its unscaled size, because isVisible works at view size and
    // not in canvas millimetres.
    if (!m_canvas || (cull && !isVisible(PWBounds(size.width, size.height), m_transform)))
        return;
    m_canvas->portray(image, displayQuality, canvasPlacement(),
                      PWExtents(size.width * m_scale.x, size.height * m_scale.y), flipHorizontally, flipVertically,
                      alpha);
}

PWBounds View2D::canvasRectangle(const PWBounds& bounds) const
{
    // Only two corners are mapped: a rotated view gives the box of those two.
    const PWPosition far = bounds.origin + PWPosition(bounds.extents.width, bounds.extents.height);
    // Without rotation, at scale 0.5 and with no offset, a box at (10, 10) of 20 x 40 becomes the
    // canvas box from (5, 5) to (15, 25).
    return PWBounds(toCanvas(bounds.origin), toCanvas(far));
}

void View2D::portrayExternalLinkSourceRect(const std::string& url, const PWBounds& bounds)
{
    if (m_canvas)
        m_canvas->portrayExternalLinkSourceRect(url, canvasRectangle(bounds));
}

void View2D::portrayInternalLinkSourceRect(const std::string& destinationName, const PWBounds& bounds)
{
    if (m_canvas)
        m_canvas->portrayInternalLinkSourceRect(destinationName, canvasRectangle(bounds));
}

void View2D::addLinkDestination(const std::string& destinationName, const PWPosition& point)
{
    // Mapped when it is added, so the transform must already be the one the point is given in.
    if (m_canvas)
        m_canvas->addLinkDestination(destinationName, toCanvas(point));
}

} // namespace Q7_NS
