/*
 * Copies, cuts, pastes and duplicates graphics, images, shapes, text and styles between a
 * document's selection and one shared clipboard. A copy fills that clipboard from the selection
 * and ends in commitCopy(), which records where the content came from and marks the system's
 * clipboard as seen. A paste picks a kind of content by what can be selected and what the
 * clipboard holds, then sends a command to the document's history. Paste counts kept per location
 * shift repeated pastes so that they don't cover each other. setup() or adopt() must come first,
 * since the operations do nothing until a platform is attached.
 */
#include "core_engine/presentation/q7_copy_manager.h"

#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_image_ops.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_stylers.h"
#include "core_engine/commands/q7_text_style_commands.h"
#include "core_engine/commands/q7_tool_ids.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_process_copy_manager.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/selection/q7_clipboard_graphic_collection.h"
#include "core_engine/selection/q7_clipboard_graphics.h"
#include "core_engine/selection/q7_platform_clipboard_if.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/selection/q7_text_style_accessor.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_font_manager.h"

#include <memory>
#include <utility>
#include <vector>

namespace Q7_NS {

namespace {

/// A bitmap pasted as a new graphic is fitted into this part of the page (single precision).
constexpr double kPageFitFactor = static_cast<double>(0.8f);

/// Gives a character style the whole of a copied one.
class CSItemStylerFullStyle final : public CSItemStyler_IF {
public:
    explicit CSItemStylerFullStyle(const CSItemStyle& style) : m_Style(style) {}
    std::unique_ptr<CSItemStyler_IF> clone() const override { return std::make_unique<CSItemStylerFullStyle>(*this); }
    void apply(CSItemStyle& style) const override { style = m_Style; }
    std::string getName() const override { return "CSItemStylerFullStyle"; }

private:
    // Held by value, so the styler keeps its style even when a later copy replaces what the
    // clipboard holds.
    CSItemStyle m_Style;
};

/// Gives a paragraph style the whole of a copied one.
class CSParaStylerFull final : public CSParaStyler_IF {
public:
    explicit CSParaStylerFull(const CSParaStyle& style) : m_Style(style) {}
    std::unique_ptr<CSParaStyler_IF> clone() const override { return std::make_unique<CSParaStylerFull>(*this); }
    void apply(CSParaStyle& style) const override { style = m_Style; }
    std::string getName() const override { return "CSParaStylerFull"; }

private:
    CSParaStyle m_Style;
};

PWPosition plus(const PWPosition& a, const PWPosition& b) { return PWPosition(a.x + b.x, a.y + b.y); }
PWPosition times(double n, const PWPosition& p) { return PWPosition(n * p.x, n * p.y); }

/// Into the history of the document the context shows. The operations below act for the window
/// that asked (an ActingContext each), which need not be the one in front.
void sendCommand(DocPresentationContext_IF& context, std::unique_ptr<DocCMD_IF> command)
{
    // appendCollection() returns null when there is nothing to append, and callers pass its result
    // straight in. Dropping null here is what keeps an empty paste out of the history.
    if (command)
        context.sendDocCommand(std::move(command));
}

// Sends a whole stream at once, so that its steps, such as deleting and then inserting text, reach
// the document as one command.
void addCommand(DocPresentationContext_IF& context, std::unique_ptr<DocCMDStream_IF> stream)
{
    context.sendDocCommand(std::move(stream));
}

// Null without a text selection. A non-null result can still be a bare insertion point, so code
// that needs actual characters must also ask for a range.
const TextSelection* textSelection(DocPresentationContext& context) { return context.selection().getTextSelection(); }
bool graphicsSelected(DocPresentationContext& context) { return context.selection().numSelectedGraphics() > 0; }
bool textRange(DocPresentationContext& context) { return context.selection().hasTextRange(); }

/// The leaf graphics of the selection, groups walked into depth first, in selection order.
template <class Visit>
void forEachSelectedLeaf(DocPresentationContext& context, Visit&& visit)
{
    // A selected group contributes its leaves, not itself, so the visitor can run more often than
    // there are selected elements, and not at all for an empty selection.
    for (DE_IF* element : context.selection().getSelectedDENodes())
        if (element != nullptr)
            forEachLeafGraphic(*element, visit);
}

/// The only selected graphic when it is not a group; null otherwise.
DE_IF* singleUngroupedGraphic(DocPresentationContext& context)
{
    const std::vector<DE_IF*> elements = context.selection().getSelectedDENodes();
    if (elements.size() != 1 || elements.front() == nullptr || context.selection().containsGroup())
        return nullptr;
    return elements.front();
}

/// Appending text pasted as new frames: the frames' page is shown and the text tool made
/// current, but the frames are not selected, so that the text can be worked on at once.
class AppendUnselectedGraphics final : public SelectionCMD_AppendGraphics {
public:
    using SelectionCMD_AppendGraphics::SelectionCMD_AppendGraphics;
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<AppendUnselectedGraphics>(*this); }
    void afterExecuteHook(Document&) override
    {
        // The page is shown first. The tool is changed only while the page set is shown, so
        // running the command for a document that isn't on view leaves the tool alone.
        gotoPageOfGraphics();
        if (isPageSetShown())
            context()->setTool(m_ToolAfter);
    }
};

/// The command that appends a collection of new graphics to the context's spread, selecting
/// them unless told not to; null for an empty collection, which must leave no trace in the
/// history.
std::unique_ptr<DocCMD_IF> appendCollection(std::unique_ptr<ClipboardGraphics> graphics, const PWPosition& offset,
                                            int toolAfter, bool select = true)
{
    if (!graphics || graphics->empty())
        return nullptr;
    // The collection is moved into the inner command, which does the appending. The wrapper chosen
    // below decides what happens to the selection and the tool afterwards.
    std::unique_ptr<DocCMDGraphic_IF> inner =
        createAppendGraphicsCMD(std::make_unique<ClipboardGraphicCollection>(std::move(graphics)), offset);
    if (!inner)
        return nullptr;
    if (!select)
        return std::make_unique<AppendUnselectedGraphics>(std::move(inner), toolAfter);
    return std::make_unique<SelectionCMD_AppendGraphics>(std::move(inner), toolAfter);
}

} // namespace

