#pragma once

#include "core_engine/layout/q7_object_id_if.h"

#include <set>

namespace Q7_NS {

class Flow;
class Runaround;

/// The layout node of a graphic as the runaround bookkeeping sees it (interface id 20). The
/// graphic's layout node implements it; the document model asks it about its runaround, its
/// text frame's flow and its wrap.
class LEGraphic_IF : public ObjectInterface_IF {
public:
    ~LEGraphic_IF() override = default;

    /// The element's runaround is enabled.
    virtual bool hasRunaround() const = 0;
    /// The graphic's text frame belongs to a flow.
    virtual bool isInFlow() const = 0;
    /// The flow of the graphic's text frame; null when it is in none.
    virtual Flow* getFrameFlow() = 0;
    /// The element's runaround, whose outline and bounds are in spread coordinates; null
    /// when the element has none.
    virtual const Runaround* getRunaround() const = 0;
    /// In a flow with the wrap-changed flag set: the frame's columns take the new wrap, and
    /// the flag is cleared.
    virtual void applyWrapChange() = 0;
    /// Recomputes the frame's wrap against the runaround graphics above it; stores and
    /// returns whether the wrap changed.
    virtual bool updateWrapRegions() = 0;
    virtual bool wrapChanged() const = 0;
    /// Adds the flows whose wrap this graphic affects (its tracker's collectFlowsAffectedBy).
    virtual void collectAffectedFlows(std::set<Flow*>& flows) = 0;
};

} // namespace Q7_NS
