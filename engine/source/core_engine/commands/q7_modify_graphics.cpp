#include "core_engine/commands/q7_modify_graphics.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_le_graphic_if.h"
#include "core_engine/document/q7_runaround_tracker.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_object_id_if.h"

namespace Q7_NS {

namespace {

void addFlow(Flow* flow, std::vector<Flow*>& flows)
{
    if (flow != nullptr && std::find(flows.begin(), flows.end(), flow) == flows.end())
        flows.push_back(flow);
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
    tracker->reflowAfterGraphicsChanged(graphics);
}

} // namespace Q7_NS
