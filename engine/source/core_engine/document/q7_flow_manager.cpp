/*
 * Keeps the list of flows that lookup, saving and deletion walk from end to end, and numbers new
 * flows from one id generator. A flow with an empty chain stays in the list but is passed over by
 * saving, relayout and culling. cullOrphanedFlows belongs after the loaded containers have claimed
 * their chain entries, because it judges a flow by those claims alone.
 */
#include "core_engine/document/q7_flow_manager.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/foundation/q7_log.h"

#include <utility>

namespace Q7_NS {

FlowManager::FlowManager(std::size_t reserved)
    : m_flows(reserved)
{
}

void FlowManager::persist(Archiver_IF& archiver) const
{
    for (const Flow* flow : m_flows) {
        if (writes(*flow))
            flow->persist(archiver);
    }
}

bool FlowManager::writes(const Flow& flow)
{
    return !flow.lcInfos().empty();
}

Flow& FlowManager::createFlow()
{
    auto flow = std::make_unique<Flow>(m_nextId.generate());
    // Appended through get() and released only afterwards, so the flow is still freed if append
    // throws.
    m_flows.append(flow.get());
    return *flow.release();
}

Flow& FlowManager::createFlowWithContent(const ContentStream_IF& content)
{
    Flow& flow = createFlow();
    flow.assign(content);
    return flow;
}

Flow* FlowManager::findFlow(int64_t id) const
{
    for (Flow* flow : m_flows) {
        if (flow->id() == id)
            return flow;
    }
    return nullptr;
}

Flow& FlowManager::findOrCreateFlow(int64_t id)
{
    if (Flow* found = findFlow(id))
        return *found;
    auto flow = std::make_unique<Flow>(id);
    m_flows.append(flow.get());
    return *flow.release();
}

void FlowManager::addFlow(std::unique_ptr<Flow> flow)
{
    if (!flow)
        return;
    // Reserving the id keeps createFlow from handing out one that came with a loaded flow; a
    // negative id takes no part in the numbering.
    if (flow->id() >= 0)
        m_nextId.reserve(static_cast<long>(flow->id()));
    m_flows.append(flow.release());
}

bool FlowManager::deleteFlow(const Flow* flow)
{
    for (std::size_t i = 0; i < m_flows.size(); ++i) {
        if (m_flows.at(i) != flow)
            continue;
        delete m_flows.removeAt(i);
        return true;
    }
    return false;
}

bool FlowManager::relayoutPageNumberFlows(std::set<Flow*>* flows)
{
    bool any = false;
    for (Flow* flow : m_flows) {
        if (!flow->hasPageNumbers() || flow->lcInfos().empty())
            continue;
        flow->relayout();
        if (flows)
            flows->insert(flow);
        any = true;
    }
    return any;
}

namespace {

enum class ChainClaim { Complete, Unclaimed, Partial };

// Two pointers are counted per entry, so a chain of 3 gives 0 nulls for Complete, 6 for Unclaimed
// and 1 to 5 for Partial. An empty chain would count as Complete.
ChainClaim claimOf(const Flow& flow)
{
    std::size_t nulls = 0;
    for (const LCInfo& info : flow.lcInfos())
        nulls += (info.layoutContainer() ? 0 : 1) + (info.layoutNode() ? 0 : 1);
    if (nulls == 0)
        return ChainClaim::Complete;
    return nulls == 2 * flow.lcInfos().size() ? ChainClaim::Unclaimed : ChainClaim::Partial;
}

} // namespace

void FlowManager::cullOrphanedFlows()
{
    // Runs backwards so that a removal shifts only entries already visited; with an empty list the
    // test fails before i is used.
    for (std::size_t i = m_flows.size(); i-- > 0;) {
        const Flow& flow = *m_flows.at(i);
        if (flow.lcInfos().empty())
            continue;
        switch (claimOf(flow)) {
        case ChainClaim::Complete:
            continue;
        case ChainClaim::Unclaimed:
            delete m_flows.removeAt(i);
            continue;
        case ChainClaim::Partial:
            q7Log("FlowManager::cullOrphanedFlows() FLOW CORRUPTION: Partially zero LC pointers found, line %d",
                  __LINE__);
            continue;
        }
    }
}

void setFlowForContainerChain(Flow& target, LayoutContainer_IF& container, LayoutContainer_IF::EmptiedFlow emptied)
{
    LayoutContainer_IF* current = &container;
    while (current) {
        // Taken before the move, which changes current's chain.
        LayoutContainer_IF* following = current->next();
        // Moved one at a time from the front, so target receives them in chain order.
        current->moveToFlow(target, emptied);
        current->notifyFlowChange();
        current = following;
    }
}

} // namespace Q7_NS
