/*
 * Selects, moves, resizes and resets the images held by graphics. mouseDown() hit-tests the
 * pointer, settles the selection and records press positions; mouseDragged() derives steps from
 * these and runs them through runStep() into m_stream, which mouseUp() hands over as one command.
 * Alongside, updateState() turns events and hits into m_state, which selects the cursor, the key
 * rows and the hints. m_grabbed points into m_controllers, so whatever deletes the controllers
 * must clear it too. buildFeedback() draws the hint that buildOverlay() made, so buildOverlay()
 * has to come first.
 */
#include "core_engine/tools/q7_image_tool.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/commands/q7_image_ops.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/commands/q7_transform_selection_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/portrayal/q7_graphic_control_if.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_main_model.h"
#include "core_engine/tools/q7_selection_action_rows.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

constexpr double kTiny = 1e-6;

// Angles below kTiny skip the rotation, so coordinates of upright graphics come through unchanged.
PWPosition turned(const PWPosition& p, double angle) { return std::fabs(angle) < kTiny ? p : p.rotated(angle); }

/// The rectangle of a graphic's image on its spread: its origin corner with its angle, and
/// its drawn size.
struct ImageFrame {
    PWLocation at;
    PWExtents size;
    bool valid = false;
};

// The image position counts from the origin of the element's bounds, and both turn with the
// graphic. An unturned graphic at (100, 50) with bounds origin (-10, -10) and image position (5,
// 0) puts the corner at (95, 40). Without an element or an image the frame stays invalid, which
// callers looping over graphics have to check.
ImageFrame imageFrameOf(const LE_IF& node)
{
    ImageFrame frame;
    const DE_IF* element = node.getDE();
    if (element == nullptr || !element->hasImage())
        return frame;
    PWLocation global;
    leLocationToGlobal(node, global);
    const PWBounds bounds = element->getBounds();
    const PWLocation& image = element->getImageLocation();
    frame.at.position = global.position + turned(bounds.origin + image.position, global.orientation.angle);
    frame.at.orientation.angle = global.orientation.angle + image.orientation.angle;
    frame.size = element->getImagePlacement().extents;
    frame.valid = true;
    return frame;
}

PWPosition pointOf(const ImageFrame& frame, const PWPosition& local)
{
    return frame.at.position + turned(local, frame.at.orientation.angle);
}

// Passes all four corners because after a turn any of them can be the outermost one; two opposite
// corners would be enough only for an upright image.
PWBounds boundsOf(const ImageFrame& frame)
{
    const double w = frame.size.width;
    const double h = frame.size.height;
    return PWBounds(std::vector<PWPosition>{pointOf(frame, PWPosition(0, 0)), pointOf(frame, PWPosition(w, 0)),
                                            pointOf(frame, PWPosition(w, h)), pointOf(frame, PWPosition(0, h))});
}

/// Where a handle kind sits on the image rectangle, in fractions of its width and height.
PWPosition handleFraction(int kind)
{
    // The y fraction grows towards the top of the image, so kEdgeHandleCode1 sits at the middle of
    // the top edge. kCornerHandleCode0 takes the default, as does any code not listed.
    switch (kind) {
    case kCornerHandleCode1: return PWPosition(0.0, 1.0);
    case kCornerHandleCode2: return PWPosition(1.0, 1.0);
    case kCornerHandleCode3: return PWPosition(1.0, 0.0);
    case kEdgeHandleCode0: return PWPosition(0.0, 0.5);
    case kEdgeHandleCode1: return PWPosition(0.5, 1.0);
    case kEdgeHandleCode2: return PWPosition(1.0, 0.5);
    case kEdgeHandleCode3: return PWPosition(0.5, 0.0);
    default: return PWPosition(0.0, 0.0);
    }
}

// Returns null both for a null node and for a node without an element, so a non-null style also
// proves that the node and its element exist.
const GraphicStyle* styleOf(const LE_IF* node)
{
    const DE_IF* element = node ? node->getDE() : nullptr;
    return element ? &const_cast<DE_IF*>(element)->getGraphicStyle() : nullptr;
}

/// Tiled or manual, and placed by its own location.
bool freelyPlaceable(const LE_IF* node)
{
    const GraphicStyle* style = styleOf(node);
    return style && (style->image_fill_type == kImageTile || style->image_fill_type == kImageManual) &&
           style->image_align_type == kAlignFit;
}

/// Placed by its own location at any size the user gave: dragging moves it.
bool movable(const LE_IF* node)
{
    // Wider than freelyPlaceable() in that it accepts kImageOriginalSize: such an image can be
    // moved although its controller is built as a fixed one. The non-null style makes the getDE()
    // call below valid.
    const GraphicStyle* style = styleOf(node);
    return style && node->getDE()->hasImage() &&
           (style->image_fill_type == kImageOriginalSize || style->image_fill_type == kImageTile ||
            style->image_fill_type == kImageManual) &&
           style->image_align_type == kAlignFit;
}

// Answers whether a size reset would be pointless. A node without a style counts as original, so
// no reset is offered for it. A tiled or manual image counts once both factors are within kTiny of
// 1: factors (1, 1) pass, (1, 0.5) do not.
bool atOriginalSize(const LE_IF* node)
{
    const GraphicStyle* style = styleOf(node);
    if (!style)
        return true;
    if (style->image_fill_type == kImageOriginalSize)
        return true;
    const auto factors = style->getImageScaleFactors();
    return (style->image_fill_type == kImageTile || style->image_fill_type == kImageManual) &&
           std::fabs(factors.first - 1.0) < kTiny && std::fabs(factors.second - 1.0) < kTiny;
}