// The null test in the initializer keeps a missing clipboard from being dereferenced before the
// body can throw. Starting m_Seen at the current change count means that content present at
// construction does not count as newer.
PasteboardCopyManager::PasteboardCopyManager(std::unique_ptr<PlatformClipboard_IF> clipboard)
    : m_Clipboard(std::move(clipboard)), m_Seen(m_Clipboard ? m_Clipboard->changeCount() : 0)
{
    if (!m_Clipboard)
        throw Q7ProgramError("PasteboardCopyManager", "PasteboardCopyManager()", "NULL != clipboard");
}

PasteboardCopyManager::~PasteboardCopyManager() = default;

// Must follow each read from or write to the system's clipboard that this program makes. Otherwise
// isPlatformDataNewerThanQ7Data() would report the program's own change as someone else's.
void PasteboardCopyManager::setUpdated() { m_Seen = m_Clipboard->changeCount(); }

// Strictly greater: with m_Seen at 7, a count of 7 is old news and 8 means that another change has
// happened since.
bool PasteboardCopyManager::isPlatformDataNewerThanQ7Data() const { return m_Clipboard->changeCount() > m_Seen; }

// Subscribes to the shared copy manager on construction and passes its change notices on to one
// presentation context. The context is held as a plain pointer, so it has to outlive the relay.
ClipboardChangeRelay::ClipboardChangeRelay(DocPresentationContext& context) : m_Context(&context)
{
    subscribe(&CopyManagerBase::instance());
}

void ClipboardChangeRelay::clipboardContentsChanged(CopyManagerSubject_IF&) { m_Context->clipboardContentsChanged(); }

// Attaches the system's general clipboard to the shared copy manager. Calling it again is
// harmless, because a manager already set up is left as it is. Where no clipboard can be made, the
// manager stays unattached and its operations remain disabled.
void setUpCopyManager()
{
    // A run that owns no copy manager (a build tool, a fuzz target) has none to set up.
    if (!ProcessCopyManager::owned())
        return;
    CopyManagerBase& manager = CopyManagerBase::instance();
    if (manager.isSetup())
        return;
    std::unique_ptr<PlatformClipboard_IF> clipboard = makePlatformClipboard(PasteboardKind::kGeneral);
    if (!clipboard)
        return;
    manager.adopt(std::make_unique<PasteboardCopyManager>(std::move(clipboard)));
}

// Orders locations field by field, as the key of m_PasteCounts requires: document name, then
// master pages, page number and validity. A field is compared only when those before it are equal,
// so page 2 of "A" sorts before page 1 of "B".
bool PasteLocation::operator<(const PasteLocation& other) const
{
    if (m_DocumentName != other.m_DocumentName)
        return m_DocumentName < other.m_DocumentName;
    if (m_IsMasterPages != other.m_IsMasterPages)
        return m_IsMasterPages < other.m_IsMasterPages;
    if (m_PageNumber != other.m_PageNumber)
        return m_PageNumber < other.m_PageNumber;
    return m_IsValid < other.m_IsValid;
}

CopyManagerBase::CopyManagerBase() = default;

CopyManagerBase::~CopyManagerBase()
{
    m_PasteCounts.clear();
    releaseObservers();
}

CopyManagerBase& CopyManagerBase::instance() { return ProcessCopyManager::object(); }

