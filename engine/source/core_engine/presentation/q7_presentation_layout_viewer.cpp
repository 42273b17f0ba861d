#include "core_engine/presentation/q7_presentation_layout_viewer.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/portrayal/q7_page_number_context.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Q7_NS {

PresentationLayoutViewer::PresentationLayoutViewer(DocPresentationContext& context, std::function<void()> leftPending,
                                                   std::function<void(Flow&)> shownLaidOut)
    : m_context(context)
    , m_leftPending(std::move(leftPending))
    , m_shownLaidOut(std::move(shownLaidOut))
{
    addLayoutViewer(*this);
}

PresentationLayoutViewer::~PresentationLayoutViewer() { removeLayoutViewer(*this); }

void PresentationLayoutViewer::layoutLeftPending()
{
    if (m_leftPending)
        m_leftPending();
}

void PresentationLayoutViewer::shownLayoutLaidOut(Flow& flow)
{
    if (m_shownLaidOut)
        m_shownLaidOut(flow);
}

long PresentationLayoutViewer::lastShownContainer(const Flow& flow) const
{
    if (!m_context.getDocument())
        return -1;
    const std::vector<const Spread*> shown = m_context.shownSpreads();
    if (shown.empty())
        return -1;
    const PageNumberContext& pages = PageNumberContext::instance();
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    for (std::size_t index = containers.size(); index > 0; --index) {
        const Spread* spread = pages.spreadOf(*containers[index - 1]);
        if (spread && std::find(shown.begin(), shown.end(), spread) != shown.end())
            return static_cast<long>(index - 1);
    }
    return -1;
}

} // namespace Q7_NS
