/*
 * Tracks one drag over a document view and turns its drop into document commands. A drag starts
 * from the selected text or from another program, and dragUpdated() then stores the pointer's
 * model position and whether a drop and a move are possible. The feedback methods and
 * concludeDrag() work from that stored state, so an update has to come before them. A drop first
 * looks for a picked graphic or text flow and otherwise becomes new graphics; a move pairs the
 * insertion with a deletion of the source range. A separate class times the scrolling near the
 * view's edges.
 */
#include "application/q7_drag_manager.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_insertion_selection_commands.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/portrayal/q7_pickers.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_main_view_picker.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/render/q7_render_context.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/selection/q7_clipboard_graphic_collection.h"
#include "core_engine/selection/q7_clipboard_graphics.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/tools/q7_visible_caret.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

/// Where repeated pastes and the frames of one drop step to.
const PWPosition kPasteStep(5.0, -5.0);
/// The image type whose own extents a dropped picture keeps.
constexpr int kOwnExtentsImageType = 8;

// Angles below 1e-6 return the point exactly as given, so nodes without rotation pick up no
// rounding from one.
PWPosition turned(const PWPosition& p, double angle)
{
    return std::fabs(angle) < 1e-6 ? p : p.rotated(angle);
}

/// The cursor at a point of a picked node's spread, in the node's own frame.
FlowCursor cursorInNode(Flow* flow, LE_IF& node, const PWPosition& spreadPoint)
{
    // Undoes the node's placement: its position is subtracted first, then the rest is turned back
    // by the negative angle. For an unrotated node at (100, 50) the spread point (130, 70) becomes
    // (30, 20).
    PWLocation at;
    leLocationToGlobal(node, at);
    return FlowCursor(flow, node, turned(spreadPoint - at.position, -at.orientation.angle));
}

/// The flow of a picked layout-container node (frame, else path); null without one.
Flow* flowOf(LE_IF* node)
{
    DE_IF* element = node ? node->getDE() : nullptr;
    if (!element)
        return nullptr;
    // A bounded container without a flow does not end the search; the path container is still
    // tried.
    if (LayoutContainer_IF* frame = element->getBoundedLayoutContainer(); frame && frame->hasFlow())
        return frame->flow();
    if (LayoutContainer_IF* path = element->getPathLayoutContainer(); path && path->hasFlow())
        return path->flow();
    return nullptr;
}

// False for a null node or one without an element, so callers may dereference the node and its
// getDE() after a true answer.
bool canHoldImage(const LE_IF* node)
{
    const DE_IF* element = node ? node->getDE() : nullptr;
    return element && !element->isGroup() && !element->isStraightLine();
}

// Compares addresses: the context is on master pages when its page manager is the very object the
// document holds for them. Without a document the answer is false.
bool isMaster(DocPresentationContext& context)
{
    Document* document = context.getDocument();
    return document && context.getPageManager() == &document->getMasterPages();
}

std::size_t indexOf(Flow& flow, const ContentStream_IF::ContentStreamCursor& cursor)
{
    return flow.indexOf(cursor.position());
}

// Widens valid bounds by two device units on each side, whatever the zoom: at scale 4 the margin
// is 2 / 4 = 0.5 model units. The scale must not be zero.
PWBounds grownByDeviceUnits(const PWBounds& bounds, double s)
{
    if (!bounds.valid)
        return bounds;
    const PWPosition margin(2.0 / s, 2.0 / s);
    const PWPosition far = bounds.origin + PWPosition(bounds.extents.width, bounds.extents.height);
    return PWBounds(bounds.origin - margin, far + margin);
}

} // namespace

DragManager& DragManager::instance()
{
    // The contexts reach the process's manager, whichever manager was made first.
    return ProcessDragManager::object([](DragManager& made) { setDragManagerHooks(&made); });
}

// A manager made later leaves existing hooks alone here; the callback in instance() sets them
// without this check.
DragManager::DragManager()
{
    if (dragManagerHooks() == nullptr)
        setDragManagerHooks(this);
}

// Unhooks only itself, so destroying a second manager does not cut the contexts off from the one
// they use.
DragManager::~DragManager()
{
    if (dragManagerHooks() == this)
        setDragManagerHooks(nullptr);
}