// Attaches a platform without taking ownership, so the caller must keep it alive. Null is ignored
// and leaves an earlier platform in place. m_IsSetup is what the predicates test before they touch
// the clipboard.
void CopyManagerBase::setup(PlatformCopyManager_IF* platform)
{
    if (platform == nullptr)
        return;
    m_PlatformCopyManager = platform;
    m_Clipboard.setup(&platform->getPlatformClipboard());
    m_IsSetup = true;
}

void CopyManagerBase::adopt(std::unique_ptr<PlatformCopyManager_IF> platform)
{
    // setup() runs before ownership moves, so the manager and its clipboard already point at the
    // new platform when the assignment below destroys a previously owned one. If setup() refused a
    // null pointer while another platform is attached, the pointers differ and the old one stays
    // owned.
    setup(platform.get());
    if (m_PlatformCopyManager == platform.get())
        m_OwnedPlatform = std::move(platform);
}

// Brings in content that another program has put on the system's clipboard. Nothing happens while
// the change count is unchanged, so it can be called as often as needed.
void CopyManagerBase::synchWithPlatform()
{
    if (!m_IsSetup || !m_PlatformCopyManager->isPlatformDataNewerThanQ7Data())
        return;
    m_Clipboard.updateFromPlatform();
    // Marks this change as seen, so that the next call doesn't load the same content again.
    m_PlatformCopyManager->setUpdated();
    // Foreign content has no source page here. pasteGraphics() therefore adds no cascading step
    // for it, and counts gathered for the previous content no longer apply.
    m_HasOwnData = false;
    m_PasteCounts.clear();
    notifyClipboardChanged();
}

void CopyManagerBase::notifyClipboardChanged()
{
    notifyObservers([this](CopyManagerObserver_IF& observer) { observer.clipboardContentsChanged(*this); });
}

// ---- predicates ----

bool CopyManagerBase::canCut(DocPresentationContext& context)
{
    // Text needs a range here, because cutting at a bare insertion point would remove nothing.
    return m_IsSetup && (graphicsSelected(context) || textRange(context));
}

bool CopyManagerBase::canCopy(DocPresentationContext& context)
{
    // Looser than canCut(): an insertion point is enough, since copy() can still take the
    // character and paragraph styles found there.
    return m_IsSetup && (graphicsSelected(context) || textSelection(context) != nullptr);
}

bool CopyManagerBase::selectionHasImages(DocPresentationContext& context)
{
    if (!m_IsSetup || !graphicsSelected(context))
        return false;
    bool found = false;
    // The walk can't be stopped early, so the result is accumulated. Once an image is found, later
    // leaves without one can't reset it.
    forEachSelectedLeaf(context, [&found](DE_IF& graphic) { found = found || graphic.hasImage(); });
    return found;
}

bool CopyManagerBase::canCopyShapes(DocPresentationContext& context) { return m_IsSetup && graphicsSelected(context); }

bool CopyManagerBase::canCopyCharStyle(DocPresentationContext& context)
{
    return m_IsSetup && textSelection(context) != nullptr;
}

bool CopyManagerBase::canCopyParaStyle(DocPresentationContext& context)
{
    return m_IsSetup && textSelection(context) != nullptr;
}

bool CopyManagerBase::canCopyShapeStyle(DocPresentationContext& context)
{
    return m_IsSetup && singleUngroupedGraphic(context) != nullptr;
}

bool CopyManagerBase::canPaste(DocPresentationContext& context)
{
    if (!m_IsSetup)
        return false;
    // Text needs no insertion point here, because pasteText() makes new frames when there is none.
    // The answer covers more than paste() itself will do: in graphics mode paste() never turns to
    // text or text styles.
    return canPasteGraphics(context) || canPasteImages(context) || canPasteShapes(context) ||
           canPasteShapeStyle(context) || (context.canSelectText() && m_Clipboard.numContentStreams() > 0) ||
           canPasteCharStyle(context) || canPasteParaStyle(context);
}

bool CopyManagerBase::canPasteGraphics(DocPresentationContext& context)
{
    return m_IsSetup && context.canSelectGraphics() && m_Clipboard.numGraphics() > 0;
}

bool CopyManagerBase::canPasteText(DocPresentationContext& context)
{
    // Exactly one stream and an existing text selection are required. This guards
    // pasteTextExtra(); the ordinary pasteText() also accepts several streams, or no selection.
    return m_IsSetup && m_Clipboard.numContentStreams() == 1 && textSelection(context) != nullptr;
}

bool CopyManagerBase::canPasteImages(DocPresentationContext& context)
{
    return m_IsSetup && context.canSelectGraphics() && m_Clipboard.numImages() > 0;
}

bool CopyManagerBase::canPasteShapes(DocPresentationContext& context)
{
    if (!m_IsSetup || !context.canSelectGraphics() || m_Clipboard.numShapes() == 0)
        return false;
    // Several shapes, or no selected graphics, lead to new graphics, which is possible whatever is
    // selected. A single shape over a selection replaces the outlines of what is selected, so at
    // least one selected graphic must not be a group.
    if (m_Clipboard.numShapes() > 1 || !graphicsSelected(context))
        return true;
    for (LE_IF* graphic : context.selection().selectedGraphics())
        if (!graphic->isGroup())
            return true;
    return false;
}

