/*
 * Clones graphics together with the flows their containers belong to, and keeps such clones in a
 * self-contained store. cloneDEGraphicsWithLinks first records the flows met and the chain
 * positions used, then builds one new flow per record, then clones the elements, and last places
 * the cloned containers in their new flows. copyFrom, setFromLEGraphics and setFromGraphics go
 * through replaceWithClonesOf, which swaps old content for new; appendClonesTo runs the same
 * cloning towards an outside flow manager. Where both are deleted, the graphics go before the
 * flows.
 */
#include "core_engine/selection/q7_clipboard_graphics.h"

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_collections.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/text/q7_le_layout_container_if.h"

#include <iterator>

namespace Q7_NS {

namespace {

constexpr int kDirectMapped = 1;

/// Calls visit for every leaf element, depth first, group members in order.
template <class Element, class Visit>
void forEachLeaf(Element& element, Visit&& visit)
{
    // The group itself is not passed to visit, so an empty group yields nothing. The cast keeps
    // the constness of Element, which lets one walk serve const and mutable elements.
    if (const Group_IF* group = asGroup(element)) {
        for (DE_IF* member : group->getMembers())
            forEachLeaf(static_cast<Element&>(*member), visit);
        return;
    }
    visit(element);
}

/// The leaves of an original and its clone, in the same order.
void pairLeaves(const DE_IF& original, DE_IF& clone, std::vector<std::pair<const DE_IF*, DE_IF*>>& pairs)
{
    const Group_IF* from = asGroup(original);
    Group_IF* to = asGroup(clone);
    // The walk in step relies on a clone keeping its members in order. Should the clone have
    // fewer, the surplus originals stay unpaired and nothing is relinked for them.
    if (from != nullptr && to != nullptr) {
        auto next = to->getMembers().begin();
        for (const DE_IF* member : from->getMembers()) {
            if (next == to->getMembers().end())
                break;
            pairLeaves(*member, **next++, pairs);
        }
        return;
    }
    pairs.emplace_back(&original, &clone);
}

const LayoutContainer_IF* boundedOf(const DE_IF& element) { return element.getBoundedLayoutContainer(); }
const LayoutContainer_IF* pathOf(const DE_IF& element) { return element.getPathLayoutContainer(); }
LayoutContainer_IF* boundedOf(DE_IF& element) { return element.getBoundedLayoutContainer(); }
LayoutContainer_IF* pathOf(DE_IF& element) { return element.getPathLayoutContainer(); }

/// The laid-out node of a container, or null while it has none.
const LELayoutContainer_IF* layoutNodeOf(const LayoutContainer_IF& container)
{
    // Without a flow or a node in it the answer is null, which appendShownText takes as nothing
    // shown.
    const Flow* flow = container.flow();
    LE_IF* node = flow != nullptr ? flow->getFlowContainer(&container) : nullptr;
    return node != nullptr ? layoutContainerNodeOf(*node) : nullptr;
}

/// Appends what the container shows to the flow; returns the paragraph style of the paragraph
/// its text ends in, or -1 when it shows nothing.
int32_t appendShownText(Flow& source, const LayoutContainer_IF& container, Flow& clone)
{
    const LELayoutContainer_IF* node = layoutNodeOf(container);
    if (node == nullptr || !node->hasMappedItems(kDirectMapped))
        return -1;
    ContentItemPosition first = node->firstContentPosition(kDirectMapped);
    ContentItemPosition last = node->lastContentPosition(kDirectMapped);
    const ContentItemPosition end = static_cast<const Flow&>(source).end();
    // A position at the end has no item to read and cannot be stepped past, as is done with last
    // below.
    if (first == end || last == end)
        return -1;
    // last is itself shown, hence the step past it to form a half-open range.
    clone.appendItems(first, std::next(last));
    // The style is read from the separator that closes the paragraph, which may lie beyond the
    // shown text. With items a, b, c, separator and only a and b shown, a and b are copied and the
    // style comes from the separator. Without a later separator the flow's last item supplies it.
    ContentItemPosition paragraphEnd = last;
    while (paragraphEnd != end && !(*paragraphEnd)->isParagraphSeparator())
        ++paragraphEnd;
    if (paragraphEnd == end)
        paragraphEnd = std::prev(end);
    return (*paragraphEnd)->styleIndex();
}

void appendParagraphMark(Flow& flow, int32_t paraStyle)
{
    ContentStream mark;
    mark.appendParagraphSeparator(paraStyle);
    flow.appendItems(static_cast<const ContentStream&>(mark).begin(), static_cast<const ContentStream&>(mark).end());
}

int32_t defaultParaStyle()
{
    return static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
}

} // namespace

void cloneDEGraphicsWithLinks(FlowCloneRecords& records, const std::vector<const DE_IF*>& sources,
                              std::vector<std::unique_ptr<DE_IF>>& out, FlowManager& target, bool partial,
                              std::set<Flow*>* newFlows)
{
    records.clear();
    ObjectIndexMap<const Flow*, std::size_t> recordOf;
    const auto registerContainer = [&](const LayoutContainer_IF* container) {
        if (container == nullptr || !container->hasFlow())
            return;
        const Flow* flow = container->flow();
        // records.size() is the index a new flow will get; a known flow keeps its own. Indices
        // stay valid when push_back moves the records, which pointers to them would not.
        const auto [entry, inserted] = recordOf.insert(flow, records.size());
        if (inserted)
            records.push_back({const_cast<Flow*>(flow), nullptr, {}});
        // The set drops repeats and sorts by chain position, whatever order the graphics came in.
        records[entry->second].m_ContainerIndices.insert(container->indexInFlow());
    };
    for (const DE_IF* source : sources)
        forEachLeaf(*source, [&](const DE_IF& leaf) {
            registerContainer(boundedOf(leaf));
            registerContainer(pathOf(leaf));
        });

    for (FlowCloneRecord& record : records) {
        Flow& source = *record.m_SourceFlow;
        if (!partial) {
            record.m_ClonedFlow = &target.createFlowWithContent(source);
        } else {
            Flow& clone = target.createFlow();
            clone.clear();
            int32_t lastStyle = -1;
            // Ascending chain order joins the pieces of text as they follow each other in the
            // source, even if the frames were selected in another order.
            for (const int64_t index : record.m_ContainerIndices) {
                const std::vector<LCInfo>& chain = source.lcInfos();
                // Such an index adds no text but still counts for the length of the new chain.
                if (index < 0 || static_cast<std::size_t>(index) >= chain.size() || !chain[index].hasLayoutContainer())
                    continue;
                const int32_t style = appendShownText(source, *chain[static_cast<std::size_t>(index)].layoutContainer(), clone);
                if (style >= 0)
                    lastStyle = style;
            }
            // A style of 0 or more proves that text was appended, so there is a last item to look
            // at. A piece cut inside a paragraph gets a mark with that paragraph's style; one that
            // already ends in a separator gets no second.
            if (lastStyle >= 0) {
                if (!(*std::prev(clone.end()))->isParagraphSeparator())
                    appendParagraphMark(clone, lastStyle);
            } else if (clone.isEmpty()) {
                // No container showed text; a single default mark keeps the flow from staying
                // empty.
                appendParagraphMark(clone, defaultParaStyle());
            }
            record.m_ClonedFlow = &clone;
        }
        // One slot for each copied container, made before relink places the containers by rank.
        record.m_ClonedFlow->lcInfos().resize(record.m_ContainerIndices.size());
    }

    // out may already hold elements of the caller; the clones of this call start here.
    const std::size_t firstClone = out.size();
    for (const DE_IF* source : sources)
        out.push_back(source->clone());

    const auto relink = [&](const LayoutContainer_IF* original, LayoutContainer_IF* copy) {
        if (original == nullptr || copy == nullptr || !original->hasFlow())
            return;
        // Registration walked the same leaves under the same conditions, so both the flow and the
        // index are found.
        const FlowCloneRecord& record = records[recordOf.getObject(original->flow())];
        const auto& indices = record.m_ContainerIndices;
        // The rank counts the copied containers ahead of this one: with chain positions 2 and 5
        // copied, 2 becomes 0 and 5 becomes 1.
        const long rank = static_cast<long>(std::distance(indices.begin(), indices.find(original->indexInFlow())));
        copy->setFlowManager(&target);
        copy->placeInFlowAt(*record.m_ClonedFlow, target, rank);
    };
    for (std::size_t i = 0; i < sources.size(); ++i) {
        std::vector<std::pair<const DE_IF*, DE_IF*>> leaves;
        pairLeaves(*sources[i], *out[firstClone + i], leaves);
        for (const auto& [original, copy] : leaves) {
            relink(boundedOf(*original), boundedOf(*copy));
            relink(pathOf(*original), pathOf(*copy));
        }
    }
    if (newFlows != nullptr)
        for (const FlowCloneRecord& record : records)
            newFlows->insert(record.m_ClonedFlow);
}

ClipboardGraphics::ClipboardGraphics() { m_Graphics.reserve(100); }

ClipboardGraphics::ClipboardGraphics(const ClipboardGraphics& other)
    : ClipboardGraphics()
{
    // The delegated constructor has finished by now, so the destructor still cleans up if copyFrom
    // throws.
    copyFrom(other);
}

ClipboardGraphics::~ClipboardGraphics()
{
    deleteGraphics();
    deleteFlows();
}

void ClipboardGraphics::copyFrom(const ClipboardGraphics& other)
{
    replaceWithClonesOf(other.sources(), /*partial=*/false);
}

void ClipboardGraphics::setFromLEGraphics(const std::vector<LE_IF*>& graphics)
{
    std::vector<const DE_IF*> sources;
    for (LE_IF* graphic : graphics)
        if (graphic != nullptr && graphic->getDE() != nullptr)
            sources.push_back(graphic->getDE());
    replaceWithClonesOf(sources, /*partial=*/true);
}

void ClipboardGraphics::setFromGraphics(const std::vector<const DE_IF*>& graphics) { replaceWithClonesOf(graphics, /*partial=*/true); }

void ClipboardGraphics::replaceWithClonesOf(const std::vector<const DE_IF*>& sources, bool partial)
{
    // The flows of the previous content are used by nothing once it is replaced.
    std::vector<const Flow*> previousFlows;
    // Listed before the cloning, which adds its flows to the same manager. With two flows held and
    // three cloned, just the first two are deleted below.
    for (std::size_t i = 0; i < m_Flows.size(); ++i)
        previousFlows.push_back(&m_Flows.flowAt(i));
    FlowCloneRecords records;
    std::vector<std::unique_ptr<DE_IF>> clones;
    // The old content still exists here, so the sources may be this store's own graphics.
    cloneDEGraphicsWithLinks(records, sources, clones, m_Flows, partial);
    deleteGraphics();
    for (const Flow* flow : previousFlows)
        m_Flows.deleteFlow(flow);
    for (std::unique_ptr<DE_IF>& clone : clones)
        m_Graphics.push_back(std::move(clone));
}

void ClipboardGraphics::addGraphic(std::unique_ptr<DE_IF> graphic)
{
    if (graphic)
        m_Graphics.push_back(std::move(graphic));
}

void ClipboardGraphics::addTextFrameGraphic(std::unique_ptr<DE_IF> frame, const ContentStream_IF& text)
{
    if (!frame)
        return;
    m_Graphics.push_back(std::move(frame));
    // frame is null after the move, so the element is reached through the vector.
    DE_IF* held = m_Graphics.back().get();
    Flow& flow = m_Flows.createFlow();
    if (BoundedLayoutContainer* container = held->getBoundedLayoutContainer()) {
        container->setFlowManager(&m_Flows);
        container->appendToFlow(flow, m_Flows);
    }
    // The store is never laid out.
    flow.clear();
    flow.appendItems(text.begin(), text.end());
    // An empty text still gives the flow one paragraph mark; a text that already ends in one gets
    // no second.
    if (flow.isEmpty() || !(*std::prev(static_cast<const Flow&>(flow).end()))->isParagraphSeparator())
        appendParagraphMark(flow, defaultParaStyle());
}

void ClipboardGraphics::appendClonesTo(std::vector<std::unique_ptr<DE_IF>>& out, FlowManager& target,
                                       std::set<Flow*>& newFlows) const
{
    // The records serve the cloning alone; the caller learns of the new flows through newFlows.
    FlowCloneRecords records;
    cloneDEGraphicsWithLinks(records, sources(), out, target, false, &newFlows);
}

void ClipboardGraphics::clear()
{
    deleteGraphics();
    deleteFlows();
}

std::vector<const DE_IF*> ClipboardGraphics::sources() const
{
    std::vector<const DE_IF*> held;
    held.reserve(m_Graphics.size());
    for (const std::unique_ptr<DE_IF>& graphic : m_Graphics)
        held.push_back(graphic.get());
    return held;
}

void ClipboardGraphics::deleteGraphics()
{
    // The store is empty while the graphics go, should one of them look back at it.
    std::vector<std::unique_ptr<DE_IF>> graphics;
    // The old elements are destroyed when the local vector leaves scope, after the reserve. The
    // swap took the old capacity along, hence reserving anew.
    graphics.swap(m_Graphics);
    m_Graphics.reserve(100);
}

void ClipboardGraphics::deleteFlows()
{
    // The size is read afresh each round because every deletion shrinks the manager.
    while (m_Flows.size() != 0)
        m_Flows.deleteFlow(&m_Flows.flowAt(m_Flows.size() - 1));
}

} // namespace Q7_NS
