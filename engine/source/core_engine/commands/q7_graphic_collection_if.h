#pragma once

#include <memory>
#include <set>
#include <vector>

namespace Q7_NS {

class DE_IF;
class Flow;
class FlowManager;

/// Graphics held outside any document (what a copy, a drag or a paste carries), which a
/// command can copy into a spread: the clipboard implements it above the commands.
class GraphicCollection_IF {
public:
    virtual ~GraphicCollection_IF() = default;

    virtual std::unique_ptr<GraphicCollection_IF> clone() const = 0;
    /// Clones of the held graphics in held order, their frames' flows re-created in target with
    /// the links between the clones; the new flows are added to newFlows.
    virtual void appendClonesTo(std::vector<std::unique_ptr<DE_IF>>& out, FlowManager& target,
                                std::set<Flow*>& newFlows) const = 0;
};

} // namespace Q7_NS