bool CopyManagerBase::canPasteCharStyle(DocPresentationContext& context)
{
    // A character style needs a range of characters to act on. A paragraph style, tested below,
    // also works from an insertion point.
    return m_IsSetup && textRange(context) && m_Clipboard.hasCharStyle() != 0;
}

bool CopyManagerBase::canPasteParaStyle(DocPresentationContext& context)
{
    return m_IsSetup && textSelection(context) != nullptr && m_Clipboard.hasParaStyle() != 0;
}

bool CopyManagerBase::canPasteShapeStyle(DocPresentationContext& context)
{
    return m_IsSetup && graphicsSelected(context) && m_Clipboard.hasShapeStyle() != 0;
}

bool CopyManagerBase::canDuplicate(DocPresentationContext& context)
{
    return m_IsSetup && (graphicsSelected(context) || textRange(context));
}

// ---- copy ----

PasteLocation CopyManagerBase::locationOf(DocPresentationContext& context, bool valid) const
{
    // Describes the context's current page as a key for the paste counts. Without a document the
    // name is empty, and without a page manager the master value is 0, so a key can still be
    // built.
    PasteLocation location;
    location.m_DocumentName = context.getDocument() != nullptr ? context.getDocument()->name : std::string();
    location.m_IsMasterPages = context.getPageManager() != nullptr ? context.getPageManager()->getMaster() : 0;
    location.m_PageNumber = context.getCurrentPageIndex();
    location.m_IsValid = valid;
    return location;
}

void CopyManagerBase::copy(DocPresentationContext& context)
{
    if (!canCopy(context))
        return;
    // Clearing comes after the check, so a copy that isn't possible leaves the previous content
    // alone. From here on the setters add kinds side by side, and one copy can offer graphics,
    // images, shapes and a style together.
    m_Clipboard.clear();
    if (const TextSelection* text = textSelection(context)) {
        // A range gives both the text and its styles. An insertion point gives the styles alone,
        // so a later paste applies a style instead of inserting characters.
        if (text->isRange()) {
            const FlowCursor& start = text->getStart();
            const FlowCursor& end = text->getEnd();
            m_Clipboard.setContentStream(*start.getFlow(), start.getIterator().position(),
                                         end.getIterator().position());
        }
        TextStyleAccessor& styles = context.getTextStyleAccessor();
        m_Clipboard.setCharStyle(styles.getItemStyle());
        m_Clipboard.setParaStyle(styles.getParaStyle());
    }
    if (graphicsSelected(context)) {
        m_Clipboard.setDEGraphics(context.selection().selectedGraphics());
        // Other programs get the first image as it is, or else a picture of the graphics: the
        // system's clipboard then holds this copy, not whatever was there before.
        if (!selectionHasImages(context))
            m_Clipboard.offerGraphicsPicture(context.selection().selectedGraphics());
        copySelectedImages(context);
        copySelectedShapes(context);
        // The style is taken only from a single graphic that is no group, since several graphics
        // could have differing styles.
        if (DE_IF* single = singleUngroupedGraphic(context))
            m_Clipboard.setShapeStyle(single->getGraphicStyle());
    }
    commitCopy(context);
}

void CopyManagerBase::copySelectedImages(DocPresentationContext& context)
{
    if (!selectionHasImages(context))
        return;
    std::vector<RenderImage_IF*> images;
    forEachSelectedLeaf(context, [&images](DE_IF& graphic) {
        // Both tests are needed: a graphic may say it has an image while getImage() yields null,
        // and no null pointer may enter the list. If the list stays empty, the clipboard's images
        // are not set.
        if (graphic.hasImage() && graphic.getImage() != nullptr)
            images.push_back(graphic.getImage());
    });
    if (!images.empty())
        m_Clipboard.setImages(images);
}

void CopyManagerBase::copySelectedShapes(DocPresentationContext& context)
{
    if (!m_IsSetup || !graphicsSelected(context))
        return;
    std::vector<PWShape_IF*> shapes;
    forEachSelectedLeaf(context, [&shapes](DE_IF& graphic) {
        if (PWShape_IF* shape = graphic.getShape())
            shapes.push_back(shape);
    });
    if (!shapes.empty())
        m_Clipboard.setShapes(shapes);
}