void DragManager::setup(PlatformDragManager_IF* platform)
{
    // A null platform leaves an earlier platform, the clipboard and m_IsSetup as they were.
    if (platform == nullptr) {
        q7Log("DragManager::setup() ASSERTION FAILED: NULL != platformDragManager");
        return;
    }
    m_PlatformDragManager = platform;
    m_Clipboard.setup(platform->getPlatformClipboard());
    m_IsSetup = true;
}

void DragManager::adopt(std::unique_ptr<PlatformDragManager_IF> platform)
{
    // Ownership passes after setup() has taken the pointer and pointed the clipboard at it; a
    // platform owned until then is destroyed by the move, when the clipboard no longer depends on
    // it. A refused null does not displace an existing platform.
    setup(platform.get());
    if (m_PlatformDragManager == platform.get())
        m_OwnedPlatform = std::move(platform);
}

void DragManager::beginTextDrag(DocPresentationContext_IF& target)
{
    auto* context = dynamic_cast<DocPresentationContext*>(&target);
    // Returns before any field changes, so a refused start leaves the earlier state whole.
    if (!m_IsSetup || !context)
        return;
    const TextSelection* selection = context->selection().getTextSelection();
    if (!selection || !selection->isRange())
        return;
    m_DragState = kInternalTextDrag;
    m_Context = context;
    // The switch comes before the clipboard is cleared and filled, because the clipboard writes
    // through the platform side.
    m_PlatformDragManager->useDragPasteboard();
    const FlowCursor& start = selection->getStart();
    const FlowCursor& end = selection->getEnd();
    Flow* flow = selection->getFirstCursor().getFlow();
    m_Clipboard.clear();
    m_Clipboard.setContentStream(*flow, start.getIterator().position(), end.getIterator().position());
    m_SourceDocument = context->getDocument();
    m_SourceFlow = flow;
    m_SourceIsMasterPages = isMaster(*context) ? 1 : 0;
    // The manager keeps its own cursors for the range's ends; their positions are read again at
    // each update and at the drop.
    m_SourceStart = std::make_unique<ContentStream_IF::ContentStreamCursor>(start.getIterator());
    m_SourceEnd = std::make_unique<ContentStream_IF::ContentStreamCursor>(end.getIterator());
}

// The source fields must be cleared here because endDrag() leaves them set. Otherwise a drop of
// foreign text could count as a move and delete the range of an earlier drag.
void DragManager::updateFromPlatformDrag()
{
    m_DragState = kExternalDrag;
    m_SourceDocument = nullptr;
    m_SourceFlow = nullptr;
    m_SourceStart.reset();
    m_SourceEnd.reset();
    m_Clipboard.updateFromPlatform();
}

void DragManager::setExternalDragTarget(DocPresentationContext& context)
{
    m_Context = &context;
    m_DragState = kExternalDrag;
}

// Leaves the clipboard and source range from beginTextDrag() in place, so a text drag that left a
// view, which ended it through dragExited(), can be taken up again.
void DragManager::setInternalDragTarget(DocPresentationContext& context)
{
    m_Context = &context;
    m_DragState = kInternalTextDrag;
}

void DragManager::dragUpdated(const PWPosition& viewPosition, bool optionHeld)
{
    if (!m_Context)
        return;
    DocPresentationContext& context = *m_Context;
    m_ViewPosition = viewPosition;
    // The feedback, the pickers and the drop itself read this stored position, not the one passed
    // to concludeDrag().
    m_ModelPosition = context.getBoundedView().deviceToWorld(viewPosition);
    m_CanDrop = m_Clipboard.numContentStreams() + m_Clipboard.numImages() > 0;
    if (m_DragState != kInternalTextDrag) {
        // Content from outside has no source range here that a move could delete.
        m_CanMove = false;
    } else {
        // The test for a drop inside the source applies to text alone with a known range; pictures
        // skip it.
        if (m_Clipboard.numContentStreams() > 0 && m_Clipboard.numImages() == 0 && m_SourceFlow && m_SourceStart &&
            m_SourceEnd) {
            MainViewPicker<LELCWithFlowPicker> picker;
            picker.pick(m_ModelPosition, context);
            // Indexes are comparable only within one flow, so a node showing another flow is left
            // droppable. With a range from 10 to 20, indexes 11 to 19 are refused, while 10 and 20
            // pass and are settled in dropOntoTarget().
            if (LE_IF* node = picker.getPicked(); node && flowOf(node) == m_SourceFlow) {
                const FlowCursor at = cursorInNode(m_SourceFlow, *node, picker.m_LocalPosition);
                const std::size_t i = m_SourceFlow->indexOf(at.getIterator().position());
                // No drop inside the dragged text itself.
                if (indexOf(*m_SourceFlow, *m_SourceStart) < i && i < indexOf(*m_SourceFlow, *m_SourceEnd))
                    m_CanDrop = false;
            }
        }
        // A move needs the same document at both ends, since the deletion and the insertion are
        // run by one document.
        m_CanMove = m_CanDrop && context.getDocument() == m_SourceDocument;
    }
    // The context is told last, when canDrop() and canMove() already hold the answers for this
    // position.
    context.dragUpdated(viewPosition, optionHeld);
}

