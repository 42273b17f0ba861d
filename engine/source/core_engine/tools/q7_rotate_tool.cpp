/*
 * Turns the grabbed graphic by the angle that the pointer sweeps round a pivot. A press stores the
 * graphic's location and start angle and fixes the pivot; drag steps then issue rotation commands
 * to an absolute angle, while a step without a drag first puts the stored location back and works
 * out the pivot again. The pivot is kept twice, in the graphic's own frame for the command and in
 * model coordinates for measuring and drawing. The state numbers are ReshapeTool's, because both
 * tools run on its table.
 */
#include "core_engine/tools/q7_rotate_tool.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_transform_selection_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/tools/q7_reshape_tool.h"
#include "core_engine/tools/q7_selection_action_rows.h"
#include "core_engine/tools/q7_tool_readouts.h"

#include <cmath>
#include <memory>

namespace Q7_NS {

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
/// 0.05 degree: a start angle this close below a full turn counts as none.
constexpr double kFullTurnSlack = 0.0008726646259971648;

// Below a millionth of a radian the point is returned as it is, so an unturned graphic picks up no
// rounding from the rotation.
PWPosition rotateIfTurned(const PWPosition& point, double angle)
{
    return std::fabs(angle) < 1e-6 ? point : point.rotated(angle);
}

} // namespace

RotateTool::RotateTool() : SelectionToolBase(ReshapeTool::stateTable(), true) {}

// Claims option on its own, and just while the cross-hand cursor is showing. A combined mask fails
// the equality test, and holding command together with option gives the modifier up. Without a
// context the flags count as 0.
bool RotateTool::usesModifier(uint64_t mask) const
{
    if (mask != kModOption || MouseManager::instance().getCursor() != MCID_CROSS_HAND)
        return false;
    const uint64_t flags = m_context ? m_context->getModifierFlags() : 0;
    return !((flags & kModCommand) && (flags & kModOption));
}

std::unique_ptr<LE_IF> RotateTool::makeController(LE_IF& graphic)
{
    return makeRotateControllerNode(graphic);
}

void RotateTool::handlePressed()
{
    DE_IF* element = grabbedElement();
    if (element == nullptr)
        return;
    m_current = m_context ? m_context->getModelPosition() : PWPosition();
    m_savedLocation = element->getLocation();
    m_spreadLocation = PWLocation();
    deLocationToGlobal(element, m_spreadLocation);
    // Brings the angle into the range from 0 to below a full turn. fmod keeps the sign, so -90
    // degrees needs the added turn to become 270; 359.97 degrees lies within the slack and becomes
    // 0.
    double angle = std::fmod(m_spreadLocation.orientation.angle, kTwoPi);
    if (angle < 0.0)
        angle += kTwoPi;
    if (kTwoPi - angle < kFullTurnSlack)
        angle = 0.0;
    m_startAngle = angle;
    computePivot();
}

void RotateTool::computePivot()
{
    DE_IF* element = grabbedElement();
    if (element == nullptr || !m_context)
        return;
    // A new pivot must start from the location at the press, because earlier steps have already
    // turned the graphic about the old one. Nothing is written when the location has not changed.
    const PWLocation now = element->getLocation();
    if (now.position != m_savedLocation.position || now.orientation.angle != m_savedLocation.orientation.angle) {
        element->setLocation(m_savedLocation);
        element->locationChanged();
    }
    const PWBounds bounds = element->getBounds();
    m_pivot = bounds.centre;
    if (m_toolOption) {
        const PWPosition o = bounds.origin;
        const double w = bounds.extents.width;
        const double h = bounds.extents.height;
        // Picks the corner diagonal to the handle: for bounds at (10, 20) with extents 30 by 40,
        // code 0 pivots on (40, 60) and code 1 on (40, 20). A line pivots on its other end.
        // Without a path, or for another code, the centre stays.
        switch (m_grabbed->handleCode()) {
        case kCornerHandleCode0:
            m_pivot = PWPosition(o.x + w, o.y + h);
            break;
        case kCornerHandleCode1:
            m_pivot = PWPosition(o.x + w, o.y);
            break;
        case kCornerHandleCode2:
            m_pivot = o;
            break;
        case kCornerHandleCode3:
            m_pivot = PWPosition(o.x, o.y + h);
            break;
        case kLineStartHandleCode:
            if (const PWPathDef* path = element->getPath())
                m_pivot = path->endPosition();
            break;
        case kLineEndHandleCode:
            if (const PWPathDef* path = element->getPath())
                m_pivot = path->startPosition();
            break;
        default:
            break;
        }
    }
    // Carries the pivot from the graphic's frame into the model, turning before shifting. A pivot
    // of (10, 0) in a graphic at (100, 50) turned by 180 degrees, on a spread at (0, 200), lands
    // on (90, 250).
    m_modelPivot = m_context->getSpreadLocation().position + m_spreadLocation.position +
                   rotateIfTurned(m_pivot, m_spreadLocation.orientation.angle);
}

double RotateTool::targetAngle(const PWPosition& current) const
{
    const DE_IF* element = grabbedElement();
    if (element == nullptr)
        return 0.0;
    const PWPosition from = m_pressPosition - m_modelPivot;
    const PWPosition to = current - m_modelPivot;
    double angle = std::atan2(to.y, to.x) - std::atan2(from.y, from.x) + m_startAngle;
    if (m_toolShift) {
        // Rounds the direction seen, which is the location's angle plus the line's angle, and then
        // takes the line's angle off again. With 31 and 12 degrees the sum 43 gives k = 9, so the
        // result is 45 - 12 = 33. Negative sums are lifted by a full turn first, because adding
        // 0.5 and truncating rounds to the nearest step just for positive values.
        const double shapeAngle = element->getLineAngle();
        double degrees = std::fmod((angle + shapeAngle) * kDegreesPerRadian, 360.0);
        if (degrees < 0.0)
            degrees += 360.0;
        const auto k = static_cast<long>(degrees / 5.0 + 0.5);
        angle = static_cast<double>(k) * 5.0 * kRadiansPerDegree - shapeAngle;
    }
    return angle;
}