// The last step of each copy, to be called once the clipboard has been filled. It restarts the
// paste counts and claims the content as the program's own.
void CopyManagerBase::commitCopy(DocPresentationContext& context)
{
    m_HasOwnData = true;
    m_PasteCounts.clear();
    // Stored as valid, like the targets made by setPasteTarget(), so that pasting on the page of
    // the copy can compare equal to it.
    m_CopySource = locationOf(context, /*valid=*/true);
    // Invalid and without a name, so the target matches no real page until the next paste sets it.
    m_PasteTarget = locationOf(context, /*valid=*/false);
    m_PasteTarget.m_DocumentName.clear();
    // Filling the clipboard may have raised the system's change count. Recording it now keeps
    // synchWithPlatform() from reloading the program's own copy as foreign; observers are told
    // only after this state is consistent.
    m_PlatformCopyManager->setUpdated();
    notifyClipboardChanged();
}

void CopyManagerBase::cut(DocPresentationContext& context)
{
    ActingContext acting(context);
    if (!canCut(context))
        return;
    // The copy has to come before the deletion, which takes away the selection it reads from.
    copy(context);
    // Selected graphics take precedence: text is deleted only when no graphic is selected.
    if (!graphicsSelected(context)) {
        if (textRange(context))
            sendCommand(context, std::make_unique<SelectionCMD_DeleteSelectedText>(
                SelectionCMD_DeleteSelectedText::createDocCMD(true)));
        return;
    }
    sendCommand(context, std::make_unique<SelectionCMD_DeleteGraphics>(createDeleteSelectedGraphicsCMD()));
}

// Goes through the shared clipboard, so whatever was there is replaced. Since the copy resets the
// counts, graphics duplicated on their own page land one PasteStep away.
void CopyManagerBase::duplicate(DocPresentationContext& context)
{
    if (!canDuplicate(context))
        return;
    copy(context);
    paste(context);
}

void CopyManagerBase::copyImages(DocPresentationContext& context)
{
    if (!selectionHasImages(context))
        return;
    m_Clipboard.clear();
    copySelectedImages(context);
    commitCopy(context);
}

void CopyManagerBase::copyShapes(DocPresentationContext& context)
{
    if (!canCopyShapes(context))
        return;
    m_Clipboard.clear();
    copySelectedShapes(context);
    commitCopy(context);
}

void CopyManagerBase::copyCharStyle(DocPresentationContext& context)
{
    if (!canCopyCharStyle(context))
        return;
    m_Clipboard.clear();
    m_Clipboard.setCharStyle(context.getTextStyleAccessor().getItemStyle());
    commitCopy(context);
}

void CopyManagerBase::copyParaStyle(DocPresentationContext& context)
{
    if (!canCopyParaStyle(context))
        return;
    m_Clipboard.clear();
    m_Clipboard.setParaStyle(context.getTextStyleAccessor().getParaStyle());
    commitCopy(context);
}

void CopyManagerBase::copyShapeStyle(DocPresentationContext& context)
{
    // Tests m_IsSetup itself and keeps the pointer it finds, instead of asking canCopyShapeStyle()
    // and then searching the selection a second time.
    DE_IF* single = m_IsSetup ? singleUngroupedGraphic(context) : nullptr;
    if (single == nullptr)
        return;
    m_Clipboard.clear();
    m_Clipboard.setShapeStyle(single->getGraphicStyle());
    commitCopy(context);
}

// Returns the append command without sending it, so the caller decides when it enters the history.
// The copies lie exactly on the originals with offset (0, 0), and the current tool is kept. Null
// when graphics can't be selected or none are on the clipboard.
std::unique_ptr<DocCMD_IF> CopyManagerBase::duplicateSelectionForDrag(DocPresentationContext& context)
{
    ActingContext acting(context);
    copy(context);
    if (!m_IsSetup || !context.canSelectGraphics() || m_Clipboard.numGraphics() == 0)
        return nullptr;
    auto graphics = std::make_unique<ClipboardGraphics>(m_Clipboard.getGraphics());
    return appendCollection(std::move(graphics), PWPosition(0, 0), static_cast<int>(context.getToolId()));
}

// ---- paste ----

void CopyManagerBase::setPasteTarget(DocPresentationContext& context) { m_PasteTarget = locationOf(context, /*valid=*/true); }

void CopyManagerBase::paste(DocPresentationContext& context)
{
    if (!m_IsSetup)
        return;
    // The order matters because one copy may hold several kinds. Whole graphics win over the
    // images and shapes taken out of them, and a shape style is used only when none of these can
    // be pasted. The return keeps graphics mode from falling through to text.
    if (context.canSelectGraphics()) {
        if (m_Clipboard.numGraphics() > 0)
            pasteGraphics(context, false);
        else if (m_Clipboard.numImages() > 0)
            pasteImages(context);
        else if (canPasteShapes(context))
            pasteShapes(context);
        else if (graphicsSelected(context) && m_Clipboard.hasShapeStyle() != 0)
            pasteShapeStyle(context);
        return;
    }
    if (!context.canSelectText())
        return;
    if (m_Clipboard.numContentStreams() > 0) {
        pasteText(context);
    } else if (textSelection(context) != nullptr) {
        // A paragraph style wins over a character style: only one of them is applied.
        if (m_Clipboard.hasParaStyle() != 0)
            pasteParaStyle(context);
        else
            pasteCharStyle(context);
    }
}

