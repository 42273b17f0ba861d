#include "ui/window/WindowLayoutSlices.h"

#include "ui/services/LayoutProgress.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/text/q7_layout_viewers.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

namespace Q7_NS {

WindowLayoutSlices::WindowLayoutSlices(DocPresentationContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    // Pages laid out just before a paint are told like a slice's: the paint clears the change
    // bounds that tell the page thumbnails which spreads to draw again.
    , m_viewer(
          context, [this] { schedule(); }, [](Flow& flow) { LayoutProgress::instance().post(flow); })
{
    // A zero interval runs once the events waiting have been handled: keys and paints first.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!runSlice())
            m_timer.stop();
    });
}

void WindowLayoutSlices::schedule()
{
    if (!m_timer.isActive())
        m_timer.start();
}

std::chrono::steady_clock::duration WindowLayoutSlices::fittedPassBudget(std::chrono::steady_clock::duration passBudget,
                                                                     std::chrono::steady_clock::duration taken)
{
    using std::chrono::steady_clock;
    // A pass stops once its share is spent; what follows (the old lines dropped, the new ones
    // put in their place, the repair asked for and painted) grows with what it laid out. The
    // share that would have made the last slice take the aim, taken halfway, is the next one's:
    // a slice slowed by something else moves it only so far.
    if (taken <= steady_clock::duration::zero())
        return passBudget;
    const double share = std::chrono::duration<double>(passBudget) / std::chrono::duration<double>(taken);
    const auto target = std::chrono::duration_cast<steady_clock::duration>(
        std::chrono::duration<double, std::milli>(kSliceAim) * share);
    const steady_clock::duration whole = kSliceBudget;
    return std::clamp((passBudget + target) / 2, whole / 4, whole);
}

bool WindowLayoutSlices::runSlice()
{
    using std::chrono::steady_clock;
    const steady_clock::time_point start = steady_clock::now();
    // Slices that follow each other run with the last one's repair painted in between, and a
    // key pressed meanwhile waits for that paint too: it counts with the slice, as far as a
    // budget's worth (more is the window doing something else, or idle).
    steady_clock::duration painted = steady_clock::duration::zero();
    if (m_lastSliceEnd)
        painted = std::min<steady_clock::duration>(start - *m_lastSliceEnd, kSliceBudget);
    m_lastSliceEnd.reset();
    try {
        Flow* flow = layOutPendingSlice(m_passBudget);
        if (!flow)
            return false;
        // Told before the window is repaired: the repair's paint clears the change bounds that
        // say which spreads the slice changed.
        LayoutProgress::instance().post(*flow);
        m_context.requestRedraw(RA_RepairModel);
        m_context.performRedraw();
        m_passBudget = fittedPassBudget(m_passBudget, steady_clock::now() - start + painted);
    } catch (const std::exception& exception) {
        // A slice that fails is not tried again and again: what is pending is laid out whole.
        q7Log("WindowLayoutSlices::runSlice() LAYOUT SLICE FAILED: %s, line %d", exception.what(), __LINE__);
        for (Flow* flow : std::vector<Flow*>(Flow::flowsWithPendingLayout())) {
            flow->clearLayoutPending();
            try {
                flow->relayout();
            } catch (const std::exception& again) {
                q7Log("WindowLayoutSlices::runSlice() LAYOUT FAILED: %s, line %d", again.what(), __LINE__);
            }
        }
        m_context.requestRedraw(RA_FullModelRedraw);
        return false;
    }
    if (Flow::flowsWithPendingLayout().empty())
        return false;
    m_lastSliceEnd = steady_clock::now();
    return true;
}

} // namespace Q7_NS
