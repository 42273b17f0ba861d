#include "core_engine/text/q7_le_flow_container_if.h"

#include "core_engine/document/q7_flow.h"

namespace Q7_NS {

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
