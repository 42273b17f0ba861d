#include "core_engine/text/q7_layout_viewers.h"

#include "core_engine/text/q7_reflow.h"

#include "core_engine/document/q7_flow.h"

#include <algorithm>
#include <vector>

namespace Q7_NS {

namespace {

std::vector<LayoutViewer_IF*>& viewers()
{
    static std::vector<LayoutViewer_IF*> list;
    return list;
}

} // namespace

void addLayoutViewer(LayoutViewer_IF& viewer)
{
    if (std::find(viewers().begin(), viewers().end(), &viewer) == viewers().end())
        viewers().push_back(&viewer);
}

void removeLayoutViewer(LayoutViewer_IF& viewer)
{
    viewers().erase(std::remove(viewers().begin(), viewers().end(), &viewer), viewers().end());
}

bool hasLayoutViewers() { return !viewers().empty(); }

std::optional<long> lastShownContainer(const Flow& flow)
{
    if (viewers().empty())
        return std::nullopt;
    long last = -1;
    for (LayoutViewer_IF* viewer : viewers())
        last = std::max(last, viewer->lastShownContainer(flow));
    return last;
}

void noteLayoutLeftPending()
{
    // A viewer may go away while it is told (its window closing): tell a copy of the list.
    const std::vector<LayoutViewer_IF*> list = viewers();
    for (LayoutViewer_IF* viewer : list)
        viewer->layoutLeftPending();
}

Flow* layOutPendingSlice(std::chrono::steady_clock::duration budget)
{
    const std::vector<Flow*>& pending = Flow::flowsWithPendingLayout();
    if (pending.empty())
        return nullptr;
    Flow* flow = pending.front();
    flow->layOutPending(budget);
    return flow;
}

bool finishShownPendingLayout()
{
    if (viewers().empty())
        return false;
    bool laidOut = false;
    // Finishing a flow takes it off the list: work on a copy.
    const std::vector<Flow*> pending = Flow::flowsWithPendingLayout();
    for (Flow* flow : pending) {
        const std::optional<long> shown = lastShownContainer(*flow);
        if (!shown || *shown < 0)
            continue;
        const long stale = firstPendingContainer(*flow);
        if (stale < 0 || stale > *shown)
            continue;
        // Only as far as the view reaches: the pages after it follow in slices, so that a
        // story opened or scrolled to never waits for the pages nobody sees yet.
        flow->layOutPendingThrough(static_cast<std::size_t>(*shown));
        const long still = firstPendingContainer(*flow);
        if (still >= 0 && still <= *shown)
            flow->finishLayout();
        laidOut = true;
        // A viewer may go away while it is told: tell a copy of the list.
        const std::vector<LayoutViewer_IF*> list = viewers();
        for (LayoutViewer_IF* viewer : list)
            viewer->shownLayoutLaidOut(*flow);
    }
    return laidOut;
}

} // namespace Q7_NS