/// How many parent levels lie above the node.
int depthOf(const LE_IF* node)
{
    int depth = 0;
    for (const LE_IF* parent = node ? node->getParent() : nullptr; parent; parent = parent->getParent())
        ++depth;
    return depth;
}

// A controller is either a handle or the body; a null controller is neither, so callers still have
// to test for null before treating it as a body.
bool isHandle(const LEGraphicControl_IF* controller)
{
    return controller && controller->handleCode() != kControllerBodyCode;
}

} // namespace

ImageTool::ImageTool() = default;

ImageTool::~ImageTool()
{
    m_controllers.deleteAllChildren();
}

uint16_t ImageTool::cursorOf(int state) const
{
    switch (state) {
    case kOverFreeImage:
    case kOverFreeController:
        return MCID_GRAPHIC_DRAG;
    case kOverFixedImage:
    case kOverFixedController:
    case kPressedFixedController:
        return 62;
    case kOverHandle:
    case kOverLockedHandle:
        return 60;
    case kOverShortcut:
    case kPressedShortcut:
        return MCID_POINTING_HAND;
    case kPressedFreeImage:
    case kPressedFreeController:
        return MCID_HAND;
    case kPressedFixedImage:
        return MCID_NO_ENTRY_CURSOR;
    case kPressedHandle:
    case kPressedLockedHandle:
    case kDraggingHandle:
    case kDraggingLockedHandle:
        return 61;
    case kDraggingBand:
        return MCID_CROSSHAIR;
    case kDraggingImages:
        return MCID_CLOSED_HAND;
    case kExternalDrag:
        return MCID_DRAG_COPY_CURSOR;
    // States without a case, such as kOverCanvas and kPressedCanvas, show the arrow.
    default:
        return MCID_ARROW;
    }
}

// A missing context counts as an empty selection, so callers can ask without testing m_context.
bool ImageTool::selectionIsEmpty() const { return !m_context || m_context->selection().numSelectedGraphics() == 0; }

void ImageTool::activate(DocPresentationContext& context)
{
    ToolBase::activate(context);
    context.selection().clearTextSelection(/*notify=*/true);
    // Drag state left from an earlier use is dropped before the selection is filtered, so the
    // notification at the end of the filtering finds no drag in progress.
    m_pressedOnImage = false;
    m_grabbed = nullptr;
    m_dragKind = kNoDrag;
    m_stream.reset();
    filterSelectionToImages();
    // updateState() hit-tests at the context's pointer position, which means something only once
    // the mouse is known.
    if (context.isMouseKnown())
        updateState(kToolEventActivate, context.getModifierFlags());
}

// m_context is cleared only when it is the context being left. The final updateState() works
// without a context because it handles the deactivate event before testing for one, and it also
// empties m_lastHit, which could otherwise keep pointing at a controller deleted here.
void ImageTool::deactivate(DocPresentationContext& context)
{
    if (m_context == &context) {
        m_context = nullptr;
        notifyDeactivated();
    }
    m_controllers.deleteAllChildren();
    m_grabbed = nullptr;
    // A drag cut short leaves its steps applied but out of the history.
    m_stream.reset();
    updateState(kToolEventDeactivate, 0);
}

// Reduces the selection to graphics that hold an image. The selected nodes are copied first, since
// clearing the selection would empty the list being walked. The clearing is silent and a single
// notification follows at the end, so listeners don't see the empty state in between.
void ImageTool::filterSelectionToImages()
{
    if (!m_context)
        return;
    SelectionManager& selection = m_context->selection();
    const std::vector<LE_IF*> selected = selection.selectedGraphics();
    selection.clearGraphicSelection(/*notify=*/false);
    for (LE_IF* node : selected)
        if (node->getDE() && node->getDE()->hasImage())
            selection.insertGraphicInStackingOrder(node);
    m_context->graphicSelectionChanged();
}

void ImageTool::currentSpreadChanged()
{
    if (m_context)
        m_context->selection().clearGraphicSelection(/*notify=*/true);
}

// While the button is down the drag is left untouched, with its stream and grabbed handle, and
// only the state is updated. Otherwise the tool returns to its idle condition with a filtered
// selection.
void ImageTool::reset()
{
    if (m_context && !m_buttonDown) {
        m_pressedOnImage = false;
        m_grabbed = nullptr;
        m_dragKind = kNoDrag;
        m_stream.reset();
        filterSelectionToImages();
    }
    if (m_context)
        updateState(kToolEventReset, m_context->getModifierFlags());
}

// The rebuild has to come first: updateState() hit-tests against the controllers, and it replaces
// m_lastHit, which may still point at one that the rebuild deleted.
void ImageTool::selectionChanged()
{
    rebuildImageControllers();
    if (m_context)
        updateState(kToolEventSelectionChanged, m_context->getModifierFlags());
}

// Makes one controller for each selected graphic with an image. Every call deletes the old ones,
// so controller pointers held across it become invalid; m_grabbed is cleared for that reason, even
// when the method then returns early.
void ImageTool::rebuildImageControllers()
{
    m_controllers.deleteAllChildren();
    m_grabbed = nullptr;
    if (!m_context || m_context->selection().numSelectedGraphics() == 0 || !m_context->getCurrentSpreadNode())
        return;
    const PWLocation& spread = m_context->getSpreadLocation();
    for (LE_IF* node : m_context->selection().selectedGraphics()) {
        if (!node->getDE() || !node->getDE()->hasImage())
            continue;
        PWLocation global;
        leLocationToGlobal(*node, global);
        // Combines the graphic's place on the spread with the place of the spread itself. With an
        // unturned spread at (300, 0), a graphic at (20, 30) gets its controller at (320, 30); a
        // turned spread also turns the offset and adds its angle.
        const PWLocation placed(spread.position + turned(global.position, spread.orientation.angle),
                                PWOrientation(global.orientation.angle + spread.orientation.angle));
        std::unique_ptr<LE_IF> controller = makeImageControllerNode(*node, freelyPlaceable(node) ? 1u : 0u);
        controller->setLocation(placed);
        m_controllers.appendChild(std::move(controller));
    }
}

