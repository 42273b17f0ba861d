#include "core_engine/layout/q7_le_wrapper.h"

#include "core_engine/foundation/q7_exception.h"

#include <utility>

namespace Q7_NS {

LE_IFWrapper::LE_IFWrapper(std::unique_ptr<LE_IF> wrapped) : m_wrapped(std::move(wrapped)) {}

LE_IFWrapper::~LE_IFWrapper() = default;

LE_IF& LE_IFWrapper::wrapped() const
{
    if (!m_wrapped)
        throw Q7ProgramError("LE_IFWrapper", "wrapped()", "no wrapped node");
    return *m_wrapped;
}

std::unique_ptr<LE_IF> LE_IFWrapper::clone() const { return wrapped().clone(); }

const LE_IF* LE_IFWrapper::getParent() const { return wrapped().getParent(); }
LE_IF* LE_IFWrapper::getParent() { return wrapped().getParent(); }
void LE_IFWrapper::setParent(LE_IF* parent) { wrapped().setParent(parent); }
void LE_IFWrapper::appendChild(LE_IF* child) { wrapped().appendChild(child); }
void LE_IFWrapper::insertChild(IterRWI_IF<LE_IF*>& position, LE_IF* child) { wrapped().insertChild(position, child); }
bool LE_IFWrapper::detachChild(LE_IF* child) { return wrapped().detachChild(child); }
void LE_IFWrapper::detachAllChildren() { wrapped().detachAllChildren(); }
bool LE_IFWrapper::deleteChild(LE_IF* child) { return wrapped().deleteChild(child); }
void LE_IFWrapper::deleteAllChildren() { wrapped().deleteAllChildren(); }
bool LE_IFWrapper::hasChild(const LE_IF* child) const { return wrapped().hasChild(child); }
bool LE_IFWrapper::isComposite() const { return wrapped().isComposite(); }
bool LE_IFWrapper::hasChildren() const { return wrapped().hasChildren(); }
bool LE_IFWrapper::hasParent() const { return wrapped().hasParent(); }
std::size_t LE_IFWrapper::getChildCount() const { return wrapped().getChildCount(); }
std::unique_ptr<IterRWI_IF<LE_IF*>> LE_IFWrapper::getChildIterator() { return wrapped().getChildIterator(); }
std::unique_ptr<IterRO_IF<LE_IF*>> LE_IFWrapper::getChildIteratorRO() const
{
    return wrapped().getChildIteratorRO();
}
const LE_IF* LE_IFWrapper::getFirstChild() const { return wrapped().getFirstChild(); }
LE_IF* LE_IFWrapper::getFirstChild() { return wrapped().getFirstChild(); }
const LE_IF* LE_IFWrapper::getLastChild() const { return wrapped().getLastChild(); }
LE_IF* LE_IFWrapper::getLastChild() { return wrapped().getLastChild(); }

std::string LE_IFWrapper::getDebugName() const { return wrapped().getDebugName(); }
bool LE_IFWrapper::supports(int id) const { return wrapped().supports(id); }
const ObjectInterface_IF* LE_IFWrapper::getInterface(int id) const { return wrapped().getInterface(id); }
ObjectInterface_IF* LE_IFWrapper::getInterface(int id) { return wrapped().getInterface(id); }
int LE_IFWrapper::getObjectID() const { return wrapped().getObjectID(); }

void LE_IFWrapper::update() { wrapped().update(); }
void LE_IFWrapper::finishUpdate() { wrapped().finishUpdate(); }

void LE_IFWrapper::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                           bool cull)
{
    wrapped().portray(view, parentLocation, context, cull);
}

PWBounds LE_IFWrapper::getBounds() const { return wrapped().getBounds(); }
PWBounds LE_IFWrapper::getStyledBounds() const { return wrapped().getStyledBounds(); }
PWBounds LE_IFWrapper::getRenderBounds(PWView_IF& view) const { return wrapped().getRenderBounds(view); }

bool LE_IFWrapper::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                       bool suppressVisit)
{
    return wrapped().hit(view, point, tolerance, visitor, suppressVisit);
}

bool LE_IFWrapper::hasDE() const { return wrapped().hasDE(); }
const DE_IF* LE_IFWrapper::getDE() const { return wrapped().getDE(); }
DE_IF* LE_IFWrapper::getDE() { return wrapped().getDE(); }
const LE_IF* LE_IFWrapper::getDEOwner() const { return wrapped().getDEOwner(); }
LE_IF* LE_IFWrapper::getDEOwner() { return wrapped().getDEOwner(); }
bool LE_IFWrapper::isGroup() const { return wrapped().isGroup(); }
bool LE_IFWrapper::isInGroup() const { return wrapped().isInGroup(); }
const LE_IF* LE_IFWrapper::getOutermostGroup() const { return wrapped().getOutermostGroup(); }
LE_IF* LE_IFWrapper::getOutermostGroup() { return wrapped().getOutermostGroup(); }
void LE_IFWrapper::setLocation(const PWLocation& location) { wrapped().setLocation(location); }
PWLocation LE_IFWrapper::getLocation() const { return wrapped().getLocation(); }
void LE_IFWrapper::recordChange(const LE_IF* node, const PWBounds* area) { wrapped().recordChange(node, area); }
PWPathDef LE_IFWrapper::getOutline() const { return wrapped().getOutline(); }
void LE_IFWrapper::invalidateBounds() { wrapped().invalidateBounds(); }

} // namespace Q7_NS