void DragManager::endDrag()
{
    // The clipboard, the source range and m_IsCopy are not reset, so they outlast the drag.
    m_UseDropTargets = true;
    m_DragState = kNoDrag;
    m_Context = nullptr;
}

void DragManager::dragExited(const PWPosition& viewPosition)
{
    m_ViewPosition = viewPosition;
    // The context is notified before endDrag(), which clears the pointer to it.
    if (m_Context)
        m_Context->dragExited(viewPosition);
    endDrag();
}

void DragManager::forgetContext(DocPresentationContext_IF& context)
{
    // Another context closing leaves the current drag running.
    if (m_Context != &context && dynamic_cast<DocPresentationContext*>(&context) != m_Context)
        return;
    // A drag over a window that closes is over: nothing may reach the context again.
    endDrag();
}

// Dereferences the source fields without checks; the callers test the flow and both cursors first,
// and beginTextDrag() sets the document along with them.
std::unique_ptr<DocCMD_IF> DragManager::deleteSource() const
{
    return std::make_unique<SelectionCMD_DeleteText>(m_SourceStart->position(), m_SourceEnd->position(),
                                                     *m_SourceFlow, *m_SourceDocument, m_SourceIsMasterPages);
}

void DragManager::concludeDrag(const PWPosition& viewPosition)
{
    m_ViewPosition = viewPosition;
    DocPresentationContext* context = m_Context;
    // Tests the model position of the last dragUpdated(); the argument is merely recorded and
    // handed to the context.
    const bool valid = m_DragState != kNoDrag && context && context->isModelPositionInView(m_ModelPosition) &&
                       m_CanDrop;
    if (!valid) {
        // A refused drop still ends the drag: a state left behind would turn the next mouse-up
        // into a drag exit aimed at a context that may be gone by then.
        if (context)
            context->dragExited(viewPosition);
        endDrag();
        return;
    }
    // Cleared before the commands run, so feedbackShown() is false and no drop feedback is drawn
    // if they cause a redraw.
    m_DragState = kNoDrag;
    Document* document = context->getDocument();
    if (document) {
        // The drop code asks the context for its current spread and page, so the page under the
        // pointer is made current first.
        context->setCurrentPageAt(m_ModelPosition);
        if (!m_UseDropTargets || !dropOntoTarget(*context, *document))
            dropAsNewGraphics(*context, *document);
    }
    context->dragConcluded(viewPosition);
    endDrag();
}