// Needs a context; callers test m_context first. With no controllers it passes null, so that only
// the graphics are searched.
ImageToolHit ImageTool::hitAt(const PWPosition& position)
{
    return pickForImageTool(*m_context, position, m_controllers.getChildCount() > 0 ? &m_controllers : nullptr);
}

// Gives the grabbed handle's present place, computed from the image as it is now, not from the
// controller. An upright image of 100 by 50 at (10, 10) has its kEdgeHandleCode2 handle at (110,
// 35). With nothing grabbed it returns a default position, so callers test m_grabbed first.
PWPosition ImageTool::handlePosition() const
{
    if (!m_grabbed || !m_grabbed->controlledGraphic())
        return PWPosition();
    const ImageFrame frame = imageFrameOf(*m_grabbed->controlledGraphic());
    const PWPosition f = handleFraction(m_grabbed->handleCode());
    return pointOf(frame, PWPosition(f.x * frame.size.width, f.y * frame.size.height));
}

// The result is in spread coordinates, before the spread's own offset. It stays at its default
// when no selected graphic has an image, which is why buildFeedback() tests its valid flag.
PWBounds ImageTool::selectedImagesBounds() const
{
    PWBounds united;
    if (!m_context)
        return united;
    for (LE_IF* node : m_context->selection().selectedGraphics()) {
        const ImageFrame frame = imageFrameOf(*node);
        if (frame.valid)
            united.unite(boundsOf(frame));
    }
    return united;
}

// One image that cannot move blocks the whole selection, so a drag does not pull the selected
// images apart. An empty selection yields true, so code that goes on to move something must also
// check selectionIsEmpty().
bool ImageTool::allSelectedImagesMovable() const
{
    if (!m_context)
        return true;
    for (LE_IF* node : m_context->selection().selectedGraphics())
        if (!movable(node))
            return false;
    return true;
}

void ImageTool::handOver(long toolId, const PWPosition& position, uint64_t flags, int clicks)
{
    // The context is held in a local because deactivate() clears m_context, and switching tools
    // may run it. The test against this stops the press from coming back here endlessly if the
    // tool did not change. Callers should return straight afterwards.
    DocPresentationContext& context = *m_context;
    context.setTool(toolId);
    if (Tool_IF* tool = context.getTool(); tool && tool != this)
        tool->mouseDown(position, flags, clicks);
}

void ImageTool::mouseDown(const PWPosition& position, uint64_t flags, int clicks)
{
    if (!m_context)
        return;
    // Set before updateState() is called, because pointerStateFromHit() reads it to choose between
    // pressed and hovering states.
    m_buttonDown = true;
    ImageToolHit hit = hitAt(position);
    if (hit.shortcut != 0) {
        m_context->setTool(kPointerToolId);
        return;
    }
    // Passes a click count of 1, so the text tool sees a fresh press even when this was the second
    // click of a series.
    if ((flags & kModCommand) != 0) {
        handOver(kTextToolId, position, flags, 1);
        return;
    }
    // m_state still describes the time before this press, since updateState() runs further down.
    // Both the earlier state and the new hit must therefore be empty canvas before a double click
    // changes the tool.
    if (clicks >= 2 && (m_state == kOverCanvas || m_state == kPressedCanvas) && !hit.graphic && !hit.controller) {
        handOver(kPointerToolId, position, flags, 1);
        return;
    }
    updateState(kToolEventMouseDown, flags);
    SelectionManager& selection = m_context->selection();
    const bool shift = (flags & kModShift) != 0;
    if (isHandle(hit.controller)) {
        m_grabbed = hit.controller;
        m_pressedOnImage = true;
        // Recorded together with the press position, so that a drag keeps the small gap between
        // the pointer and the exact handle point.
        m_pressHandlePosition = handlePosition();
        if (clicks == 2) {
            // The graphic and its lock are read before the selection changes, because that change
            // can lead to selectionChanged(), which deletes the controller behind m_grabbed.
            LE_IF* graphic = m_grabbed->controlledGraphic();
            const GraphicStyle* style = styleOf(graphic);
            const bool locked = style && style->getImageScaleAspectLocked();
            selection.clearGraphicSelection(/*notify=*/false);
            selection.addGraphic(graphic, /*notify=*/true);
            sendCommand([locked] { return std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_LockImageScaleAspect>>(!locked); });
            // The controllers are made anew after the lock was toggled and the old pointers are
            // gone, so the same position is hit-tested again. This lets the user go on dragging
            // the handle straight from the double click; if no handle is found there, nothing
            // stays grabbed.
            rebuildImageControllers();
            hit = hitAt(position);
            m_grabbed = isHandle(hit.controller) ? hit.controller : nullptr;
        }
    } else if (!shift && ((hit.controller && controllerOfImageGraphic(hit)) || (hit.controller && !hit.graphic))) {
        // A plain press on a controller's body leaves the selection alone, so a drag from here
        // moves all selected images together.
        m_pressedOnImage = true;
        if (m_grabbed)
            m_pressHandlePosition = handlePosition();
        LE_IF* graphic = imageGraphicOf(hit);
        if (!freelyPlaceable(graphic)) {
            if (clicks == 2 && graphic) {
                // A double click gives a fixed image its own location. A tiled image stays tiled,
                // while any other fill type becomes manual; both get kAlignFit, the alignment that
                // freelyPlaceable() asks for.
                const int fill = styleOf(graphic)->image_fill_type == kImageTile ? kImageTile : kImageManual;
                selection.clearGraphicSelection(/*notify=*/false);
                selection.addGraphic(graphic, /*notify=*/true);
                sendCommand([fill] {
                    return std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetImageFillAndAlignType>>(
                        std::make_pair(fill, static_cast<int>(kAlignFit)));
                });
            }
        } else if (clicks >= 3 && !atOriginalSize(graphic)) {
            // A third click resets the size of a freely placed image. The selection is narrowed to
            // this image first, because the command acts on the selection and would otherwise
            // reset its other members too.
            selection.clearGraphicSelection(/*notify=*/false);
            selection.addGraphic(graphic, /*notify=*/true);
            sendCommand([] { return std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_ResetImageSize>>(NoValue()); });
        }
    } else if (LE_IF* graphic = imageGraphicOf(hit); graphic && graphic->getDE() && graphic->getDE()->hasImage()) {
        const std::vector<LE_IF*>& selected = selection.selectedGraphics();
        const bool isSelected = std::find(selected.begin(), selected.end(), graphic) != selected.end();
        if (shift) {
            // Shift toggles membership. Removing an image leaves m_pressedOnImage false, so
            // dragging on does not move the rest. Adding requires the same depth as the first
            // selected graphic: if that one has two parents, an image with three is ignored.
            if (isSelected) {
                selection.removeGraphic(graphic, /*notify=*/true);
            } else if (selected.empty() || depthOf(selected.front()) == depthOf(graphic)) {
                m_pressedOnImage = true;
                selection.addGraphic(graphic, /*notify=*/true);
            }
        } else {
            m_pressedOnImage = true;
            // Pressing one of several selected images reduces the selection to it. If it is
            // already the sole selection, nothing changes, which spares a needless notification
            // and rebuild of the controllers.
            if (!(isSelected && selected.size() == 1)) {
                selection.clearGraphicSelection(/*notify=*/false);
                selection.addGraphic(graphic, /*notify=*/true);
            }
        }
    } else if (!hit.graphic && !hit.controller) {
        // Only a press that hit nothing starts the rubber band; its selection replaces the old
        // one, which is therefore cleared here.
        selection.clearGraphicSelection(/*notify=*/true);
        m_band.start(position);
    }
    m_pressPosition = position;
    // Measured after the selection has settled, because the move in mouseDragged() is computed
    // from the origin of whatever is selected now.
    if (!selectionIsEmpty())
        m_pressImagesOrigin = selectedImagesBounds().origin;
}

