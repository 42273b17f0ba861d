/*
 * Keeps a layout node in step with one document graphic: it subscribes to the element, builds
 * child nodes from it and rebuilds the affected ones when a notification arrives. Children are
 * found by slot (appearance, text frame, text path, runaround), so replacing one must leave the
 * others in position. The hyperlink badge is held outside the child list and is drawn and measured
 * separately. A tracker, looked up on joining the hierarchy, is told when the graphic gains or
 * loses a runaround or a flow, and supplies the runarounds above it that its text has to wrap
 * around.
 */
#include "core_engine/portrayal/q7_le_graphic.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/portrayal/q7_decoration_chain.h"
#include "core_engine/portrayal/q7_link_badge.h"
#include "core_engine/portrayal/q7_le_runaround.h"
#include "core_engine/text/q7_le_bounded_lc.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_container_if.h"
#include "core_engine/text/q7_le_path_lc.h"

#include <list>
#include <memory>
#include <set>
#include <utility>

namespace Q7_NS {

LEGraphic::LEGraphic(DEGraphic& element) : m_element(&element)
{
    subscribe(&element);
    // The base's setLocation is called because this class's override writes to the element
    // instead. The runaround child is not built here; it follows when the element joins a
    // hierarchy.
    LEHostImpl::setLocation(element.getLocation());
    buildChildren();
}

// A copy starts with no tracker and nothing counted, so it never withdraws a registration that
// belongs to the source node.
LEGraphic::LEGraphic(const LEGraphic& other)
    : LEHostImpl(other),
      LEGraphic_IF(),
      DEObserverImpl(other),
      m_element(other.m_element),
      m_tracker(nullptr),
      m_runaroundCounted(false),
      m_flowCounted(false),
      m_wrapped(false)
{
}

LEGraphic::~LEGraphic()
{
    m_badge.reset();
    // The text nodes must leave their flows before unsubscribing: withdrawTextNode takes a subject
    // count of zero to mean that the element is gone and would then do nothing.
    withdrawTextNodes();
    unsubscribeAll();
}

std::unique_ptr<LE_IF> LEGraphic::clone() const
{
    std::unique_ptr<LEGraphic> copy(new LEGraphic(*this));
    // Laid-out text is not copied, and the element's flows know the text nodes of this node
    // only: the clone's frame and path nodes stand in their slots without joining any flow.
    std::size_t slot = 0;
    for (const LE_IF* child : childList()) {
        if (hasOutline() && slot == kTextFrameSlot)
            copy->appendChild(LEBoundedLC::makeFor(*m_element, LEBoundedLC::FlowRegistration::Skip));
        else if (hasOutline() && slot == kTextPathSlot)
            copy->appendChild(LEPathLC::makeFor(*m_element, LEPathLC::FlowRegistration::Skip));
        else
            copy->appendChild(child->clone());
        ++slot;
    }
    // The badge points at its owner: the clone makes its own.
    copy->rebuildBadge();
    return copy;
}

// The old badge goes first, so a link that has lost its URL leaves none behind. As the badge is
// not in the child list, its parent is set by hand.
void LEGraphic::rebuildBadge()
{
    m_badge.reset();
    if (!m_element->getHyperlink().hasURL())
        return;
    m_badge = std::make_unique<PW_LEGraphicHyperlink>(*this);
    m_badge->setParent(this);
}

void LEGraphic::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context, bool cull)
{
    // The badge receives the composed location because it lies in this node's frame, while the
    // base takes the parent's location. It is drawn first, so the children paint over it.
    if (m_badge)
        m_badge->portray(view, composeLocation(parentLocation, getLocation()), context, cull);
    LEHostImpl::portray(view, parentLocation, context, cull);
}

PWBounds LEGraphic::getStyledBounds() const
{
    PWBounds bounds = LEHostImpl::getStyledBounds();
    if (m_badge)
        bounds.unite(m_badge->getStyledBounds());
    return bounds;
}

