// Frames that name a flow the file does not hold, and flows that no frame took: a damaged
// file's text is put into those frames rather than dropped with its flow.
#include "core_engine/file/q7_element_table_p.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

namespace Q7_NS::element_table {

namespace {

/// Frames are known by their address as a LayoutContainer_IF, whichever class they are.
const void* keyOf(const LayoutContainer_IF& container)
{
    return &container;
}

struct FrameToLink {
    LayoutContainer_IF* container;
    UnlinkedFrame link;
};

/// The frames of one missing flow id, in the order they were read.
struct FrameGroup {
    int64_t flowId;
    std::vector<FrameToLink> frames;
};

/// Each unlinked frame still in the page sequence's element trees, still without a flow.
void collectFrames(const XMLLoadContext& context, DE_IF& element, std::vector<FrameToLink>& frames)
{
    for (LayoutContainer_IF* container :
         {static_cast<LayoutContainer_IF*>(element.getBoundedLayoutContainer()),
          static_cast<LayoutContainer_IF*>(element.getPathLayoutContainer())}) {
        if (container == nullptr || container->hasFlow())
            continue;
        const auto found = context.unlinkedFrames.find(keyOf(*container));
        if (found != context.unlinkedFrames.end())
            frames.push_back({container, found->second});
    }
    if (Group_IF* group = asGroup(element))
        for (DE_IF* member : group->getMembers())
            collectFrames(context, *member, frames);
    for (auto child = element.getChildIterator(); !child->isAtEnd(); child->next())
        collectFrames(context, *child->current(), frames);
}

/// The frames grouped by the flow id they named, groups in the order their first frame was
/// read, each group in the order of the places the frames named.
std::vector<FrameGroup> frameGroups(const XMLLoadContext& context, PageManager& pages)
{
    std::vector<FrameToLink> frames;
    for (std::size_t s = 0; s < pages.getSpreadCount(); ++s) {
        Workspace& workspace = pages.getSpread(s).getWorkspace();
        for (std::size_t l = 0; l < workspace.getLayerCount(); ++l)
            collectFrames(context, *workspace.getLayer(l).getDocumentRoot().asDE(), frames);
    }
    std::sort(frames.begin(), frames.end(),
              [](const FrameToLink& a, const FrameToLink& b) { return a.link.order < b.link.order; });
    // A frame reached twice (a member that is also a child) still takes one place.
    frames.erase(std::unique(frames.begin(), frames.end(),
                             [](const FrameToLink& a, const FrameToLink& b) { return a.container == b.container; }),
                 frames.end());
    std::vector<FrameGroup> groups;
    std::map<int64_t, std::size_t> groupOfId;
    for (const FrameToLink& frame : frames) {
        const auto [at, added] = groupOfId.emplace(frame.link.flowId, groups.size());
        if (added)
            groups.push_back({frame.link.flowId, {}});
        groups[at->second].frames.push_back(frame);
    }
    for (FrameGroup& group : groups)
        std::stable_sort(group.frames.begin(), group.frames.end(), [](const FrameToLink& a, const FrameToLink& b) {
            return a.link.indexInFlow < b.link.indexInFlow;
        });
    return groups;
}

/// Whether no frame took any place of the flow's chain.
bool unclaimed(const Flow& flow)
{
    return std::none_of(flow.lcInfos().begin(), flow.lcInfos().end(),
                        [](const LCInfo& info) { return info.layoutContainer() != nullptr; });
}

void linkFrames(XMLLoadContext& context, FlowManager& flows, Flow& flow, const FrameGroup& group)
{
    flow.lcInfos().clear();
    for (const FrameToLink& frame : group.frames) {
        frame.container->appendToFlow(flow, flows);
        frame.container->notifyFlowChange();
    }
    context.issues[kRelinkedFlowIssue].emplace_back(
        kRelinkedFlowIssue, "Text found whose frames name a missing flow. It has been placed in those frames.");
}

/// A frame that names flow -1 names none, so a flow read under that id would be written under
/// it and lost at the next read: it takes the next free id (at most one flow has it, as a
/// second would be refused as appearing twice).
void renumberFlowNamedNone(FlowManager& flows)
{
    for (std::size_t i = 0; i < flows.size(); ++i) {
        Flow& read = flows.flowAt(i);
        if (read.id() != -1)
            continue;
        Flow& renumbered = flows.createFlow();
        renumbered.clear();
        renumbered.insert(renumbered.end(), read.begin(), read.end());
        renumbered.lcInfos() = read.lcInfos();
        flows.deleteFlow(&read);
        return;
    }
}

} // namespace

void noteFrameLink(XMLLoadContext& context, LayoutContainer_IF& container, int64_t flowId, int64_t indexInFlow)
{
    if (context.pageManager == nullptr || flowId == -1 || indexInFlow == -1 || container.hasFlow())
        return;
    context.unlinkedFrames[keyOf(container)] = UnlinkedFrame{flowId, indexInFlow, context.framesRead++};
}

void forgetFrames(XMLLoadContext& context, PWGraphic& graphic)
{
    if (context.unlinkedFrames.empty())
        return;
    // A new graphic may sit where a dropped one was: what was noted for that one is stale.
    context.unlinkedFrames.erase(keyOf(graphic.getBoundedLayoutContainer()));
    context.unlinkedFrames.erase(keyOf(graphic.getPathLayoutContainer()));
}

void relinkUnlinkedFrames(XMLLoadContext& context, PageManager& pages)
{
    FlowManager& flows = pages.getFlowManager();
    renumberFlowNamedNone(flows);
    std::vector<Flow*> waiting;
    std::unordered_map<int64_t, std::size_t> waitingById;
    for (std::size_t i = 0; i < flows.size(); ++i) {
        if (unclaimed(flows.flowAt(i))) {
            waitingById.emplace(flows.flowAt(i).id(), waiting.size());
            waiting.push_back(&flows.flowAt(i));
        }
    }
    std::vector<FrameGroup> groups;
    if (!waiting.empty() && !context.unlinkedFrames.empty())
        groups = frameGroups(context, pages);
    context.unlinkedFrames.clear();
    // Frames that named a flow read after them go to that flow; the others to the flows left
    // without frames, in the order of the file.
    std::vector<bool> linked(waiting.size(), false);
    std::vector<bool> placed(groups.size(), false);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto named = waitingById.find(groups[g].flowId);
        if (named != waitingById.end() && !linked[named->second]) {
            linkFrames(context, flows, *waiting[named->second], groups[g]);
            linked[named->second] = placed[g] = true;
        }
    }
    std::size_t next = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        while (next < waiting.size() && linked[next])
            ++next;
        if (placed[g] || next == waiting.size())
            continue;
        linkFrames(context, flows, *waiting[next], groups[g]);
        linked[next] = true;
    }
    for (std::size_t i = 0; i < waiting.size(); ++i)
        if (!linked[i] && !waiting[i]->lcInfos().empty())
            context.issues[kRemovedFlowIssue].emplace_back(
                kRemovedFlowIssue, "Text found without a frame to show it. It has been removed.");
}

} // namespace Q7_NS::element_table
