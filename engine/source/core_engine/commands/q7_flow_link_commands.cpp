#include "core_engine/commands/q7_flow_link_commands.h"

#include "core_engine/commands/q7_column_commands.h"
#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/text/q7_reflow.h"

#include <iterator>
#include <string>

namespace Q7_NS {

namespace {

using Emptied = LayoutContainer_IF::EmptiedFlow;

long childIndexOf(LE_IF* graphic)
{
    if (graphic == nullptr || graphic->getDE() == nullptr)
        throw Q7ProgramError("DocCMD_LinkFlowContainers", "DocCMD_LinkFlowContainers()", "no graphic");
    return CompositeUtils::getChildIndex(*graphic->getDE());
}

int kindOf(LayoutContainer_IF* container)
{
    return container != nullptr ? container->containerType() : LayoutContainer_IF::kBoundedContainer;
}

/// The graphic a record names, or null when it is gone.
DE_IF* findGraphic(PageManager& pages, long spread, long graphic)
{
    if (spread < 0 || static_cast<std::size_t>(spread) >= pages.getSpreadCount())
        throw Q7RangeError("FlowLink", "findContainer()", "no spread " + std::to_string(spread));
    DE_IF* root = pages.getSpread(static_cast<std::size_t>(spread)).getWorkspace().getLayer(0).getDocumentRoot().asDE();
    auto it = root->getChildIterator();
    for (long step = 0; step < graphic && !it->isAtEnd(); ++step)
        it->next();
    return it->isAtEnd() ? nullptr : it->current();
}

/// The container a record names, or null when the spread, the graphic or the container is gone.
LayoutContainer_IF* findContainer(PageManager& pages, long spread, long graphic, int kind)
{
    DE_IF* element = findGraphic(pages, spread, graphic);
    if (element == nullptr)
        return nullptr;
    if (kind == LayoutContainer_IF::kPathContainer)
        return element->getPathLayoutContainer();
    return element->getBoundedLayoutContainer();
}

LayoutContainer_IF* containerAt(Flow& flow, long index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= flow.lcInfos().size())
        throw Q7RangeError("FlowLink", "containerAt()", "no container " + std::to_string(index));
    return flow.lcInfos()[static_cast<std::size_t>(index)].layoutContainer();
}

void relayoutSpreads(PageManager& pages, long first, long second)
{
    pages.getSpread(static_cast<std::size_t>(first)).getRunaroundTracker().relayoutWrappedFlows();
    if (second != first)
        pages.getSpread(static_cast<std::size_t>(second)).getRunaroundTracker().relayoutWrappedFlows();
}

/// Resets the flow's layout; a flow left without containers also forgets the layout nodes of
/// the containers it had, which their owners are about to rebuild.
void resetFlowLayout(Flow& flow)
{
    flow.resetLayout();
    flow.resetLayoutAndOverflow();
}

/// Removes the items from index first on, which a link appended. The flow's final mark cannot
/// go, so the mark that ended the flow before takes its place: the last appended mark takes
/// that mark's indices and the earlier one goes.
void removeAppendedText(Flow& flow, std::size_t first)
{
    if (first == 0 || first >= flow.size())
        return;
    const ContentPosition last = std::prev(flow.end());
    if (first + 1 < flow.size())
        flow.erase(flow.iteratorAt(first), last);
    const ContentPosition previous = std::prev(last);
    (*last)->setStyleIndex((*previous)->styleIndex());
    (*last)->setCustomIndex((*previous)->customIndex());
    flow.eraseItem(previous);
}

/// Puts the inset back to 0 when the link gave the frame its default one.
void takeBackInset(PageManager& pages, long spread, long graphic, bool& wasSet)
{
    if (!wasSet)
        return;
    wasSet = false;
    DE_IF* element = findGraphic(pages, spread, graphic);
    if (element != nullptr && element->getBoundedLayoutContainer() != nullptr) {
        element->getBoundedLayoutContainer()->setInset(0.0);
        element->boundedLCChanged();
    }
}

/// Gives a story whose one mark a link took out that mark back, after the text the link put in
/// its place: the text goes and the final mark takes the old mark's indices.
void restoreLoneMark(Flow& flow, int32_t style, int32_t custom)
{
    const ContentPosition last = std::prev(flow.end());
    (*last)->setStyleIndex(style);
    (*last)->setCustomIndex(custom);
    if (flow.begin() != last)
        flow.erase(flow.begin(), last);
}

} // namespace