// Runs one drag step at once and gathers it in m_stream, which the first step creates. A press
// without movement therefore leaves no stream, and mouseUp() sends no command. A null or invalid
// step is skipped without ending the drag.
void ImageTool::runStep(std::unique_ptr<DocCMD_IF> step)
{
    if (!step || !step->isValid())
        return;
    if (!m_stream)
        m_stream = std::make_unique<CommandStream>();
    if (m_context->sendStreamStep(*m_stream, std::move(step), StepKeeping::Keep))
        return;
    // The document cleared its history when the step failed; the rest of the drag would build
    // on changes no entry describes, so it goes no further than the release.
    m_stream.reset();
    // With both cleared, later drag events neither scale nor move anything, and mouseUp() does not
    // send a command.
    m_pressedOnImage = false;
    m_grabbed = nullptr;
    m_context->requestRedraw(RA_ToolOverlay);
}

// Needs a grabbed handle, which mouseDragged() has tested. The displacement is what is still
// missing from the handle's present place, not the whole way since the press.
void ImageTool::scaleBy(const PWPosition& displacement)
{
    LE_IF* graphic = m_grabbed->controlledGraphic();
    const DE_IF* element = graphic ? graphic->getDE() : nullptr;
    if (!element || !element->hasImage())
        return;
    const int handle = m_grabbed->handleCode();
    // A freely placed image keeps the sides opposite the handle where they are; any other
    // image is placed again by its frame.
    if (movable(graphic))
        runStep(std::make_unique<SelectionCMD_ScaleImageAboutPosition>(
            SelectionCMD_ScaleImageAboutPosition::createDocCMD(*element, handle, displacement)));
    else
        runStep(std::make_unique<SelectionCMD_ScaleImage>(
            SelectionCMD_ScaleImage::createDocCMD(*element, handle, displacement)));
}

// Picks one of three drags from what mouseDown() left behind: a grabbed handle scales, a press on
// an image moves the selection, and anything else stretches the band. The state is updated first,
// so that the overlay and cursor already show a drag when the step runs.
void ImageTool::mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags)
{
    ToolBase::mouseDragged(position, movement, flags);
    if (!m_context)
        return;
    updateState(kToolEventMouseDragged, flags);
    if (m_pressedOnImage && m_grabbed) {
        m_dragKind = kScaling;
        // The target is built from the press, not from the last event, so snapping and rounding do
        // not add up over many events. With the handle pressed at (110, 35) and the pointer moved
        // by (10, 0), the unsnapped target is (120, 35); if earlier steps brought the handle to
        // (115, 35), this step is (5, 0).
        const PWPosition target = m_context->snapPosition(m_pressHandlePosition + (position - m_pressPosition));
        const PWPosition displacement = target - handlePosition();
        if (std::fabs(displacement.x) >= kTiny || std::fabs(displacement.y) >= kTiny)
            scaleBy(displacement);
    } else if (m_pressedOnImage) {
        m_dragKind = kMovingImages;
        if (allSelectedImagesMovable() && !selectionIsEmpty()) {
            // Works like the scaling above, with the lower left corner of the united images as the
            // reference. All images receive the same offset, so their distances are kept while
            // that corner snaps.
            const PWPosition target = m_context->snapPosition(m_pressImagesOrigin + (position - m_pressPosition));
            const PWPosition offset = target - selectedImagesBounds().origin;
            if (std::fabs(offset.x) >= kTiny || std::fabs(offset.y) >= kTiny)
                runStep(std::make_unique<DocCMD_ModifyGraphics<GraphicOp_ImageTranslate>>(
                    m_context->makeSelectedGraphicsRef(), offset));
        } else {
            // Nothing moves, but the overlay must be redrawn to show the hint about aligned
            // images.
            m_context->requestRedraw(RA_ToolOverlay);
        }
    } else {
        m_dragKind = kRubberBand;
        if (m_band.state() == DragRect::kActive)
            m_band.update(position);
    }
    // Tested afresh, because runStep() creates the stream with the first step and drops it after a
    // failed one.
    if (m_stream)
        m_stream->finish(*m_context->getDocument());
}

