#include "core_engine/text/q7_le_layout_container_if.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Q7_NS {

LELayoutContainer_IF* layoutContainerNodeOf(LE_IF& node)
{
    if (auto* frame = interfaceCast<LEBoundedLayoutContainer_IF>(node, kLEBoundedLayoutContainerInterface))
        return frame;
    return interfaceCast<LEPathLayoutContainer_IF>(node, kLEPathLayoutContainerInterface);
}

void appendLayoutNodeFlowContainers(LE_IF& layoutNode, Flow& flow)
{
    LELayoutContainer_IF* node = layoutContainerNodeOf(layoutNode);
    // A node registered for a container that has since moved to another flow must not put
    // its columns into this one.
    if (node && node->flow() == &flow) {
        node->registerFlowContainers();
        Flow::advanceLayoutEpoch();
    }
}

void withdrawFlowContainers(Flow& flow, const std::list<LEFlowContainer_IF*>& containers)
{
    std::vector<LEFlowContainer_IF*>& active = flow.flowContainers();
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&containers](LEFlowContainer_IF* container) {
                                    return std::find(containers.begin(), containers.end(), container) !=
                                           containers.end();
                                }),
                 active.end());
    // The containers after them are renumbered, and they may be about to go.
    Flow::advanceLayoutEpoch();
}

ContentPosition flowEndOf(Flow* flow)
{
    return flow ? flow->end() : ContentPosition();
}

ContentPosition shownStartOf(const LELayoutContainer_IF& node, int mode)
{
    const ContentPosition first = node.firstContentPosition(mode);
    Flow* flow = const_cast<LELayoutContainer_IF&>(node).flow();
    if (first == flowEndOf(flow) && node.hasOverflowMarker())
        return node.overflowPosition();
    return first;
}

ContentPosition shownEndOf(const LELayoutContainer_IF& node, int mode)
{
    if (!node.hasOverflowMarker())
        return node.lastContentPosition(mode);
    Flow* flow = const_cast<LELayoutContainer_IF&>(node).flow();
    // An empty flow has no last item: its end stands for it.
    if (!flow || flow->begin() == flow->end())
        return flowEndOf(flow);
    return std::prev(flow->end());
}

} // namespace Q7_NS
