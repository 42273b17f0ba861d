#pragma once

#include "core_engine/document/q7_le_graphic_if.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_le_host.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pw_test {

/// Stands in for the layout node of a graphic (interface 20): a runaround whose source is a
/// rectangle in the node's own frame, and a text frame (a box in spread coordinates) that may
/// be in a flow. Its wrap is the list of runaround bounds above it that meet its frame, so a
/// runaround moving across the frame changes it.
class FakeGraphicNode : public Q7_NS::LEHostImpl<Q7_NS::LENullImpl, Q7_NS::LE_IF, Q7_NS::CompositeNodeImpl>,
                        public Q7_NS::LEGraphic_IF {
public:
    explicit FakeGraphicNode(std::string name);

    std::unique_ptr<Q7_NS::LE_IF> clone() const override;
    std::string getDebugName() const override { return m_name; }
    bool supports(int id) const override { return id == Q7_NS::kLEGraphicInterface; }
    const Q7_NS::ObjectInterface_IF* getInterface(int id) const override;
    Q7_NS::ObjectInterface_IF* getInterface(int id) override;

    bool hasRunaround() const override { return runaround.isEnabled(); }
    bool isInFlow() const override { return flow != nullptr; }
    Q7_NS::Flow* getFrameFlow() override { return flow; }
    const Q7_NS::Runaround* getRunaround() const override { return &runaround; }
    void applyWrapChange() override;
    bool updateWrapRegions() override;
    bool wrapChanged() const override { return m_wrapChanged; }
    void collectAffectedFlows(std::set<Q7_NS::Flow*>& flows) override;

    /// A runaround around a w × h rectangle at (x, y), switched on with the given outset.
    void enableRunaround(double x, double y, double w, double h, double outset);
    /// Moves the runaround's rectangle to (x, y).
    void moveRunaround(double x, double y);

    /// The wrap-region bounds of the last updateWrapRegions.
    const std::vector<Q7_NS::PWBounds>& wrap() const { return m_wrap; }

    Q7_NS::Runaround runaround;
    Q7_NS::PWPathDef source;
    Q7_NS::Flow* flow = nullptr; ///< not owned
    Q7_NS::PWBounds frame;       ///< spread coordinates
    int wrapUpdates = 0;
    int wrapApplications = 0;

private:
    std::string m_name;
    std::vector<Q7_NS::PWBounds> m_wrap;
    bool m_wrapChanged = false;
};

/// A spread's layout root and its runaround tracker, wired to each other.
struct TrackedSpread {
    TrackedSpread();
    /// Appends a graphic node on top of the stacking order; the spread owns it.
    FakeGraphicNode& add(const std::string& name);

    Q7_NS::RunaroundTracker tracker;
    Q7_NS::LEWorkspaceRoot root;
};

} // namespace pw_test