DocCMD_LinkFlowContainers::DocCMD_LinkFlowContainers(PageManager* pageManager, long sourceSpread, LE_IF* sourceGraphic,
                                                     LayoutContainer_IF* source, long destSpread, LE_IF* destGraphic,
                                                     LayoutContainer_IF* dest)
    : m_PageManager(pageManager), m_SourceSpread(sourceSpread), m_DestSpread(destSpread),
      m_SourceGraphic(childIndexOf(sourceGraphic)), m_SourceKind(kindOf(source)),
      m_DestGraphic(childIndexOf(destGraphic)), m_DestKind(kindOf(dest))
{
}

DocCMD_LinkFlowContainers::~DocCMD_LinkFlowContainers()
{
    if (!m_OwnsOldDestFlow || m_PageManager == nullptr)
        return;
    FlowManager& flows = m_PageManager->getFlowManager();
    Flow* old = flows.findFlow(m_OldDestFlowId);
    if (old != nullptr && old->lcInfos().empty())
        flows.deleteFlow(old);
}

std::unique_ptr<DocCMD_IF> DocCMD_LinkFlowContainers::clone() const
{
    auto copy = std::make_unique<DocCMD_LinkFlowContainers>(*this);
    // One command owns the kept flow: the copy must not delete it under the original.
    copy->m_OwnsOldDestFlow = false;
    return copy;
}

void DocCMD_LinkFlowContainers::afterExecute(Document& document) { commonAfterExecute(document); }

void DocCMD_LinkFlowContainers::execute(Document&)
{
    PageManager& pages = *m_PageManager;
    FlowManager& flows = pages.getFlowManager();
    LayoutContainer_IF* source = findContainer(pages, m_SourceSpread, m_SourceGraphic, m_SourceKind);
    LayoutContainer_IF* dest = findContainer(pages, m_DestSpread, m_DestGraphic, m_DestKind);
    m_SourceCase = 0;
    m_DestCase = 0;
    m_SourceInsetWasSet = false;
    m_DestInsetWasSet = false;
    m_SourceMarkTaken = false;
    if (source == nullptr || dest == nullptr || source == dest)
        return;
    if (dest->hasFlow() && dest->isBefore(*source))
        return;
    // Already linked so: linking again would change nothing the user asked for.
    if (source->next() == dest)
        return;

    Flow* linked = nullptr;
    if (!source->hasFlow()) {
        const bool created = m_SourceFlowId < 0 || flows.findFlow(m_SourceFlowId) == nullptr;
        linked = m_SourceFlowId < 0 ? &flows.createFlow() : &flows.findOrCreateFlow(m_SourceFlowId);
        m_SourceFlowId = linked->id();
        if (created && dest->hasFlow() && !dest->hasPrevious())
            linked->clear();
        m_SourceInsetWasSet = applyDefaultTextInset(*findGraphic(pages, m_SourceSpread, m_SourceGraphic));
        source->appendToFlow(*linked, flows);
        source->notifyFlowChange();
        m_SourceCase = 1;
    } else if (!source->hasNext()) {
        linked = source->flow();
        m_SourceFlowId = linked->id();
        m_SourceCase = 2;
    } else {
        linked = source->flow();
        Flow& tail = m_TailFlowId < 0 ? flows.createFlow() : flows.findOrCreateFlow(m_TailFlowId);
        m_TailFlowId = tail.id();
        setFlowForContainerChain(tail, *source->next(), Emptied::Delete);
        resetFlowLayout(tail);
        reflowFlow(tail);
        // The source's flow must forget the layout nodes that left with its followers before
        // text is added to it below.
        resetFlowLayout(*linked);
        m_SourceFlowId = linked->id();
        m_SourceCase = 3;
    }
    m_SourceIndex = source->indexInFlow();

    if (!dest->hasFlow()) {
        m_DestInsetWasSet = applyDefaultTextInset(*findGraphic(pages, m_DestSpread, m_DestGraphic));
        dest->appendToFlow(*linked, flows);
        dest->notifyFlowChange();
        m_DestCase = 1;
    } else {
        Flow& old = *dest->flow();
        m_OldDestFlowId = old.id();
        if (!dest->hasPrevious() && !dest->hasNext()) {
            joinText(*linked, old);
            dest->leaveFlow();
            resetFlowLayout(old);
            dest->appendToFlow(*linked, flows);
            dest->notifyFlowChange();
            m_OwnsOldDestFlow = true;
            m_DestCase = 2;
        } else if (!dest->hasNext()) {
            dest->removeFromFlow();
            resetFlowLayout(old);
            dest->appendToFlow(*linked, flows);
            dest->notifyFlowChange();
            m_DestCase = 3;
        } else if (!dest->hasPrevious()) {
            joinText(*linked, old);
            setFlowForContainerChain(*linked, *dest, Emptied::Keep);
            // The kept flow must not remember the layout nodes that left with its containers.
            resetFlowLayout(old);
            m_OwnsOldDestFlow = true;
            m_DestCase = 4;
        } else {
            setFlowForContainerChain(*linked, *dest, Emptied::Keep);
            resetFlowLayout(old);
            m_DestCase = 5;
        }
    }
    m_DestIndex = dest->indexInFlow();
    resetFlowLayout(*linked);
    relayoutSpreads(pages, m_SourceSpread, m_DestSpread);
    reflowFlow(*linked);
}

