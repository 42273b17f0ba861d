/*
 * Passes relayout requests on to the namespace's reflow functions and answers questions about
 * containers from the container itself or the installed page context. The methods here keep
 * nothing between calls: what they change lies in the flow and its containers. Collecting
 * containers adds to the flow's own list, which the caller must have in the right state
 * beforehand.
 */
#include "core_engine/text/q7_reflow_text_layout.h"

#include "core_engine/text/q7_layout_viewers.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_container_if.h"
#include "core_engine/text/q7_page_context_if.h"
#include "core_engine/text/q7_reflow.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_iterators.h"

namespace Q7_NS {

void ReflowTextLayout::reflowFlow(Flow& flow)
{
    // The qualification is needed: a bare reflowFlow would find this member first and call itself
    // without end.
    Q7_NS::reflowFlow(flow);
}

void ReflowTextLayout::reflowFrom(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to)
{
    Q7_NS::reflowFrom(flow, from, to);
}

void ReflowTextLayout::reflowInserted(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to)
{
    // Without viewers the range is ignored and the whole flow is laid out.
    if (hasLayoutViewers())
        Q7_NS::reflowFrom(flow, from, to);
    else
        Q7_NS::reflowFlow(flow);
}

void ReflowTextLayout::reflowPending(Flow& flow, std::chrono::steady_clock::duration budget)
{
    Q7_NS::reflowPending(flow, budget);
}

void ReflowTextLayout::reflowPendingThrough(Flow& flow, std::size_t lastContainer)
{
    Q7_NS::reflowPendingThrough(flow, lastContainer);
}

namespace {

// Takes null, so callers can pass a dynamic_cast result unchecked. It appends without looking for
// duplicates: collecting the same node twice lists its container twice.
void appendIfOfFlow(LEFlowContainer_IF* container, Flow& flow)
{
    if (container && container->flow() == &flow)
        flow.flowContainers().push_back(container);
}

} // namespace

void ReflowTextLayout::appendFlowContainers(LE_IF& layoutNode, Flow& flow)
{
    // A frame or path node knows its own containers and their reading order.
    if (layoutContainerNodeOf(layoutNode)) {
        appendLayoutNodeFlowContainers(layoutNode, flow);
        return;
    }
    if (auto* container = dynamic_cast<LEFlowContainer_IF*>(&layoutNode)) {
        appendIfOfFlow(container, flow);
        return;
    }
    // Goes one level down: with children A and C of this flow and B of another, A and C are
    // appended, and grandchildren are not visited.
    std::unique_ptr<IterRO_IF<LE_IF*>> children = layoutNode.getChildIteratorRO();
    if (!children)
        return;
    for (children->first(); !children->isAtEnd(); children->next())
        appendIfOfFlow(dynamic_cast<LEFlowContainer_IF*>(children->current()), flow);
}

Flow* ReflowTextLayout::flow(const LEFlowContainer_IF& container)
{
    // The container hands out its flow only from a mutable reference; asking changes nothing.
    return const_cast<LEFlowContainer_IF&>(container).flow();
}

void ReflowTextLayout::showOverflowMarker(LEFlowContainer_IF& container, bool show)
{
    container.setOverflowMarker(show);
}

void ReflowTextLayout::setOverflowStop(LEFlowContainer_IF& container, ContentPosition stop)
{
    container.setOverflowPosition(stop);
}

bool ReflowTextLayout::isOnMasterSpread(const LEFlowContainer_IF& container)
{
    // Fetched on every call, so a context installed later is used from the next question on.
    const PageContext_IF* context = PageContextSeam::installed().get();
    return context && context->isOnMasterSpread(container);
}

long ReflowTextLayout::pageNumberOf(const LEFlowContainer_IF& container)
{
    const PageContext_IF* context = PageContextSeam::installed().get();
    // The cast makes both branches long, so -1 cannot first be converted to an unsigned type.
    return context ? static_cast<long>(context->pageNumberOf(container)) : -1;
}

} // namespace Q7_NS