// The button flag and the drag kind are cleared before updateState(), so that it chooses a
// hovering state, or kOutsideUp when the pointer has left the view. The press flags are cleared
// last, since the branch between them still depends on m_pressedOnImage.
void ImageTool::mouseUp(const PWPosition&, uint64_t flags, int)
{
    m_buttonDown = false;
    if (!m_context)
        return;
    m_dragKind = kNoDrag;
    updateState(kToolEventMouseUp, flags);
    if (m_pressedOnImage) {
        // The steps already ran while dragging: the history records the stream as it stands
        // and must not run it again.
        if (m_stream) {
            sendCommand(std::unique_ptr<DocCMDStream_IF>(std::move(m_stream)));
            m_stream.reset();
        } else {
            m_context->requestRedraw(RA_ToolOverlay);
        }
    } else if (m_band.state() == DragRect::kActive) {
        // The band ends at the last position a drag event gave it; the position of the release
        // itself is not used.
        m_band.finish(m_band.currentPosition());
    }
    m_pressedOnImage = false;
    m_grabbed = nullptr;
}

void ImageTool::mouseMoved(const PWPosition&, uint64_t flags, int)
{
    if (m_context)
        updateState(kToolEventMouseMoved, flags);
}

// Takes the modifiers from the context instead of the argument, the same source that
// keyActionList() reads.
void ImageTool::flagsChanged(uint64_t)
{
    if (m_context)
        updateState(kToolEventFlagsChanged, m_context->getModifierFlags());
}

void ImageTool::dragUpdated(const PWPosition&)
{
    if (m_context)
        m_context->requestRedraw(RA_ToolOverlay);
}

void ImageTool::dragRectFinished(const PWPosition&)
{
    // A click on the canvas without a drag ends here; mouseDown() has already cleared the
    // selection.
    if (m_band.startPosition() == m_band.currentPosition())
        return;
    const PWBounds band(m_band.startPosition(), m_band.currentPosition());
    // A band without height or width encloses no area and selects nothing.
    if (band.kind == PWBounds::Area)
        selectImagesInRect(band);
}

// Replaces the selection with the images that lie wholly inside the band, from all layers of the
// current spread. The spread index is checked for being negative before the cast, as a negative
// value would turn into a huge unsigned one.
void ImageTool::selectImagesInRect(const PWBounds& band)
{
    if (!m_context)
        return;
    SelectionManager& selection = m_context->selection();
    selection.clearGraphicSelection(/*notify=*/false);
    const int64_t spreadIndex = m_context->getCurrentSpreadIndex();
    PageManager* pages = m_context->getPageManager();
    if (pages && spreadIndex >= 0 && static_cast<std::size_t>(spreadIndex) < pages->getSpreadCount()) {
        const PWLocation& at = m_context->getSpreadLocation();
        Workspace& workspace = pages->getSpread(static_cast<std::size_t>(spreadIndex)).getWorkspace();
        for (std::size_t layer = 0; layer < workspace.getLayerCount(); ++layer) {
            std::vector<LE_IF*> nodes;
            collectNodesSupporting(workspace.getLayer(layer).getLayoutRoot(), kLEGraphicInterface, nodes);
            for (LE_IF* node : nodes) {
                const ImageFrame frame = imageFrameOf(*node);
                if (!frame.valid)
                    continue;
                PWBounds bounds = boundsOf(frame);
                // The band is in the view's model coordinates while the image frame is relative to
                // its spread, so the origin is moved over before the two are compared.
                bounds.origin = at.position + turned(bounds.origin, at.orientation.angle);
                const PWPosition topLeft(bounds.origin.x, bounds.origin.y + bounds.extents.height);
                const PWPosition bottomRight(bounds.origin.x + bounds.extents.width, bounds.origin.y);
                // Two opposite corners inside an upright band mean that the whole box is inside. A
                // band from 0 to 100 in x takes an image from 20 to 80 but leaves one from 90 to
                // 110, which only overlaps it.
                if (isPositionInBounds(band, topLeft) && isPositionInBounds(band, bottomRight))
                    selection.insertGraphicInStackingOrder(node);
            }
        }
    }
    // Sent even when no image was found, because the clearing above was silent.
    m_context->graphicSelectionChanged();
}

// Sets a default-constructed ImageCopy on the selected graphics, so clearing an image takes the
// same command path as the tool's other edits.
void ImageTool::removeImages()
{
    sendCommand([] { return std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetImage>>(ImageCopy()); });
}

// The direction goes to the command as it came; this tool neither checks nor interprets it.
void ImageTool::nudge(int direction)
{
    sendCommand([direction] { return std::make_unique<SelectionCMD_NudgeImage>(direction); });
}

