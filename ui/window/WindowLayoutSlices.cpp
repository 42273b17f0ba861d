#include "ui/window/WindowLayoutSlices.h"

#include "ui/services/LayoutProgress.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/text/q7_layout_viewers.h"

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

bool WindowLayoutSlices::runSlice()
{
    try {
        Flow* flow = layOutPendingSlice(kSliceBudget);
        if (!flow)
            return false;
        // Told before the window is repaired: the repair's paint clears the change bounds that
        // say which spreads the slice changed.
        LayoutProgress::instance().post(*flow);
        m_context.requestRedraw(RA_RepairModel);
        m_context.performRedraw();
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
    return !Flow::flowsWithPendingLayout().empty();
}

} // namespace Q7_NS
