#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace Q7_NS {

class Flow;
class LEFlowContainer_IF;

/// What a window shows of the flows' containers. While one is registered, an edit lays out at
/// once only up to the last container a window shows and leaves the rest of the story pending,
/// so that the keyboard never waits for pages nobody sees.
class LayoutViewer_IF {
public:
    virtual ~LayoutViewer_IF() = default;
    /// The index of the last of the flow's active flow containers that the window shows; -1
    /// when it shows none.
    virtual long lastShownContainer(const Flow& flow) const = 0;
    /// A pass has just left the rest of a flow for later: the time to plan its slices.
    virtual void layoutLeftPending() {}
    /// Pending layout of the flow was just laid out for what a viewer is about to draw; the
    /// change bounds it recorded are still in place (what shows the pages elsewhere, such as
    /// page thumbnails, looks at them now).
    virtual void shownLayoutLaidOut(Flow& /*flow*/) {}
};

/// The viewer is not owned and must be removed before it goes.
void addLayoutViewer(LayoutViewer_IF& viewer);
void removeLayoutViewer(LayoutViewer_IF& viewer);
bool hasLayoutViewers();

/// The index of the last of the flow's active flow containers that a viewer shows; nullopt
/// when no viewer is registered (a pass then lays out all it must at once), -1 when none
/// shows any.
std::optional<long> lastShownContainer(const Flow& flow);

/// Tells every viewer that a pass left layout pending.
void noteLayoutLeftPending();

/// Lays out the next slice of pending layout: the flow whose layout was left first, until the
/// first line end after the slice has spent its budget by its own clock. Returns that flow;
/// null when none was pending.
Flow* layOutPendingSlice(std::chrono::steady_clock::duration budget);

/// Lays out, up to the last container some viewer shows, the pending layout of every flow
/// that has a container shown past the point where its layout stopped: what a window is about
/// to draw is never out of date. The rest stays pending for the slices (a flow whose pass
/// could not get that far is finished whole). Returns whether any flow was laid out.
bool finishShownPendingLayout();

} // namespace Q7_NS