// Collects the regions that buildFeedback() will paint, so the branches of the two methods must be
// kept in step: something drawn there without a region here may not be repainted properly. The
// hint is dropped and made again on each call, which keeps its numbers current during a drag.
void ImageTool::buildOverlay(std::vector<PWBounds>& regions)
{
    if (!m_context)
        return;
    const PWPosition spreadOrigin = m_context->getSpreadLocation().position;
    m_hint.reset();
    if ((m_dragKind == kNoDrag || m_dragKind == kScaling) && m_controllers.getChildCount() > 0) {
        addRepairBounds(regions, m_controllers.getBounds());
        if (m_grabbed && m_grabbed->controlledGraphic()) {
            PWBounds image = boundsOf(imageFrameOf(*m_grabbed->controlledGraphic()));
            // Image frames are relative to the spread, while the regions are in the same
            // coordinates as the controllers, hence the added origin.
            image.origin += spreadOrigin;
            addRepairBounds(regions, image);
            m_hint = makeReadoutAtPointer(*m_context, {formatLinearReadout('W', image.extents.width, currentWorkingUnits()),
                                                       formatLinearReadout('H', image.extents.height, currentWorkingUnits())});
            addRepairBounds(regions, placedBounds(*m_hint));
        }
    } else if (m_dragKind == kRubberBand) {
        const PWBounds band(m_band.startPosition(), m_band.currentPosition());
        if (band.kind == PWBounds::Area)
            addRepairBounds(regions, band);
    } else if (m_dragKind == kMovingImages && m_state == kDraggingImages && allSelectedImagesMovable()) {
        PWBounds images = selectedImagesBounds();
        images.origin += spreadOrigin;
        addRepairBounds(regions, images);
        // The spread origin is taken off again, so the readout shows the place on the spread. With
        // the spread at x = 300 and the images at x = 20, the box is drawn at 320 and X reads 20.
        m_hint = makeReadoutAtPointer(*m_context, {formatLinearReadout('X', images.origin.x - spreadOrigin.x, currentWorkingUnits()),
                                                   formatLinearReadout('Y', images.origin.y - spreadOrigin.y, currentWorkingUnits())});
        addRepairBounds(regions, placedBounds(*m_hint));
    }
    // Explains why a press or drag will not move anything. It comes last so that it takes the
    // place of a readout made above, and it covers the fixed controller as early as the press,
    // before any drag starts.
    if ((m_state == kPressedFreeController || m_state == kPressedFixedController || m_state == kDraggingImages) &&
        !allSelectedImagesMovable()) {
        m_hint = makeReadoutAtPointer(*m_context, {m_context->selection().numSelectedGraphics() == 1
                                                       ? "Selected image is aligned with shape"
                                                       : "One or more selected images are aligned with shapes"});
        addRepairBounds(regions, placedBounds(*m_hint));
    }
}

// Draws what buildOverlay() announced: the controllers with a dashed box round the image being
// resized, the band, or a dashed box round the images being moved. It changes no tool state and
// relies on m_hint as buildOverlay() left it.
void ImageTool::buildFeedback()
{
    if (!m_context)
        return;
    BoundedView& view = m_context->getBoundedView();
    const double s = toolViewScale(*m_context);
    const PWPosition spreadOrigin = m_context->getSpreadLocation().position;
    // Idle controllers are hidden while the context is panning or dragging, unless this tool has
    // the button down. During scaling they stay visible.
    if ((m_dragKind == kNoDrag || m_dragKind == kScaling) && m_controllers.getChildCount() > 0 &&
        !(m_dragKind == kNoDrag && (m_context->isPanning() || m_context->isDragging()) && !m_buttonDown)) {
        m_controllers.portray(view, PWLocation(), m_context->getPortrayContext(), /*cull=*/false);
        if (m_grabbed && m_grabbed->controlledGraphic()) {
            PWBounds image = boundsOf(imageFrameOf(*m_grabbed->controlledGraphic()));
            image.origin += spreadOrigin;
            // The box already includes the spread origin, so the transform is set to a default
            // location before stroking; portraying the controllers may have left another one.
            view.setTransform(PWLocation());
            strokeFeedback(view, PWPathDef(image), /*antialias=*/false, 1.0, feedbackDash(s));
        }
    } else if (m_dragKind == kRubberBand) {
        const PWBounds band(m_band.startPosition(), m_band.currentPosition());
        if (band.kind == PWBounds::Area) {
            view.setTransform(PWLocation());
            strokeFeedback(view, PWPathDef(band), /*antialias=*/false, 1.0, 0.0);
        }
    } else if (m_dragKind == kMovingImages && m_state == kDraggingImages && allSelectedImagesMovable()) {
        PWBounds images = selectedImagesBounds();
        if (images.valid) {
            images.origin += spreadOrigin;
            view.setTransform(PWLocation());
            strokeFeedback(view, PWPathDef(images), /*antialias=*/false, 1.0, feedbackDash(s));
        }
    }
    if (m_hint)
        portrayReadout(*m_context, *m_hint);
}

std::string ImageTool::mouseActionText() const
{
    if (!m_context)
        return {};
    switch (m_state) {
    case kDraggingBand:
        return "dragging selection rectangle";
    case kDraggingHandle:
        return "dragging resize handle";
    case kDraggingLockedHandle:
        return "dragging constrained resize handle";
    case kDraggingImages: {
        const std::size_t count = m_context->selection().numSelectedGraphics();
        // Counts below 2 share the singular text, so an empty selection also reads as one image.
        return count < 2 ? "dragging 1 image" : "dragging " + std::to_string(count) + " images";
    }
    case kExternalDrag:
        return kExternalDragActionText;
    default:
        return {};
    }
}

