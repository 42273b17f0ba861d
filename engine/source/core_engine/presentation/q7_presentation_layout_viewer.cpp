#include "core_engine/presentation/q7_presentation_layout_viewer.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_page_number_context.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_container_if.h"

#include <algorithm>
#include <list>
#include <memory>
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

namespace {

/// Gathers the flow containers of the spread's layout tree, not descending into a container's
/// lines: the frames and paths hand out their own containers.
void collectContainers(const LE_IF& node, std::vector<const LEFlowContainer_IF*>& found)
{
    LE_IF& mutableNode = const_cast<LE_IF&>(node);
    if (LELayoutContainer_IF* layoutNode = layoutContainerNodeOf(mutableNode)) {
        std::list<LEFlowContainer_IF*> containers;
        layoutNode->collectFlowContainers(containers);
        for (const LEFlowContainer_IF* container : containers)
            if (container)
                found.push_back(container);
        return;
    }
    if (const auto* container = dynamic_cast<const LEFlowContainer_IF*>(&node)) {
        found.push_back(container);
        return;
    }
    std::unique_ptr<IterRO_IF<LE_IF*>> children = node.getChildIteratorRO();
    for (; children && !children->isAtEnd(); children->next())
        if (const LE_IF* child = children->current())
            collectContainers(*child, found);
}

/// The container's index in the story's list, looked for first around `hint` (the containers on
/// the spreads in view follow each other in their story, and the view moves little between two
/// questions), then along the whole list; -1 when it is not there.
long indexInStory(const std::vector<LEFlowContainer_IF*>& containers, const LEFlowContainer_IF* container,
                  std::size_t& hint)
{
    constexpr std::size_t kBefore = 4;
    constexpr std::size_t kAfter = 16;
    const std::size_t from = hint < containers.size() ? hint - std::min(hint, kBefore) : 0;
    const std::size_t to = std::min(containers.size(), from + kBefore + kAfter);
    for (std::size_t index = from; index < to; ++index) {
        if (containers[index] == container) {
            hint = index;
            return static_cast<long>(index);
        }
    }
    const auto found = std::find(containers.begin(), containers.end(), container);
    if (found == containers.end())
        return -1;
    hint = static_cast<std::size_t>(found - containers.begin());
    return static_cast<long>(hint);
}

} // namespace

long PresentationLayoutViewer::lastShownContainer(const Flow& flow) const
{
    if (!m_context.getDocument())
        return -1;
    const std::vector<const Spread*> shown = m_context.shownSpreads();
    if (shown.empty())
        return -1;
    // Asked before every paint while slices are pending: the containers are looked for on the
    // few spreads in view, not by walking every container of a long story up to its spread.
    std::vector<const LEFlowContainer_IF*> onShown;
    for (const Spread* spread : shown)
        collectContainers(spread->getWorkspace().getRoot(), onShown);
    const PageNumberContext& pages = PageNumberContext::instance();
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    long last = -1;
    for (const LEFlowContainer_IF* container : onShown) {
        // Another story's container is passed over without a search along this one's.
        const Flow* owner = container->flow();
        if (owner && owner != &flow)
            continue;
        const long index = indexInStory(containers, container, m_hint);
        if (index <= last)
            continue;
        // The spread the container reports is the one it is drawn on, as the pages say.
        const Spread* spread = pages.spreadOf(*container);
        if (spread && std::find(shown.begin(), shown.end(), spread) != shown.end())
            last = index;
    }
    return last;
}

} // namespace Q7_NS
