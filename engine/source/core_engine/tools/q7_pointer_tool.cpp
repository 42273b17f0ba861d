#include "core_engine/tools/q7_pointer_tool.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_transform_selection_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/tools/q7_selection_action_rows.h"
#include "core_engine/tools/q7_tool_readouts.h"

#include <cstdio>
#include <stdexcept>

namespace Q7_NS {

namespace {

using Table = SelectionToolStateTable;

Table makePointerTable()
{
    Table t{};
    t.deactivated = 1;
    t.outsideUp = 2;
    t.empty = 3;
    t.overGraphic = 4;
    t.overHandle = 5;
    t.overOwnBody = 6;
    t.overShortcut = 7;
    t.outsideDown = 8;
    t.pressedEmpty = 9;
    t.pressedGraphic = 10;
    t.pressedHandle = 11;
    t.pressedOwnBody = 12;
    t.pressedShortcut = 13;
    t.draggingRectangle = 14;
    t.draggingHandle = 15;
    t.movingGraphics = 16;
    t.externalDrag = 17;
    t.cursors = {1, 1, 1, 1, 20, 60, 20, 6, 1, 1, 1, 61, 5, 6, 3, 61, 8, 52};
    t.optionCopyState = 12;
    t.transitions = {
        {0, 1, 4, Table::kByButton},
        {1, 1, 2, Table::kByButton},
        {1, 13, 13, Table::kByButton},
        {2, 11, 11, Table::kHover},
        {2, 13, 13, Table::kPressAgain},
        {3, 1, 8, Table::kHover},
        {3, 11, 11, Table::kHover},
        {3, 13, 13, Table::kPress},
        {7, 1, 8, Table::kHover},
        {7, 11, 11, Table::kHover},
        {7, 13, 13, Table::kPress},
        {4, 1, 8, Table::kHover},
        {4, 11, 11, Table::kHover},
        {4, 13, 13, Table::kPressOverGraphic},
        {5, 1, 8, Table::kHover},
        {5, 11, 11, Table::kHover},
        {5, 13, 13, Table::kPressAgain},
        {6, 1, 8, Table::kHover},
        {6, 11, 11, Table::kHover},
        {6, 13, 13, Table::kPressOverSelected},
        {8, 1, 8, Table::kByButton},
        {8, 11, 11, Table::kByButton},
        {8, 14, 14, Table::kFixed, 2},
        {9, 1, 8, Table::kPress},
        {9, 12, 12, Table::kFixed, 14},
        {9, 14, 14, Table::kFixed, 3},
        {10, 1, 8, Table::kPress},
        {10, 14, 14, Table::kReleaseFromGraphic},
        {11, 1, 8, Table::kPressAgain},
        {11, 12, 12, Table::kFixed, 15},
        {11, 14, 14, Table::kFixed, 5},
        {12, 1, 8, Table::kPressAgain},
        {12, 12, 12, Table::kFixed, 16},
        {12, 14, 14, Table::kFixed, 6},
        {13, 1, 8, Table::kReleaseFromShortcut},
        {13, 14, 14, Table::kReleaseFromShortcut},
        {14, 1, 2, Table::kPress},
        {14, 14, 14, Table::kReleaseFromShortcut},
        {15, 1, 2, Table::kPress},
        {15, 14, 14, Table::kReleaseFromShortcut},
        {16, 1, 2, Table::kPress},
        {16, 14, 14, Table::kReleaseFromMove},
        {17, 14, 14, Table::kReleaseFromMove},
        {17, 20, 21, Table::kReleaseFromMove},
    };
    return t;
}

bool isLine(const DE_IF& element)
{
    bool line = false;
    (void)rotationReadout(element, line);
    return line;
}

} // namespace

const SelectionToolStateTable& PointerTool::stateTable()
{
    static const Table kTable = makePointerTable();
    return kTable;
}

PointerTool::PointerTool() : SelectionToolBase(stateTable(), true) {}

bool PointerTool::usesModifier(uint64_t mask) const
{
    if (mask != kModOption || (state() != 5 && state() != 11 && state() != 15))
        return false;
    return !m_context || (m_context->getModifierFlags() & kModOption) == 0 ||
           (m_context->getModifierFlags() & kModCommand) == 0;
}

std::unique_ptr<LE_IF> PointerTool::makeController(LE_IF& graphic)
{
    const DE_IF* element = graphic.getDE();
    if (element == nullptr)
        return nullptr;
    const PWBounds bounds = element->getBounds();
    if (isLine(*element) || !bounds.valid || bounds.kind != PWBounds::Area)
        return makeControllerHolder(graphic, true);
    return makeScaleControllerNode(graphic);
}

bool PointerTool::pressHandedOver(const PWPosition& position, uint64_t)
{
    if (m_context->selection().numSelectedGraphics() == 0 || !controllers().hasChildren())
        return false;
    LEToolShortcutAndControllerHandlePicker picker;
    BoundedView& view = m_context->getBoundedView();
    double tolerance = view.getScale().x;
    controllers().hit(view, position, tolerance, &picker, false);
    if (picker.getShortcutCode() == 0)
        return false;
    m_buttonDown = false;
    try {
        m_context->setTool(kImageToolId);
    } catch (const std::out_of_range&) {
        q7Log("PointerTool::mouseDown() NO IMAGE TOOL REGISTERED, line %d", __LINE__);
    }
    return true;
}

bool PointerTool::grabbedVertex() const
{
    const LEGraphicControl_IF* owner = m_grabbed ? m_grabbed->ownerController() : nullptr;
    return owner && owner->handleCode() == kVertexGroupHandleCode;
}

void PointerTool::handlePressed()
{
    DE_IF* element = grabbedElement();
    m_scaleBegun = false;
    m_lineVertices.clear();
    if (element == nullptr)
        return;
    if (isLine(*element)) {
        if (const PWPathDef* path = element->getPath()) {
            m_lineVertices.push_back(path->startPosition());
            m_lineVertices.push_back(path->endPosition());
        }
    } else {
        initHandleResize(m_resize, element->getBounds());
    }
}

void PointerTool::handleStep(bool)
{
    DE_IF* element = grabbedElement();
    if (element == nullptr || !m_context)
        return;
    const uint64_t flags = m_context->getModifierFlags();
    PWPosition position = snappedPointerInGrabbedFrame();
    if (grabbedVertex()) {
        const LEGraphicControl_IF* node = m_grabbed->ownerController();
        const long control = static_cast<long>(node->handleIndex());
        const long vertex = static_cast<long>(m_grabbed->handleIndex());
        const bool line = isLine(*element) && m_lineVertices.size() >= 2;
        if ((flags & kModShift) && line) {
            PWPosition foot;
            projectOntoLine(m_lineVertices[0], m_lineVertices[1], position, foot);
            position = foot;
        }
        runStep<CommandStream>(std::make_unique<SelectionCMD_MoveGraphicCtlVertexToPosition>(
                                   SelectionCMD_MoveGraphicCtlVertexToPosition::createDocCMD(*element, position, control,
                                                                                            vertex)),
                               true);
        if ((flags & kModOption) && line) {
            const PWPosition other = (m_lineVertices[0] + m_lineVertices[1]) - position;
            runStep<CommandStream>(std::make_unique<SelectionCMD_MoveGraphicCtlVertexToPosition>(
                                       SelectionCMD_MoveGraphicCtlVertexToPosition::createDocCMD(
                                           *element, other, control == 1 ? 0 : 1, vertex)),
                                   true);
        }
        return;
    }
    const HandleResizeResult result = computeHandleResize(m_resize, m_grabbed->handleCode(), position,
                                                          (flags & kModShift) != 0, (flags & kModOption) != 0);
    if (!m_scaleBegun) {
        m_scaleBegun = true;
        runStep<GraphicScalerCommandStream>(std::make_unique<SelectionCMD_BeginScaleGraphicAboutPosition>(
                                                SelectionCMD_BeginScaleGraphicAboutPosition::createDocCMD(*element)),
                                            true);
    }
    runStep<GraphicScalerCommandStream>(
        std::make_unique<SelectionCMD_ScaleGraphicAboutPosition>(SelectionCMD_ScaleGraphicAboutPosition::createDocCMD(
            *element, result.anchor, std::make_pair(result.sx, result.sy))),
        true);
}

void PointerTool::handleFinished()
{
    DE_IF* element = grabbedElement();
    if (element && m_scaleBegun && !grabbedVertex() && m_context)
        runInStream(std::make_unique<SelectionCMD_EndScaleGraphicAboutPosition>(
                        SelectionCMD_EndScaleGraphicAboutPosition::createDocCMD(*element)),
                    true);
    m_scaleBegun = false;
}

void PointerTool::handleOverlay(std::vector<PWBounds>& regions)
{
    DE_IF* element = grabbedElement();
    if (element == nullptr)
        return;
    addRepairBounds(shapeBoundsInSpread(*element), regions, *m_context, true, false);
    replaceReadout(makeGraphicReadoutAtPointer(*m_context, *element), regions);
}

void PointerTool::handleFeedback()
{
    DE_IF* element = grabbedElement();
    if (element == nullptr)
        return;
    portrayBoundsFeedback(shapeBoundsInSpread(*element), *m_context, true, false, 0.5, 0.66, 0.66);
    portrayReadout();
}

std::string PointerTool::mouseActionText() const
{
    if (!m_context)
        return {};
    return selectionDragText(*m_context, state() - 14, "resize handle", isDuplicating());
}

std::vector<PWToolUserAction> PointerTool::keyActionList() const
{
    if (!m_context)
        return {};
    return pointerActionRows(*m_context, state(), currentPick(), m_toolShift, m_toolOption);
}

} // namespace Q7_NS
