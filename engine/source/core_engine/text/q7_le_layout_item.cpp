/*
 * Gives a wrapped layout node the role of a laid-out text item by adding a baseline distance, a
 * hidden flag and, for LE_CSItem, the data of one content-stream character. The stub template
 * holds the distance and the flag and filters drawing; the two final classes add cloning and
 * interface lookup. Interface queries are answered here first and otherwise go on to the wrapped
 * node.
 */
#include "core_engine/text/q7_le_layout_item.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_le_wrapper_impl.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_portray_options.h"

#include <memory>
#include <utility>

namespace Q7_NS {

template <class I>
LELayoutItemStub<I>::LELayoutItemStub(std::unique_ptr<LE_IF> wrapped, bool hidden)
    : LE_IFWrapperT<I>(std::move(wrapped))
    , m_hidden(hidden)
{
}

template <class I>
std::string LELayoutItemStub<I>::getDebugName() const
{
    return "LELayoutItemStub[" + this->wrapped().getDebugName() + "]";
}

template <class I>
void LELayoutItemStub<I>::portray(StyledView_IF& view, const PWLocation& parentLocation,
                                  const PortrayContext& context, bool cull)
{
    // A hidden item draws only when the context's option bit is set; the wrapped node is then not
    // called at all, so nothing beneath it draws either.
    if (m_hidden && (context.options & kShowInvisibleFlowItems) == 0)
        return;
    this->wrapped().portray(view, parentLocation, context, cull);
}

// The header declares these four instantiations extern, and the stub's member definitions are
// visible only here, so a stub over another interface needs a line in both places.
template class LE_IFWrapperT<LELayoutItem_IF>;
template class LE_IFWrapperT<LE_CSItem_IF>;
template class LELayoutItemStub<LELayoutItem_IF>;
template class LELayoutItemStub<LE_CSItem_IF>;

LELayoutItem::LELayoutItem(std::unique_ptr<LE_IF> wrapped, bool hidden)
    : LELayoutItemStub<LELayoutItem_IF>(std::move(wrapped), hidden)
{
}

std::unique_ptr<LE_IF> LELayoutItem::clone() const
{
    auto copy = std::make_unique<LELayoutItem>(cloneWrapped(), m_hidden);
    // The constructor takes no distance and starts it at 0, so without this line a copy would lose
    // its place along the baseline.
    copy->m_baselineDistance = m_baselineDistance;
    return copy;
}

std::string LELayoutItem::getDebugName() const
{
    // Around a node named X this gives "LELayoutItem[LELayoutItemStub[X]]".
    return "LELayoutItem[" + LELayoutItemStub<LELayoutItem_IF>::getDebugName() + "]";
}

bool LELayoutItem::supports(int id) const
{
    return id == kLELayoutItemInterface || wrapped().supports(id);
}

const ObjectInterface_IF* LELayoutItem::getInterface(int id) const
{
    if (id == kLELayoutItemInterface)
        return this;
    return wrapped().getInterface(id);
}

ObjectInterface_IF* LELayoutItem::getInterface(int id)
{
    if (id == kLELayoutItemInterface)
        return this;
    return wrapped().getInterface(id);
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
    // Answers to both ids, since a content item is also a layout item; getInterface must accept
    // the same ids.
    return id == kLELayoutItemInterface || id == kLECSItemInterface || wrapped().supports(id);
}

const ObjectInterface_IF* LE_CSItem::getInterface(int id) const
{
    if (id == kLELayoutItemInterface || id == kLECSItemInterface)
        return this;
    return wrapped().getInterface(id);
}

ObjectInterface_IF* LE_CSItem::getInterface(int id)
{
    if (id == kLELayoutItemInterface || id == kLECSItemInterface)
        return this;
    return wrapped().getInterface(id);
}

} // namespace Q7_NS