// True means the drop is settled, even if nothing changed; false sends it on to
// dropAsNewGraphics(). The document is not changed before a false return.
bool DragManager::dropOntoTarget(DocPresentationContext& context, Document& document)
{
    const ClipboardTexts& texts = m_Clipboard.getContentStreams();
    const ClipboardImages& images = m_Clipboard.getImages();
    const bool master = isMaster(context);
    // The command takes an unsigned index, so a negative spread index is raised to 0 instead of
    // wrapping to a huge number.
    const auto spread = static_cast<unsigned long>(std::max<int64_t>(0, context.getCurrentSpreadIndex()));
    // A single picture wins over text that came with it, except when both came from files: then
    // this branch is skipped, the next test returns false, and both become new graphics.
    if (images.size() == 1 && !(m_Clipboard.isFromFiles() && !texts.empty())) {
        MainViewPicker<LEDragGraphicPicker> picker;
        picker.pick(m_ModelPosition, context);
        LE_IF* graphic = picker.getPicked();
        if (!canHoldImage(graphic))
            return false;
        context.setTool(kPointerToolId);
        // The command gets a clone because the clipboard keeps owning its pictures.
        auto inner = SelectionCMD_GraphicsSetImageInContainer::createDocCMD(images.front()->clone(),
                                                                            *graphic->getDE(), &document, master,
                                                                            spread);
        document.executeCommand(
            std::make_unique<SelectionCMD_GraphicsSetImageInContainer>(std::move(inner), kPointerToolId));
        return true;
    }
    // Several pictures have no single target, and without text there is nothing to insert.
    if (!images.empty() || texts.empty())
        return false;
    MainViewPicker<LELCWithFlowPicker> picker;
    picker.pick(m_ModelPosition, context);
    LE_IF* node = picker.getPicked();
    Flow* flow = flowOf(node);
    if (!flow)
        return false;
    const FlowCursor at = cursorInNode(flow, *node, picker.m_LocalPosition);
    auto index = static_cast<unsigned long>(flow->indexOf(at.getIterator().position()));
    // Several texts are joined in clipboard order and go in as one command at one index, so no
    // index has to be moved along between them. This path inserts without deleting a source.
    if (texts.size() > 1) {
        ContentStream joined;
        for (const std::unique_ptr<ContentStream_IF>& text : texts)
            joined.insert(joined.end(), std::as_const(*text).begin(), std::as_const(*text).end());
        document.executeCommand(std::make_unique<SelectionCMD_InsertTextAtIndex>(
            std::as_const(joined).begin(), std::as_const(joined).end(), index, *flow, document, master));
        FontManagerImpl::instance().addRecentFontsFromText(std::as_const(joined).begin(), std::as_const(joined).end());
        return true;
    }
    const ContentStream_IF& text = *texts.front();
    // Without a complete source range a requested move is carried out as an insertion.
    if (m_IsCopy || !m_SourceFlow || !m_SourceStart || !m_SourceEnd) {
        document.executeCommand(std::make_unique<SelectionCMD_InsertTextAtIndex>(text.begin(), text.end(), index,
                                                                                 *flow, document, master));
        FontManagerImpl::instance().addRecentFontsFromText(text.begin(), text.end());
        return true;
    }
    // The shift is needed only within one flow. With a range from 10 to 20 and a drop at 25, the
    // deletion takes out 10 positions and the text goes in at 15; a drop at 5 keeps its index.
    if (flow == m_SourceFlow) {
        const std::size_t start = indexOf(*m_SourceFlow, *m_SourceStart);
        const std::size_t end = indexOf(*m_SourceFlow, *m_SourceEnd);
        // Dropping at either end of the range would put the text back where it was, so no command
        // is run.
        if (index == start || index == end)
            return true;
        // The range goes out first, so a drop behind it lands that much earlier.
        if (end < index)
            index -= static_cast<unsigned long>(end - start);
    }
    // The list hands deletion and insertion to the document as one command. Their order matters,
    // as the index was computed for the flow after the deletion.
    auto list = std::make_unique<CommandList>();
    list->addCommand(deleteSource());
    list->addCommand(std::make_unique<SelectionCMD_InsertTextAtIndex>(text.begin(), text.end(), index, *flow,
                                                                      document, master));
    document.executeCommand(std::move(list));
    return true;
}

