#pragma once

#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_collections.h"
#include "core_engine/foundation/q7_persist.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

namespace Q7_NS {

class ContentStream_IF;
class Flow;

/// The flows of one page manager (or of a collection of copied graphics): owns them, hands
/// out their ids, finds them by id and writes them.
class FlowManager : public Persist_IF {
public:
    explicit FlowManager(std::size_t reserved = 20);
    FlowManager(const FlowManager&) = delete;
    FlowManager& operator=(const FlowManager&) = delete;
    ~FlowManager() override = default;

    /// Every flow written, in list order.
    void persist(Archiver_IF& archiver) const override;
    /// Whether persist writes the flow: one whose chain is empty (a deleted frame's story, or
    /// one a link joined to another, kept for the undo) is not, nor anything it alone uses.
    static bool writes(const Flow& flow);

    /// A new flow with the next id.
    Flow& createFlow();
    /// A new flow with the next id holding clones of content.
    Flow& createFlowWithContent(const ContentStream_IF& content);
    /// Null when no flow has the id.
    Flow* findFlow(int64_t id) const;
    /// The flow with the id, made with exactly that id when there is none.
    Flow& findOrCreateFlow(int64_t id);
    /// Takes over a flow read from a file; later ids stay above its id.
    void addFlow(std::unique_ptr<Flow> flow);
    /// Removes and deletes flow; false (and nothing deleted) when the manager does not hold it.
    bool deleteFlow(const Flow* flow);
    /// Lays out again every flow with a chain that ever laid out a page number, adding each to
    /// flows when given. Returns whether any flow was laid out.
    bool relayoutPageNumberFlows(std::set<Flow*>* flows = nullptr);
    /// After loading: deletes the flows that no container claimed; a partly claimed chain is
    /// logged and kept.
    void cullOrphanedFlows();

    std::size_t size() const { return m_flows.size(); }
    Flow& flowAt(std::size_t index) { return *m_flows.at(index); }

private:
    ArraySequence<Flow*, PtrCollectionManagerPolicy> m_flows;
    IndexGenerator<long> m_nextId;
};

/// Moves container and every container after it in its chain to the end of target's chain,
/// in order, telling each one's listener.
void setFlowForContainerChain(Flow& target, LayoutContainer_IF& container, LayoutContainer_IF::EmptiedFlow emptied);

} // namespace Q7_NS
