/*
 * Turns a click near a graphic's outline into a press of the text tool on that path. The event
 * handlers here feed updateState, which picks the path under the pointer again through hoverPick
 * and then derives the state, the cursor and the information bar from it. mouseDown makes a pick
 * of its own, gives a path without a flow an empty one, makes the text tool current and passes the
 * press on. For a path still without text, buildOverlay makes the hover label and reports the
 * areas to repaint, and buildFeedback draws the outline and the label made last, so the overlay
 * pass has to come first.
 */
#include "core_engine/tools/q7_text_on_path_tool.h"

#include "core_engine/commands/q7_column_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_drag_hooks_if.h"
#include "core_engine/presentation/q7_main_view_picker.h"
#include "core_engine/render/q7_image_display_quality.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/tools/q7_selection_action_rows.h"
#include "core_engine/tools/q7_tool_readouts.h"

#include <memory>
#include <stdexcept>

namespace Q7_NS {

namespace {

// A null node, a node without an element and an element without a path container all answer false,
// so false alone doesn't mean an empty path. Callers test the node first.
bool pathHasFlow(const LE_IF* node)
{
    const DE_IF* element = node ? node->getDE() : nullptr;
    const LayoutContainer_IF* path = element ? element->getPathLayoutContainer() : nullptr;
    return path && path->hasFlow();
}

uint16_t pathCursor(int state)
{
    switch (state) {
    case TextOnPathTool::kOverEmptyPath:
        return MCID_TEXT_CURSOR_PATH_PLUS;
    case TextOnPathTool::kOverPathText:
        return MCID_TEXT_CURSOR_PATH;
    case TextOnPathTool::kExternalDrag:
        return MCID_DRAG_COPY_CURSOR;
    default:
        return MCID_ARROW;
    }
}

/// The hovered node's outline in main-view coordinates.
PWPathDef outlineInView(const DocPresentationContext& context, const LE_IF& node)
{
    // The global location is relative to the node's spread, so the spread's own location is
    // composed on top to reach the view.
    PWLocation at;
    leLocationToGlobal(node, at);
    return pathAtLocation(node.getOutline(), composeLocation(context.getSpreadLocation(), at));
}

} // namespace

TextOnPathTool::TextOnPathTool() = default;

TextOnPathTool::~TextOnPathTool() = default;

// Both members are cleared before the early return, so a pointer outside the view or a lost
// context leaves no node of an earlier pick behind. m_needsText is true only together with a
// non-null m_hovered.
void TextOnPathTool::hoverPick()
{
    m_hovered = nullptr;
    m_needsText = false;
    if (!m_context || !m_context->isPositionInView())
        return;
    MainViewPicker<LETextToolPathLCPicker> picker;
    picker.pick(m_context->getModelPosition(), *m_context);
    m_hovered = picker.getPicked();
    m_needsText = m_hovered && !pathHasFlow(m_hovered);
}

void TextOnPathTool::activate(DocPresentationContext& context)
{
    ToolBase::activate(context);
    context.selection().clearSelection(/*notify=*/true);
    m_hovered = nullptr;
    m_needsText = false;
    // While the pointer position is unknown the state stays as it was; the first mouse move in the
    // view then leads out of kConstructed or kDeactivated.
    if (context.isMouseKnown())
        updateState(kToolEventActivate, context.getModifierFlags());
}

void TextOnPathTool::deactivate(DocPresentationContext& context)
{
    // The context goes before updateState runs, so the hoverPick in there finds none and lets go
    // of the hovered node.
    if (m_context == &context) {
        m_context = nullptr;
        notifyDeactivated();
    }
    // updateState tests for this event ahead of the null context, which is why the state still
    // becomes kDeactivated.
    updateState(kToolEventDeactivate, 0);
}

void TextOnPathTool::reset()
{
    if (!m_context)
        return;
    m_hovered = nullptr;
    m_needsText = false;
    updateState(kToolEventReset, m_context->getModifierFlags());
}

void TextOnPathTool::mouseDown(const PWPosition& position, uint64_t flags, int clicks)
{
    if (!m_context)
        return;
    DocPresentationContext& context = *m_context;
    if (context.isPositionInView()) {
        // The press is picked at its own position; m_hovered only reflects the pointer at the last
        // state update.
        MainViewPicker<LETextToolPathLCPicker> picker;
        picker.pick(position, context);
        if (LE_IF* node = picker.getPicked()) {
            if (!pathHasFlow(node)) {
                // The flow has to exist before the press is passed on: TextTool::mouseDown creates
                // flows for frames only and gives up when its pick on a path yields no flow.
                sendCommand([node]() -> std::unique_ptr<DocCMD_IF> {
                    return std::make_unique<SelectionCMD_CreatePathFlow>(SelectionCMD_CreatePathFlow::createDocCMD(node));
                });
                m_needsText = false;
            }
            try {
                // setTool throws std::out_of_range when no text tool is registered, and the press
                // then ends with a log entry. The comparison with this keeps the press from coming
                // back into this method.
                context.setTool(kTextToolId);
                if (Tool_IF* tool = context.getTool(); tool && tool != this)
                    tool->mouseDown(position, flags, clicks);
            } catch (const std::out_of_range&) {
                q7Log("TextOnPathTool::mouseDown() NO TEXT TOOL REGISTERED, line %d", __LINE__);
            }
        }
    }
    // When the tool switch has cleared m_context this call returns early; otherwise a press inside
    // the view keeps the state.
    updateState(kToolEventMouseDown, flags);
}

void TextOnPathTool::mouseMoved(const PWPosition& position, uint64_t flags, int)
{
    if (!m_context)
        return;
    m_mousePosition = position;
    updateState(kToolEventMouseMoved, flags);
    if (m_context)
        m_context->requestRedraw(RA_ToolOverlay);
}

void TextOnPathTool::flagsChanged(uint64_t)
{
    if (m_context)
        updateState(kToolEventFlagsChanged, m_context->getModifierFlags());
}

void TextOnPathTool::buildFeedback()
{
    // The same condition as in buildOverlay, so nothing is drawn for which no repaint area was
    // reported.
    if (!m_context || !m_needsText || !m_hovered)
        return;
    BoundedView& view = m_context->getBoundedView();
    const PWPathDef outline = outlineInView(*m_context, *m_hovered);
    const double s = view.getScale().x;
    const StrokeAttributes saved = view.getStrokeAttributes();
    const ColourVal savedColour = view.getStrokeColour();
    // The outline is already in view coordinates, so it is drawn without a further transform.
    view.setTransform(PWLocation());
    view.setAntialias(true);
    view.setDrawMode(kNormalDrawMode);
    StrokeAttributes stroke;
    stroke.width = s;
    stroke.cap = 2;
    stroke.join = 1;
    view.setStrokeAttributes(stroke);
    view.setStrokeColour(ColourManagerBody::instance().makeRGBColour(181.0 / 255.0, 213.0 / 255.0, 1.0));
    view.portray(static_cast<const PWPath_IF&>(outline), 1);
    // The hairline goes over the wider light blue stroke; in the opposite order the wide stroke
    // would cover it.
    stroke.hairline = true;
    stroke.width = 1.0;
    view.setStrokeAttributes(stroke);
    view.setStrokeColour(ColourManagerBody::instance().getStockColour(23));
    view.portray(static_cast<const PWPath_IF&>(outline), 1);
    view.setStrokeAttributes(saved);
    view.setStrokeColour(savedColour);
    if (m_hoverLabel) {
        PortrayContext portrayContext = m_context->getPortrayContext();
        portrayContext.options = kLabelPortrayOptions;
        portrayContext.imageDisplayQuality = kImageQualityNone;
        m_hoverLabel->portray(view, PWLocation(), portrayContext, /*cull=*/false);
    }
}

void TextOnPathTool::buildOverlay(std::vector<PWBounds>& regions)
{
    if (!m_context || !m_needsText || !m_hovered)
        return;
    const double s = m_context->getBoundedView().getScale().x;
    const PWBounds outline = outlineInView(*m_context, *m_hovered).bounds();
    if (outline.valid) {
        const PWPosition far = outline.origin + PWPosition(outline.extents.width, outline.extents.height);
        // The wide stroke reaches half of s beyond the outline, and the area is grown by a full s
        // on each side. With s = 2, an outline from (10, 20) to (110, 70) gives (8, 18) to (112,
        // 72).
        addRepairBounds(PWBounds(outline.origin - PWPosition(s, s), far + PWPosition(s, s)), regions, *m_context,
                        /*moveToModel=*/false, /*screenGrowth=*/false);
    }
    const std::string text = "Click to add path text";
    // The label is made afresh on each pass, so its size follows the scale and its place the
    // pointer.
    m_hoverLabel = makeToolLabel(&text, s);
    if (m_hoverLabel) {
        m_hoverLabel->setLocation(
            PWLocation(m_context->getModelPosition() + PWPosition(5.0 * s, -5.0 * s), PWOrientation()));
        addRepairBounds(transformBounds(m_hoverLabel->getRenderBounds(m_context->getBoundedView()),
                                        m_hoverLabel->getLocation()),
                        regions, *m_context, /*moveToModel=*/false, /*screenGrowth=*/false);
    }
}

std::string TextOnPathTool::mouseActionText() const
{
    // What is left after these two tests is kNoPath, or a context whose tool has not seen the
    // mouse yet.
    if (!m_context || m_state == kOutsideUp || m_state == kOverEmptyPath || m_state == kOverPathText ||
        m_state == kOutsideDown)
        return {};
    if (m_state == kExternalDrag)
        return kExternalDragActionText;
    return "click a path to add text";
}

std::vector<PWToolUserAction> TextOnPathTool::keyActionList() const
{
    std::vector<PWToolUserAction> rows;
    if (!m_context || (m_state != kOverEmptyPath && m_state != kOverPathText))
        return rows;
    const uint64_t flags = m_context->getModifierFlags();
    const bool enabled = !((flags & kModOption) && (flags & kModCommand));
    rows.push_back(
        PWToolUserAction::clickWithMsg(m_state == kOverEmptyPath ? "add path text" : "edit path text", /*active=*/false, enabled));
    return rows;
}

// The order of the tests decides: deactivation works without a context, and leaving the view
// overrides the rest except for a drag event. The comparison with kOverPathText relies on the
// enumerator values, as kOutsideDown (6) and kExternalDrag (10) must stay above it.
void TextOnPathTool::updateState(int event, uint64_t)
{
    m_lastEvent = event;
    const bool buttonDown = (pressedMouseButtons() & 1U) != 0;
    hoverPick();
    int next = m_state;
    if (event == kToolEventDeactivate) {
        next = kDeactivated;
    } else if (!m_context) {
        return;
    } else if (event != kToolEventMouseDragged && !m_context->isPositionInView()) {
        next = buttonDown ? kOutsideDown : kOutsideUp;
    } else if (event == kToolEventDragEntered) {
        next = kExternalDrag;
    } else if (m_state > kOverPathText || event > kToolEventMouseMoved) {
        // Outside with the button held, or an external drag: kept until the pointer leaves.
    } else if (event == kToolEventSynchMouse || event == kToolEventZoomChanged || event == kToolEventViewMoved ||
               event == kToolEventReset || event == kToolEventMouseMoved) {
        next = !m_hovered ? kNoPath : (pathHasFlow(m_hovered) ? kOverPathText : kOverEmptyPath);
    }
    if (next == m_state) {
        const DragManagerHooks_IF* hooks = dragManagerHooks();
        if (!(hooks && hooks->getDragState() == DragManagerHooks_IF::kInternalTextDrag))
            MouseManager::instance().setCursor(pathCursor(m_state));
        // The listeners are told even when the state stays, because keyActionList also depends on
        // the modifier keys.
        notifyInfoChanged();
        return;
    }
    m_previousState = m_state;
    m_state = next;
    if (m_state != kExternalDrag)
        MouseManager::instance().setCursor(pathCursor(m_state));
    notifyInfoChanged();
}

} // namespace Q7_NS