void DocCMD_LinkFlowContainers::joinText(Flow& linked, const Flow& joined)
{
    m_ItemCountBefore = static_cast<long>(linked.size());
    // The one mark of an empty story is no paragraph anybody typed: joined to another story it
    // adds none. A flow the link made and emptied takes the joined text whole.
    if (joined.holdsOnlyItsMark() && !linked.isEmpty())
        return;
    const bool takeLoneMark = linked.holdsOnlyItsMark() && !joined.holdsOnlyItsMark();
    linked.insert(linked.end(), joined.begin(), joined.end());
    if (!takeLoneMark)
        return;
    const ContentPosition mark = linked.begin();
    m_SourceMarkStyle = (*mark)->styleIndex();
    m_SourceMarkCustom = (*mark)->customIndex();
    linked.eraseItem(mark);
    m_SourceMarkTaken = true;
}

void DocCMD_LinkFlowContainers::undo(Document&)
{
    if (m_SourceCase == 0 || m_DestCase == 0)
        return;
    PageManager& pages = *m_PageManager;
    FlowManager& flows = pages.getFlowManager();
    Flow* linked = flows.findFlow(m_SourceFlowId);
    if (linked != nullptr) {
        LayoutContainer_IF* dest = containerAt(*linked, m_DestIndex);
        Flow* old = m_DestCase >= 2 ? flows.findFlow(m_OldDestFlowId) : nullptr;
        bool eraseAppended = false;
        if (m_DestCase == 1) {
            dest->removeFromFlow();
            dest->notifyFlowChange();
        } else if (old != nullptr && (m_DestCase == 2 || m_DestCase == 3)) {
            dest->removeFromFlow();
            dest->appendToFlow(*old, flows);
            dest->notifyFlowChange();
            resetFlowLayout(*old);
            reflowFlow(*old);
            if (m_DestCase == 2) {
                m_OwnsOldDestFlow = false;
                eraseAppended = true;
            }
        } else if (old != nullptr) {
            setFlowForContainerChain(*old, *dest, Emptied::Delete);
            dest->notifyFlowChange();
            resetFlowLayout(*old);
            reflowFlow(*old);
            if (m_DestCase == 4) {
                m_OwnsOldDestFlow = false;
                eraseAppended = true;
            }
        }

        LayoutContainer_IF* source = containerAt(*linked, m_SourceIndex);
        if (m_SourceCase == 1) {
            source->leaveFlow();
            resetFlowLayout(*linked);
            source->notifyFlowChange();
        } else if (m_SourceCase == 3) {
            if (Flow* tail = flows.findFlow(m_TailFlowId); tail != nullptr && !tail->lcInfos().empty())
                setFlowForContainerChain(*linked, *tail->lcInfos().front().layoutContainer(), Emptied::Delete);
            resetFlowLayout(*linked);
            reflowFlow(*linked);
        } else {
            resetFlowLayout(*linked);
            reflowFlow(*linked);
        }
        takeBackInset(pages, m_SourceSpread, m_SourceGraphic, m_SourceInsetWasSet);
        takeBackInset(pages, m_DestSpread, m_DestGraphic, m_DestInsetWasSet);
        if (m_SourceCase == 1) {
            // Made for the link and now without containers: it goes, and a redo makes it again
            // under the same id, so the document is as it was before the link.
            flows.deleteFlow(linked);
        } else if (eraseAppended && m_SourceMarkTaken) {
            restoreLoneMark(*linked, m_SourceMarkStyle, m_SourceMarkCustom);
        } else if (eraseAppended) {
            removeAppendedText(*linked, static_cast<std::size_t>(m_ItemCountBefore));
        }
    }
    relayoutSpreads(pages, m_SourceSpread, m_DestSpread);
}

