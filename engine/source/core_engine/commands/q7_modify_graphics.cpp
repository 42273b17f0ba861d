#include "core_engine/commands/q7_modify_graphics.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_le_graphic_if.h"
#include "core_engine/document/q7_paragraph_iterator.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <set>

namespace Q7_NS {

namespace {

void addFlow(Flow* flow, std::vector<Flow*>& flows)
{
    if (flow != nullptr && std::find(flows.begin(), flows.end(), flow) == flows.end())
        flows.push_back(flow);
}

/// Lines are mapped to their content directly.
constexpr int kDirectMapped = 1;

/// Whether the node is one of the frames or lies below one.
bool isInFrames(const LE_IF* node, const std::set<const LE_IF*>& frames)
{
    for (; node != nullptr; node = node->getParent())
        if (frames.count(node) != 0)
            return true;
    return false;
}

/// Lays the flow out again over the columns of the frames whose wrap changed: from the
/// paragraph of the first line in (or before) the first such column to the paragraph after the
/// last line in (or before) the last, where the pass stops as soon as a line lands where it
/// was. Columns before the first changed one keep their lines, and so do those after it once
/// the text falls as before. Without any laid-out line to start from, the whole flow.
void reflowChangedColumns(TextLayout_IF& layout, Flow& flow, const std::set<const LE_IF*>& frames)
{
    const std::vector<LEFlowContainer_IF*>& columns = flow.flowContainers();
    long first = -1;
    long last = -1;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (isInFrames(columns[i]->layoutContainerNode(), frames)) {
            if (first < 0)
                first = static_cast<long>(i);
            last = static_cast<long>(i);
        }
    // The nearest column at or before index that holds a line.
    const auto withLines = [&columns](long index) {
        for (; index >= 0; --index)
            if (columns[static_cast<std::size_t>(index)]->hasMappedItems(kDirectMapped))
                return index;
        return -1L;
    };
    const long from = first < 0 ? -1 : withLines(first);
    if (from < 0) {
        layout.reflowFlow(flow);
        return;
    }
    LEFlowContainer_IF& start = *columns[static_cast<std::size_t>(from)];
    const ParagraphIterator begin = ParagraphIterator::containing(
        flow, from == first ? start.firstContentPosition(kDirectMapped) : start.lastContentPosition(kDirectMapped));
    ParagraphIterator end = ParagraphIterator::containing(
        flow, columns[static_cast<std::size_t>(withLines(last))]->lastContentPosition(kDirectMapped));
    end.advance();
    layout.reflowFrom(flow, begin, end);
}

} // namespace

std::vector<Flow*> collectFlowsOfDE(DE_IF& element)
{
    std::vector<Flow*> flows;
    forEachLeafGraphic(element, [&flows](DE_IF& graphic) {
        if (BoundedLayoutContainer* frame = graphic.getBoundedLayoutContainer())
            addFlow(frame->flow(), flows);
        if (PathLayoutContainer* path = graphic.getPathLayoutContainer())
            addFlow(path->flow(), flows);
    });
    return flows;
}

void relayoutFlows(const std::vector<Flow*>& flows)
{
    for (Flow* flow : flows) {
        flow->resetLayout();
        flow->relayout();
    }
}

void rebuildOutline(DE_IF& element, const std::vector<Flow*>& flows)
{
    element.update();
    element.shapeChanged();
    relayoutFlows(flows);
}

void reflowWrappedText(DocCMDGraphic_IF& command)
{
    RunaroundTracker* tracker = command.getSpreadLayout();
    if (tracker == nullptr)
        return;
    std::vector<LEGraphic_IF*> graphics;
    for (LE_IF* node : command.getGraphicsRef().m_LayoutGraphics)
        if (auto* graphic = interfaceCast<LEGraphic_IF>(*node, kLEGraphicInterface))
            graphics.push_back(graphic);
    TextLayout_IF* layout = textLayout();
    if (tracker->needsRescan() || layout == nullptr) {
        tracker->reflowAfterGraphicsChanged(graphics);
        return;
    }
    // A drag step moves a graphic over a page or two of a long story: only the columns whose
    // wrap it changed are laid out again, and what follows only as far as the text moved.
    std::vector<LEGraphic_IF*> frames;
    tracker->collectChangedFrames(graphics, frames);
    std::vector<Flow*> flows;
    for (LEGraphic_IF* frame : frames)
        addFlow(frame->getFrameFlow(), flows);
    for (Flow* flow : flows) {
        std::set<const LE_IF*> nodes;
        for (LEGraphic_IF* frame : frames)
            if (frame->getFrameFlow() == flow)
                if (const auto* node = dynamic_cast<const LE_IF*>(frame))
                    nodes.insert(node);
        reflowChangedColumns(*layout, *flow, nodes);
    }
}

} // namespace Q7_NS
