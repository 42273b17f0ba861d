#include "core_engine/portrayal/q7_le_graphic.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/portrayal/q7_decoration_chain.h"
#include "core_engine/portrayal/q7_link_badge.h"
#include "core_engine/portrayal/q7_le_runaround.h"

#include <utility>

namespace Q7_NS {

LEGraphic::LEGraphic(DEGraphic& element) : m_element(&element)
{
    subscribe(&element);
    LEHostImpl::setLocation(element.getLocation());
    buildChildren();
}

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
    unsubscribeAll();
}

std::unique_ptr<LE_IF> LEGraphic::clone() const
{
    std::unique_ptr<LEGraphic> copy(new LEGraphic(*this));
    layout_detail::appendClonesOf(childList(), *copy);
    // The badge points at its owner: the clone makes its own.
    copy->rebuildBadge();
    return copy;
}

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

// The text laid out in the frame comes with the text-frame container node; until that node
// exists there are no column wraps to apply or recompute, so the wrap stays clear.
void LEGraphic::applyWrapChange()
{
    m_wrapped = false;
}

bool LEGraphic::updateWrapRegions()
{
    m_wrapped = false;
    return m_wrapped;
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

void LEGraphic::replaceChildAt(std::size_t position, std::unique_ptr<LE_IF> child)
{
    if (LE_IF* old = childAt(position))
        deleteChild(old);
    if (!child)
        return;
    auto it = getChildIterator();
    for (std::size_t i = 0; i < position && !it->isAtEnd(); ++i)
        it->next();
    insertChild(*it, child.release());
}

void LEGraphic::buildChildren()
{
    deleteAllChildren();
    if (!hasOutline())
        return;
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

// The text containers stand as plain group nodes until text layout supplies its frame and
// path nodes; they hold the slots so the children keep their positions.
void LEGraphic::rebuildTextFrame()
{
    if (!hasOutline())
        return;
    replaceChildAt(kTextFrameSlot, std::make_unique<LEGroupHost>());
    if (LE_IF* frame = childAt(kTextFrameSlot))
        frame->update();
}

void LEGraphic::rebuildTextPath()
{
    if (!hasOutline())
        return;
    replaceChildAt(kTextPathSlot, std::make_unique<LEGroupHost>());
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

void LEGraphic::markChanged()
{
    recordChange(this, nullptr);
}

void LEGraphic::receiveJoinedHierarchy(DE_IF*)
{
    rebuildRunaround();
    markChanged();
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
    rebuildRunaround();
    markChanged();
}

void LEGraphic::receiveStyleChanged(DE_IF*)
{
    markChanged();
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
    rebuildTextFrame();
    const bool inFlow = isInFlow();
    if (m_flowCounted != inFlow) {
        if (m_tracker) {
            if (inFlow)
                m_tracker->addFlowGraphic(*this);
            else
                m_tracker->removeFlowGraphic(*this);
        }
        m_flowCounted = inFlow;
    }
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
    LEHostImpl::setLocation(m_element->getLocation());
    markChanged();
}

void LEGraphic::receiveRunaroundChanged(DE_IF*)
{
    markChanged();
    rebuildRunaround();
    const bool runaround = hasRunaround();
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