// With keepPosition the graphics keep their coordinates and the paste counts are neither read nor
// changed. Otherwise they are shifted by a cascading step, and across documents also onto the
// current spread if they would miss it.
void CopyManagerBase::pasteGraphics(DocPresentationContext& context, bool keepPosition)
{
    ActingContext acting(context);
    if (!canPasteGraphics(context))
        return;
    // Must come before the lookup, because the target is the key of m_PasteCounts.
    setPasteTarget(context);
    int32_t n = 0;
    if (m_HasOwnData && !keepPosition) {
        const auto found = m_PasteCounts.find(m_PasteTarget);
        if (found != m_PasteCounts.end()) {
            n = ++found->second;
        } else {
            // On the page of the copy, the first paste must already move by one step, or it would
            // hide the original: the pastes there get n = 1, 2, 3. On another page nothing is in
            // the way, so they get 0, 1, 2.
            n = m_CopySource == m_PasteTarget ? 1 : 0;
            m_PasteCounts.emplace(m_PasteTarget, n);
        }
    }
    PWPosition offset(0, 0);
    if (!keepPosition) {
        // Only content from a document with another name is moved onto the spread. Within the same
        // document the copied coordinates are kept, even when the spread differs.
        const PWPosition base = m_CopySource.m_DocumentName != m_PasteTarget.m_DocumentName
                                    ? offsetOntoCurrentSpread(context)
                                    : PWPosition(0, 0);
        offset = plus(base, times(n, PasteStep));
    }
    auto graphics = std::make_unique<ClipboardGraphics>(m_Clipboard.getGraphics());
    sendCommand(context, appendCollection(std::move(graphics), offset, static_cast<int>(context.getToolId())));
    context.scrollSelectedGraphicIntoView();
}

// Gives the shift that centres the clipboard's graphics on the current spread, or (0, 0) when they
// already overlap it or either area is unknown. The graphics keep their arrangement, because one
// shift serves them all.
PWPosition CopyManagerBase::offsetOntoCurrentSpread(DocPresentationContext& context)
{
    PageManager* pages = context.getPageManager();
    const int64_t spreadIndex = context.getCurrentSpreadIndex();
    if (pages == nullptr || spreadIndex < 0 || static_cast<std::size_t>(spreadIndex) >= pages->getSpreadCount())
        return PWPosition(0, 0);
    const PWBounds s = pages->getSpread(static_cast<std::size_t>(spreadIndex)).getBounds();
    PWBounds u;
    for (const std::unique_ptr<DE_IF>& graphic : m_Clipboard.getGraphics().graphics()) {
        const PWBounds bounds = shapeBoundsInSpread(*graphic);
        // Graphics without valid bounds are left out of the union. If none has any, u stays
        // invalid and no shift is made.
        if (bounds.valid)
            u.unite(bounds);
    }
    if (!s.valid || !u.valid)
        return PWPosition(0, 0);
    // Each term tests for a gap on one side. With a spread from x = 0 to 600 and graphics from 700
    // to 800, 700 > 600 makes them outside. The comparisons are strict, so areas that merely touch
    // count as overlapping.
    const bool outside = s.origin.y > u.origin.y + u.extents.height || u.origin.y > s.origin.y + s.extents.height ||
                         s.origin.x > u.origin.x + u.extents.width || u.origin.x > s.origin.x + s.extents.width;
    if (!outside)
        return PWPosition(0, 0);
    // With the spread centred at (300, 400) and the graphics at (750, 200), the shift is (-450,
    // 200).
    return PWPosition(s.centre.x - u.centre.x, s.centre.y - u.centre.y);
}

// Numbers the new graphics placed at the current paste target: 0 for the first, then 1, 2 and so
// on. The caller must have called setPasteTarget() and places each graphic n steps from
// m_PasteAnchor.
int32_t CopyManagerBase::nextNewGraphicCount(DocPresentationContext& context, const PWBounds& bounds)
{
    const auto found = m_PasteCounts.find(m_PasteTarget);
    if (found != m_PasteCounts.end())
        return ++found->second;
    // The first graphic at a target also fixes the anchor, so that its own bounds are centred on
    // the page. With a page centre of (300, 400) and extents of 100 by 50, the anchor is (250,
    // 375). Later graphics reuse it whatever their size.
    m_PasteCounts.emplace(m_PasteTarget, 0);
    const PWPosition centre = context.getCurrentPageCentre();
    m_PasteAnchor = PWPosition(centre.x - bounds.extents.width / 2.0, centre.y - bounds.extents.height / 2.0);
    return 0;
}

