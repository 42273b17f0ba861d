/*
 * Keeps a group's layout node in step with its element: member nodes as children, plus a hyperlink
 * badge held outside the child list. Drawing and bounds therefore add the badge by hand to what
 * the host base does for the children. Moves run one way, from setLocation to the element and back
 * through receiveLocationChanged, which places the node itself.
 */
#include "core_engine/portrayal/q7_le_grouper.h"

#include "core_engine/document/q7_de_grouper.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/portrayal/q7_link_badge.h"

#include <memory>

namespace Q7_NS {

LEGrouper::LEGrouper(DEGrouper& element, bool buildChildren) : m_element(&element)
{
    subscribe(&element);
    // The base version is called by name because this class's own setLocation would write to the
    // element instead of placing the node.
    LEHostImpl::setLocation(element.getLocation());
    if (buildChildren)
        rebuildChildren();
    rebuildBadge();
}

// Neither children nor badge are copied here; clone() adds both afterwards. The element pointer is
// shared, so a clone must not outlive the element.
LEGrouper::LEGrouper(const LEGrouper& other)
    : LEHostImpl(other), LEGraphic_IF(), DEObserverImpl(other), m_element(other.m_element)
{
}

LEGrouper::~LEGrouper()
{
    // The badge has this node as its parent, so it goes first, while the node is still whole.
    m_badge.reset();
    unsubscribeAll();
}

std::unique_ptr<LE_IF> LEGrouper::clone() const
{
    std::unique_ptr<LEGrouper> copy(new LEGrouper(*this));
    layout_detail::appendClonesOf(childList(), *copy);
    // The badge points at its owner: the clone makes its own.
    copy->rebuildBadge();
    return copy;
}

void LEGrouper::rebuildBadge()
{
    m_badge.reset();
    if (!m_element->getHyperlink().hasURL())
        return;
    m_badge = std::make_unique<PW_LEGraphicHyperlink>(*this);
    m_badge->setParent(this);
}

void LEGrouper::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context, bool cull)
{
    if (m_badge)
        m_badge->portray(view, composeLocation(parentLocation, getLocation()), context, cull);
    LEHostImpl::portray(view, parentLocation, context, cull);
}

PWBounds LEGrouper::getStyledBounds() const
{
    PWBounds bounds = LEHostImpl::getStyledBounds();
    if (m_badge)
        bounds.unite(m_badge->getStyledBounds());
    return bounds;
}

PWBounds LEGrouper::getRenderBounds(PWView_IF& view) const
{
    PWBounds bounds = LEHostImpl::getRenderBounds(view);
    if (m_badge)
        bounds.unite(m_badge->getRenderBounds(view));
    return bounds;
}

void LEGrouper::receiveHyperlinkChanged(DE_IF*)
{
    // The change is recorded on both sides of the rebuild because the badge counts towards the
    // node's bounds, which can differ before and after.
    recordChange(this, nullptr);
    rebuildBadge();
    recordChange(this, nullptr);
}

void LEGrouper::update()
{
    recordChange(this, nullptr);
}

bool LEGrouper::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                    bool suppressVisit)
{
    // The children are tested first, so the group is visited only after a hit is found among them;
    // suppressVisit silences the group's own visit but not the result.
    const bool result = LEHostImpl::hit(view, point, tolerance, visitor, suppressVisit);
    if (result && visitor && !suppressVisit)
        visitor->visit(*this);
    return result;
}

const DE_IF* LEGrouper::getDE() const
{
    return m_element;
}

DE_IF* LEGrouper::getDE()
{
    return m_element;
}

void LEGrouper::setLocation(const PWLocation& location)
{
    m_element->setLocation(location);
}

PWPathDef LEGrouper::getOutline() const
{
    const PWPathDef* outline = std::as_const(*m_element).getOutline();
    return outline ? PWPathDef(*outline) : PWPathDef();
}

const ObjectInterface_IF* LEGrouper::getInterface(int id) const
{
    return id == kLEGraphicInterface ? static_cast<const LEGraphic_IF*>(this) : nullptr;
}

ObjectInterface_IF* LEGrouper::getInterface(int id)
{
    return id == kLEGraphicInterface ? static_cast<LEGraphic_IF*>(this) : nullptr;
}

void LEGrouper::collectAffectedFlows(std::set<Flow*>& flows)
{
    for (LE_IF* child : childList())
        if (child->supports(kLEGraphicInterface))
            if (auto* graphic = dynamic_cast<LEGraphic_IF*>(child->getInterface(kLEGraphicInterface)))
                graphic->collectAffectedFlows(flows);
}

// Pointers to earlier child nodes dangle after this call. It records no change itself.
void LEGrouper::rebuildChildren()
{
    deleteAllChildren();
    for (DE_IF* member : m_element->getMembers())
        appendChild(member->createLE());
}

// The group element passes joining, leaving and style changes to its members instead.
void LEGrouper::receiveJoinedHierarchy(DE_IF*)
{
    q7Log("LEGrouper::receiveJoinedHierarchy() SHOULDN'T BE CALLED, line %d", 155);
}

void LEGrouper::receiveLeavingHierarchy(DE_IF*)
{
    q7Log("LEGrouper::receiveLeavingHierarchy() SHOULDN'T BE CALLED, line %d", 165);
}

// Only the badge is made again; the members' nodes stay as they are.
void LEGrouper::receiveShapeChanged(DE_IF*)
{
    recordChange(this, nullptr);
    rebuildBadge();
    recordChange(this, nullptr);
}

void LEGrouper::receiveStyleChanged(DE_IF*)
{
    q7Log("LEGrouper::receiveStyleChanged() SHOULDN'T BE CALLED, line %d", 189);
}

void LEGrouper::receiveBoundedLCSettingsChanged(DE_IF*)
{
    rebuildChildren();
}

void LEGrouper::receiveLocationChanged(DE_IF*)
{
    recordChange(this, nullptr);
    // Calling this class's setLocation here would send the move back to the element that has just
    // reported it.
    LEHostImpl::setLocation(m_element->getLocation());
    recordChange(this, nullptr);
}

} // namespace Q7_NS