// Lists the gestures that apply in the present state. The flags passed with each row tell whether
// its modifier is held and whether the gesture would work now, so a row can stay listed while it
// is disabled. The conditions repeat decisions made in mouseDown(), and a change to the gestures
// there needs the matching change here.
std::vector<PWToolUserAction> ImageTool::keyActionList() const
{
    std::vector<PWToolUserAction> a;
    if (!m_context)
        return a;
    const uint64_t flags = m_context->getModifierFlags();
    const bool fn = (flags & kModFunction) != 0;
    const bool shift = (flags & kModShift) != 0;
    const bool option = (flags & kModOption) != 0;
    const bool command = (flags & kModCommand) != 0;
    const bool plain = !shift && !option && !command;
    const bool selected = !selectionIsEmpty();
    const bool allMovable = allSelectedImagesMovable();
    // Uses the hit stored by updateState() instead of testing again, so the rows agree with the
    // state they are chosen by.
    const LE_IF* hitImage = imageGraphicOf(m_lastHit);
    const bool notOriginal = hitImage && !atOriginalSize(hitImage);
    switch (m_state) {
    case kOverCanvas:
        // Rows for clicks are disabled while Command is held, because mouseDown() then gives the
        // press to the text tool.
        if (selected)
            a.push_back(PWToolUserAction::clickWithMsg("clear selection", /*active=*/false, !command));
        if (m_context->getCurrentPageItemCount() != 0)
            a.push_back(PWToolUserAction::clickDragWithMsg("select images within an area", /*active=*/false, !command));
        a.push_back(PWToolUserAction::doubleClickWithMsg("go to Pointer Tool", /*active=*/false, !command));
        a.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, !option));
        addTextToolRows(a, command, !option);
        break;
    case kOverFreeImage:
    case kOverFixedImage:
        a.push_back(PWToolUserAction::clickWithMsg("select", /*active=*/false, !command && (!selected || !shift)));
        if (notOriginal)
            a.push_back(PWToolUserAction::tripleClickWithMsg("set to original size", /*active=*/false, plain));
        if (m_state == kOverFreeImage)
            a.push_back(PWToolUserAction::clickDragWithMsg("move", /*active=*/false, !command && (allMovable || !shift)));
        a.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, !option));
        if (selected)
            a.push_back(PWToolUserAction::shiftClickWithMsg("add to selection", shift, !command));
        addTextToolRows(a, command, !option);
        break;
    case kOverFreeController:
    case kOverFixedController:
        if (notOriginal)
            a.push_back(PWToolUserAction::tripleClickWithMsg("set to original size", /*active=*/false, plain));
        // The state speaks for the image under the pointer and allMovable for the whole selection;
        // a drag moves something only if both agree.
        if (m_state == kOverFreeController && allMovable)
            a.push_back(PWToolUserAction::clickDragWithMsg("move", /*active=*/false, !command && !shift));
        a.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, !(option && command)));
        a.push_back(PWToolUserAction::shiftClickWithMsg("remove from selection", shift, !command));
        addTextToolRows(a, command, !option);
        break;
    case kOverHandle:
    case kOverLockedHandle:
        a.push_back(PWToolUserAction::clickDragWithMsg("resize", /*active=*/false, !command));
        // The label names the result of the toggle in mouseDown(): a handle that is still free
        // offers the constraint, a locked one its removal.
        a.push_back(PWToolUserAction::doubleClickWithMsg(
            m_state == kOverHandle ? "constrain proportions" : "unconstrain proportions", /*active=*/false, !option && !command));
        a.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, !(option && command)));
        addTextToolRows(a, command, !option);
        break;
    case kOverShortcut:
        a.push_back(PWToolUserAction::clickWithMsg("go to Pointer Tool", /*active=*/false, !command));
        a.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, !option));
        addTextToolRows(a, command, !option);
        break;
    case kPressedCanvas:
        if (m_context->getCurrentPageItemCount() != 0)
            a.push_back(PWToolUserAction::dragWithMsg("select images within an area", /*active=*/false, /*enabled=*/true));
        break;
    case kPressedFreeController:
        if (allMovable) {
            const std::size_t count = m_context->selection().numSelectedGraphics();
            a.push_back(PWToolUserAction::clickDragWithMsg(
                count < 2 ? "move image" : "move " + std::to_string(count) + " images", /*active=*/false, /*enabled=*/true));
            a.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, /*enabled=*/true));
        }
        break;
    case kPressedHandle:
        a.push_back(PWToolUserAction::dragWithMsg("resize", /*active=*/false, /*enabled=*/true));
        a.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, /*enabled=*/true));
        break;
    case kPressedLockedHandle:
        a.push_back(PWToolUserAction::dragWithMsg("constrained resize", /*active=*/false, /*enabled=*/true));
        a.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, /*enabled=*/true));
        break;
    case kDraggingHandle:
    case kDraggingLockedHandle:
    case kDraggingImages:
        a.push_back(PWToolUserAction::fnWithMsg("ignore snap", fn, /*enabled=*/true));
        break;
    default:
        break;
    }
    return a;
}

