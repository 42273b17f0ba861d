/*
 * Forwards the questions a flow asks about its containers to the layout nodes and containers
 * themselves, keeping no state of its own here.
 */
#include "support/flow_container_text_layout.h"

#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_container_if.h"

namespace pw_test {

using namespace Q7_NS;

FlowContainerTextLayout::FlowContainerTextLayout() = default;
FlowContainerTextLayout::~FlowContainerTextLayout() = default;

void FlowContainerTextLayout::appendFlowContainers(LE_IF& layoutNode, Flow& flow)
{
    appendLayoutNodeFlowContainers(layoutNode, flow);
}

Flow* FlowContainerTextLayout::flow(const LEFlowContainer_IF& container)
{
    // The container comes in as const while the caller gets a mutable flow, so the cast drops
    // const to call the node's own accessor.
    return const_cast<LEFlowContainer_IF&>(container).flow();
}

void FlowContainerTextLayout::showOverflowMarker(LEFlowContainer_IF& container, bool show)
{
    container.setOverflowMarker(show);
}

void FlowContainerTextLayout::setOverflowStop(LEFlowContainer_IF& container, ContentPosition stop)
{
    container.setOverflowPosition(stop);
}

} // namespace pw_test
