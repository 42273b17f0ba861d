#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_path.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Q7_NS {

class Flow;
class LE_IF;
class LEGraphic_IF;
class LEWorkspaceRoot;

/// The runaround bookkeeping of one spread: numbers the spread's graphics in stacking order,
/// knows which carry a runaround and which are text frames in a flow, and decides which flows
/// to lay out again after graphics change. A runaround affects only frames below it. The lists
/// are valid after a rescan until a graphic joins, leaves or changes its membership.
class RunaroundTracker {
public:
    struct Entry {
        LEGraphic_IF* graphic = nullptr; ///< not owned
        int64_t order = 0;
    };

    /// root (not owned, may be null) is the top of the spread's layout tree.
    explicit RunaroundTracker(LEWorkspaceRoot* root);
    RunaroundTracker(const RunaroundTracker&) = delete;
    RunaroundTracker& operator=(const RunaroundTracker&) = delete;

    /// Each only marks the lists out of date.
    void addRunaroundGraphic(LEGraphic_IF& graphic);
    void removeRunaroundGraphic(LEGraphic_IF& graphic);
    void addFlowGraphic(LEGraphic_IF& graphic);
    void removeFlowGraphic(LEGraphic_IF& graphic);
    bool needsRescan() const { return m_rescan; }

    /// Walks the layout tree depth first (a node before its children) and lists the graphics
    /// with a runaround or a framed flow in the order met.
    void rescan();
    void rescanIfNeeded();
    /// Rescan, then relayoutWrappedFlows (grouping and stacking changes).
    void rescanAndRelayout();
    /// Rescan, then every frame recomputes its wrap (after reading a page sequence).
    void rescanAndUpdateWraps();
    /// Every frame applies its pending wrap, recomputes it against the runarounds, and every
    /// framed flow is laid out again once.
    void relayoutWrappedFlows();

    /// After a command changed the graphics: a full relayout when membership changed,
    /// otherwise only the flows those graphics affect, each once.
    void reflowAfterGraphicsChanged(const std::vector<LEGraphic_IF*>& graphics);
    /// Adds the flows that the graphics affect; the caller lays them out.
    void collectAffectedFlows(const std::vector<LEGraphic_IF*>& graphics, std::set<Flow*>& flows);
    /// The frames below a runaround graphic whose wrap changed, and the graphic's own frame.
    void collectFlowsAffectedBy(LEGraphic_IF& graphic, std::set<Flow*>& flows);
    /// The frames whose wrap the graphics changed (as collectFlowsAffectedBy finds them), each
    /// once, in the order found; the caller lays their flows out.
    void collectChangedFrames(const std::vector<LEGraphic_IF*>& graphics, std::vector<LEGraphic_IF*>& frames);
    /// The frames below a stacking order whose wrap changed.
    void collectFlowsBelow(int64_t order, std::set<Flow*>& flows);
    /// The graphic's order in the runaround list, or 0.
    int64_t getStackingOrder(const LEGraphic_IF& graphic) const;
    /// The runaround graphics above a frame graphic in stacking order.
    std::set<LEGraphic_IF*> getRunaroundsAbove(const LEGraphic_IF& graphic) const;

    const std::vector<Entry>& runaroundGraphics() const { return m_runaroundGraphics; }
    const std::vector<Entry>& flowGraphics() const { return m_flowGraphics; }

private:
    void scanNode(LE_IF& node);
    /// For frames below order (all frames for order -1): wrap changed or recomputed as changed.
    void collectChangedFramesBelow(int64_t order, std::set<Flow*>& flows);
    static void relayout(const std::set<Flow*>& flows);

    LEWorkspaceRoot* m_root;
    bool m_rescan = true;
    int64_t m_counter = 0;
    std::vector<Entry> m_flowGraphics;
    std::vector<Entry> m_runaroundGraphics;
};

/// Drops every graphic whose runaround bounds do not meet the box; touching edges meet.
void filterRunaroundsByBounds(std::set<LEGraphic_IF*>& graphics, const PWBounds& box);
/// result = area minus every graphic's runaround outline (spread coordinates). Returns true.
bool subtractRunaroundOutlines(const std::set<LEGraphic_IF*>& graphics, const PWPath_IF& area, PWPathDef& result);

} // namespace Q7_NS
