/*
 * Provides two layout nodes for a graphic's path: one owns a path flow container and is set on the
 * flow as the path's node, the other is a small leaf for a path in no flow. makeFor() chooses
 * between them by the test the first one's constructor applies. Hit testing combines the laid-out
 * text with the graphic's outline, and position queries fall back to the flow's end where no text
 * is mapped. The flow is given a plain pointer to the node, which withdrawFromFlow() takes out
 * again.
 */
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

namespace {

/// Ends the shadow a path node's drawing leaves behind, as every path node does.
void endPathShadow(StyledView_IF& view, const PortrayContext& context)
{
    if (!context.simplifiedDrawing)
        view.endShadow();
}

bool isOnGraphicOutline(const DEGraphic& graphic, const PWPosition& point, double tolerance)
{
    // A graphic without content is not asked for its outline, and a null outline counts as a miss.
    const PWPathDef* outline = graphic.getGraphic() ? graphic.getOutline() : nullptr;
    return outline && LEGeomHitTest(*outline, point, tolerance, nullptr);
}

PWBounds shapeBoundsOf(const DEGraphic& graphic)
{
    return graphic.getGraphic() ? graphic.getBounds() : PWBounds();
}

/// Takes a path's node and its container, if any, out of the flow the path is in, if any.
void withdrawPathNode(Flow* flow, const PathLayoutContainer& path, const LE_IF& node, LEFlowContainer_IF* container)
{
    if (!flow)
        return;
    // When another node has taken over the path, the flow already holds that one; the comparison
    // keeps the old node from clearing its successor's entry.
    if (flow->getFlowContainer(&path) == &node)
        flow->setFlowContainer(&path, nullptr);
    // The container is withdrawn even if the flow no longer names this node for the path.
    if (container)
        withdrawFlowContainers(*flow, {container});
}

} // namespace

// A graphic's path in a flow has this node; one in none has the flowless one, text or none.
static_assert(sizeof(LEFlowlessPathLC) <= 64, "the flowless path node grew: every graphic without text pays for it");

std::unique_ptr<LE_IF> LEPathLC::makeFor(DEGraphic& graphic, FlowRegistration registration)
{
    // The same test as the constructor's: a node made in any other case holds no container.
    if (!graphic.getGraphic() || registration == FlowRegistration::Skip ||
        !graphic.getGraphic()->getPathLayoutContainer().hasFlow())
        return std::make_unique<LEFlowlessPathLC>(graphic);
    return std::make_unique<LEPathLC>(graphic, registration);
}

LEPathLC::LEPathLC(DEGraphic& graphic, FlowRegistration registration) : m_graphic(&graphic)
{
    // The null test has to come first, since pathLC() dereferences the graphic's content. After
    // this early return m_pathContainer stays null for the node's whole life.
    if (!graphic.getGraphic() || registration == FlowRegistration::Skip || !pathLC().hasFlow())
        return;
    deleteAllChildren();
    auto container = std::make_unique<LEPathFlowContainer>(graphic, this);
    // The plain pointer is taken before ownership passes to the child list. The flow learns of the
    // node last, when its container is in place.
    m_pathContainer = container.get();
    appendChild(std::move(container));
    pathLC().flow()->setFlowContainer(&pathLC(), this);
}

LEPathLC::~LEPathLC()
{
    // The container was given this node, so it is deleted while the node is still a whole LEPathLC
    // and not later in a base destructor. Clearing the pointer first means that a call back during
    // the deletion would find no container.
    m_pathContainer = nullptr;
    deleteAllChildren();
}

std::unique_ptr<LE_IF> LEPathLC::clone() const
{
    throw Q7NotImplementedError("LEPathLC", "clone()", "not supported");
}

PathLayoutContainer& LEPathLC::pathLC() const
{
    // Needs a graphic with content: callers test getGraphic() first.
    return m_graphic->getGraphic()->getPathLayoutContainer();
}

void LEPathLC::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context, bool cull)
{
    LEHostImpl::portray(view, parentLocation, context, cull);
    endPathShadow(view, context);
}

bool LEPathLC::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                   bool suppressVisit)
{
    const PWBounds shape = shapeBoundsOf(*m_graphic);
    // Text may stand outside the shape, so a point is turned away only when it misses both the
    // shape's bounds and the render bounds, each widened by the tolerance.
    if (!isPositionInBounds(layout_detail::widenBounds(shape, tolerance), point) &&
        !isPositionInBounds(layout_detail::widenBounds(getRenderBounds(view), tolerance), point))
        return false;
    bool hitText = false;
    // The point is moved into the container's frame. Visiting is not suppressed for the text even
    // when the caller suppresses it for this node, so the text found is still reported.
    if (m_pathContainer)
        hitText = m_pathContainer->hit(view, mapIntoFrame(point, m_pathContainer->getLocation()), tolerance, visitor,
                                       /*suppressVisit=*/false);
    const bool hitOutline = isOnGraphicOutline(*m_graphic, point, tolerance);
    if (!hitText && !hitOutline)
        return false;
    // The node itself is visited after its text.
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
    // This appends without looking for an earlier entry, so the flow's list must not hold the
    // container yet.
    if (Flow* own = flow(); own && m_pathContainer)
        own->flowContainers().push_back(m_pathContainer);
}

