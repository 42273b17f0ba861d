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

namespace Q7_NS {

namespace {

// The horizontal strip is the vertical one turned a quarter turn clockwise.
constexpr double kQuarterTurn = -1.5707963267948966;
// About 0.66 pt on and 0.66 pt off, in millimetres.
constexpr double kMarkerDash = 0.23283334258529872;

} // namespace

RulerManager::RulerManager(DocPresentationContext& context, ScreenView_IF& view)
    : m_Ruler(std::make_unique<Ruler>(FontManagerImpl::instance().getDefaultFont(), 1.0, 1.0)),
      m_Context(&context),
      m_View(&view),
      m_Location(PWPosition(0.0, 0.0), PWOrientation(0.0))
{
}

RulerManager::~RulerManager() = default;

void RulerManager::portray() { m_Ruler->portray(*m_View, m_Location); }

void RulerManager::updateZoom()
{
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

bool RulerManager::markerPosition(double mouse, double viewLocation, double scale, double location, double& q) const
{
    if (!(scale > 0.0))
        return false;
    q = (mouse - viewLocation) / scale;
    return location < q && q < location + m_Ruler->getScaledLength();
}

bool RulerManager::spreadCanvasOrigin(PWPosition& origin) const
{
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

double RulerManager::pasteboardLength(bool vertical) const
{
    const PageManager* pages = m_Context->getPageManager();
    if (!pages)
        return 0.0;
    const PWExtents& extents = pages->getPasteboardExtents();
    return vertical ? extents.height : extents.width;
}

void RulerManager::strokeMarker(const PWPosition& from, const PWPosition& to)
{
    m_View->setLocation(PWLocation(PWPosition(0.0, 0.0), PWOrientation(0.0)));
    m_View->setAntialias(false);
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

namespace {

void addGrown(std::list<PWBounds>& list, const PWPosition& from, const PWPosition& to)
{
    PWBounds bounds(from, to);
    if (!bounds.valid)
        return;
    bounds.origin = bounds.origin - PWPosition(1.0, 1.0);
    bounds.extents = PWExtents(bounds.extents.width + 2.0, bounds.extents.height + 2.0);
    bounds.centre = PWPosition(bounds.origin.x + bounds.extents.width / 2.0,
                               bounds.origin.y + bounds.extents.height / 2.0);
    bounds.updateKind();
    list.push_back(bounds);
}

} // namespace

// ---------------------------------------------------------------- vertical

void VRulerManager::updateLocation()
{
    PWPosition g;
    if (!spreadCanvasOrigin(g))
        return;
    const BoundedView& view = m_Context->getBoundedView();
    const double sx = view.getScale().x;
    if (sx > 0.0)
        m_Location.position.y = (g.y - view.getLocation().position.y) / sx;
}

void VRulerManager::updateSize()
{
    m_Ruler->setThickness(m_View->getExtents().width);
    m_Ruler->setLength(pasteboardLength(true));
}

void VRulerManager::updateOrigin()
{
    PWPosition p;
    if (spreadOrigin(p))
        m_Ruler->setOrigin(p.y);
}

void VRulerManager::updateVisibleRange()
{
    m_Ruler->setVisibleStart(-m_Location.position.y);
    m_Ruler->setVisibleEnd(m_View->getExtents().height - m_Location.position.y);
}

bool VRulerManager::marker(double& q) const
{
    const BoundedView& view = m_Context->getBoundedView();
    return markerPosition(m_Context->getModelPosition().y, view.getLocation().position.y, view.getScale().y,
                          m_Location.position.y, q);
}

void VRulerManager::portrayMouseMarker()
{
    double q = 0.0;
    if (marker(q))
        strokeMarker(PWPosition(0.0, q), PWPosition(m_View->getExtents().width, q));
}

void VRulerManager::addMouseMarkerBounds(std::list<PWBounds>& bounds)
{
    double q = 0.0;
    if (marker(q))
        addGrown(bounds, PWPosition(0.0, q), PWPosition(m_View->getExtents().width, q));
}

// ---------------------------------------------------------------- horizontal

HRulerManager::HRulerManager(DocPresentationContext& context, ScreenView_IF& view) : RulerManager(context, view)
{
    m_Location.orientation = PWOrientation(kQuarterTurn);
}

void HRulerManager::updateLocation()
{
    PWPosition g;
    if (!spreadCanvasOrigin(g))
        return;
    const BoundedView& view = m_Context->getBoundedView();
    const double sx = view.getScale().x;
    if (sx > 0.0)
        m_Location.position.x = (g.x - view.getLocation().position.x) / sx;
}

void HRulerManager::updateSize()
{
    m_Location.position.y = m_View->getExtents().height;
    m_Ruler->setThickness(m_View->getExtents().height);
    m_Ruler->setLength(pasteboardLength(false));
}

void HRulerManager::updateOrigin()
{
    PWPosition p;
    if (spreadOrigin(p))
        m_Ruler->setOrigin(p.x);
}

void HRulerManager::updateVisibleRange()
{
    m_Ruler->setVisibleStart(-m_Location.position.x);
    m_Ruler->setVisibleEnd(m_View->getExtents().width - m_Location.position.x);
}

bool HRulerManager::marker(double& q) const
{
    const BoundedView& view = m_Context->getBoundedView();
    return markerPosition(m_Context->getModelPosition().x, view.getLocation().position.x, view.getScale().x,
                          m_Location.position.x, q);
}

void HRulerManager::portrayMouseMarker()
{
    double q = 0.0;
    if (marker(q))
        strokeMarker(PWPosition(q, 0.0), PWPosition(q, m_View->getExtents().height));
}

void HRulerManager::addMouseMarkerBounds(std::list<PWBounds>& bounds)
{
    double q = 0.0;
    if (marker(q))
        addGrown(bounds, PWPosition(q, 0.0), PWPosition(q, m_View->getExtents().height));
}

} // namespace Q7_NS