PWBounds LEGraphic::getRenderBounds(PWView_IF& view) const
{
    PWBounds bounds = LEHostImpl::getRenderBounds(view);
    if (m_badge)
        bounds.unite(m_badge->getRenderBounds(view));
    return bounds;
}

void LEGraphic::receiveHyperlinkChanged(DE_IF*)
{
    recordChange(this, nullptr);
    rebuildBadge();
    recordChange(this, nullptr);
}

// The graphic counts as hit only through its children, and is reported after whatever they
// reported.
bool LEGraphic::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                    bool suppressVisit)
{
    const bool result = LEHostImpl::hit(view, point, tolerance, visitor, suppressVisit);
    if (result && visitor && !suppressVisit)
        visitor->visit(*this);
    return result;
}

const DE_IF* LEGraphic::getDE() const
{
    return m_element;
}

DE_IF* LEGraphic::getDE()
{
    return m_element;
}

// Only the element is written; the node's own location is taken over in receiveLocationChanged.
void LEGraphic::setLocation(const PWLocation& location)
{
    m_element->setLocation(location);
}

PWPathDef LEGraphic::getOutline() const
{
    const PWPathDef* outline = m_element->getOutline();
    return outline ? PWPathDef(*outline) : PWPathDef();
}

const ObjectInterface_IF* LEGraphic::getInterface(int id) const
{
    return id == kLEGraphicInterface ? static_cast<const LEGraphic_IF*>(this) : nullptr;
}

ObjectInterface_IF* LEGraphic::getInterface(int id)
{
    return id == kLEGraphicInterface ? static_cast<LEGraphic_IF*>(this) : nullptr;
}

bool LEGraphic::hasRunaround() const
{
    return m_element->getRunaround().isEnabled();
}

bool LEGraphic::isInFlow() const
{
    const BoundedLayoutContainer* frame = std::as_const(*m_element).getBoundedLayoutContainer();
    return frame && frame->hasFlow();
}

Flow* LEGraphic::getFrameFlow()
{
    BoundedLayoutContainer* frame = m_element->getBoundedLayoutContainer();
    return frame && frame->hasFlow() ? frame->flow() : nullptr;
}

const Runaround* LEGraphic::getRunaround() const
{
    return &m_element->getRunaround();
}

// Wrap regions are reset only if the last pass applied some and the frame is still in a flow. The
// flag is cleared either way, so the next pass starts afresh.
void LEGraphic::applyWrapChange()
{
    if (m_wrapped && isInFlow()) {
        if (LELayoutContainer_IF* frame = textFrameNode())
            frame->resetWrapRegions();
    }
    m_wrapped = false;
}

bool LEGraphic::updateWrapRegions()
{
    applyWrapChange();
    LELayoutContainer_IF* frame = textFrameNode();
    // Without a tracker or a text frame the result is false, since applyWrapChange has just
    // cleared the flag.
    if (!m_tracker || !frame)
        return m_wrapped;
    const std::set<LEGraphic_IF*> above = m_tracker->getRunaroundsAbove(*this);
    m_wrapped = !above.empty() && frame->applyRunarounds(above);
    return m_wrapped;
}

// Null when the element has no outline, the slot is empty or the child lacks the interface, so
// callers have to check.
LELayoutContainer_IF* LEGraphic::textFrameNode()
{
    LE_IF* child = hasOutline() ? childAt(kTextFrameSlot) : nullptr;
    return child ? interfaceCast<LEBoundedLayoutContainer_IF>(*child, kLEBoundedLayoutContainerInterface) : nullptr;
}

LELayoutContainer_IF* LEGraphic::textPathNode()
{
    LE_IF* child = hasOutline() ? childAt(kTextPathSlot) : nullptr;
    return child ? interfaceCast<LEPathLayoutContainer_IF>(*child, kLEPathLayoutContainerInterface) : nullptr;
}