// Maps a hit to a state, taking the pressed variant while the button is down. The order of the
// tests matters: empty canvas first, then a graphic not covered by its own controller, then
// controller bodies, handles and finally the shortcut. It changes nothing itself, so updateState()
// decides whether the result is used.
int ImageTool::pointerStateFromHit(const ImageToolHit& hit) const
{
    const bool down = m_buttonDown;
    if (!hit.graphic && !hit.controller && hit.shortcut == 0)
        return down ? kPressedCanvas : kOverCanvas;
    // A graphic lying under its own controller is left to the controller test below, and a handle
    // takes precedence over any graphic beneath it.
    if (hit.graphic && !(hit.controller && controllerOfImageGraphic(hit) && hit.shortcut == 0) &&
        !isHandle(hit.controller)) {
        const bool free = freelyPlaceable(hit.graphic);
        return down ? (free ? kPressedFreeImage : kPressedFixedImage) : (free ? kOverFreeImage : kOverFixedImage);
    }
    if (hit.controller && !isHandle(hit.controller) && hit.shortcut == 0) {
        const bool free = freelyPlaceable(imageGraphicOf(hit));
        return down ? (free ? kPressedFreeController : kPressedFixedController)
                    : (free ? kOverFreeController : kOverFixedController);
    }
    if (isHandle(hit.controller) && hit.shortcut == 0) {
        // The lock belongs to the graphic, not to the handle, so all handles of one image report
        // the same variant.
        const GraphicStyle* style = styleOf(hit.controller->controlledGraphic());
        const bool locked = style && style->getImageScaleAspectLocked();
        return down ? (locked ? kPressedLockedHandle : kPressedHandle) : (locked ? kOverLockedHandle : kOverHandle);
    }
    if (hit.shortcut != 0)
        return down ? kPressedShortcut : kOverShortcut;
    return m_state;
}

// Advances the state machine by one event. Leaving the tool, a missing context, a pointer outside
// the view and an incoming external drag are settled first; otherwise the present state decides
// which events may lead to a new one. Many events recompute the state from the hit, while others
// follow a fixed transition, so that a press or drag keeps its meaning even when the pointer moves
// over something else.
void ImageTool::updateState(int event, uint64_t)
{
    m_lastEvent = event;
    int next = m_state;
    // Handled before the context test, because deactivate() has usually cleared m_context by now.
    if (event == kToolEventDeactivate) {
        next = kDeactivated;
        m_lastHit = ImageToolHit();
    } else if (!m_context) {
        return;
    } else if (!m_context->isPositionInView()) {
        // A drag in progress keeps its state outside the view, so its cursor and feedback carry
        // on. Without one, the state records whether the button was down when the pointer was
        // outside.
        if (m_dragKind == kNoDrag)
            next = m_buttonDown ? kOutsideDown : kOutsideUp;
        m_lastHit = ImageToolHit();
    } else if (event == kToolEventDragEntered) {
        next = kExternalDrag;
        m_lastHit = ImageToolHit();
    } else {
        const ImageToolHit hit = hitAt(m_context->getModelPosition());
        const bool contextEvent = isContextEvent(event);
        const auto recompute = [&] { next = pointerStateFromHit(hit); };
        switch (m_state) {
        case kNew:
            if (toolEventBetween(event, kToolEventContextNotification, kToolEventZoomChanged))
                recompute();
            break;
        case kDeactivated:
            if (event == kToolEventContextNotification || event == kToolEventActivate || event == kToolEventMouseDown)
                recompute();
            break;
        case kOutsideUp:
            if (event == kToolEventMouseMoved)
                recompute();
            break;
        case kOverCanvas:
        case kOverFreeImage:
        case kOverFixedImage:
        case kOverFreeController:
        case kOverFixedController:
        case kOverHandle:
        case kOverLockedHandle:
        case kOverShortcut:
            // A press derives the new state from the old one by a fixed distance instead of from
            // the hit. This needs the pressed states to be numbered in the same order as the
            // hovering ones: kPressedHandle must lie as far from kPressedCanvas as kOverHandle
            // does from kOverCanvas. Inserting a state into one group alone would break it.
            if (contextEvent || event == kToolEventMouseMoved)
                recompute();
            else if (event == kToolEventMouseDown)
                next = m_state + (kPressedCanvas - kOverCanvas);
            break;
        case kOutsideDown:
            if (contextEvent || event == kToolEventMouseMoved)
                recompute();
            else if (event == kToolEventMouseUp)
                next = kOutsideUp;
            break;
        case kPressedCanvas:
        case kPressedFreeImage:
        case kPressedFreeController:
        case kPressedFixedImage:
        case kPressedFixedController:
        case kPressedShortcut:
        case kPressedHandle:
        case kPressedLockedHandle:
            if (contextEvent || event == kToolEventMouseUp)
                recompute();
            else if (event == kToolEventMouseDragged) {
                // The first drag event turns the press into its drag state. Fixed images, fixed
                // controllers and the shortcut have none and stay pressed, so their cursors do not
                // change to a dragging one.
                if (m_state == kPressedCanvas)
                    next = kDraggingBand;
                else if (m_state == kPressedFreeImage || m_state == kPressedFreeController)
                    next = kDraggingImages;
                else if (m_state == kPressedHandle)
                    next = kDraggingHandle;
                else if (m_state == kPressedLockedHandle)
                    next = kDraggingLockedHandle;
            }
            break;
        case kDraggingBand:
        case kDraggingHandle:
        case kDraggingLockedHandle:
        case kDraggingImages:
            // Other events are ignored here, because the steps of a drag can change the selection
            // or the view without ending the drag.
            if (event == kToolEventMouseUp)
                recompute();
            break;
        case kExternalDrag:
            if (event == kToolEventMouseUp || event == kToolEventDragConcluded || event == kToolEventDragExited)
                recompute();
            break;
        default:
            break;
        }
        // Stored even when the state stayed the same, since keyActionList() needs to know which
        // image is under the pointer now.
        m_lastHit = hit;
    }
    // The rows of keyActionList() depend on the modifiers and the selection as well as on the
    // state, so these events ask for a notification without comparing the states. During a drag,
    // selection changes and resets do not ask for one, which avoids repeated notifications while
    // steps run.
    const bool notify = m_lastEvent == kToolEventFlagsChanged ||
                        ((m_lastEvent == kToolEventSelectionChanged || m_lastEvent == kToolEventReset) &&
                         m_dragKind == kNoDrag);
    applyState(next, notify, kExternalDrag);
}

} // namespace Q7_NS
