/*
 * Turns requests on the current selection into document commands for scaling, turning, vertex
 * moves and image resizing, and works out how far an arrow nudge goes. The createDocCMD methods
 * pass their arguments to overSelection, which adds a reference to the selected graphics and hands
 * back the command only if it is valid. Callers must therefore expect null. The nudge offsets come
 * from the document's grid and the current zoom, and fall back to zero when there is no context.
 */
#include "core_engine/commands/q7_transform_selection_commands.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_transform_commands.h"
#include "core_engine/document/q7_document.h"

namespace Q7_NS {

namespace {

// Single bits, so nudgeOffset can test them independently of whatever other modifiers are set.
constexpr uint64_t kShiftFlag = 0x20000;
constexpr uint64_t kOptionFlag = 0x80000;

/// The document command over the current context's selection; null without a context or when
/// the command refuses what it was given.
template <class Command, class... Args>
std::unique_ptr<DocCMDGraphic_IF> overSelection(Args&&... args)
{
    // The selection reference goes first, so args must match the rest of the Command constructor.
    // Forwarding keeps a non-const graphic non-const, which the vertex move needs. A refused
    // command is destroyed here and never reaches the caller.
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr)
        return nullptr;
    auto command = std::make_unique<Command>(context->makeSelectedGraphicsRef(), std::forward<Args>(args)...);
    if (!command->isValid())
        return nullptr;
    return command;
}

/// One grid interval per axis in the direction, divided by the step of the current zoom.
PWPosition gridStep(DocPresentationContext_IF& context, int direction)
{
    Document* document = context.getDocument();
    const double zoom = context.getZoom();
    // Guards the division below; written as a negation so that a NaN zoom is caught too.
    if (document == nullptr || !(zoom > 0.0))
        return {};
    // Zoom is a percentage: 200 gives a scale of 0.5 and 50 gives 2.
    const double scale = 100.0 / zoom;
    const double horizontal = zoomDependentStep(document->getGrid().horizontalInterval, scale).first;
    const double vertical = zoomDependentStep(document->getGrid().verticalInterval, scale).first;
    // Positive y is up. An unknown direction yields a zero offset.
    switch (direction) {
    case kNudgeUp:
        return {0.0, vertical};
    case kNudgeDown:
        return {0.0, -vertical};
    case kNudgeLeft:
        return {-horizontal, 0.0};
    case kNudgeRight:
        return {horizontal, 0.0};
    default:
        return {};
    }
}

} // namespace

// Runs after the step has changed the shape. With no page set shown there is no view to bring to
// the graphics, so both the page change and the notification are skipped.
void SelectionCMD_ShapeStep::afterExecuteHook(Document&)
{
    if (!isPageSetShown())
        return;
    gotoPageOfGraphics();
    context()->notifyAllSelectionShapeChanged();
}

std::unique_ptr<DocCMD_IF> SelectionCMD_BeginScaleGraphicAboutPosition::clone() const
{
    return std::make_unique<SelectionCMD_BeginScaleGraphicAboutPosition>(*this);
}

std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_BeginScaleGraphicAboutPosition::createDocCMD(const DE_IF& graphic)
{
    return overSelection<DocCMD_BeginScaleGraphicAboutPosition>(graphic);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_EndScaleGraphicAboutPosition::clone() const
{
    return std::make_unique<SelectionCMD_EndScaleGraphicAboutPosition>(*this);
}

std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_EndScaleGraphicAboutPosition::createDocCMD(const DE_IF& graphic)
{
    return overSelection<DocCMD_EndScaleGraphicAboutPosition>(graphic);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_ScaleGraphicAboutPosition::clone() const
{
    return std::make_unique<SelectionCMD_ScaleGraphicAboutPosition>(*this);
}

// Null also when a factor or a coordinate of the fixed point is not finite. The factors are totals
// for the whole drag.
std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_ScaleGraphicAboutPosition::createDocCMD(
    const DE_IF& graphic, const PWPosition& fixedPoint, std::pair<double, double> factors)
{
    return overSelection<DocCMD_ScaleGraphicAboutPosition>(graphic, fixedPoint, factors);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_RotateGraphicAboutPosition::clone() const
{
    return std::make_unique<SelectionCMD_RotateGraphicAboutPosition>(*this);
}

// The angle is the orientation to reach, not the amount to turn by.
std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_RotateGraphicAboutPosition::createDocCMD(const DE_IF& graphic,
                                                                                        const PWPosition& centre,
                                                                                        double angle)
{
    return overSelection<DocCMD_RotateGraphicAboutPosition>(graphic, centre, angle);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_ScaleImageAboutPosition::clone() const
{
    return std::make_unique<SelectionCMD_ScaleImageAboutPosition>(*this);
}

// Takes the same arguments as SelectionCMD_ScaleImage, but the command it builds also moves the
// image location, so the sides opposite the handle stay put.
std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_ScaleImageAboutPosition::createDocCMD(const DE_IF& graphic,
                                                                                     int handle,
                                                                                     const PWPosition& delta)
{
    return overSelection<DocCMD_ScaleImageAboutPosition>(graphic, handle, delta);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_ScaleImage::clone() const
{
    return std::make_unique<SelectionCMD_ScaleImage>(*this);
}

std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_ScaleImage::createDocCMD(const DE_IF& graphic, int handle,
                                                                        const PWPosition& delta)
{
    return overSelection<DocCMD_ScaleImage>(graphic, handle, delta);
}

std::unique_ptr<DocCMD_IF> SelectionCMD_MoveGraphicCtlVertexToPosition::clone() const
{
    return std::make_unique<SelectionCMD_MoveGraphicCtlVertexToPosition>(*this);
}

// A group, a control index out of range or a negative vertex index gives null here. A vertex index
// that is too high still yields a command, whose execute then does nothing.
std::unique_ptr<DocCMDGraphic_IF> SelectionCMD_MoveGraphicCtlVertexToPosition::createDocCMD(
    DE_IF& graphic, const PWPosition& position, long controlIndex, long vertexIndex)
{
    return overSelection<DocCMD_MoveGraphicCtlVertexToPosition>(graphic, position, controlIndex, vertexIndex);
}

PWPosition SelectionCMD_NudgeGraphics::nudgeOffset(int direction)
{
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr)
        return {};
    PWPosition offset = gridStep(*context, direction);
    const uint64_t flags = context->getModifierFlags();
    // Shift alone multiplies by 10 and Shift with Option by 0.2: a grid step of 5 becomes 50 or 1.
    // Option without Shift changes nothing.
    if ((flags & kShiftFlag) != 0)
        offset = offset * ((flags & kOptionFlag) != 0 ? 0.2 : 10.0);
    return offset;
}

// Image nudges ignore the modifier keys and always go by the plain grid step.
PWPosition SelectionCMD_NudgeImage::nudgeOffset(int direction)
{
    DocPresentationContext_IF* context = actingPresentationContext();
    return context != nullptr ? gridStep(*context, direction) : PWPosition();
}

} // namespace Q7_NS