LayoutContainer_IF& LEPathLC::layoutContainer()
{
    // No fallback exists for a graphic without content, as a reference has to be returned; the
    // caller must know that there is some.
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
    // This reads the path's present state, not the one at construction: a node made without a
    // container answers true once its path is in a flow. That is why the text queries below test
    // the container as well.
    return m_graphic->getGraphic() && pathLC().hasFlow();
}

Flow* LEPathLC::flow()
{
    return m_graphic->getGraphic() ? pathLC().flow() : nullptr;
}

const Flow* LEPathLC::flow() const
{
    // pathLC() returns a non-const reference even here, so as_const is needed to pick the const
    // overload of flow().
    return m_graphic->getGraphic() ? std::as_const(pathLC()).flow() : nullptr;
}

bool LEPathLC::hasMappedItems(int mode) const
{
    return isLinked() && m_pathContainer && m_pathContainer->hasMappedItems(mode);
}

ContentPosition LEPathLC::firstContentPosition(int mode) const
{
    // Without mapped items the first and last positions are both the flow's end, which makes the
    // range empty. The flow passed on may be null.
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
    // Only the container counts here, whether or not the path is still linked.
    if (!m_pathContainer)
        return flowEndOf(const_cast<LEPathLC*>(this)->flow());
    return m_pathContainer->overflowPosition();
}

void LEPathLC::withdrawFromFlow()
{
    // pathLC() is an argument of the call, so the content has to be tested before it.
    if (m_graphic->getGraphic())
        withdrawPathNode(flow(), pathLC(), *this, m_pathContainer);
}

// ---- a path in no flow ----

std::unique_ptr<LE_IF> LEFlowlessPathLC::clone() const
{
    throw Q7NotImplementedError("LEPathLC", "clone()", "not supported");
}

PathLayoutContainer& LEFlowlessPathLC::pathLC() const
{
    return m_graphic->getGraphic()->getPathLayoutContainer();
}

void LEFlowlessPathLC::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                               bool cull)
{
    LEHostImpl::portray(view, parentLocation, context, cull);
    endPathShadow(view, context);
}

bool LEFlowlessPathLC::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                           bool suppressVisit)
{
    // As in LEPathLC::hit(), a point is rejected early only if it lies outside both widened boxes;
    // what decides after that is the outline alone.
    if (!isPositionInBounds(layout_detail::widenBounds(shapeBoundsOf(*m_graphic), tolerance), point) &&
        !isPositionInBounds(layout_detail::widenBounds(getRenderBounds(view), tolerance), point))
        return false;
    if (!isOnGraphicOutline(*m_graphic, point, tolerance))
        return false;
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

const ObjectInterface_IF* LEFlowlessPathLC::getInterface(int id) const
{
    return id == kLEPathLayoutContainerInterface ? static_cast<const ObjectInterface_IF*>(this) : nullptr;
}

ObjectInterface_IF* LEFlowlessPathLC::getInterface(int id)
{
    return id == kLEPathLayoutContainerInterface ? static_cast<ObjectInterface_IF*>(this) : nullptr;
}

LayoutContainer_IF& LEFlowlessPathLC::layoutContainer()
{
    return pathLC();
}

const LayoutContainer_IF& LEFlowlessPathLC::layoutContainer() const
{
    return pathLC();
}

bool LEFlowlessPathLC::isLinked() const
{
    // This can be true for a node made before its path joined a flow, and flow() then returns that
    // flow although the node shows no text.
    return m_graphic->getGraphic() && pathLC().hasFlow();
}

Flow* LEFlowlessPathLC::flow()
{
    return m_graphic->getGraphic() ? pathLC().flow() : nullptr;
}

const Flow* LEFlowlessPathLC::flow() const
{
    return m_graphic->getGraphic() ? std::as_const(pathLC()).flow() : nullptr;
}

ContentPosition LEFlowlessPathLC::firstContentPosition(int) const
{
    // With no text here, the first, last and overflow positions all coincide at the flow's end.
    return flowEndOf(const_cast<LEFlowlessPathLC*>(this)->flow());
}

ContentPosition LEFlowlessPathLC::lastContentPosition(int) const
{
    return flowEndOf(const_cast<LEFlowlessPathLC*>(this)->flow());
}

ContentPosition LEFlowlessPathLC::overflowPosition() const
{
    return flowEndOf(const_cast<LEFlowlessPathLC*>(this)->flow());
}

void LEFlowlessPathLC::withdrawFromFlow()
{
    // There is no container to withdraw, only the flow's pointer to this node.
    if (m_graphic->getGraphic())
        withdrawPathNode(flow(), pathLC(), *this, nullptr);
}

} // namespace Q7_NS
