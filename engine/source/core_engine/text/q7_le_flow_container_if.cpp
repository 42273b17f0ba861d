/*
 * Removes lines from a flow container by index, by turning the range into a pair of cursors, and
 * reads a frame's overflow state from its last column.
 */
#include "core_engine/text/q7_le_flow_container_if.h"

#include "core_engine/text/q7_le_flow_cursor.h"

#include "core_engine/document/q7_flow.h"

#include <algorithm>

namespace Q7_NS {

bool LEFlowContainer_IF::removeBaselineRange(std::size_t first, std::size_t end)
{
    const std::size_t count = baselineCount();
    end = std::min(end, count);
    if (first >= end)
        return false;
    if (first == 0 && end == count) {
        clearBaselines();
        return true;
    }
    // An end cursor stands for the container's top as the first bound and for its end as the second.
    constexpr int kAllMapped = 2;
    LEFlowContainerCursor whole = cursorAtStart(kAllMapped);
    whole.moveToEnd();
    const auto onLine = [&](std::size_t index) {
        return LEFlowContainerCursor(*this, *baselineAt(index).createCursor(kAllMapped));
    };
    return removeBaselines(first == 0 ? whole : onLine(first), end == count ? whole : onLine(end - 1));
}

bool frameOverflowMarker(const std::vector<LEFlowContainer_IF*>& columns)
{
    return !columns.empty() && columns.back() && columns.back()->hasOverflowMarker();
}

ContentPosition frameOverflowPosition(const std::vector<LEFlowContainer_IF*>& columns, Flow* flow)
{
    if (!columns.empty() && columns.back())
        return columns.back()->overflowPosition();
    return flow ? flow->end() : ContentPosition();
}

} // namespace Q7_NS