void DragManager::dropAsNewGraphics(DocPresentationContext& context, Document& document)
{
    const ClipboardTexts& texts = m_Clipboard.getContentStreams();
    const ClipboardImages& images = m_Clipboard.getImages();
    auto graphics = std::make_unique<ClipboardGraphics>();
    // Stays at its default when there is no current spread node.
    PWLocation spreadOrigin;
    if (LE_IF* spreadNode = context.getCurrentSpreadNode())
        leLocationToGlobal(*spreadNode, spreadOrigin);
    // From here on the position is relative to the spread, as the graphics are placed on it.
    PWPosition p = m_ModelPosition - spreadOrigin.position;
    bool frameMade = false;
    // Text that arrives with pictures is left out unless they came from files.
    if (!texts.empty() && (m_Clipboard.isFromFiles() || images.empty())) {
        for (const std::unique_ptr<ContentStream_IF>& text : texts) {
            std::unique_ptr<DEGraphic> frame = makeDefaultTextDE();
            // Only the first frame is centred on the pointer: a frame of 200 by 100 moves back by
            // 100 and 50. Later ones follow by kPasteStep from there.
            if (!frameMade) {
                const PWBounds b = frame->getBounds();
                p = p - PWPosition(b.extents.width / 2.0, b.extents.height / 2.0);
            }
            frame->setLocation(PWLocation(p, PWOrientation()));
            graphics->addTextFrameGraphic(std::move(frame), *text);
            if (m_DragState == kExternalDrag || !m_SourceFlow)
                FontManagerImpl::instance().addRecentFontsFromText(std::as_const(*text).begin(),
                                                                   std::as_const(*text).end());
            p = p + kPasteStep;
            frameMade = true;
        }
    }
    bool firstImage = true;
    for (const std::unique_ptr<RenderImage_IF>& image : images) {
        PWExtents largest = image->getExtents();
        // Other image types get 80 percent of the current page as their largest size: a page of
        // 600 by 800 gives about 480 by 640.
        if (image->getImageType() != kOwnExtentsImageType) {
            const PWExtents page = context.getCurrentPageExtents();
            largest = PWExtents(page.width * static_cast<double>(0.8F), page.height * static_cast<double>(0.8F));
        }
        std::unique_ptr<DEGraphic> graphic = makeImageDE(image->clone(), largest);
        // If text frames were placed, p is already centred and stepped, so the pictures simply
        // continue the cascade.
        if (!frameMade && firstImage) {
            const PWBounds b = graphic->getBounds();
            p = p - PWPosition(b.extents.width / 2.0, b.extents.height / 2.0);
        }
        firstImage = false;
        graphic->setLocation(PWLocation(p, PWOrientation()));
        graphics->addGraphic(std::move(graphic));
        p = p + kPasteStep;
    }
    // With nothing made, the document gets no command.
    if (graphics->empty())
        return;
    const bool master = isMaster(context);
    const auto spread = static_cast<unsigned long>(std::max<int64_t>(0, context.getCurrentSpreadIndex()));
    auto collection = std::make_unique<ClipboardGraphicCollection>(std::move(graphics));
    auto append = std::make_unique<SelectionCMD_AppendGraphicCollection>(
        SelectionCMD_AppendGraphicCollection::createDocCMD(std::move(collection), &document, master, spread),
        kPointerToolId, true);
    // A move applies to text alone; a drop that includes pictures leaves its source untouched.
    const bool moveText = !m_IsCopy && !texts.empty() && images.empty() && m_SourceFlow && m_SourceStart &&
                          m_SourceEnd;
    if (!moveText) {
        document.executeCommand(std::move(append));
        return;
    }
    auto list = std::make_unique<CommandList>();
    list->addCommand(deleteSource());
    list->addCommand(std::move(append));
    document.executeCommand(std::move(list));
}

// Tests what concludeDrag() tests and also m_UseDropTargets, because a drop that ignores targets
// has none to show.
bool DragManager::feedbackShown() const
{
    return m_DragState != kNoDrag && m_Context && m_Context->isModelPositionInView(m_ModelPosition) && m_CanDrop &&
           m_UseDropTargets;
}

// Its cases must stay in step with drawDropFeedback(), so that the regions cover what is drawn,
// and with dropOntoTarget(), so that the target shown is the one used.
void DragManager::collectDropFeedbackRegions(DocPresentationContext_IF& target, std::vector<PWBounds>& regions)
{
    auto* context = dynamic_cast<DocPresentationContext*>(&target);
    if (!context || context != m_Context || !feedbackShown())
        return;
    const double s = context->getBoundedView().getScale().x;
    const ClipboardImages& images = m_Clipboard.getImages();
    const ClipboardTexts& texts = m_Clipboard.getContentStreams();
    if (images.size() == 1 && !(m_Clipboard.isFromFiles() && !texts.empty())) {
        MainViewPicker<LEDragGraphicPicker> picker;
        picker.pick(m_ModelPosition, *context);
        // The outline is in the graphic's own frame, so its bounds are moved to the picked
        // location before the margin is added.
        if (LE_IF* graphic = picker.getPicked(); canHoldImage(graphic))
            regions.push_back(grownByDeviceUnits(
                transformBounds(graphic->getOutline().bounds(), picker.m_PickedLocation), s));
        return;
    }
    if (!images.empty() || texts.empty())
        return;
    MainViewPicker<LELCWithFlowPicker> picker;
    picker.pick(m_ModelPosition, *context);
    LE_IF* node = picker.getPicked();
    if (Flow* flow = flowOf(node)) {
        // The caret stands at the same cursor from which dropOntoTarget() takes its insertion
        // index.
        const VisibleCaret caret(*context, false, cursorInNode(flow, *node, picker.m_LocalPosition));
        regions.push_back(grownByDeviceUnits(caret.getBounds(), s));
    }
}