DocCMD_UnlinkFlowContainer::DocCMD_UnlinkFlowContainer(PageManager* pageManager, long spread, LE_IF* graphic,
                                                       LayoutContainer_IF* container)
    : m_PageManager(pageManager), m_SpreadIndex(spread), m_Graphic(childIndexOf(graphic)), m_Kind(kindOf(container))
{
}

std::unique_ptr<DocCMD_IF> DocCMD_UnlinkFlowContainer::clone() const
{
    return std::make_unique<DocCMD_UnlinkFlowContainer>(*this);
}

void DocCMD_UnlinkFlowContainer::afterExecute(Document& document) { commonAfterExecute(document); }

void DocCMD_UnlinkFlowContainer::execute(Document&)
{
    PageManager& pages = *m_PageManager;
    FlowManager& flows = pages.getFlowManager();
    LayoutContainer_IF* container = findContainer(pages, m_SpreadIndex, m_Graphic, m_Kind);
    if (container == nullptr || !container->hasFlow() || !container->hasNext())
        return;
    Flow& next = m_NewFlowId < 0 ? flows.createFlow() : flows.findOrCreateFlow(m_NewFlowId);
    m_NewFlowId = next.id();
    Flow& old = *container->flow();
    setFlowForContainerChain(next, *container->next(), Emptied::Delete);
    resetFlowLayout(next);
    resetFlowLayout(old);
    pages.getSpread(static_cast<std::size_t>(m_SpreadIndex)).getRunaroundTracker().relayoutWrappedFlows();
    reflowFlow(next);
    reflowFlow(old);
    m_OldFlowId = old.id();
}

void DocCMD_UnlinkFlowContainer::undo(Document&)
{
    PageManager& pages = *m_PageManager;
    FlowManager& flows = pages.getFlowManager();
    Flow* old = flows.findFlow(m_OldFlowId);
    Flow* next = flows.findFlow(m_NewFlowId);
    if (old == nullptr || next == nullptr || next->lcInfos().empty())
        return;
    // The cut-off containers come back after the last one of the old flow; the new flow,
    // left without containers, goes.
    setFlowForContainerChain(*old, *next->lcInfos().front().layoutContainer(), Emptied::Delete);
    resetFlowLayout(*old);
    pages.getSpread(static_cast<std::size_t>(m_SpreadIndex)).getRunaroundTracker().relayoutWrappedFlows();
    reflowFlow(*old);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_LinkFlowContainers::createDocCMD(PageManager* pageManager, long sourceSpread,
                                                                       LE_IF* sourceGraphic, LayoutContainer_IF* source,
                                                                       long destSpread, LE_IF* destGraphic,
                                                                       LayoutContainer_IF* dest)
{
    if (actingPresentationContext() == nullptr || pageManager == nullptr)
        return nullptr;
    return std::make_unique<DocCMD_LinkFlowContainers>(pageManager, sourceSpread, sourceGraphic, source, destSpread,
                                                       destGraphic, dest);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_UnlinkFlowContainer::createDocCMD(PageManager* pageManager, long spread,
                                                                        LE_IF* graphic, LayoutContainer_IF* container)
{
    if (actingPresentationContext() == nullptr || pageManager == nullptr)
        return nullptr;
    return std::make_unique<DocCMD_UnlinkFlowContainer>(pageManager, spread, graphic, container);
}

} // namespace Q7_NS
