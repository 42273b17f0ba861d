#include "core_engine/layout/q7_composite_policies.h"

#include <algorithm>
#include <exception>
#include <set>
#include <vector>

namespace Q7_NS {

LEChildIterator::LEChildIterator(LEChildList& children, LEChildList::iterator position, LE_IF& owner)
    : IterRWIStdContainerAdapter(children, position), m_owner(&owner)
{
}

std::unique_ptr<IterRO_IF<LE_IF*>> LEChildIterator::clone() const
{
    return std::make_unique<LEChildIterator>(*m_container, m_current, *m_owner);
}

void LEChildIterator::insert(LE_IF* const& child)
{
    IterRWIStdContainerAdapter::insert(child);
    m_owner->invalidateBounds();
}

void LEChildIterator::remove()
{
    if (isAtEnd())
        return;
    LE_IF* child = *m_current;
    m_current = m_container->erase(m_current);
    // A child listed twice would otherwise keep an entry pointing at the deleted object.
    for (auto entry = m_container->begin(); entry != m_container->end();) {
        if (*entry != child) {
            ++entry;
            continue;
        }
        const bool wasCurrent = entry == m_current;
        entry = m_container->erase(entry);
        if (wasCurrent)
            m_current = entry;
    }
    delete child;
    m_owner->invalidateBounds();
}

namespace layout_detail {

void appendToChildren(LEChildList& children, LE_IF* child)
{
    try {
        children.push_back(child);
    } catch (const std::exception& e) {
        throw Q7Exception("CompositeContextNode", "appendChild", e.what());
    }
}

void deleteChildrenOnce(LEChildList& children)
{
    // The same child may be listed more than once; it is still one object, deleted once, in
    // the order of its first entry.
    std::vector<LE_IF*> distinct(children.begin(), children.end());
    std::sort(distinct.begin(), distinct.end());
    const bool hasDuplicates = std::adjacent_find(distinct.begin(), distinct.end()) != distinct.end();
    std::set<LE_IF*> deleted;
    for (LE_IF* child : children) {
        if (!child)
            continue;
        if (hasDuplicates && !deleted.insert(child).second)
            continue;
        delete child;
    }
    children.clear();
}

void throwLeafCall(const char* operation)
{
    throw Q7ProgramError("CompositeLeafImpl", operation, "illegal call on this object");
}

void throwNotSupported(const std::string& className, const char* operation)
{
    throw Q7NotImplementedError(className, operation, "not supported");
}

const LEChildList& noChildren()
{
    static const LEChildList empty;
    return empty;
}

} // namespace layout_detail

} // namespace Q7_NS