void DragManager::drawDropFeedback(DocPresentationContext_IF& target)
{
    auto* context = dynamic_cast<DocPresentationContext*>(&target);
    if (!context || context != m_Context || !feedbackShown())
        return;
    const ClipboardImages& images = m_Clipboard.getImages();
    const ClipboardTexts& texts = m_Clipboard.getContentStreams();
    BoundedView& view = context->getBoundedView();
    if (images.size() == 1 && !(m_Clipboard.isFromFiles() && !texts.empty())) {
        MainViewPicker<LEDragGraphicPicker> picker;
        picker.pick(m_ModelPosition, *context);
        LE_IF* graphic = picker.getPicked();
        if (!canHoldImage(graphic))
            return;
        PWRegionDef region{pathAtLocation(graphic->getOutline(), picker.m_PickedLocation)};
        region.update();
        // The path was already moved to its place, so the view is set to the default transform;
        // the node's own would place it twice.
        view.setTransform(PWLocation());
        view.setAntialias(true);
        view.setDrawMode(kNormalDrawMode);
        view.portray(static_cast<const PWRegion_IF&>(region), false);
        return;
    }
    if (!images.empty() || texts.empty())
        return;
    MainViewPicker<LELCWithFlowPicker> picker;
    picker.pick(m_ModelPosition, *context);
    LE_IF* node = picker.getPicked();
    if (Flow* flow = flowOf(node)) {
        VisibleCaret caret(*context, false, cursorInNode(flow, *node, picker.m_LocalPosition));
        caret.portray();
    }
}

// A zero direction marks the scroller as idle, so this also stops a running scroll.
void DragEdgeScroller::reset(const PWPosition& location, double now)
{
    m_last = location;
    m_since = now;
    m_direction = PWPosition();
}

// Has two states, told apart by m_direction: idle, waiting for the pointer to rest, and scrolling.
// The speed is written only when the answer is true.
bool DragEdgeScroller::update(const PWPosition& location, const PWExtents& view, double now, PWPosition& speed)
{
    const double x = location.x;
    const double y = location.y;
    const double w = view.width;
    const double h = view.height;
    // In a view 100 wide the zone is x below 10 or above 90, which includes positions beyond the
    // view's edge.
    const bool inZone = x < 0.1 * w || x > 0.9 * w || y < 0.1 * h || y > 0.9 * h;
    const auto direction = [](double v, double extent) { return v > 0.9 * extent ? 1.0 : v < 0.1 * extent ? -1.0 : 0.0; };
    const bool scrolling = std::fabs(m_direction.x) >= 1e-6 || std::fabs(m_direction.y) >= 1e-6;
    if (scrolling && inZone) {
        // The direction is taken anew each time, so a pointer sliding along the edge into a corner
        // starts scrolling on the second axis without another rest.
        m_direction = PWPosition(direction(x, w), direction(y, h));
        const auto axisSpeed = [](double dir, double v, double extent) {
            // The speed starts at 0.25 and gains 0.1 per unit of depth up to 5. At extent 100, v =
            // 100 gives 10 * 0.1 + 0.25 = 1.25, and the limit is reached at 137.5. The negative
            // side mirrors this.
            if (dir > 0.0)
                return std::clamp((v - 0.9 * extent) * 0.1 + 0.25, 0.25, 5.0);
            if (dir < 0.0)
                return std::clamp((v - 0.1 * extent) * 0.1 - 0.25, -5.0, -0.25);
            return 0.0;
        };
        speed = PWPosition(axisSpeed(m_direction.x, x, w), axisSpeed(m_direction.y, y, h));
        return true;
    }
    // The pointer must stay at the same point; a movement while idle falls through to reset() and
    // starts the wait again.
    if (inZone && std::fabs(x - m_last.x) < 1e-6 && std::fabs(y - m_last.y) < 1e-6) {
        // Resting in the zone: scrolling starts once the drag has rested long enough.
        if (now - m_since <= kDwellSeconds)
            return false;
        const double dx = direction(x, w);
        const double dy = direction(y, h);
        if (dx != 0.0)
            m_direction.x = dx;
        if (dy != 0.0)
            m_direction.y = dy;
        // The first step is one unit on each axis whose edge is near; the next update inside the
        // zone uses the graded speed.
        speed = m_direction;
        return true;
    }
    // Reached on leaving the zone or on moving while idle.
    reset(location, now);
    return false;
}

} // namespace Q7_NS
