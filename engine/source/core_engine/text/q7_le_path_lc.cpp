#include "core_engine/text/q7_le_path_lc.h"

#include "core_engine/text/q7_path_flow_container.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/layout/q7_styled_geometry.h"

#include <memory>
#include <utility>

namespace Q7_NS {

LEPathLC::LEPathLC(DEGraphic& graphic, FlowRegistration registration) : m_graphic(&graphic)
{
    if (!graphic.getGraphic() || registration == FlowRegistration::Skip || !pathLC().hasFlow())
        return;
    deleteAllChildren();
    auto container = std::make_unique<LEPathFlowContainer>(graphic, this);
    m_pathContainer = container.get();
    appendChild(std::move(container));
    pathLC().flow()->setFlowContainer(&pathLC(), this);
}

LEPathLC::~LEPathLC()
{
    m_pathContainer = nullptr;
    deleteAllChildren();
}

std::unique_ptr<LE_IF> LEPathLC::clone() const
{
    throw Q7NotImplementedError("LEPathLC", "clone()", "not supported");
}

PathLayoutContainer& LEPathLC::pathLC() const
{
    return m_graphic->getGraphic()->getPathLayoutContainer();
}

void LEPathLC::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context, bool cull)
{
    LEHostImpl::portray(view, parentLocation, context, cull);
    if (!context.simplifiedDrawing)
        view.endShadow();
}

bool LEPathLC::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                   bool suppressVisit)
{
    const PWBounds shape = m_graphic->getGraphic() ? m_graphic->getBounds() : PWBounds();
    if (!isPositionInBounds(layout_detail::widenBounds(shape, tolerance), point) &&
        !isPositionInBounds(layout_detail::widenBounds(getRenderBounds(view), tolerance), point))
        return false;
    bool hitText = false;
    if (m_pathContainer)
        hitText = m_pathContainer->hit(view, mapIntoFrame(point, m_pathContainer->getLocation()), tolerance, visitor,
                                       /*suppressVisit=*/false);
    const PWPathDef* outline = m_graphic->getGraphic() ? m_graphic->getOutline() : nullptr;
    const bool hitOutline = outline && LEGeomHitTest(*outline, point, tolerance, nullptr);
    if (!hitText && !hitOutline)
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

const ObjectInterface_IF* LEPathLC::getInterface(int id) const
{
    return id == kLEPathLayoutContainerInterface ? static_cast<const ObjectInterface_IF*>(this) : nullptr;
}

ObjectInterface_IF* LEPathLC::getInterface(int id)
{
    return id == kLEPathLayoutContainerInterface ? static_cast<ObjectInterface_IF*>(this) : nullptr;
}

void LEPathLC::registerFlowContainers()
{
    if (Flow* own = flow(); own && m_pathContainer)
        own->flowContainers().push_back(m_pathContainer);
}

LayoutContainer_IF& LEPathLC::layoutContainer()
{
    return pathLC();
}

const LayoutContainer_IF& LEPathLC::layoutContainer() const
{
    return pathLC();
}

void LEPathLC::collectFlowContainers(std::list<LEFlowContainer_IF*>& containers)
{
    containers.push_back(m_pathContainer);
}

bool LEPathLC::isLinked() const
{
    return m_graphic->getGraphic() && pathLC().hasFlow();
}

Flow* LEPathLC::flow()
{
    return m_graphic->getGraphic() ? pathLC().flow() : nullptr;
}

const Flow* LEPathLC::flow() const
{
    return m_graphic->getGraphic() ? std::as_const(pathLC()).flow() : nullptr;
}

bool LEPathLC::hasMappedItems(int mode) const
{
    return isLinked() && m_pathContainer && m_pathContainer->hasMappedItems(mode);
}

ContentPosition LEPathLC::firstContentPosition(int mode) const
{
    if (!hasMappedItems(mode))
        return flowEndOf(const_cast<LEPathLC*>(this)->flow());
    return m_pathContainer->firstContentPosition(mode);
}

ContentPosition LEPathLC::lastContentPosition(int mode) const
{
    if (!hasMappedItems(mode))
        return flowEndOf(const_cast<LEPathLC*>(this)->flow());
    return m_pathContainer->lastContentPosition(mode);
}

bool LEPathLC::hasOverflowMarker() const
{
    return isLinked() && m_pathContainer && m_pathContainer->hasOverflowMarker();
}

ContentPosition LEPathLC::overflowPosition() const
{
    if (!m_pathContainer)
        return flowEndOf(const_cast<LEPathLC*>(this)->flow());
    return m_pathContainer->overflowPosition();
}

void LEPathLC::withdrawFromFlow()
{
    Flow* own = flow();
    if (!own)
        return;
    if (own->getFlowContainer(&pathLC()) == this)
        own->setFlowContainer(&pathLC(), nullptr);
    if (m_pathContainer)
        withdrawFlowContainers(*own, {m_pathContainer});
}

} // namespace Q7_NS