void CopyManagerBase::pasteImages(DocPresentationContext& context)
{
    if (!canPasteImages(context))
        return;
    setPasteTarget(context);
    // One image with graphics selected replaces the images in the selection. With several images
    // there is no single one to assign, so they become new graphics even over a selection.
    if (m_Clipboard.numImages() == 1 && graphicsSelected(context))
        replaceSelectedImages(context);
    else
        pasteImagesAsNewGraphics(context);
}

void CopyManagerBase::replaceSelectedImages(DocPresentationContext& context)
{
    ActingContext acting(context);
    if (m_Clipboard.numImages() != 1 || !graphicsSelected(context))
        return;
    const ClipboardImages& images = m_Clipboard.getImages();
    if (images.empty() || images.front() == nullptr)
        return;
    // The command gets a clone, so the image stays on the clipboard for further pastes.
    sendCommand(context, std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetImage>>(ImageCopy(images.front()->clone())));
}

void CopyManagerBase::pasteImagesAsNewGraphics(DocPresentationContext& context)
{
    ActingContext acting(context);
    if (m_Clipboard.numImages() == 0)
        return;
    auto collection = std::make_unique<ClipboardGraphics>();
    for (const std::unique_ptr<RenderImage_IF>& image : m_Clipboard.getImages()) {
        if (image == nullptr)
            continue;
        // A PDF keeps its own extents. Other images get a target area relative to the page: a page
        // of 600 by 800 gives about 480 by 640.
        PWExtents target = image->getImageType() == kPDFImage ? image->getExtents() : context.getCurrentPageExtents();
        if (image->getImageType() != kPDFImage)
            target = PWExtents(target.width * kPageFitFactor, target.height * kPageFitFactor);
        std::unique_ptr<DEGraphic> graphic = makeImageDE(image->clone(), target);
        // Counted per image, so several images pasted at once are cascaded as well, at 0, 1, 2
        // steps from the anchor, instead of lying on top of each other.
        const int32_t n = nextNewGraphicCount(context, graphic->getBounds());
        graphic->setLocation(PWLocation(plus(m_PasteAnchor, times(n, PasteStep)), PWOrientation(0)));
        collection->addGraphic(std::move(graphic));
    }
    // Nothing readable: no command, no undo entry, no edit.
    sendCommand(context, appendCollection(std::move(collection), PWPosition(0, 0), static_cast<int>(context.getToolId())));
    // Comes after the command, because it is the command that selects the new graphics.
    context.scrollSelectedGraphicIntoView();
}

void CopyManagerBase::pasteShapes(DocPresentationContext& context)
{
    if (!canPasteShapes(context))
        return;
    setPasteTarget(context);
    // The same choice as for images: one shape over a selection changes the outlines of what is
    // selected, anything else makes new graphics.
    if (graphicsSelected(context) && m_Clipboard.numShapes() == 1)
        setShapeOfSelection(context);
    else
        pasteShapesAsNewGraphics(context);
}

void CopyManagerBase::setShapeOfSelection(DocPresentationContext& context)
{
    ActingContext acting(context);
    if (m_Clipboard.numShapes() != 1 || m_Clipboard.shapes().empty())
        return;
    sendCommand(context, std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetShape>>(
        ShapeCopy(m_Clipboard.shapes().front()->clone())));
}

void CopyManagerBase::pasteShapesAsNewGraphics(DocPresentationContext& context)
{
    ActingContext acting(context);
    if (m_Clipboard.shapes().empty())
        return;
    auto collection = std::make_unique<ClipboardGraphics>();
    for (const std::unique_ptr<PWShape_IF>& shape : m_Clipboard.shapes()) {
        std::unique_ptr<DEGraphic> graphic = makeDefaultShapeDE(shape->clone());
        const PWBounds bounds = graphic->getBounds();
        const int32_t n = nextNewGraphicCount(context, bounds);
        // The bounds, not the outline's origin, sit at the anchor.
        const PWPosition at = plus(m_PasteAnchor, times(n, PasteStep));
        // Subtracting the origin of the bounds puts their corner on the target point. With the
        // target at (250, 375) and bounds starting at (10, 5), the location becomes (240, 370).
        graphic->setLocation(PWLocation(PWPosition(at.x - bounds.origin.x, at.y - bounds.origin.y), PWOrientation(0)));
        collection->addGraphic(std::move(graphic));
    }
    sendCommand(context, appendCollection(std::move(collection), PWPosition(0, 0), static_cast<int>(context.getToolId())));
    context.scrollSelectedGraphicIntoView();
}

void CopyManagerBase::pasteShapeStyle(DocPresentationContext& context)
{
    ActingContext acting(context);
    if (!canPasteShapeStyle(context))
        return;
    sendCommand(context, std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetGraphicStyle>>(m_Clipboard.shapeStyle()));
}

void CopyManagerBase::pasteText(DocPresentationContext& context)
{
    if (!context.canSelectText() || m_Clipboard.numContentStreams() == 0)
        return;
    setPasteTarget(context);
    // With a text selection the text goes into it; without one, each stream gets a frame of its
    // own.
    if (textSelection(context) != nullptr)
        pasteTextIntoSelection(context, false);
    else
        pasteTextAsNewFrames(context);
}

