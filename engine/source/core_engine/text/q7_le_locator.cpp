/*
 * Wraps one layout item in a node with its own location and passes interface queries on to that
 * item, so a lookup by interface id through the wrapper reaches what it holds; a wrapper without a
 * child supports nothing.
 */
#include "core_engine/text/q7_le_locator.h"

namespace Q7_NS {

LELocator::LELocator(std::unique_ptr<LE_IF> item, const PWLocation& location)
{
    setLocation(location);
    appendChild(item.release());
}

std::unique_ptr<LE_IF> LELocator::clone() const
{
    std::unique_ptr<LELocator> copy(new LELocator());
    copy->setLocation(getLocation());
    layout_detail::appendClonesOf(childList(), *copy);
    return copy;
}

bool LELocator::supports(int id) const { return hasChildren() && getFirstChild()->supports(id); }

const ObjectInterface_IF* LELocator::getInterface(int id) const
{
    return hasChildren() ? static_cast<const LE_IF*>(getFirstChild())->getInterface(id) : nullptr;
}

ObjectInterface_IF* LELocator::getInterface(int id) { return hasChildren() ? getFirstChild()->getInterface(id) : nullptr; }

} // namespace Q7_NS
