#include "core_engine/text/q7_le_layout_item.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_portray_context.h"

#include <utility>

namespace Q7_NS {

template <class I>
LE_IFWrapperTemplate<I>::LE_IFWrapperTemplate(std::unique_ptr<LE_IF> wrapped)
    : m_wrapped(std::move(wrapped))
{
}

template <class I>
LE_IFWrapperTemplate<I>::~LE_IFWrapperTemplate() = default;

template <class I>
LE_IF& LE_IFWrapperTemplate<I>::wrappedNode() const
{
    if (!m_wrapped)
        throw Q7ProgramError("LE_IFWrapperTemplate", "wrappedNode()", "illegal state - no wrapped node");
    return *m_wrapped;
}

template <class I>
std::unique_ptr<LE_IF> LE_IFWrapperTemplate<I>::cloneWrapped() const
{
    return m_wrapped ? m_wrapped->clone() : nullptr;
}

template <class I>
const LE_IF* LE_IFWrapperTemplate<I>::getParent() const { return wrappedNode().getParent(); }
template <class I>
LE_IF* LE_IFWrapperTemplate<I>::getParent() { return wrappedNode().getParent(); }
template <class I>
void LE_IFWrapperTemplate<I>::setParent(LE_IF* parent) { wrappedNode().setParent(parent); }
template <class I>
void LE_IFWrapperTemplate<I>::appendChild(LE_IF* child) { wrappedNode().appendChild(child); }
template <class I>
void LE_IFWrapperTemplate<I>::insertChild(IterRWI_IF<LE_IF*>& position, LE_IF* child) { wrappedNode().insertChild(position, child); }
template <class I>
bool LE_IFWrapperTemplate<I>::detachChild(LE_IF* child) { return wrappedNode().detachChild(child); }
template <class I>
void LE_IFWrapperTemplate<I>::detachAllChildren() { wrappedNode().detachAllChildren(); }
template <class I>
bool LE_IFWrapperTemplate<I>::deleteChild(LE_IF* child) { return wrappedNode().deleteChild(child); }
template <class I>
void LE_IFWrapperTemplate<I>::deleteAllChildren() { wrappedNode().deleteAllChildren(); }
template <class I>
bool LE_IFWrapperTemplate<I>::hasChild(const LE_IF* child) const { return wrappedNode().hasChild(child); }
template <class I>
bool LE_IFWrapperTemplate<I>::isComposite() const { return wrappedNode().isComposite(); }
template <class I>
bool LE_IFWrapperTemplate<I>::hasChildren() const { return wrappedNode().hasChildren(); }
template <class I>
bool LE_IFWrapperTemplate<I>::hasParent() const { return wrappedNode().hasParent(); }
template <class I>
std::size_t LE_IFWrapperTemplate<I>::getChildCount() const { return wrappedNode().getChildCount(); }
template <class I>
std::unique_ptr<IterRWI_IF<LE_IF*>> LE_IFWrapperTemplate<I>::getChildIterator() { return wrappedNode().getChildIterator(); }
template <class I>
std::unique_ptr<IterRO_IF<LE_IF*>> LE_IFWrapperTemplate<I>::getChildIteratorRO() const
{
    return wrappedNode().getChildIteratorRO();
}
template <class I>
const LE_IF* LE_IFWrapperTemplate<I>::getFirstChild() const { return wrappedNode().getFirstChild(); }
template <class I>
LE_IF* LE_IFWrapperTemplate<I>::getFirstChild() { return wrappedNode().getFirstChild(); }
template <class I>
const LE_IF* LE_IFWrapperTemplate<I>::getLastChild() const { return wrappedNode().getLastChild(); }
template <class I>
LE_IF* LE_IFWrapperTemplate<I>::getLastChild() { return wrappedNode().getLastChild(); }

template <class I>
std::string LE_IFWrapperTemplate<I>::getDebugName() const { return wrappedNode().getDebugName(); }
template <class I>
bool LE_IFWrapperTemplate<I>::supports(int id) const { return wrappedNode().supports(id); }
template <class I>
const ObjectInterface_IF* LE_IFWrapperTemplate<I>::getInterface(int id) const { return wrappedNode().getInterface(id); }
template <class I>
ObjectInterface_IF* LE_IFWrapperTemplate<I>::getInterface(int id) { return wrappedNode().getInterface(id); }
template <class I>
int LE_IFWrapperTemplate<I>::getObjectID() const { return wrappedNode().getObjectID(); }

template <class I>
void LE_IFWrapperTemplate<I>::update() { wrappedNode().update(); }
template <class I>
void LE_IFWrapperTemplate<I>::finishUpdate() { wrappedNode().finishUpdate(); }

template <class I>
void LE_IFWrapperTemplate<I>::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                           bool cull)
{
    wrappedNode().portray(view, parentLocation, context, cull);
}

template <class I>
PWBounds LE_IFWrapperTemplate<I>::getBounds() const { return wrappedNode().getBounds(); }
template <class I>
PWBounds LE_IFWrapperTemplate<I>::getStyledBounds() const { return wrappedNode().getStyledBounds(); }
template <class I>
PWBounds LE_IFWrapperTemplate<I>::getRenderBounds(PWView_IF& view) const { return wrappedNode().getRenderBounds(view); }

template <class I>
bool LE_IFWrapperTemplate<I>::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                       bool suppressVisit)
{
    return wrappedNode().hit(view, point, tolerance, visitor, suppressVisit);
}