void LEGraphic::withdrawTextNode(std::size_t slot)
{
    // Once the element is gone its containers and flows are too: there is nothing to tell.
    if (subjectCount() == 0 || slot >= getChildCount())
        return;
    LE_IF* child = childAt(slot);
    if (LELayoutContainer_IF* node = child ? layoutContainerNodeOf(*child) : nullptr)
        node->withdrawFromFlow();
}

void LEGraphic::withdrawTextNodes()
{
    withdrawTextNode(kTextFrameSlot);
    withdrawTextNode(kTextPathSlot);
}

// Called on both sides of a frame rebuild, since the rebuild replaces the node from which the
// containers are collected.
void LEGraphic::markFlowContainersChanged()
{
    LELayoutContainer_IF* frame = textFrameNode();
    if (!frame)
        return;
    std::list<LEFlowContainer_IF*> containers;
    frame->collectFlowContainers(containers);
    for (LEFlowContainer_IF* container : containers)
        recordChange(container, nullptr);
}

void LEGraphic::collectAffectedFlows(std::set<Flow*>& flows)
{
    if (m_tracker)
        m_tracker->collectFlowsAffectedBy(*this, flows);
}

LE_IF* LEGraphic::childAt(std::size_t position)
{
    if (position >= getChildCount())
        return nullptr;
    auto it = getChildIterator();
    for (std::size_t i = 0; i < position; ++i)
        it->next();
    return it->current();
}

bool LEGraphic::hasOutline() const
{
    return m_element->getOutline() != nullptr;
}

// The iterator is taken after the deletion, so it walks the shortened list. Replacing position 1
// of A, B, C leaves A, C; one step reaches C, and the new child goes in there, giving A, new, C. A
// null child only removes the old one, which moves the later children up a slot.
void LEGraphic::replaceChildAt(std::size_t position, std::unique_ptr<LE_IF> child)
{
    if (LE_IF* old = childAt(position))
        deleteChild(old);
    if (!child)
        return;
    auto it = getChildIterator();
    for (std::size_t i = 0; i < position && !it->isAtEnd(); ++i)
        it->next();
    insertChild(*it, std::move(child));
}

void LEGraphic::buildChildren()
{
    // Text nodes leave their flows while they still exist; deleting them first would leave nothing
    // to withdraw.
    withdrawTextNodes();
    deleteAllChildren();
    if (!hasOutline())
        return;
    // Starting from an empty list, the children are added in slot order, so each finds its
    // position. The runaround was deleted with the rest, and the caller has to rebuild it.
    rebuildAppearance();
    rebuildTextFrame();
    rebuildTextPath();
    rebuildBadge();
}

void LEGraphic::rebuildAppearance()
{
    if (!hasOutline())
        return;
    std::unique_ptr<LE_IF> chain = buildDecorationChain(*m_element);
    // An empty outline has no appearance; a plain leaf keeps the later children at their slots.
    if (!chain)
        chain = std::make_unique<LELeafHost>();
    replaceChildAt(kAppearanceSlot, std::move(chain));
}

void LEGraphic::rebuildTextFrame()
{
    if (!hasOutline())
        return;
    // The old node leaves its flow before its replacement is made, so the two are not registered
    // side by side.
    withdrawTextNode(kTextFrameSlot);
    replaceChildAt(kTextFrameSlot, LEBoundedLC::makeFor(*m_element));
    if (LE_IF* frame = childAt(kTextFrameSlot))
        frame->update();
}

void LEGraphic::rebuildTextPath()
{
    if (!hasOutline())
        return;
    withdrawTextNode(kTextPathSlot);
    replaceChildAt(kTextPathSlot, LEPathLC::makeFor(*m_element));
}

void LEGraphic::rebuildRunaround()
{
    // Without an outline there are no other children, so the runaround is the first.
    const std::size_t slot = hasOutline() ? kRunaroundSlot : 0;
    std::unique_ptr<LE_IF> runaround;
    if (hasRunaround())
        runaround = std::make_unique<LERunaround>(*m_element);
    replaceChildAt(slot, std::move(runaround));
}

