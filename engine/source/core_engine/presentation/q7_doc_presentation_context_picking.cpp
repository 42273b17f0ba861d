/*
 * Finds the text or graphic under a model point and scrolls the view to what is selected.
 * pickTextAt builds on pickFlowAndGraphicAt and adds a test against the current text selection.
 * The other methods carry bounds or points from a node's frame through its spread's frame into the
 * model, the frame handed to scrollToShow. Where only a spread pointer is at hand, it is matched
 * by address to get the index that the spread's node is looked up by.
 */
#include "core_engine/presentation/q7_doc_presentation_context.h"

#include "core_engine/commands/q7_pres_cmd_if.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/portrayal/q7_guide.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context_p.h"
#include "core_engine/presentation/q7_main_view_picker.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_le_flow_container_if.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

// ---------------------------------------------------------------- picking

bool DocPresentationContext::pickFlowAndGraphicAt(const PWPosition& p, Flow*& flow, LE_IF*& graphic)
{
    // Both outputs are cleared first, so they hold nothing stale after a miss. The graphic may
    // still be set when the result is false, namely when its container has no flow.
    flow = nullptr;
    graphic = nullptr;
    MainViewPicker<LETextToolLCPicker> picker;
    picker.pick(p, *this);
    LE_IF* picked = picker.getPicked();
    if (!picked)
        return false;
    DE_IF* element = picked->getDE();
    if (!element)
        return false;
    // The bounded kind is tested before the path kind. The casts to the common base give both
    // branches one type.
    LayoutContainer_IF* container =
        picked->supports(kLEBoundedLayoutContainerInterface)
            ? static_cast<LayoutContainer_IF*>(element->getBoundedLayoutContainer())
            : picked->supports(kLEPathLayoutContainerInterface)
                  ? static_cast<LayoutContainer_IF*>(element->getPathLayoutContainer())
                  : nullptr;
    if (!container)
        return false;
    graphic = picked;
    flow = container->flow();
    return flow != nullptr;
}

bool DocPresentationContext::pickTextAt(const PWPosition& p, Flow*& flow, LE_IF*& graphic)
{
    MainViewPicker<LETextSelectionPicker> highlight;
    highlight.pick(p, *this);
    if (!highlight.getPicked())
        return false;
    // Results go into locals first, so the caller's outputs stay untouched unless every test
    // passes, unlike in pickFlowAndGraphicAt.
    Flow* pickedFlow = nullptr;
    LE_IF* pickedGraphic = nullptr;
    if (!pickFlowAndGraphicAt(p, pickedFlow, pickedGraphic))
        return false;
    const TextSelection* selection = m_selection.getTextSelection();
    if (!selection || selection->getFirstCursor().getFlow() != pickedFlow)
        return false;
    // The cursor wants the point in the picked node's own frame, not the spread's.
    PWLocation node;
    leLocationToGlobal(*pickedGraphic, node);
    // The point is shifted to the node's origin and then turned back. With an unturned node at
    // (40, 20), the spread point (55, 50) becomes (15, 30).
    PWPosition local = toSpread(p) - node.position;
    if (std::fabs(node.orientation.angle) >= 1e-6)
        local = local.rotated(-node.orientation.angle);
    const FlowCursor at(pickedFlow, *pickedGraphic, local);
    // Both ends belong to the selection: a cursor equal to the start or the end is accepted.
    if (at < selection->getStart() || selection->getEnd() < at)
        return false;
    flow = pickedFlow;
    graphic = pickedGraphic;
    return true;
}

void DocPresentationContext::scrollTextSelectionIntoView()
{
    // The selection may lie where layout was left for later; its place is known once laid out.
    Flow::finishAllPendingLayout();
    const TextSelection* selection = m_selection.getTextSelection();
    // A bare caret does not scroll the view; only a real range does.
    if (!selection || !selection->getSecondCursor() || !selection->isRange())
        return;
    const FlowCursor& start = selection->getStart();
    if (start.atEnd() || start.isInOvermatter())
        return;
    const LEFlowContainer_IF* host = start.getLayoutHost();
    // The layout host is known only by its container interface, so a dynamic cast finds the node
    // behind it, or null if it is not one.
    const auto* node = host ? dynamic_cast<const LE_IF*>(host) : nullptr;
    if (!node)
        return;
    PWLocation location;
    leLocationToGlobal(*node, location);
    // These are the bounds of the whole host node, not of the selected text alone, moved into the
    // spread's frame.
    PWBounds bounds = transformBounds(node->getBounds(), location);
    Spread* spread = start.getSpread();
    // The cursor gives a spread pointer while the node lookup takes an index; -1 stands for no
    // match.
    int64_t index = -1;
    for (std::size_t i = 0; spread && i < m_pageManager->getSpreadCount(); ++i)
        if (&m_pageManager->getSpread(i) == spread)
            index = static_cast<int64_t>(i);
    LE_IF* spreadNode = mainModel().getSpreadNode(index);
    if (!spreadNode)
        return;
    PWLocation spreadLocation;
    leLocationToGlobal(*spreadNode, spreadLocation);
    scrollToShow(transformBounds(bounds, spreadLocation));
}

void DocPresentationContext::scrollSelectedGraphicIntoView()
{
    if (m_selection.numSelectedGraphics() == 0)
        return;
    // With several graphics selected, only the first one decides where the view goes.
    LE_IF* graphic = m_selection.selectedGraphics().front();
    DE_IF* element = graphic ? graphic->getDE() : nullptr;
    if (!element)
        return;
    scrollToShow(transformBounds(shapeBoundsInSpread(*element), m_spreadLocation));
}

// The output is written only on success; on false the caller's value is unchanged.
bool DocPresentationContext::nodePointToModel(const LE_IF& node, const PWPosition& q, PWPosition& out)
{
    PWLocation location;
    leLocationToGlobal(node, location);
    // The node does not name its spread directly, so the spread is read from the nearest ancestor
    // that offers the workspace lookup.
    const LE_IF* workspace = findAncestorSupporting(&node, kWorkspaceLookupInterface);
    const auto* lookup = workspace ? interfaceCast<WorkspaceLookup_IF>(*workspace, kWorkspaceLookupInterface) : nullptr;
    const Spread* spread = lookup ? lookup->getSpread() : nullptr;
    if (!spread)
        return false;
    int64_t index = -1;
    for (std::size_t i = 0; i < m_pageManager->getSpreadCount(); ++i)
        if (&m_pageManager->getSpread(i) == spread)
            index = static_cast<int64_t>(i);
    LE_IF* spreadNode = mainModel().getSpreadNode(index);
    if (!spreadNode)
        return false;
    PWLocation at;
    leLocationToGlobal(*spreadNode, at);
    const double a = at.orientation.angle;
    // The node's origin turns with the spread, while the point turns by both angles together. With
    // an unturned spread at (100, 0), a node at (10, 20) turned by half a circle and q = (5, 0),
    // the result is (105, 20).
    out = at.position + rotateUnlessTiny(location.position, a) +
          rotateUnlessTiny(q, location.orientation.angle + a);
    return true;
}

} // namespace Q7_NS
