/*
 * Places a ruler strip in its view and works out, from the document's scale, scroll position and
 * current spread, which stretch shows and where the mouse marker falls. One set of methods serves
 * both directions, with small helpers picking x or y by the vertical flag. m_Location is the
 * offset between the strip's own coordinates and the view's, so the visible range, partial drawing
 * and the marker test all depend on it being current. updateAll runs the update steps in a working
 * order: the location before the visible range, and the rebuild last.
 */
#include "core_engine/presentation/q7_ruler_manager.h"

#include "core_engine/document/q7_page_manager.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_ruler.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/render/q7_screen_view.h"
#include "core_engine/styles/q7_font_manager.h"

#include <algorithm>

namespace Q7_NS {

namespace {

// The horizontal strip is the vertical one turned a quarter turn clockwise.
constexpr double kQuarterTurn = -1.5707963267948966;
// About 0.66 pt on and 0.66 pt off, in millimetres.
constexpr double kMarkerDash = 0.23283334258529872;

// A strip's coordinates along its length and across it.
double& along(PWPosition& p, bool vertical) { return vertical ? p.y : p.x; }
// Reads only; the overload above returns a reference, so that updateLocation can assign one axis
// and leave the other alone.
double along(const PWPosition& p, bool vertical) { return vertical ? p.y : p.x; }
double along(const PWExtents& e, bool vertical) { return vertical ? e.height : e.width; }
double across(const PWExtents& e, bool vertical) { return vertical ? e.width : e.height; }
// Puts the pair back in x, y order: 30 along and 5 across is (5, 30) on the vertical strip and
// (30, 5) on the horizontal one.
PWPosition position(double alongValue, double acrossValue, bool vertical)
{
    return vertical ? PWPosition(acrossValue, alongValue) : PWPosition(alongValue, acrossValue);
}

void addGrown(std::list<PWBounds>& list, const PWPosition& from, const PWPosition& to)
{
    // The marker is a line with no width, and growing it gives it an area. A line at x 40 from y 0
    // to 20 becomes 39 to 41 by -1 to 21.
    PWBounds bounds(from, to);
    if (!bounds.valid)
        return;
    bounds.origin = bounds.origin - PWPosition(1.0, 1.0);
    bounds.extents = PWExtents(bounds.extents.width + 2.0, bounds.extents.height + 2.0);
    bounds.centre = PWPosition(bounds.origin.x + bounds.extents.width / 2.0,
                               bounds.origin.y + bounds.extents.height / 2.0);
    // The kind has to follow the new extents, since the controller adds only bounds of kind Area
    // to its overlay regions.
    bounds.updateKind();
    list.push_back(bounds);
}

} // namespace

RulerManager::RulerManager(DocPresentationContext& context, ScreenView_IF& view, bool vertical)
    : m_Ruler(std::make_unique<Ruler>(FontManagerImpl::instance().getDefaultFont(), 1.0, 1.0)),
      m_Context(&context),
      m_View(&view),
      m_Location(PWPosition(0.0, 0.0), PWOrientation(vertical ? 0.0 : kQuarterTurn)),
      m_Vertical(vertical)
{
}

RulerManager::~RulerManager() = default;

void RulerManager::portray()
{
    m_Ruler->portray(*m_View, m_Location);
    // The strip's placement is its own: whatever is drawn on the view next starts from the
    // view's own coordinates.
    m_View->setTransform(PWLocation(PWPosition(0.0, 0.0), PWOrientation(0.0)));
}

void RulerManager::portrayAlong(double from, double to)
{
    // Turns view coordinates into the strip's own by taking off its location: with the strip at
    // -50, the view's 10 to 30 is 60 to 80 on the strip.
    const double location = along(m_Location.position, m_Vertical);
    m_Ruler->portrayStretch(*m_View, m_Location, from - location, to - location);
    m_View->setTransform(PWLocation(PWPosition(0.0, 0.0), PWOrientation(0.0)));
}

std::pair<double, double> RulerManager::visibleRange() const
{
    return {m_Ruler->getVisibleStart(), m_Ruler->getVisibleEnd()};
}

bool RulerManager::sameMarksAlong(double from, double to, const std::pair<double, double>& otherRange)
{
    // Only from and to are shifted; otherRange comes from visibleRange and is already in the
    // strip's coordinates.
    const double location = along(m_Location.position, m_Vertical);
    return m_Ruler->sameMarksNear(from - location, to - location, otherRange.first, otherRange.second);
}

double RulerManager::numberReach() const { return m_Ruler->majorStep(); }

void RulerManager::updateZoom()
{
    // The ruler's zoom is the reciprocal of the scale, so a scale of 0.5 gives a zoom of 2. A
    // scale of zero or less keeps the former zoom and avoids the division.
    const double sy = m_Context->getBoundedView().getScale().y;
    if (sy > 0.0)
        m_Ruler->setZoom(1.0 / sy);
}

void RulerManager::rebuild() { m_Ruler->rebuild(); }

void RulerManager::updateAll()
{
    updateSize();
    updateZoom();
    updateLocation();
    updateOrigin();
    updateVisibleRange();
    rebuild();
}

void RulerManager::setUnits(int units) { m_Ruler->setUnits(units); }

bool RulerManager::spreadCanvasOrigin(PWPosition& origin) const
{
    // Without a canvas the origin is left untouched, and updateLocation then keeps the strip where
    // it was.
    LE_IF* canvas = m_Context->mainModel().getSpreadCanvas(m_Context->getCurrentSpreadIndex());
    if (!canvas)
        return false;
    PWLocation global;
    leLocationToGlobal(*canvas, global);
    origin = global.position;
    return true;
}

bool RulerManager::spreadOrigin(PWPosition& origin) const
{
    const LE_IF* spread = m_Context->getCurrentSpreadNode();
    if (!spread)
        return false;
    origin = spread->getLocation().position + spread->getBounds().origin;
    return true;
}

void RulerManager::strokeMarker(const PWPosition& from, const PWPosition& to)
{
    // The strip was drawn turned and moved into place; the marker is given in the view's own
    // coordinates.
    m_View->setTransform(PWLocation(PWPosition(0.0, 0.0), PWOrientation(0.0)));
    m_View->setAntialias(false);
    // The difference mode sets the marker off from whatever lies beneath it. The former mode is
    // saved and put back, so later drawing in this view is not affected.
    const uint16_t mode = m_View->getDrawMode();
    m_View->setDrawMode(kDifferenceDrawMode);
    StrokeAttributes stroke;
    stroke.hairline = true;
    stroke.width = 0.0;
    stroke.dash.entries = {DashEntry{kMarkerDash, kMarkerDash}};
    stroke.cap = 0;
    stroke.join = 0;
    stroke.miterLimit = 10.0;
    m_View->setStrokeAttributes(stroke);
    m_View->portray(PWLineSegDef(from, to), 1);
    m_View->setDrawMode(mode);
}

void RulerManager::updateLocation()
{
    PWPosition g;
    if (!spreadCanvasOrigin(g))
        return;
    const BoundedView& view = m_Context->getBoundedView();
    // Both strips divide by the first scale factor, the vertical one too.
    const double sx = view.getScale().x;
    // With the canvas origin at 100, the view at 40 and a scale of 0.5, the strip lies at 120.
    // Only the coordinate along the strip is written; for the horizontal strip, updateSize sets
    // the other.
    if (sx > 0.0)
        along(m_Location.position, m_Vertical) =
            (along(g, m_Vertical) - along(view.getLocation().position, m_Vertical)) / sx;
}

void RulerManager::updateSize()
{
    const double thickness = across(m_View->getExtents(), m_Vertical);
    // The turned strip hangs from its far edge, so it is moved down by its thickness.
    if (!m_Vertical)
        m_Location.position.y = thickness;
    m_Ruler->setThickness(thickness);
    const PageManager* pages = m_Context->getPageManager();
    // Without a page manager the strip gets length zero instead of keeping an old one.
    m_Ruler->setLength(pages ? along(pages->getPasteboardExtents(), m_Vertical) : 0.0);
}

void RulerManager::updateOrigin()
{
    PWPosition p;
    // Without a current spread the ruler keeps its last origin.
    if (spreadOrigin(p))
        m_Ruler->setOrigin(along(p, m_Vertical));
}

void RulerManager::updateVisibleRange()
{
    // The view's edges expressed on the strip: with the location at -50 and a view 200 long, the
    // strip shows 50 to 250. A stale location would shift both ends.
    const double location = along(m_Location.position, m_Vertical);
    m_Ruler->setVisibleStart(-location);
    m_Ruler->setVisibleEnd(along(m_View->getExtents(), m_Vertical) - location);
}

bool RulerManager::marker(double& q) const
{
    const BoundedView& view = m_Context->getBoundedView();
    const double scale = m_Vertical ? view.getScale().y : view.getScale().x;
    // Written as a negation so that a NaN scale is refused along with zero and negative ones.
    if (!(scale > 0.0))
        return false;
    // The mouse is mapped with the view's scroll position and scale: model 70 with the view at 40
    // and a scale of 0.5 gives 60. Here the vertical ruler uses its own scale factor.
    q = (along(m_Context->getModelPosition(), m_Vertical) - along(view.getLocation().position, m_Vertical)) / scale;
    const double location = along(m_Location.position, m_Vertical);
    return location < q && q < location + m_Ruler->getScaledLength();
}

PWPosition RulerManager::markerStart(double q) const { return position(q, 0.0, m_Vertical); }

PWPosition RulerManager::markerEnd(double q) const
{
    // Together with markerStart this spans the view's present thickness, so the marker follows a
    // resized ruler.
    return position(q, across(m_View->getExtents(), m_Vertical), m_Vertical);
}

void RulerManager::portrayMouseMarker()
{
    double q = 0.0;
    if (marker(q))
        strokeMarker(markerStart(q), markerEnd(q));
}

void RulerManager::addMouseMarkerBounds(std::list<PWBounds>& bounds)
{
    double q = 0.0;
    // Uses the same test and end points as portrayMouseMarker, so the bounds match the line drawn.
    // A marker off the ruler appends nothing.
    if (marker(q))
        addGrown(bounds, markerStart(q), markerEnd(q));
}

} // namespace Q7_NS