// Most handlers call this before and after a rebuild, so that the change is recorded for the old
// state as well as the new one.
void LEGraphic::markChanged()
{
    recordChange(this, nullptr);
}

void LEGraphic::receiveJoinedHierarchy(DE_IF*)
{
    rebuildRunaround();
    markChanged();
    // The tracker depends on the node's place in the hierarchy, so it is looked up only now. The
    // counted flags are set even when there is none, because later notifications compare against
    // them.
    m_tracker = runaroundTrackerOf(this);
    if (hasRunaround()) {
        if (m_tracker)
            m_tracker->addRunaroundGraphic(*this);
        m_runaroundCounted = true;
    }
    if (isInFlow()) {
        if (m_tracker)
            m_tracker->addFlowGraphic(*this);
        m_flowCounted = true;
    }
    update();
}

void LEGraphic::receiveLeavingHierarchy(DE_IF*)
{
    // The change is recorded and the registrations withdrawn while the tracker pointer is still
    // held; it is cleared only afterwards.
    markChanged();
    if (hasRunaround()) {
        if (m_tracker)
            m_tracker->removeRunaroundGraphic(*this);
        m_runaroundCounted = false;
    }
    if (isInFlow()) {
        if (m_tracker)
            m_tracker->removeFlowGraphic(*this);
        m_flowCounted = false;
    }
    m_tracker = nullptr;
    finishUpdate();
}

void LEGraphic::receiveShapeChanged(DE_IF*)
{
    markChanged();
    buildChildren();
    // buildChildren deletes every child, the runaround included, so it has to be made again here.
    rebuildRunaround();
    markChanged();
}

void LEGraphic::receiveStyleChanged(DE_IF*)
{
    markChanged();
    // Only the appearance and badge are replaced; the text nodes stay in their slots and in their
    // flows.
    rebuildAppearance();
    rebuildBadge();
    markChanged();
}

void LEGraphic::receiveBoundedLCSettingsChanged(DE_IF*)
{
    markChanged();
    rebuildTextFrame();
    markChanged();
}

void LEGraphic::receivePathLCSettingsChanged(DE_IF*)
{
    rebuildTextPath();
}

void LEGraphic::receiveBoundedLCChanged(DE_IF*)
{
    markChanged();
    markFlowContainersChanged();
    rebuildTextFrame();
    const bool inFlow = isInFlow();
    // The tracker hears only of a transition. A frame that moves from one flow to another is
    // counted before and after, so nothing is sent; one that leaves its flow goes from true to
    // false and is removed.
    if (m_flowCounted != inFlow) {
        if (m_tracker) {
            if (inFlow)
                m_tracker->addFlowGraphic(*this);
            else
                m_tracker->removeFlowGraphic(*this);
        }
        m_flowCounted = inFlow;
    }
    markFlowContainersChanged();
    markChanged();
}

void LEGraphic::receivePathLCChanged(DE_IF*)
{
    markChanged();
    rebuildTextPath();
    markChanged();
}

void LEGraphic::receiveLocationChanged(DE_IF*)
{
    markChanged();
    // Calling this class's own setLocation here would write the location back to the element that
    // has just reported it.
    LEHostImpl::setLocation(m_element->getLocation());
    markChanged();
}

void LEGraphic::receiveRunaroundChanged(DE_IF*)
{
    markChanged();
    rebuildRunaround();
    const bool runaround = hasRunaround();
    // As with flows, only gaining or losing the runaround reaches the tracker; a change of its
    // settings rebuilds the child and leaves the registration alone.
    if (m_runaroundCounted != runaround) {
        if (m_tracker) {
            if (runaround)
                m_tracker->addRunaroundGraphic(*this);
            else
                m_tracker->removeRunaroundGraphic(*this);
        }
        m_runaroundCounted = runaround;
    }
    markChanged();
}

} // namespace Q7_NS