template <class I>
bool LE_IFWrapperTemplate<I>::hasDE() const { return wrappedNode().hasDE(); }
template <class I>
const DE_IF* LE_IFWrapperTemplate<I>::getDE() const { return wrappedNode().getDE(); }
template <class I>
DE_IF* LE_IFWrapperTemplate<I>::getDE() { return wrappedNode().getDE(); }
template <class I>
const LE_IF* LE_IFWrapperTemplate<I>::getDEOwner() const { return wrappedNode().getDEOwner(); }
template <class I>
LE_IF* LE_IFWrapperTemplate<I>::getDEOwner() { return wrappedNode().getDEOwner(); }
template <class I>
bool LE_IFWrapperTemplate<I>::isGroup() const { return wrappedNode().isGroup(); }
template <class I>
bool LE_IFWrapperTemplate<I>::isInGroup() const { return wrappedNode().isInGroup(); }
template <class I>
const LE_IF* LE_IFWrapperTemplate<I>::getOutermostGroup() const { return wrappedNode().getOutermostGroup(); }
template <class I>
LE_IF* LE_IFWrapperTemplate<I>::getOutermostGroup() { return wrappedNode().getOutermostGroup(); }
template <class I>
void LE_IFWrapperTemplate<I>::setLocation(const PWLocation& location) { wrappedNode().setLocation(location); }
template <class I>
PWLocation LE_IFWrapperTemplate<I>::getLocation() const { return wrappedNode().getLocation(); }
template <class I>
void LE_IFWrapperTemplate<I>::recordChange(const LE_IF* node, const PWBounds* area) { wrappedNode().recordChange(node, area); }
template <class I>
PWPathDef LE_IFWrapperTemplate<I>::getOutline() const { return wrappedNode().getOutline(); }
template <class I>
void LE_IFWrapperTemplate<I>::invalidateBounds() { wrappedNode().invalidateBounds(); }

template <class I>
LELayoutItemStub<I>::LELayoutItemStub(std::unique_ptr<LE_IF> wrapped, bool hidden)
    : LE_IFWrapperTemplate<I>(std::move(wrapped))
    , m_hidden(hidden)
{
}

template <class I>
std::string LELayoutItemStub<I>::getDebugName() const
{
    return "LELayoutItemStub[" + this->wrappedNode().getDebugName() + "]";
}

template <class I>
void LELayoutItemStub<I>::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                  const PortrayContext& context, bool cull)
{
    if (m_hidden && (context.options & kShowInvisibleFlowItemsOption) == 0)
        return;
    this->wrappedNode().portray(view, parentLocation, context, cull);
}

template class LE_IFWrapperTemplate<LELayoutItem_IF>;
template class LE_IFWrapperTemplate<LE_CSItem_IF>;
template class LELayoutItemStub<LELayoutItem_IF>;
template class LELayoutItemStub<LE_CSItem_IF>;

LELayoutItem::LELayoutItem(std::unique_ptr<LE_IF> wrapped, bool hidden)
    : LELayoutItemStub<LELayoutItem_IF>(std::move(wrapped), hidden)
{
}

std::unique_ptr<LE_IF> LELayoutItem::clone() const
{
    auto copy = std::make_unique<LELayoutItem>(cloneWrapped(), m_hidden);
    copy->m_baselineDistance = m_baselineDistance;
    return copy;
}

std::string LELayoutItem::getDebugName() const
{
    return "LELayoutItem[" + LELayoutItemStub<LELayoutItem_IF>::getDebugName() + "]";
}

bool LELayoutItem::supports(int id) const
{
    return id == kLELayoutItemInterface || wrappedNode().supports(id);
}

const ObjectInterface_IF* LELayoutItem::getInterface(int id) const
{
    if (id == kLELayoutItemInterface)
        return this;
    return wrappedNode().getInterface(id);
}

ObjectInterface_IF* LELayoutItem::getInterface(int id)
{
    if (id == kLELayoutItemInterface)
        return this;
    return wrappedNode().getInterface(id);
}

LE_CSItem::LE_CSItem(std::unique_ptr<LE_IF> wrapped, bool hidden, const CSItemPlacement& placement)
    : LELayoutItemStub<LE_CSItem_IF>(std::move(wrapped), hidden)
    , m_placement(placement)
{
}

std::unique_ptr<LE_IF> LE_CSItem::clone() const
{
    auto copy = std::make_unique<LE_CSItem>(cloneWrapped(), m_hidden, m_placement);
    copy->m_baselineDistance = m_baselineDistance;
    return copy;
}

std::string LE_CSItem::getDebugName() const
{
    return "LE_CSItem[" + LELayoutItemStub<LE_CSItem_IF>::getDebugName() + "]";
}

bool LE_CSItem::supports(int id) const
{
    return id == kLELayoutItemInterface || id == kLECSItemInterface || wrappedNode().supports(id);
}

const ObjectInterface_IF* LE_CSItem::getInterface(int id) const
{
    if (id == kLELayoutItemInterface || id == kLECSItemInterface)
        return this;
    return wrappedNode().getInterface(id);
}

ObjectInterface_IF* LE_CSItem::getInterface(int id)
{
    if (id == kLELayoutItemInterface || id == kLECSItemInterface)
        return this;
    return wrappedNode().getInterface(id);
}

} // namespace Q7_NS
