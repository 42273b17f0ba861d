#pragma once

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_composite_base_if.h"
#include "core_engine/layout/q7_workspace.h"

#include <memory>
#include <vector>

namespace Q7_NS {

// The look-ups by which command records find their objects again. Each tests its index first
// and throws the range error that indexed sequences throw, so a record that no longer fits the
// document fails the same way wherever it is resolved.

/// Throws Q7RangeError ("ArraySequence", "checkRange()") unless index < size.
inline void checkRecordIndex(long long index, unsigned long long size)
{
    if (index < 0 || static_cast<unsigned long long>(index) >= size)
        throw Q7RangeError("ArraySequence", "checkRange()", rangeErrorText(index, size));
}

/// Runs the look-ups of one record and tells the document whether they found what the record
/// names (Document::noteRecordFound), so that a command failing on its first look-up is known
/// to have changed nothing.
template <class LookUps>
void findRecord(Document* document, LookUps lookUps)
{
    const uint64_t foundBefore = document != nullptr ? document->recordsFound() : 0;
    try {
        lookUps();
    } catch (...) {
        if (document != nullptr)
            document->noteRecordMissing(foundBefore);
        throw;
    }
    if (document != nullptr)
        document->noteRecordFound();
}

inline Spread& spreadAt(PageManager& pageManager, unsigned long index)
{
    findRecord(pageManager.getDocument(),
               [&] { checkRecordIndex(static_cast<long long>(index), pageManager.getSpreadCount()); });
    return pageManager.getSpread(index);
}

/// The layer whose children commands address.
inline WorkspaceLayer& firstLayerOf(Spread& spread)
{
    findRecord(spread.getDocument(), [&] { checkRecordIndex(0, spread.getWorkspace().getLayerCount()); });
    return spread.getWorkspace().getLayer(0);
}

/// Every child of the parent, in child order: one walk, for records that name many children.
template <class T>
std::vector<T*> childrenOf(CompositeBase_IF<T>& parent)
{
    std::vector<T*> children;
    children.reserve(parent.getChildCount());
    for (std::unique_ptr<IterRO_IF<T*>> child = parent.getChildIteratorRO(); !child->isAtEnd(); child->next())
        children.push_back(child->current());
    return children;
}

/// The child at the index, reached by walking from the first child.
template <class T>
T& childAt(CompositeBase_IF<T>& parent, long index)
{
    checkRecordIndex(index, parent.getChildCount());
    std::unique_ptr<IterRO_IF<T*>> child = parent.getChildIteratorRO();
    for (long step = 0; step < index; ++step)
        child->next();
    return *child->current();
}

} // namespace Q7_NS