// Replaces the selected range with the clipboard's text, or inserts it at the insertion point.
// Deletion and insertion are gathered in one stream, so that together they form a single entry in
// the history. restyle is handed on to the insert command.
void CopyManagerBase::pasteTextIntoSelection(DocPresentationContext& context, bool restyle)
{
    ActingContext acting(context);
    if (context.getDocument() == nullptr)
        return;
    // What goes in is read first: a pasteboard that yields nothing must not cost the
    // selected text, nor leave an empty step in the history.
    ContentStream text;
    // Several streams are joined in clipboard order with nothing added between them.
    for (const std::unique_ptr<ContentStream_IF>& stream : m_Clipboard.getContentStreams())
        if (stream != nullptr)
            text.insert(text.end(), stream->begin(), stream->end());
    if (text.size() == 0)
        return;
    auto stream = std::make_unique<CommandStreamExecAll>();
    // The deletion has to run before the insertion, and is left out at a bare insertion point. If
    // either step reports failure, the method returns without adding the stream to the history.
    if (textRange(context) &&
        !context.sendStreamStep(*stream,
                                std::make_unique<SelectionCMD_DeleteSelectedText>(
                                    SelectionCMD_DeleteSelectedText::createDocCMD(/*keepFinalSeparator=*/true)),
                                StepKeeping::Keep))
        return;
    // Read before the call below, which moves the text away; after the move its size could no
    // longer be relied on.
    const auto count = static_cast<unsigned long>(text.size());
    // The command takes the items over: a long paste is not copied a second time.
    if (!context.sendStreamStep(
            *stream,
            std::make_unique<SelectionCMD_InsertText>(SelectionCMD_InsertText::createDocCMD(std::move(text), restyle),
                                                      count),
            StepKeeping::Keep))
        return;
    // Fonts are noted as recent only for text from another program, and not when it is restyled.
    // The clipboard's streams are read again because the joined text has been moved into the
    // command.
    if (!m_HasOwnData && !restyle)
        for (const std::unique_ptr<ContentStream_IF>& pasted : m_Clipboard.getContentStreams())
            if (pasted != nullptr)
                FontManagerImpl::instance().addRecentFontsFromText(pasted->begin(), pasted->end());
    addCommand(context, std::move(stream));
}

void CopyManagerBase::pasteTextAsNewFrames(DocPresentationContext& context)
{
    ActingContext acting(context);
    auto collection = std::make_unique<ClipboardGraphics>();
    for (const std::unique_ptr<ContentStream_IF>& text : m_Clipboard.getContentStreams()) {
        // Skipped before a count is taken, so a missing stream leaves no gap in the cascade.
        if (text == nullptr)
            continue;
        std::unique_ptr<DEGraphic> frame = makeDefaultTextDE();
        const int32_t n = nextNewGraphicCount(context, frame->getBounds());
        frame->setLocation(PWLocation(plus(m_PasteAnchor, times(n, PasteStep)), PWOrientation(0)));
        collection->addTextFrameGraphic(std::move(frame), *text);
    }
    // The false leaves the new frames unselected and the text tool becomes current, so that the
    // text can be edited straight away.
    sendCommand(context, appendCollection(std::move(collection), PWPosition(0, 0), kTextToolId, false));
    context.scrollSelectedGraphicIntoView();
}

void CopyManagerBase::pasteGraphicsExtra(DocPresentationContext& context)
{
    // Passes true for keepPosition: the graphics land at the coordinates they were copied from,
    // even on their own page.
    if (canPasteGraphics(context))
        pasteGraphics(context, true);
}

void CopyManagerBase::pasteTextExtra(DocPresentationContext& context)
{
    if (!canPasteText(context))
        return;
    // Passes true for restyle, which is the difference from an ordinary paste into a text
    // selection.
    pasteTextIntoSelection(context, true);
}

void CopyManagerBase::pasteCharStyle(DocPresentationContext& context)
{
    ActingContext acting(context);
    if (!canPasteCharStyle(context))
        return;
    // The styler replaces the whole style of the selected characters, not just the attributes that
    // differ.
    sendCommand(context, DocCMD_StyleCSItems::create(
        CSItemStyler(std::make_unique<CSItemStylerFullStyle>(m_Clipboard.charStyle()))));
}

void CopyManagerBase::pasteParaStyle(DocPresentationContext& context)
{
    ActingContext acting(context);
    if (!canPasteParaStyle(context))
        return;
    // Works without a range too, since canPasteParaStyle() asks only for a text selection.
    sendCommand(context, DocCMD_StyleCSParas::create(CSParaStyler(std::make_unique<CSParaStylerFull>(m_Clipboard.paraStyle()))));
}

} // namespace Q7_NS
