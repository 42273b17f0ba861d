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
    // A child listed twice would otherwise keep an entry pointing at the deleted object. The
    // iterator stays on the entry that followed the current one.
    const auto entriesBefore = std::count(m_container->begin(), m_current, child);
    const auto position = (m_current - m_container->begin()) - entriesBefore;
    m_container->erase(std::remove(m_container->begin(), m_container->end(), child), m_container->end());
    m_current = m_container->begin() + position;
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
    // the order of its first entry. Short lists are checked pairwise: a line's children are
    // deleted on every relayout, and sorting them each time showed in the profile.
    constexpr std::size_t kPairwiseLimit = 16;
    bool hasDuplicates = false;
    if (children.size() <= kPairwiseLimit) {
        for (auto it = children.begin(); it != children.end() && !hasDuplicates; ++it)
            hasDuplicates = std::find(std::next(it), children.end(), *it) != children.end();
    } else {
        std::vector<LE_IF*> sorted(children.begin(), children.end());
        std::sort(sorted.begin(), sorted.end());
        hasDuplicates = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    }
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
