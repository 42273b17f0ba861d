#include "core_engine/tools/q7_reshape_tool.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_transform_selection_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/tools/q7_selection_action_rows.h"
#include "core_engine/tools/q7_tool_readouts.h"

namespace Q7_NS {

namespace {

using Table = SelectionToolStateTable;

Table makeTable()
{
    Table t{};
    t.deactivated = 1;
    t.outsideUp = 2;
    t.empty = 3;
    t.overGraphic = 4;
    t.overHandle = 5;
    t.overOwnBody = 6;
    t.overShortcut = Table::kUnchanged;
    t.outsideDown = 7;
    t.pressedEmpty = 8;
    t.pressedGraphic = 9;
    t.pressedHandle = 10;
    t.pressedOwnBody = 11;
    t.pressedShortcut = Table::kUnchanged;
    t.draggingRectangle = 12;
    t.draggingHandle = 13;
    t.movingGraphics = 14;
    t.externalDrag = 15;
    t.cursors = {1, 1, 1, 1, 20, 60, 20, 1, 1, 1, 61, 5, 3, 61, 8, 52};
    t.optionCopyState = 11;
    t.transitions = {
        {0, 1, 4, Table::kByButton},
        {1, 1, 2, Table::kByButton},
        {1, 13, 13, Table::kByButton},
        {2, 11, 11, Table::kHover},
        {2, 13, 13, Table::kPress},
        {3, 1, 8, Table::kHover},
        {3, 11, 11, Table::kHover},
        {3, 13, 13, Table::kPress},
        {5, 1, 8, Table::kHover},
        {5, 11, 11, Table::kHover},
        {5, 13, 13, Table::kPress},
        {6, 1, 8, Table::kHover},
        {6, 11, 11, Table::kHover},
        {6, 13, 13, Table::kPress},
        {4, 1, 8, Table::kHover},
        {4, 11, 11, Table::kHover},
        {4, 13, 13, Table::kPressOverGraphic},
        {7, 1, 8, Table::kByButton},
        {7, 11, 11, Table::kByButton},
        {7, 14, 14, Table::kFixed, 2},
        {8, 1, 8, Table::kPress},
        {8, 12, 12, Table::kFixed, 12},
        {8, 14, 14, Table::kFixed, 3},
        {9, 1, 8, Table::kPress},
        {9, 14, 14, Table::kHover},
        {10, 1, 8, Table::kPress},
        {10, 12, 12, Table::kFixed, 13},
        {10, 14, 14, Table::kFixed, 5},
        {11, 1, 8, Table::kPress},
        {11, 12, 12, Table::kFixed, 14},
        {11, 14, 14, Table::kFixed, 6},
        {12, 1, 2, Table::kPress},
        {12, 14, 14, Table::kHover},
        {13, 1, 2, Table::kPress},
        {13, 14, 14, Table::kHover},
        {14, 1, 2, Table::kPress},
        {14, 14, 14, Table::kHover},
        {15, 14, 14, Table::kHover},
        {15, 20, 21, Table::kHover},
    };
    return t;
}

} // namespace

const SelectionToolStateTable& ReshapeTool::stateTable()
{
    static const Table kTable = makeTable();
    return kTable;
}

ReshapeTool::ReshapeTool() : SelectionToolBase(stateTable(), false) {}

std::unique_ptr<LE_IF> ReshapeTool::makeController(LE_IF& graphic)
{
    return makeControllerHolder(graphic, false);
}

void ReshapeTool::handleStep(bool)
{
    DE_IF* element = grabbedElement();
    const LEGraphicControl_IF* owner = m_grabbed ? m_grabbed->ownerController() : nullptr;
    if (element == nullptr || owner == nullptr || !m_context)
        return;
    runStep<CommandStream>(std::make_unique<SelectionCMD_MoveGraphicCtlVertexToPosition>(
                               SelectionCMD_MoveGraphicCtlVertexToPosition::createDocCMD(
                                   *element, snappedPointerInGrabbedFrame(), static_cast<long>(owner->handleIndex()),
                                   static_cast<long>(m_grabbed->handleIndex()))),
                           true);
}

void ReshapeTool::handleOverlay(std::vector<PWBounds>& regions)
{
    if (DE_IF* element = grabbedElement()) {
        addRepairBounds(shapeBoundsInSpread(*element), regions, *m_context, true, false);
        replaceReadout(makeGraphicReadoutAtPointer(*m_context, *element), regions);
    }
}

void ReshapeTool::handleFeedback()
{
    if (DE_IF* element = grabbedElement()) {
        portrayBoundsFeedback(shapeBoundsInSpread(*element), *m_context, true, false, 0.5, 0.66, 0.66);
        portrayReadout();
    }
}

std::string ReshapeTool::mouseActionText() const
{
    if (!m_context)
        return {};
    return selectionDragText(*m_context, state() - 12, "reshape handle", false);
}

std::vector<PWToolUserAction> ReshapeTool::keyActionList() const
{
    if (!m_context)
        return {};
    std::vector<PWToolUserAction> rows = commonSelectionActionRows(*m_context, state(), currentPick());
    const ActionTerms t = actionTerms(*m_context, currentPick());
    const bool optionCommand = t.option && t.command;
    switch (state()) {
    case 5:
        rows.push_back(PWToolUserAction::clickDragWithMsg("reshape", false, !t.command && !t.shift));
        if (!t.text.empty())
            rows.push_back(
                PWToolUserAction::doubleClickWithMsg(t.text, false, (t.shift || !t.option) && !optionCommand));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, !optionCommand));
        rows.push_back(PWToolUserAction::shiftClickWithMsg("remove from selection", t.shift, !t.command));
        rows.push_back(
            PWToolUserAction::altDoubleClickWithMsg("zoom to selection", t.option, optionCommand || !t.shift));
        addTextToolRows(rows, t.command, !t.option);
        break;
    case 10:
        rows.push_back(PWToolUserAction::dragWithMsg("reshape", false, true));
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, true));
        break;
    case 13:
        rows.push_back(PWToolUserAction::fnWithMsg("ignore snap", t.fn, true));
        break;
    default:
        break;
    }
    return rows;
}

} // namespace Q7_NS