void RotateTool::handleStep(bool afterDrag)
{
    DE_IF* element = grabbedElement();
    if (element == nullptr || !m_context)
        return;
    // A step without a drag keeps the last pointer position and recomputes the pivot, which is how
    // a changed m_toolOption takes effect. Drag steps can reuse the pivot, since turning about it
    // leaves it in place.
    if (afterDrag)
        m_current = lastDragPosition();
    else
        computePivot();
    runStep<CommandStream>(std::make_unique<SelectionCMD_RotateGraphicAboutPosition>(
                               SelectionCMD_RotateGraphicAboutPosition::createDocCMD(*element, m_pivot,
                                                                                     targetAngle(m_current))),
                           StepKeeping::Keep);
}

void RotateTool::followGraphic()
{
    LEGraphicControl_IF* owner = m_grabbed ? m_grabbed->ownerController() : nullptr;
    LE_IF* graphic = m_grabbed ? m_grabbed->controlledGraphic() : nullptr;
    LE_IF* spreadNode = m_context ? m_context->getCurrentSpreadNode() : nullptr;
    if (owner && graphic && spreadNode)
        owner->setLocation(composeLocation(spreadLocationOf(*spreadNode), spreadLocationOf(*graphic)));
}

void RotateTool::handleOverlay(std::vector<PWBounds>& regions)
{
    followGraphic();
    DE_IF* element = grabbedElement();
    if (element == nullptr)
        return;
    // Seven scaled units each way match the largest size that handleFeedback hands to
    // portrayAngleIndicator, so the two must change together. The pivot is already in model
    // coordinates, hence moveToModel is false for it and true for the shape's bounds.
    const double half = 7.0 * m_context->getBoundedView().getScale().x;
    addRepairBounds(PWBounds(m_modelPivot - PWPosition(half, half), m_modelPivot + PWPosition(half, half)), regions,
                    *m_context, /*moveToModel=*/false, /*screenGrowth=*/false);
    addRepairBounds(shapeBoundsInSpread(*element), regions, *m_context, /*moveToModel=*/true, /*screenGrowth=*/false);
    const std::string title = "Constrain to 5\u00B0";
    replaceReadout(makeRotationReadoutAtPointer(*m_context, *element, m_toolShift ? &title : nullptr), regions);
}

void RotateTool::handleFeedback()
{
    followGraphic();
    if (DE_IF* element = grabbedElement()) {
        bool line = false;
        portrayAngleIndicator(*m_context, m_modelPivot, rotationReadout(*element, line), 4.0, 1.5, 7.0, 4.5);
        portrayBoundsFeedback(shapeBoundsInSpread(*element), *m_context, /*moveToModel=*/true, /*diagonals=*/false, 0.5, 0.66, 0.66);
        portrayReadout();
    }
}

std::string RotateTool::mouseActionText() const
{
    if (!m_context)
        return {};
    return selectionDragText(*m_context, state() - ReshapeTool::kDraggingRectangle, "rotate handle", false);
}

std::vector<PWToolUserAction> RotateTool::keyActionList() const
{
    if (!m_context)
        return {};
    std::vector<PWToolUserAction> rows = commonSelectionActionRows(*m_context, state(), currentPick());
    const ActionTerms t = actionTerms(*m_context, currentPick());
    switch (state()) {
    // Shift and option change the rotation itself here, so neither disables the drag row as shift
    // does in the reshape tool; command does. The zoom row is disabled by shift and command
    // together.
    case ReshapeTool::kOverHandle:
        rows.push_back(PWToolUserAction::clickDragWithMsg("rotate", /*active=*/false, !t.command));
        if (!t.text.empty())
            rows.push_back(PWToolUserAction::doubleClickWithMsg(t.text, /*active=*/false, !t.option));
        rows.push_back(PWToolUserAction::shiftWithMsg("constrain to 5\u00B0", t.shift, !t.command));
        rows.push_back(PWToolUserAction::altWithMsg("rotate about opposite handle", t.option, !t.command));
        rows.push_back(PWToolUserAction::altDoubleClickWithMsg("zoom to selection", t.option, !(t.shift && t.command)));
        addTextToolRows(rows, t.command, !t.option);
        break;
    case ReshapeTool::kPressedHandle:
        rows.push_back(PWToolUserAction::dragWithMsg("rotate", /*active=*/false, /*enabled=*/true));
        rows.push_back(PWToolUserAction::shiftWithMsg("constrain to 5\u00B0", t.shift, /*enabled=*/true));
        rows.push_back(PWToolUserAction::altWithMsg("rotate about opposite handle", t.option, /*enabled=*/true));
        break;
    case ReshapeTool::kDraggingHandle:
        rows.push_back(PWToolUserAction::shiftWithMsg("constrain to 5\u00B0", t.shift, /*enabled=*/true));
        rows.push_back(PWToolUserAction::altWithMsg("rotate about opposite node", t.option, /*enabled=*/true));
        break;
    default:
        break;
    }
    return rows;
}

} // namespace Q7_NS
