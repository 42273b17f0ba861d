/*
 * Holds the table that gives a window's menu items and shortcuts their titles, keys, enabling
 * rules, check marks and actions. A lookup by tag tries the rows first, then ranges of tags that
 * share a rule, and ends at a neutral row; a lookup by name serves items such as Save that have no
 * tag. The functions of a row read the window, the presentation context and the tag from the
 * WindowCommandScope they are given, so one function can serve a family of items. Document edits
 * are built as commands and sent to a presentation context, while views and panels are changed
 * through their own objects.
 */
#include "ui/window/WindowCommandTable.h"

#include "ui/palettes/QCHUDSpreadGallery.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/services/Program_IF.h"
#include "ui/services/RecentDocuments.h"
#include "ui/services/StandardKeys.h"
#include "ui/services/ViewChoiceSettings.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindow_IF.h"
#include "ui/window/WindowRealEstate.h"
#include "ui/window/HyperlinkUtils.h"
#include "ui/window/LinkEditing.h"
#include "ui/window/LongPaste.h"
#include "ui/window/SpellingPanel.h"
#include "ui/window/WindowArrangements.h"
#include "ui/widgets/InterfaceUtilities.h"
#include "ui/widgets/PWColourPanel.h"

#include "application/q7_application_manager.h"
#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/commands/q7_alignment_commands.h"
#include "core_engine/commands/q7_character_stylers.h"
#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_group_order_commands.h"
#include "core_engine/commands/q7_image_ops.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_page_commands.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/commands/q7_presentation_command_registry.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/layout/q7_portray_options.h"
#include "core_engine/presentation/q7_copy_manager.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_graphic_style_accessor.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/selection/q7_text_style_accessor.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_if.h"

#include <QObject>

#include <algorithm>
#include <climits>
#include <numbers>

namespace Q7_NS {

// ---------------------------------------------------------------- the scope

Document& WindowCommandScope::document() const { return window.document(); }

// The manager is reached through its instance() and not through the window, so the copy and paste
// rows have to hand it the context to work on with each call.
CopyManagerBase& WindowCommandScope::copies() const { return CopyManagerBase::instance(); }

// Goes through pc without a test for null, as do the text selection and master view questions
// below, so a scope has to carry a context before one of these rules runs on it.
std::size_t WindowCommandScope::selectedGraphics() const { return pc->selection().numSelectedGraphics(); }

// True for a bare caret as well as for selected characters; hasTextRange() is the narrower
// question. Rows that insert at the caret or justify paragraphs ask this one, rows that restyle
// characters ask the other.
bool WindowCommandScope::hasTextSelection() const { return pc->selection().getTextSelection() != nullptr; }

bool WindowCommandScope::hasTextRange() const { return pc->selection().hasTextRange(); }

// Read from the body pages even while the master pages are on show, so titles that speak of
// spreads or pages follow the layout of the body in both views.
bool WindowCommandScope::facingPages() const { return document().getBodyPages().isFacingPages(); }

// Compares addresses: the master view is on when the context's page manager is the very object
// that holds the document's master pages. The Master Pages and Body Pages items both take their
// ticks from this one answer, so exactly one of them is on.
bool WindowCommandScope::masterView() const { return pc->getPageManager() == &document().getMasterPages(); }

// Turns the shortcut a row holds into a key sequence at the time it is asked for. The row can stay
// a compile-time constant that way, since it holds just a literal or a standard key code, and the
// translation is looked up while the program runs.
QKeySequence WindowCommandKeys::sequence() const
{
    // A literal text wins over a standard key, so a row that had both would get the text. It goes
    // through tr(), which lets a translation replace the shortcut, for example the "Ctrl+K" of the
    // link item.
    if (text != nullptr)
        return QKeySequence(QObject::tr(text));
    // UnknownKey stands for a row without a shortcut and gives an empty sequence; it is sorted out
    // here before StandardKeys is asked.
    return standard == QKeySequence::UnknownKey ? QKeySequence() : StandardKeys::keys(standard);
}

namespace {

using Scope = WindowCommandScope;
using W = WindowTag;
using P = PresentationCommandId;
using D = DocumentCommandId;

// ---------------------------------------------------------------- shared pieces of the rules

/// Into the history of the window the command came from: the dispatch makes the table's own
/// context the acting one for the whole of a row's perform, so a command sent from a window
/// behind the one in front acts there.
void send(std::unique_ptr<DocCMD_IF> command)
{
    // Without an acting context the command is not sent: the pointer is still owned here, and the
    // command is destroyed on return. The caller gets no word of it, so code that runs outside a
    // row's perform can't count on send() having done something.
    if (DocPresentationContext_IF* context = actingPresentationContext())
        context->sendDocCommand(std::move(command));
}

// Op can't be deduced from the argument, as it appears just inside Op::Value, so a caller has to
// name it, as in sendGraphicOp<GraphicOp_Rotate>(...). The argument is then converted to the value
// type of that operation.
template <class Op>
void sendGraphicOp(const typename Op::Value& value)
{
    send(std::make_unique<SelectionCMD_ModifyGraphics<Op>>(value));
}

// Writes both values, so a tick left from an earlier pass is taken away as well. The third value,
// -1 for a mixed selection, is written by markAttribute().
void setOn(MenuItemState& state, bool on) { state.state = on ? 1 : 0; }

/// A long text for the caret or the selected text goes in piece by piece, the window
/// answering meanwhile; false when the paste is another one, for the copy manager.
bool pastedAsLongText(const Scope& s, bool restyle)
{
    // The window may have no long paste, hence the null test. start() stands last because it
    // begins the work, and it must not do so while the context can select graphics. `restyle` is
    // false for Paste and true for the Text item of Paste Special.
    LongPaste* paste = s.window.longPaste();
    return paste != nullptr && !s.context().canSelectGraphics() && paste->start(s.copies(), restyle);
}

/// The check mark of a character attribute: mixed across the selection, or on when `on`.
void markAttribute(MenuItemState& state, const TextStyleAccessor& summary, uint16_t attribute, bool on)
{
    // Mixed is tested first, since `on` tells the value in the summary and says nothing about a
    // selection with several values. Mixed gives -1; a single value gives 1 or 0 after `on`; a
    // kind that is neither gives 0 even when `on` is true.
    const TextStyleAccessor::AttributeState kind = summary.getAttributeState(attribute);
    state.state = kind == TextStyleAccessor::kMixedValues ? -1 : kind == TextStyleAccessor::kSingleValue && on ? 1 : 0;
}

// Brings the context's accessor up to date and hands it out by reference, not as a copy. A
// reference kept from an earlier call shows the new values after the next one, so take what you
// need from it before you ask again or change the document.
TextStyleAccessor& freshSummary(const Scope& s)
{
    TextStyleAccessor& summary = s.context().getTextStyleAccessor();
    // Without this step the attribute states and styles read by the callers could be those of an
    // earlier selection.
    summary.update();
    return summary;
}

// Picks the source text first and translates it afterwards, so both arguments are untranslated
// texts. The fixed title in the row is just a starting value, which this replaces in both layouts.
void titleBySpreads(const Scope& s, MenuItemState& state, const char* spread, const char* page)
{
    state.title = QObject::tr(s.facingPages() ? spread : page);
}

// ---------------------------------------------------------------- enabled when

bool never(const Scope&) { return false; }
// These rules have the signature that a row's `enabled` expects, so a row can name one of them
// directly instead of wrapping the question in a lambda.
bool textSelection(const Scope& s) { return s.hasTextSelection(); }
bool textRange(const Scope& s) { return s.hasTextRange(); }
bool graphicsSelected(const Scope& s) { return s.selectedGraphics() != 0; }
// Either kind of selection will do, which matches deleteSelection(): it takes a text range first
// and graphics otherwise. A bare caret with no graphics selected leaves Delete and Deselect All
// off.
bool graphicsOrTextRange(const Scope& s) { return s.selectedGraphics() != 0 || s.hasTextRange(); }
// Left to the copy manager, so copying images and the two image flips are enabled by the same
// answer.
bool selectionHasImages(const Scope& s) { return s.copies().selectionHasImages(s.context()); }
// Switches the display-option items off in the preview. They stay on in the other edit modes,
// where their ticks still show the options of the normal view.
bool notPreview(const Scope& s) { return s.context().getEditMode() != DocPresentationContext::kPreview; }
// Kept signed, as it is passed to the document's questions about inserting, moving and deleting;
// spreadIndex() turns it into the unsigned index the commands are built with.
int64_t currentSpread(const Scope& s) { return s.context().getCurrentSpreadIndex(); }

// ---------------------------------------------------------------- the view

/// The display-option bit of the normal view that the item toggles.
int viewOptionBit(int tag) { return WindowRealEstate::displayOptionBitOfTag(tag); }

// One function serves all the display-option items, because the tag in the scope tells which bit
// to look at. The options are taken from the normal view, whatever edit mode the window is in.
void markViewOption(const Scope& s, MenuItemState& state)
{
    // The shift brings the item's bit to the lowest place and the mask drops the rest: for bit 9,
    // options of 0x200 give 1 and options of 0x100 give 0. The bit number has to be smaller than
    // the width of the shifted value, or the shift is undefined.
    setOn(state, (s.context().getPortrayContext(DocPresentationContext::kNormalView).options >> viewOptionBit(s.tag)) & 1u);
}

// The window keeps the choice in the settings for the next start.
void toggleViewOption(const Scope& s) { s.window.realEstate().changePortrayContext(s.tag); }

// The mapping from tag to mode is kept in WindowRealEstate, as are those for the option bits and
// the image qualities. A tag added for a new mode has to be known there for its tick to be right.
int editModeOf(int tag) { return WindowRealEstate::editModeOfTag(tag); }

int imageQualityOf(int tag) { return WindowRealEstate::imageQualityOfTag(tag); }

// Each of the three mode items compares the mode of its own tag with the current one, so the tick
// moves with the mode and the table keeps no state for it.
void markEditMode(const Scope& s, MenuItemState& state) { setOn(state, s.context().getEditMode() == editModeOf(s.tag)); }

void markImageDisplay(const Scope& s, MenuItemState& state)
{
    // While the speed boost draws a moving view fast, no quality is the one shown.
    const PortrayContext& normal = s.context().getPortrayContext(DocPresentationContext::kNormalView);
    // Both signs are needed: simplifiedDrawing set, and the fast-drawing bit among the options.
    // With one of them alone the chosen quality counts as the one on show and keeps its tick.
    const bool boostedPass = normal.simplifiedDrawing && (normal.options & kFastDrawing) != 0;
    // During a boosted pass the quality may match, yet the item stays clear, so for that time all
    // three quality items are without a tick.
    setOn(state, normal.imageDisplayQuality == imageQualityOf(s.tag) && !boostedPass);
}

// The real estate object does the switching, while the row's tick is read from rulersVisible() of
// the organiser; the two have to agree for the item to look right after a click.
void toggleRulers(const Scope& s) { s.window.realEstate().toggleRuler(); }

// The tag travels on unchanged and WindowRealEstate works out what it means, so the three mode
// items can share this action; setImageQuality() does the same for the three image items.
void setEditMode(const Scope& s) { s.window.realEstate().changeEditMode(s.tag); }

void setImageQuality(const Scope& s) { s.window.realEstate().changeImageDisplay(s.tag); }

// The six arrangements differ by tag alone. Another one needs a row and a meaning for its tag in
// windowArrangement(), but no new function here.
void arrangeWindows(const Scope& s) { s.window.realEstate().windowArrangement(s.tag); }

// ---------------------------------------------------------------- links

void markAddLink(const Scope& s, MenuItemState& state)
{
    // The title for a selection without links is set first and replaced when there are some. The
    // count is of different URLs: two links to the same address give "Edit Link...", links to two
    // addresses give "Edit Links...".
    state.title = QObject::tr("Add Link...");
    if (PWHyperlinkUtils::selectionHasHyperlinks(s.context()))
        state.title = PWHyperlinkUtils::numberOfSelectedUniqueURLs(s.context()) <= 1 ? QObject::tr("Edit Link...")
                                                                                   : QObject::tr("Edit Links...");
}

// Accepts the kinds from LinkTargetWeb to LinkTargetOther, a block of enumerators that has to stay
// together. The answer enables the Test Link item and also keeps markTestLink() from indexing its
// titles with a kind outside the block.
bool linkTargetKnown(const Scope& s)
{
    const int kind = PWHyperlinkUtils::selectedLinkTargetType(s.context());
    return kind >= PWHyperlinkUtils::LinkTargetWeb && kind <= PWHyperlinkUtils::LinkTargetOther;
}

void markTestLink(const Scope& s, MenuItemState& state)
{
    // Indexed by the link kind itself, without an offset, so the five texts must follow the order
    // of the kinds, with LinkTargetWeb at 0. A kind added between Web and Other needs its title at
    // the same place here.
    static const char* const kTitles[] = {"Open Link in Browser", "Go to Linked Document Page", "Open in Mail App",
                                          "Open Linked File", "Test Custom Link"};
    const int kind = PWHyperlinkUtils::selectedLinkTargetType(s.context());
    // The kind is checked before it is used as an index, because kinds outside the known block
    // have no title in the array and get the neutral one instead.
    state.title = linkTargetKnown(s) ? QObject::tr(kTitles[kind]) : QObject::tr("Test Link");
}

// ---------------------------------------------------------------- spelling

bool spellingAvailable(const Scope&) { return DesktopSpelling::instance().available(); }

/// Without a dictionary the spelling items stay off and say why.
void markSpelling(const Scope& s, MenuItemState& state)
{
    // Looks up the item's own row for its plain title and adds the reason in brackets, so "Check
    // Next" is followed by " (", the reason and ")". With a dictionary the title is not touched. A
    // row that uses this needs both a tag and a title, since the lookup goes by the tag.
    if (!spellingAvailable(s))
        state.title = QObject::tr(windowCommandRow(s.tag).title) + QStringLiteral(" (") +
                      DesktopSpelling::instance().unavailableReason() + QStringLiteral(")");
}

// `findNext` tells two menu items apart: Check Document Now passes false, Check Next passes true.
// The controller belongs to DesktopSpelling and not to the window, so it has to be told which
// context to work on.
void checkSpelling(const Scope& s, bool findNext)
{
    DesktopSpelling::instance().controller().checkSpelling(s.pc, findNext);
}

// ---------------------------------------------------------------- pages and spreads

void insertSpread(unsigned long at, long pages)
{
    // Inserts one spread of `pages` pages at index `at`; an index equal to the spread count
    // appends. The position goes in twice, once for the command on the document and once for the
    // selection wrapper around it, and the two must agree.
    send(std::make_unique<SelectionCMD_InsertSpreads>(SelectionCMD_InsertSpreads::createDocCMD(0, 1, at, pages), at, 0));
}

// A negative index would turn into a very large number here, so the commands built on this value
// rely on the row's enabled rule having accepted the signed index first.
unsigned long spreadIndex(const Scope& s) { return static_cast<unsigned long>(currentSpread(s)); }
// Counts the body spreads, also while the master pages are on show. As spread indices start at 0,
// the count is also the position just behind the last spread.
unsigned long spreadCount(const Scope& s) { return static_cast<unsigned long>(s.document().getBodyPages().getSpreadCount()); }
// The size of a newly added spread: two pages with facing pages, one otherwise. Add Single Page at
// End passes 1 itself, whatever the layout.
long pagesPerSpread(const Scope& s) { return s.facingPages() ? 2 : 1; }

// Both places are spread indices: moving spread 2 down passes 2 and 3, moving it up passes 2 and
// 1. The document command and its wrapper get the same pair.
void moveSpread(unsigned long from, unsigned long to)
{
    send(std::make_unique<SelectionCMD_MoveSpread>(SelectionCMD_MoveSpread::createDocCMD(0, from, to), from, to, 0));
}

// The document is a parameter because the command is built from it as well as from the index.
// Removing the current spread and removing the last single page both end here.
void deleteSpread(Document& document, unsigned long index)
{
    send(std::make_unique<SelectionCMD_DeleteBodySpread>(SelectionCMD_DeleteBodySpread::createDocCMD(document, index),
                                                          index));
}

void markRemoveSpread(const Scope& s, MenuItemState& state)
{
    const PageManager& body = s.document().getBodyPages();
    // With facing pages the first page stands alone and the others pair up, so an even page count
    // leaves one page over at the end. Four pages make 1, 2-3 and 4: with spread index 2 current,
    // 3 - 1 equals 2 and 4 is even, so the title names a single page. The cast keeps the
    // subtraction signed, like the index.
    const bool lastSingle =
        currentSpread(s) == static_cast<int64_t>(body.getSpreadCount()) - 1 && body.getPageCount() % 2 == 0;
    // Single-page layout is sorted out first, as the parity test above means nothing there: with
    // four single pages, the last one would otherwise be taken for half a spread.
    state.title = !s.facingPages() ? QObject::tr("Remove Current Page")
                  : lastSingle     ? QObject::tr("Remove Current Single Page")
                                   : QObject::tr("Remove Current Spread");
}

/// Items of facing pages only: hidden, and titled only, with single pages.
void showWithFacingPages(const Scope& s, MenuItemState& state, const char* title)
{
    // A null title leaves the title as it is, which the two items that convert the last page or
    // spread make use of.
    if (s.facingPages() && title != nullptr)
        state.title = QObject::tr(title);
    // Written in both layouts, so an item that was hidden comes back when the document changes to
    // facing pages.
    state.hidden = !s.facingPages();
}

void removeAllButFirst(const Scope& s)
{
    // Works on body spreads and not on pages; the first page survives because it makes up spread 0
    // by itself.
    const unsigned long n = spreadCount(s);
    // With one spread there is nothing to remove. The test also keeps n - 1 from wrapping round to
    // a huge number when the count is 0.
    if (n <= 1)
        return;
    // The selection is cleared first, because it may lie on a spread that is about to go. If no
    // stream is built afterwards, the selection is gone all the same.
    s.context().selection().clearSelection(true);
    // Starts at spread 1, so spread 0 stays: with five spreads the call gets 1 and 4. The removals
    // come back as one stream and are handed over in a single call; on a null stream nothing is
    // sent.
    if (std::unique_ptr<PageCommandStream> stream = deleteBodySpreads(s.document(), 1, n - 1))
        s.context().sendDocCommand(std::unique_ptr<DocCMDStream_IF>(std::move(stream)));
}

// ---------------------------------------------------------------- arranging

void order(long operation) { send(std::make_unique<SelectionCMD_OrderGraphics>(createOrderGraphicsDocCMD(operation))); }

// One action for the six align items: the distance of the item's tag from AlignLeft gives the
// mode.
void align(const Scope& s)
{
    // Left, centre, right, top, middle and bottom in the order of their tags.
    static const int kCodes[] = {kAlignModeLeft, kAlignModeHCentre, kAlignModeRight,
                                 kAlignModeTop,  kAlignModeVMiddle, kAlignModeBottom};
    // AlignTop lies three places after AlignLeft and so gives kAlignModeTop. This holds as long as
    // the six tags are consecutive and in the order of the array. Another tag would read outside
    // the array, so no row but these six may use this action.
    const int code = kCodes[s.tag - static_cast<int>(W::AlignLeft)];
    send(std::make_unique<SelectionCMD_AlignGraphics>(createAlignSelectedGraphicsCMD(code)));
}

// The distribute rows pass their mode directly instead of deriving it from the tag, so their tags
// need no particular order. The mode constants are the ones used for aligning and name the edge or
// centre that is spread out evenly.
void distribute(int code)
{
    send(std::make_unique<SelectionCMD_DistributeGraphics>(createDistributeSelectedGraphicsCMD(code)));
}

// Distributing evens out the gaps between neighbours, and two graphics have just one gap, so three
// is the smallest number that makes sense.
bool threeGraphics(const Scope& s) { return s.selectedGraphics() >= 3; }

/// The images of the selected graphics flipped all alike: they all turn back; otherwise they
/// all end up flipped.
void flipImages(const Scope& s, bool horizontal)
{
    // The rows are enabled by the copy manager's answer about images, which is a different
    // question from this one. Without selected graphics there is no shared state to read and
    // nothing for the command to change.
    if (s.selectedGraphics() == 0)
        return;
    // Starts as false, so if the accessor leaves it alone the images count as not flipped.
    bool flipped = false;
    // The result tells whether the images agree, and the state they share comes back through
    // `flipped`, which has a meaning just when the result is true.
    const bool shared = horizontal ? GraphicStyleAccessor::getImageHorizFlip(s.context().selection(), flipped)
                                   : GraphicStyleAccessor::getImageVertFlip(s.context().selection(), flipped);
    // All flipped gives false, all unflipped gives true, and a mixed selection gives true whatever
    // `flipped` holds. The command sets this state outright, so a second use on a mixed selection
    // turns all the images back; GraphicOp_Flip, used for whole graphics, is given a direction
    // instead.
    const bool value = !(shared && flipped);
    if (horizontal)
        sendGraphicOp<GraphicOp_SetImageHFlip>(value);
    else
        sendGraphicOp<GraphicOp_SetImageVFlip>(value);
}

// ---------------------------------------------------------------- text

void deleteSelection(const Scope& s)
{
    // Selected text goes before selected graphics. A bare caret is no range, so it falls through
    // to the graphics, and with neither of them nothing is sent. The false passed for text does
    // not ask to keep the final separator, unlike the true in insertPlaceholderText().
    const TextSelection* text = s.context().selection().getTextSelection();
    if (text != nullptr && text->isRange())
        send(std::make_unique<SelectionCMD_DeleteSelectedText>(SelectionCMD_DeleteSelectedText::createDocCMD(false)));
    else if (s.selectedGraphics() != 0)
        send(std::make_unique<SelectionCMD_DeleteGraphics>(createDeleteSelectedGraphicsCMD()));
}

// Bold and italic are properties of the font in use rather than flags of the item style, so the
// answer comes from the face itself.
bool summaryFontIs(const TextStyleAccessor& summary, bool bold)
{
    // The font can be null, and then the answer is no for both faces; boldOrItalic() turns that no
    // into a wish to switch the face on.
    const Font_IF* font = summary.getItemStyle().font.font;
    return font != nullptr && (bold ? font->isBold() : font->isItalic());
}

// The summary is refreshed before its font is read. The other way round, the attribute state and
// the face could belong to different selections; markItalic() and markUnderline() keep the same
// order.
void markBold(const Scope& s, MenuItemState& state)
{
    const TextStyleAccessor& summary = freshSummary(s);
    markAttribute(state, summary, TextStyleAccessor::kBold, summaryFontIs(summary, true));
}

void markItalic(const Scope& s, MenuItemState& state)
{
    const TextStyleAccessor& summary = freshSummary(s);
    markAttribute(state, summary, TextStyleAccessor::kItalic, summaryFontIs(summary, false));
}

// Underline is a flag of the item style, so no font has to be asked and a missing font makes no
// difference here.
void markUnderline(const Scope& s, MenuItemState& state)
{
    const TextStyleAccessor& summary = freshSummary(s);
    markAttribute(state, summary, TextStyleAccessor::kUnderline, summary.getItemStyle().underline);
}

/// Bold or italic on or off over the selection; fonts without the face are named in an alert,
/// and nothing changes when none has it.
void boldOrItalic(const Scope& s, bool bold)
{
    // Repeats the enabled rule of the two rows, so a call without selected characters ends before
    // the summary is read or an alert can open.
    if (!s.hasTextRange())
        return;
    TextStyleAccessor& summary = freshSummary(s);
    // The whole range gets one value, the opposite of what the summary font has: from bold text
    // comes false. It is worked out before a command is sent, while the summary still describes
    // the selection as it was.
    const bool wanted = !summaryFontIs(summary, bold);
    QString message;
    // The number has three cases below: 0 sends no command, 2 sends the change without an alert,
    // and any other value does both, changing the text and showing the message. The fonts asked
    // about are those of the summary, so it has to be fresh.
    const int can = bold ? reportUnavailableBoldFonts(summary.getFonts(), wanted, message)
                         : reportUnavailableItalicFonts(summary.getFonts(), wanted, message);
    // Two separate calls are needed because the styler is a template argument, fixed when the code
    // is compiled, and can't be picked by `bold` while the program runs.
    if (can != 0) {
        if (bold)
            send(std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetFontBoldState>>(wanted));
        else
            send(std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetFontItalicState>>(wanted));
    }
    // The change has already been sent when the alert opens, so the text is altered while the
    // message is being read. An empty message opens no alert.
    if (can != 2 && !message.isEmpty())
        s.commands.dialogs().alert(QObject::tr("Unable to convert:"), message);
}

void insertPlaceholderText(const Scope& s)
{
    // A caret will do, as the text can go in there; without a text selection there is no place for
    // it.
    if (!s.hasTextSelection())
        return;
    Document& doc = s.document();
    // Collects up to two steps, so deleting the selected text and inserting the new text reach the
    // context as one stream and not as two commands.
    auto stream = std::make_unique<CommandStreamExecAll>();
    // Selected text is deleted before the insertion, which is given no position of its own, so the
    // order of the steps matters. With a bare caret the && stops before a delete command is even
    // built. If the step fails, the function ends without sending the stream.
    if (s.hasTextRange() &&
        !doc.executeStreamStep(*stream,
                               std::make_unique<SelectionCMD_DeleteSelectedText>(
                                   SelectionCMD_DeleteSelectedText::createDocCMD(/*keepFinalSeparator=*/true)),
                               StepKeeping::Keep))
        return;
    // When the insertion can't be carried out the stream is dropped here too, so sendDocCommand()
    // gets the finished sequence or is not called at all.
    if (!doc.executeStreamStep(*stream, std::make_unique<SelectionCMD_InsertTestText>(), StepKeeping::Keep))
        return;
    s.context().sendDocCommand(std::unique_ptr<DocCMDStream_IF>(std::move(stream)));
}

// An inch has 72 points and 25.4 millimetres, and 72 / 25.4 is 2.8346... The base size in the item
// style is thus in millimetres, while the menu counts in points.
constexpr double kPointsPerMillimetre = 2.834645669291339;

void markPointSize(const Scope& s, MenuItemState& state)
{
    const TextStyleAccessor& summary = freshSummary(s);
    // The detour through float drops the digits beyond its precision, which converting from
    // millimetres leaves behind: about 4.2333 mm comes out at 12 points, or so near that the
    // tolerance below covers the rest.
    const auto points =
        static_cast<double>(static_cast<float>(summary.getItemStyle().font.base_size * kPointsPerMillimetre));
    // The tag carries the size: kPointSizeTagBase + 12 is the item for 12 points, so no table from
    // tags to sizes is needed.
    const double size = s.tag - kPointSizeTagBase;
    const bool uniform = summary.getAttributeState(TextStyleAccessor::kFontSize) == TextStyleAccessor::kSingleValue;
    // The tolerance is 0.05 on either side: 12.04 points tick the 12 item, 12.1 points tick none.
    // As the items are whole points, two of them can't be on at once. A selection with several
    // sizes ticks none.
    setOn(state, uniform && points > size - 0.05 && points < size + 0.05);
}

// Passes points and leaves the conversion to the styler. Since the size is just the distance of
// the tag from its base, this also serves sizes that have a tag in the range but no menu item.
void setPointSize(const Scope& s)
{
    send(std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontSizer>>(static_cast<double>(s.tag - kPointSizeTagBase)));
}

/// The justification items check the one the paragraph has, when the selection has one.
void markJustification(const Scope& s, MenuItemState& state)
{
    // Cleared first, so the early return for a selection with several justifications leaves the
    // item without a tick.
    setOn(state, false);
    const TextStyleAccessor& summary = freshSummary(s);
    if (summary.getAttributeState(TextStyleAccessor::kJustification) != TextStyleAccessor::kSingleValue)
        return;
    // The item of each justification, from left ragged to justified with the last line centred.
    static const D kItems[] = {D::JustifyLeft,         D::JustifyRight,           D::JustifyCentre,
                               D::JustifyFull,         D::JustifyLastLineLeft,    D::JustifyLastLineRight,
                               D::JustifyLastLineCentred};
    // The stored number is an index into kItems, whose order differs from that of the menu: 3
    // gives JustifyFull and 6 gives JustifyLastLineCentred. The array has to stay in step with the
    // values of justification_type.
    const int32_t justification = summary.getParaStyle().layout.justification_type;
    // The index is used just for 1 to 6. Zero and numbers outside the array count as left, which
    // keeps the access within the seven entries.
    const D item = justification >= 1 && justification <= 6 ? kItems[justification] : D::JustifyLeft;
    // The menu rows of the seven justifications share this function, and the one whose tag was
    // found gets the tick.
    setOn(state, s.tag == static_cast<int>(item));
}

// ---------------------------------------------------------------- the engine's commands

void runPresentationCommand(const Scope& s)
{
    // The tag picks a prototype and a clone of it is run, so the registered one stays as it is for
    // the next use. A tag without a prototype does nothing, which lets a range rule cover tags
    // that have no command.
    if (const PresCMD* prototype = presentationCommandPrototypes().find(s.tag))
        s.context().runPresentationCommand(prototype->clone());
}

void runDocumentCommand(const Scope& s)
{
    // Document commands come from a builder function rather than from a prototype, because the
    // builder is given the context to make the command from.
    const DocumentCommandBuilder* build = documentCommandBuilders().find(s.tag);
    // An entry can be missing, or be there without a function to call, so both are tested before
    // the call.
    if (build == nullptr || !*build)
        return;
    // The builder may return null, and then nothing is sent.
    if (std::unique_ptr<DocCMD_IF> command = (*build)(s.context()))
        s.context().sendDocCommand(std::move(command));
}

bool canSelectShapes(const Scope& s)
{
    // Both parts are needed: the context must allow graphics to be selected, which is the opposite
    // of what pastedAsLongText() wants, and the current page must hold an item. Select All and its
    // neighbours are therefore off on an empty page.
    return s.context().canSelectGraphics() && s.context().getCurrentPageItemCount() != 0;
}

// ---------------------------------------------------------------- the program's panels

void markInspectors(const Scope&, MenuItemState& state)
{
    // The title names what a click would do, so it is worked out from the panel's present state.
    // The & marks the letter for keyboard access and stands before the same letter in both texts,
    // so the key stays the same when the title changes.
    state.title = QCInspectorControllerSingleton::sharedInstance().isVisible() ? QObject::tr("Hide I&nspectors")
                                                                               : QObject::tr("Show I&nspectors");
}

void markThumbnails(const Scope&, MenuItemState& state)
{
    // Asks the gallery itself, so the table holds no copy of its visibility that could go stale
    // when the gallery is shown or hidden by other means.
    state.title = QCHUDSpreadGallerySingleton::sharedInstance().isVisible() ? QObject::tr("Hide T&humbnails")
                                                                            : QObject::tr("Show T&humbnails");
}

// Lets the rows and the macros below name the flag without its class.
constexpr unsigned kAnyTime = WindowCommandRow::kAnyTime;

// The row's tick and its toggle both read this key with a default of true. With nothing stored the
// item is ticked and the first click stores false; a different default in the toggle would make
// that first click store true and seem to do nothing.
constexpr const char* kSpeedBoostKey = "EnableSpeedBoost";

// ---------------------------------------------------------------- the program's documents

/// The program's controller; a window made on its own (in tests) has none, and shows the
/// program's items disabled.
Program_IF* program() { return Program_IF::instance(); }
// Many row actions below call through program() with no test of their own, so such a row has to
// use this rule, or one that includes the same null test, to be enabled just when there is a
// controller.
bool programRuns(const Scope&) { return program() != nullptr; }

void markAppearance(const Scope& s, MenuItemState& state)
{
    // The null test comes first: without a controller the item is left without a tick and nothing
    // is called.
    setOn(state, program() != nullptr && program()->appearanceTicked(s.tag));
}

/// The help page each help item opens.
int helpPageOf(int tag)
{
    // Release Notes has no case of its own and gets the default, 2006, as would a tag added
    // without a case. A new help item therefore needs a line here as well as a row.
    switch (static_cast<W>(tag)) {
    case W::HelpGettingStarted: return 4000;
    case W::HelpRapidStartGuide: return 2003;
    case W::HelpKeyboardShortcuts: return 2001;
    case W::HelpMouseActions: return 2002;
    case W::HelpWhatsNew: return 2005;
    default: return 2006;
    }
}

// Makes a row whose action is a single call on the program without arguments; `action` is pasted
// in as the name of the member function. The lambda captures nothing, which lets the row be a
// constant. The designators must stay in the order in which the row's fields are declared.
#define PW_PROGRAM_ROW(tagName, menuKey, itemTitle, action)                                                            \
    WindowCommandRow                                                                                                   \
    {                                                                                                                  \
        .tag = W::tagName, .menu = menuKey, .title = itemTitle, .enabled = programRuns,                                 \
        .perform = [](const Scope&) { program()->action(); }, .flags = kAnyTime                                        \
    }
// The help items share one action, which finds the page from the tag in the scope, so the rows
// differ just in tag and title.
#define PW_HELP_ROW(tagName, itemTitle)                                                                                \
    WindowCommandRow                                                                                                   \
    {                                                                                                                  \
        .tag = W::tagName, .menu = "help", .title = itemTitle, .enabled = programRuns,                                  \
        .perform = [](const Scope& s) { program()->openHelpPageForTag(helpPageOf(s.tag)); }, .flags = kAnyTime         \
    }
// Works like the help rows but with a tick. The tick and the action both pass the tag on, so what
// an appearance tag means is decided by the program and not by this table.
#define PW_APPEARANCE_ROW(tagName, itemTitle)                                                                          \
    WindowCommandRow                                                                                                   \
    {                                                                                                                  \
        .tag = W::tagName, .menu = "appearance", .title = itemTitle, .enabled = programRuns, .state = markAppearance,   \
        .perform = [](const Scope& s) { program()->setAppearanceForTag(s.tag); }, .flags = kAnyTime                    \
    }

// The number is used twice: PW_POINT_SIZE(12) gets the tag pointSizeTag(12) and, through #points,
// the title "12 pt", so tag and title can't drift apart. The argument has to be a plain number,
// because # puts it into the title just as it is written.
#define PW_POINT_SIZE(points)                                                                                          \
    WindowCommandRow                                                                                                   \
    {                                                                                                                  \
        .tag = pointSizeTag(points), .menu = "size", .title = #points " pt", .enabled = textRange,                     \
        .state = markPointSize, .perform = setPointSize                                                                \
    }

// A line gives the menu's key, the key of the menu it sits in (null at the top level), its title
// and a tag for the menu itself. Rows in kRows name their menu by the same key, so a key has to be
// changed in both tables. The tag of Page/Spread has a row near the end of kRows, which supplies
// its enabling rule and its title.
constexpr WindowMenuRow kMenus[] = {
    {"file", nullptr, "&File", {}},
    {"edit", nullptr, "&Edit", {}},
    {"copy-special", "edit", "Copy Special", {}},
    {"paste-special", "edit", "Paste Special", {}},
    {"spelling", "edit", "Spelling", {}},
    {"view", nullptr, "&View", {}},
    {"arrange-windows", "view", "Arrange Windows", {}},
    {"page", nullptr, "&Page", {}},
    {"page-spread", "page", "Page/Spread", W::PageOrSpreadMenu},
    {"arrange", nullptr, "&Arrange", {}},
    {"align", "arrange", "Align", {}},
    {"distribute", "arrange", "Distribute", {}},
    {"text", nullptr, "&Text", {}},
    {"size", "text", "Size", {}},
    {"recent", "file", "Open Recen&t", W::RecentDocumentsMenu},
    {"appearance", "view", "A&ppearance", W::AppearanceMenu},
    {"window", nullptr, "&Window", {}},
    {"help", nullptr, "&Help", {}},
};

// The rows in the order of the menus; rows without a menu at the end.
constexpr WindowCommandRow kRows[] = {
    // ---- File
    {.tag = W::NewDocument, .menu = "file", .title = "&New...", .keys = QKeySequence::New, .enabled = programRuns,
     .perform = [](const Scope&) { program()->newDocument(); }, .flags = kAnyTime},
    {.tag = W::OpenDocument, .menu = "file", .title = "&Open...", .keys = QKeySequence::Open, .enabled = programRuns,
     .perform = [](const Scope&) { program()->openDocument(); }, .flags = kAnyTime},
    // The recent documents themselves are put above this item as the menu opens.
    {.tag = W::ClearRecentDocuments, .menu = "recent", .title = "&Clear Menu",
     .enabled = [](const Scope&) { return program() != nullptr && !program()->recentDocuments().documents().isEmpty(); },
     .perform = [](const Scope&) { program()->clearRecentDocuments(); }, .flags = kAnyTime},
    {.tag = kSeparator, .menu = "file"},
    {.menu = "file", .title = "&Save", .keys = QKeySequence::Save,
     .perform = [](const Scope& s) { s.commands.save(QString()); }, .flags = kAnyTime, .name = "save",
     .tip = "Save the document"},
    {.menu = "file", .title = "Save &As...", .keys = QKeySequence::SaveAs,
     .perform = [](const Scope& s) { s.commands.saveAs(); }, .flags = kAnyTime, .name = "save-as"},
    {.tag = W::SaveAllDocuments, .menu = "file", .title = "Sa&ve All",
     .enabled = [](const Scope&) { return program() != nullptr && program()->anyDocumentEdited(); },
     .perform = [](const Scope&) { program()->saveAllDocuments(); }, .flags = kAnyTime},
    {.tag = kSeparator, .menu = "file"},
    {.tag = W::InsertTextFromFile, .menu = "file", .title = "Insert Te&xt from File...",
     .perform = [](const Scope& s) { s.commands.insertTextFromFile(); }},
    {.tag = W::InsertImageFromFile, .menu = "file", .title = "Insert I&mage from File...",
     .perform = [](const Scope& s) { s.commands.insertImageFromFile(false); }},
    {.tag = W::InsertGraphicFromFile, .menu = "file", .title = "Insert PDF or EPS &Graphic from File...",
     .perform = [](const Scope& s) { s.commands.insertImageFromFile(true); }},
    {.tag = kSeparator, .menu = "file"},
    {.menu = "file", .title = "&Export as PDF...", .keys = "Ctrl+E",
     .perform = [](const Scope& s) { s.commands.exportPDF(DocumentFileCommands_IF::kPDFPages, QString()); }, .flags = kAnyTime, .name = "export-pdf"},
    {.menu = "file", .title = "Export Rea&der Spreads as PDF...",
     .perform = [](const Scope& s) { s.commands.exportPDF(DocumentFileCommands_IF::kPDFReaderSpreads, QString()); }, .flags = kAnyTime, .name = "export-spreads"},
    {.menu = "file", .title = "Export &Booklet as PDF...",
     .perform = [](const Scope& s) { s.commands.exportPDF(DocumentFileCommands_IF::kPDFBooklet, QString()); }, .flags = kAnyTime, .name = "export-booklet"},
    {.tag = W::ExportFlowToRTF, .menu = "file", .title = "Export Text as &RTF...", .enabled = textSelection,
     .perform = [](const Scope& s) { s.commands.exportFlow(false, QString()); }},
    {.tag = W::ExportFlowToEPub, .menu = "file", .title = "Export Text as EP&UB...", .enabled = textSelection,
     .perform = [](const Scope& s) { s.commands.exportFlow(true, QString()); }},
    {.tag = kSeparator, .menu = "file"},
    {.menu = "file", .title = "&Print...", .keys = QKeySequence::Print,
     .perform = [](const Scope& s) { s.commands.print(); }, .flags = kAnyTime, .name = "print",
     .tip = "Print the document"},
    {.tag = kSeparator, .menu = "file"},
    {.menu = "file", .title = "&Close", .keys = QKeySequence::Close,
     .perform = [](const Scope& s) { s.window.windowWidget().close(); }, .flags = kAnyTime, .name = "close"},
    {.tag = W::CloseAllDocuments, .menu = "file", .title = "Close A&ll",
     .enabled = [](const Scope&) { return program() != nullptr && program()->anyDocumentOpen(); },
     .perform = [](const Scope&) { program()->closeAllDocuments(); }, .flags = kAnyTime},
    {.tag = kSeparator, .menu = "file"},
    {.tag = W::Quit, .menu = "file", .title = "&Quit", .keys = QKeySequence::Quit, .enabled = programRuns,
     .perform = [](const Scope&) { program()->quit(); }, .flags = kAnyTime},

    // ---- Edit
    {.tag = W::Undo, .menu = "edit", .title = "&Undo", .keys = QKeySequence::Undo,
     .enabled = [](const Scope& s) { return s.document().getUndoCount() != 0; },
     .perform = [](const Scope& s) { s.document().undo(); }},
    {.tag = W::Redo, .menu = "edit", .title = "&Redo", .keys = "Ctrl+Shift+Z",
     .enabled = [](const Scope& s) { return s.document().getRedoCount() != 0; },
     .perform = [](const Scope& s) { s.document().redo(); }},
    {.tag = kSeparator, .menu = "edit"},
    {.tag = W::Cut, .menu = "edit", .title = "Cu&t", .keys = QKeySequence::Cut,
     .enabled = [](const Scope& s) { return s.copies().canCut(s.context()); },
     .perform = [](const Scope& s) { s.copies().cut(s.context()); }, .tip = "Cut to Clipboard"},
    {.tag = W::Copy, .menu = "edit", .title = "&Copy", .keys = QKeySequence::Copy,
     .enabled = [](const Scope& s) { return s.copies().canCopy(s.context()); },
     .perform = [](const Scope& s) { s.copies().copy(s.context()); }, .tip = "Copy to Clipboard"},
    {.tag = W::Paste, .menu = "edit", .title = "&Paste", .keys = QKeySequence::Paste,
     .enabled = [](const Scope& s) { return s.copies().canPaste(s.context()); },
     .perform = [](const Scope& s) {
         // When this call returns true the long paste has already started, so the ordinary paste
         // runs just in the other case; running both would put the text in twice.
         if (!pastedAsLongText(s, /*restyle=*/false))
             s.copies().paste(s.context());
     }, .tip = "Paste from Clipboard"},
    {.tag = W::Duplicate, .menu = "edit", .title = "&Duplicate", .keys = "Ctrl+D",
     .enabled = [](const Scope& s) { return s.copies().canDuplicate(s.context()); },
     .perform = [](const Scope& s) { s.copies().duplicate(s.context()); }},
    {.tag = W::DeleteSelection, .menu = "edit", .title = "De&lete", .enabled = graphicsOrTextRange,
     .perform = deleteSelection},
    {.tag = W::CopyImages, .menu = "copy-special", .title = "Images", .enabled = selectionHasImages,
     .perform = [](const Scope& s) { s.copies().copyImages(s.context()); }},
    {.tag = W::CopyShapes, .menu = "copy-special", .title = "Shapes",
     .enabled = [](const Scope& s) { return s.copies().canCopyShapes(s.context()); },
     .perform = [](const Scope& s) { s.copies().copyShapes(s.context()); }},
    {.tag = W::CopyCharStyle, .menu = "copy-special", .title = "Character Style",
     .enabled = [](const Scope& s) { return s.copies().canCopyCharStyle(s.context()); },
     .perform = [](const Scope& s) { s.copies().copyCharStyle(s.context()); }},
    {.tag = W::CopyParaStyle, .menu = "copy-special", .title = "Paragraph Style",
     .enabled = [](const Scope& s) { return s.copies().canCopyParaStyle(s.context()); },
     .perform = [](const Scope& s) { s.copies().copyParaStyle(s.context()); }},
    {.tag = W::CopyShapeStyle, .menu = "copy-special", .title = "Shape Style",
     .enabled = [](const Scope& s) { return s.copies().canCopyShapeStyle(s.context()); },
     .perform = [](const Scope& s) { s.copies().copyShapeStyle(s.context()); }},
    {.tag = W::PasteGraphics, .menu = "paste-special", .title = "Graphics",
     .enabled = [](const Scope& s) { return s.copies().canPasteGraphics(s.context()); },
     .perform = [](const Scope& s) { s.copies().pasteGraphicsExtra(s.context()); }},
    {.tag = W::PasteText, .menu = "paste-special", .title = "Text",
     .enabled = [](const Scope& s) { return s.copies().canPasteText(s.context()); },
     .perform = [](const Scope& s) {
         // The same fork as for Paste, but with restyle set, and with pasteTextExtra() as the way
         // taken when the long paste does not take the text.
         if (!pastedAsLongText(s, /*restyle=*/true))
             s.copies().pasteTextExtra(s.context());
     }},
    {.tag = W::PasteImages, .menu = "paste-special", .title = "Images",
     .enabled = [](const Scope& s) { return s.copies().canPasteImages(s.context()); },
     .perform = [](const Scope& s) { s.copies().pasteImages(s.context()); }},
    {.tag = W::PasteShapes, .menu = "paste-special", .title = "Shapes",
     .enabled = [](const Scope& s) { return s.copies().canPasteShapes(s.context()); },
     .perform = [](const Scope& s) { s.copies().pasteShapes(s.context()); }},
    {.tag = W::PasteCharStyle, .menu = "paste-special", .title = "Character Style",
     .enabled = [](const Scope& s) { return s.copies().canPasteCharStyle(s.context()); },
     .perform = [](const Scope& s) { s.copies().pasteCharStyle(s.context()); }},
    {.tag = W::PasteParaStyle, .menu = "paste-special", .title = "Paragraph Style",
     .enabled = [](const Scope& s) { return s.copies().canPasteParaStyle(s.context()); },
     .perform = [](const Scope& s) { s.copies().pasteParaStyle(s.context()); }},
    {.tag = W::PasteShapeStyle, .menu = "paste-special", .title = "Shape Style",
     .enabled = [](const Scope& s) { return s.copies().canPasteShapeStyle(s.context()); },
     .perform = [](const Scope& s) { s.copies().pasteShapeStyle(s.context()); }},
    {.tag = kSeparator, .menu = "edit"},
    {.tag = P::SelectAllShapesOnCanvas, .menu = "edit", .title = "Select &All", .keys = QKeySequence::SelectAll,
     .enabled = canSelectShapes, .perform = runPresentationCommand},
    {.tag = P::SelectInverseShapesOnCanvas, .menu = "edit", .title = "Select Inverse", .enabled = canSelectShapes,
     .perform = runPresentationCommand},
    {.tag = P::SelectNextShapeOnCanvas, .menu = "edit", .title = "Select Next", .enabled = canSelectShapes,
     .perform = runPresentationCommand},
    {.tag = P::SelectPrevShapeOnCanvas, .menu = "edit", .title = "Select Previous", .enabled = canSelectShapes,
     .perform = runPresentationCommand},
    {.tag = P::DeselectAll, .menu = "edit", .title = "Deselect All", .keys = "Ctrl+Shift+A",
     .enabled = graphicsOrTextRange, .perform = runPresentationCommand},
    {.tag = P::SelectWord, .menu = "edit", .title = "Select Word", .enabled = textSelection,
     .perform = runPresentationCommand},
    {.tag = P::SelectParagraph, .menu = "edit", .title = "Select Paragraph", .enabled = textSelection,
     .perform = runPresentationCommand},
    {.tag = P::SelectAllInFlow, .menu = "edit", .title = "Select Whole Story", .enabled = textSelection,
     .perform = runPresentationCommand},
    {.tag = kSeparator, .menu = "edit"},
    {.tag = W::RemoveLinks, .menu = "edit", .title = "Remove Link",
     .enabled = [](const Scope& s) {
         // Any link will do, even several with different targets, as removal needs no single
         // target. Testing a link does need one, and uses the stricter linkTargetKnown().
         return PWHyperlinkUtils::selectedLinkTargetType(s.context()) != PWHyperlinkUtils::LinkTargetNone;
     },
     .state = [](const Scope& s, MenuItemState& state) {
         // Sets the title on both paths, so the plural goes away again when the selection shrinks
         // to one link.
         state.title = PWHyperlinkUtils::selectedLinkTargetType(s.context()) == PWHyperlinkUtils::LinkTargetMultiple
                           ? QObject::tr("Remove Links")
                           : QObject::tr("Remove Link");
     },
     .perform = [](const Scope& s) { PWHyperlinkUtils::removeHyperlinksFromSelection(s.context()); }},
    {.tag = W::TestLink, .menu = "edit", .title = "Test Link", .enabled = linkTargetKnown, .state = markTestLink,
     .perform = [](const Scope& s) { PWHyperlinkUtils::testSelectedLink(s.context()); }},
    {.tag = W::AddOrEditLink, .menu = "edit", .title = "Add Link...", .keys = "Ctrl+K",
     .enabled = [](const Scope& s) { return PWHyperlinkUtils::canShowHyperlinkPopover(s.context()); },
     .state = markAddLink, .perform = [](const Scope& s) { LinkEditing::openPopover(s.window, s.context()); }},
    {.tag = kSeparator, .menu = "edit"},
    {.tag = W::SpellingPanel, .menu = "spelling", .title = "Show Spelling Panel", .keys = "Ctrl+:",
     .enabled = spellingAvailable, .state = markSpelling,
     .perform = [](const Scope&) { DesktopSpelling::instance().panel().showPanel(); }},
    {.tag = W::StartSpellingCheck, .menu = "spelling", .title = "Check Document Now", .enabled = spellingAvailable,
     .state = markSpelling, .perform = [](const Scope& s) { checkSpelling(s, false); }},
    {.tag = W::CheckSpelling, .menu = "spelling", .title = "Check Next", .keys = "Ctrl+;",
     .enabled = spellingAvailable, .state = markSpelling, .perform = [](const Scope& s) { checkSpelling(s, true); }},
    {.tag = W::IgnoreSelectedWord, .menu = "spelling", .title = "Ignore Selected Word",
     .enabled = [](const Scope& s) { return DesktopSpelling::instance().controller().canIgnoreWord(s.pc); },
     .perform = [](const Scope& s) { DesktopSpelling::instance().controller().ignoreSelectedWord(s.pc); }},
    {.tag = W::RemoveSelectedIgnoredWord, .menu = "spelling", .title = "Forget Ignored Word",
     .enabled = [](const Scope& s) { return DesktopSpelling::instance().controller().isSelectionAnIgnoredWord(s.pc); },
     .perform = [](const Scope& s) { DesktopSpelling::instance().controller().removeSelectedIgnoredWord(s.pc); }},
    {.tag = kSeparator, .menu = "edit"},
    {.tag = W::Preferences, .menu = "edit", .title = "Pr&eferences...", .keys = "Ctrl+,", .enabled = programRuns,
     .perform = [](const Scope&) { program()->preferencesPanel(); }, .flags = kAnyTime},

    // ---- View
    // Ctrl+= as well: on most keyboards "+" needs Shift.
    {.tag = P::ZoomIn, .menu = "view", .title = "Zoom &In", .keys = QKeySequence::ZoomIn, .moreKeys = "Ctrl+=",
     .perform = runPresentationCommand},
    {.tag = P::ZoomOut, .menu = "view", .title = "Zoom &Out", .keys = QKeySequence::ZoomOut,
     .perform = runPresentationCommand},
    {.tag = P::ZoomTo100, .menu = "view", .title = "Actual Size", .keys = "Ctrl+0", .perform = runPresentationCommand},
    {.tag = P::ZoomToCurrentPage, .menu = "view", .title = "Zoom to Page", .perform = runPresentationCommand},
    {.tag = P::ZoomToCurrentPageWidth, .menu = "view", .title = "Zoom to Page Width", .perform = runPresentationCommand},
    {.tag = P::ZoomToCurrentSpread, .menu = "view", .title = "Zoom to Spread", .perform = runPresentationCommand},
    {.tag = P::ZoomToCurrentCanvas, .menu = "view", .title = "Zoom to Canvas", .perform = runPresentationCommand},
    {.tag = P::ZoomToShapeSelection, .menu = "view", .title = "Zoom to Selection", .enabled = graphicsSelected,
     .perform = runPresentationCommand},
    {.tag = kSeparator, .menu = "view"},
    // The inspector panel belongs to the program rather than to one window: its item is always
    // there, titled by whether the panel shows.
    {.tag = W::Inspectors, .menu = "view", .title = "Show I&nspectors", .state = markInspectors,
     .perform = [](const Scope&) { QCInspectorControllerSingleton::sharedInstance().toggleVisible(); },
     .flags = kAnyTime},
    // So does the spread gallery, which shows the document of the window worked in.
    {.tag = W::Thumbnails, .menu = "view", .title = "Show T&humbnails", .state = markThumbnails,
     .perform = [](const Scope&) { QCHUDSpreadGallerySingleton::sharedInstance().toggleVisible(); },
     .flags = kAnyTime},
    // And so does the colour panel, which the palettes' colour wells use while it shows.
    {.menu = "view", .title = "Show &Colours", .keys = "Ctrl+Shift+C",
     .state = [](const Scope&, MenuItemState& state) {
         // The state is read from the panel itself, but the toggle goes through
         // WindowArrangements, which is also given the window and its organiser.
         state.title = PWColourPanel::sharedInstance().isVisible() ? QObject::tr("Hide &Colours")
                                                                   : QObject::tr("Show &Colours");
     },
     .perform = [](const Scope& s) { WindowArrangements::toggleColourPanel(s.window.windowWidget(), s.window.organiser()); },
     .flags = kAnyTime,
     .name = "colours"},
    {.tag = kSeparator, .menu = "view"},
    {.tag = W::LeftSidebar, .menu = "view", .title = "Shape Libraries", .keys = "Ctrl+Alt+S",
     .state = [](const Scope& s, MenuItemState& state) { setOn(state, s.window.realEstate().sidebarShown()); },
     .perform = [](const Scope& s) { s.window.realEstate().toggleLeftSidebarDisplay(); }, .flags = kAnyTime},
    {.tag = W::InfoBar, .menu = "view", .title = "Tool Information Bar",
     .state = [](const Scope& s, MenuItemState& state) { setOn(state, s.window.realEstate().infoBarShown()); },
     .perform = [](const Scope& s) { s.window.realEstate().toggleInfoBarDisplay(); }, .flags = kAnyTime},
    {.tag = W::Rulers, .menu = "view", .title = "Rulers", .keys = "Ctrl+R",
     .state = [](const Scope& s, MenuItemState& state) { setOn(state, s.window.organiser().rulersVisible()); },
     .perform = toggleRulers},
    {.menu = "view", .title = "Tool Bar",
     .perform = [](const Scope& s) { s.window.setToolBarShown(!s.window.toolBarShown()); }, .flags = kAnyTime,
     .name = "tool-bar"},
    {.menu = "view", .title = "Hide All", .keys = "Ctrl+Alt+H",
     .perform = [](const Scope& s) { s.window.realEstate().hideAllRealEstate(); }, .flags = kAnyTime,
     .name = "hide-all"},
    {.menu = "view", .title = "Enter Full Screen", .keys = QKeySequence::FullScreen,
     .perform = [](const Scope& s) { s.window.realEstate().toggleFullScreen(); }, .flags = kAnyTime,
     .name = "full-screen"},
    {.tag = W::ArrangementDocInspectors, .menu = "arrange-windows", .title = "Document and Inspectors",
     .perform = arrangeWindows, .flags = kAnyTime},
    {.tag = W::ArrangementDocInspectorsColours, .menu = "arrange-windows", .title = "Document, Inspectors and Colours",
     .perform = arrangeWindows, .flags = kAnyTime},
    {.tag = W::ArrangementDocThumbsInspectors, .menu = "arrange-windows", .title = "Document, Gallery and Inspectors",
     .perform = arrangeWindows, .flags = kAnyTime},
    {.tag = W::ArrangementDocThumbsInspectorsColours, .menu = "arrange-windows",
     .title = "Document, Gallery, Inspectors and Colours", .perform = arrangeWindows,
     .flags = kAnyTime},
    {.tag = W::ArrangementDocThumbsColoursInspectors, .menu = "arrange-windows",
     .title = "Document, Gallery, Colours and Inspectors", .perform = arrangeWindows,
     .flags = kAnyTime},
    {.tag = W::ArrangementDocThumbs, .menu = "arrange-windows", .title = "Document and Gallery",
     .perform = arrangeWindows, .flags = kAnyTime},
    {.tag = kSeparator, .menu = "view"},
    {.tag = W::CrossHairs, .menu = "view", .title = "Cross-hairs",
     .state = [](const Scope& s, MenuItemState& state) { setOn(state, s.context().crosshairsVisible()); },
     .perform = [](const Scope& s) { s.context().setCrosshairsVisible(!s.context().crosshairsVisible()); },
     .tip = "Show Cross-hairs"},
    {.tag = W::ShowGrid, .menu = "view", .title = "&Grid", .enabled = notPreview, .state = markViewOption,
     .perform = toggleViewOption, .tip = "Show Grid"},
    {.tag = W::ShowShapeOutlines, .menu = "view", .title = "Shape Ou&tlines", .enabled = notPreview,
     .state = markViewOption, .perform = toggleViewOption},
    {.tag = W::ShowColumnsAndGutters, .menu = "view", .title = "Columns and Gutters", .enabled = notPreview,
     .state = markViewOption, .perform = toggleViewOption},
    {.tag = W::ShowMarginsAndBleed, .menu = "view", .title = "Margins and Bleed", .enabled = notPreview,
     .state = markViewOption, .perform = toggleViewOption},
    {.tag = W::ShowInvisibles, .menu = "view", .title = "Invisible Characters", .enabled = notPreview,
     .state = markViewOption, .perform = toggleViewOption},
    // Bits 9 and 10 are views of the laid-out text: each line's baseline, each glyph's ink box.
    {.tag = W::ShowDisplayOption9, .menu = "view", .title = "Text Baselines", .enabled = notPreview,
     .state = markViewOption, .perform = toggleViewOption},
    {.tag = W::ShowDisplayOption10, .menu = "view", .title = "Glyph Ink Boxes", .enabled = notPreview,
     .state = markViewOption, .perform = toggleViewOption},
    {.tag = W::ShowRunarounds, .menu = "view", .title = "Runarounds", .enabled = notPreview, .state = markViewOption,
     .perform = toggleViewOption},
    {.tag = W::ShowHyperlinks, .menu = "view", .title = "Hyperlinks", .enabled = notPreview, .state = markViewOption,
     .perform = toggleViewOption},
    {.tag = kSeparator, .menu = "view"},
    {.tag = W::SnapToGrid, .menu = "view", .title = "Snap to Grid",
     .state = [](const Scope& s, MenuItemState& state) { setOn(state, s.context().snapToGrid()); },
     .perform = [](const Scope& s) { s.context().setSnapToGrid(!s.context().snapToGrid()); }},
    {.tag = W::SnapToMargins, .menu = "view", .title = "Snap to Margins",
     .state = [](const Scope& s, MenuItemState& state) { setOn(state, s.context().snapToMargins()); },
     .perform = [](const Scope& s) { s.context().setSnapToMargins(!s.context().snapToMargins()); }},
    {.tag = kSeparator, .menu = "view"},
    {.tag = W::MasterView, .menu = "view", .title = "Master Pages",
     .state = [](const Scope& s, MenuItemState& state) { setOn(state, s.masterView()); },
     .perform = [](const Scope& s) { s.window.realEstate().masterView(); }},
    {.tag = W::BodyView, .menu = "view", .title = "Body Pages",
     .state = [](const Scope& s, MenuItemState& state) { setOn(state, !s.masterView()); },
     .perform = [](const Scope& s) { s.window.realEstate().bodyView(); }},
    {.tag = W::NormalView, .menu = "view", .title = "Normal View",
     .state = markEditMode, .perform = setEditMode},
    {.tag = W::PreviewView, .menu = "view", .title = "Preview",
     .state = markEditMode, .perform = setEditMode},
    {.tag = W::OutlineView, .menu = "view", .title = "Outline &View",
     .state = markEditMode, .perform = setEditMode},
    {.tag = kSeparator, .menu = "view"},
    {.tag = W::ImagesFullQuality, .menu = "view", .title = "Images: Full Quality",
     .state = markImageDisplay, .perform = setImageQuality},
    {.tag = W::ImagesMediumQuality, .menu = "view", .title = "Images: Medium Quality",
     .state = markImageDisplay, .perform = setImageQuality},
    {.tag = W::ImagesFast, .menu = "view", .title = "Images: &Fast",
     .state = markImageDisplay, .perform = setImageQuality},
    {.tag = kSeparator, .menu = "view"},
    PW_PROGRAM_ROW(ViewOptions, "view", "Vie&w Options...", viewOptionsPanel),
    PW_APPEARANCE_ROW(AppearanceSystem, "Follow the Desktop"),
    PW_APPEARANCE_ROW(AppearanceLight, "Light"),
    PW_APPEARANCE_ROW(AppearanceDark, "Dark"),
    // A setting of the program: switched in one window, it holds in all of them.
    {.tag = W::SpeedBoost, .menu = "view", .title = "Speed Boost",
     .enabled = [](const Scope&) { return viewChoiceSettings() != nullptr; },
     .state = [](const Scope&, MenuItemState& state) { setOn(state, storedChoice(kSpeedBoostKey, true)); },
     .perform = [](const Scope&) { storeChoice(kSpeedBoostKey, !storedChoice(kSpeedBoostKey, true)); },
     .flags = kAnyTime},

    // ---- Window
    {.tag = W::NewWindow, .menu = "window", .title = "&New Window",
     .enabled = [](const Scope& s) { return s.window.newWindowAllowed(); },
     .perform = [](const Scope& s) { s.window.newWindow(); }, .flags = kAnyTime},

    // ---- Help
    PW_HELP_ROW(HelpGettingStarted, "Getting Started"),
    PW_HELP_ROW(HelpRapidStartGuide, "Rapid Start Guide"),
    PW_HELP_ROW(HelpKeyboardShortcuts, "Keyboard Shortcuts"),
    PW_HELP_ROW(HelpMouseActions, "Mouse Actions"),
    PW_HELP_ROW(HelpWhatsNew, "What's New"),
    PW_HELP_ROW(HelpReleaseNotes, "Release Notes"),
    {.tag = kSeparator, .menu = "help"},
    PW_PROGRAM_ROW(WelcomePanel, "help", "&Welcome Panel...", welcomeInfoPanel),
    PW_PROGRAM_ROW(TaskChooser, "help", "&Task Chooser...", taskChooserPanel),
    {.tag = kSeparator, .menu = "help"},
    PW_PROGRAM_ROW(About, "help", "&About Pagewick Vuzuzuzaz", aboutPanel),

    // ---- Page
    {.tag = W::AddSpreadBefore, .menu = "page-spread", .title = "Add Spread before Current",
     .enabled = [](const Scope& s) { return s.document().canInsertSpreadBefore(currentSpread(s)); },
     .state = [](const Scope& s, MenuItemState& state) {
         // The fixed title is the wording for facing pages, and this swaps in the one for single
         // pages. The action inserts at the current index, so the present spread moves back by
         // one: a new spread before spread 2 becomes spread 2 itself.
         titleBySpreads(s, state, "Add Spread before Current", "Add Page before Current");
     },
     .perform = [](const Scope& s) { insertSpread(spreadIndex(s), pagesPerSpread(s)); }},
    {.tag = W::AddSpreadAfter, .menu = "page-spread", .title = "Add Spread after Current",
     .enabled = [](const Scope& s) { return s.document().canInsertSpreadAfter(currentSpread(s)); },
     .state = [](const Scope& s, MenuItemState& state) {
         // The action below passes the current index plus one, so adding after spread 2 inserts at
         // index 3; after the last spread that equals the count and appends.
         titleBySpreads(s, state, "Add Spread after Current", "Add Page after Current");
     },
     .perform = [](const Scope& s) { insertSpread(spreadIndex(s) + 1, pagesPerSpread(s)); }},
    {.tag = W::DuplicateSpread, .menu = "page-spread", .title = "Duplicate Current Spread",
     .enabled = [](const Scope& s) { return s.document().canDuplicateSpread(currentSpread(s)); },
     .state = [](const Scope& s, MenuItemState& state) {
         titleBySpreads(s, state, "Duplicate Current Spread", "Duplicate Current Page");
     },
     .perform = [](const Scope& s) {
         // Read once, so the document command and its wrapper get the same source and target. The
         // copy lands right behind its original: spread 2 is copied to index 3.
         const unsigned long c = spreadIndex(s);
         send(std::make_unique<SelectionCMD_CopySpread>(SelectionCMD_CopySpread::createDocCMD(0, c, c + 1), c, c + 1, 0));
     }},
    {.tag = W::MoveSpreadUp, .menu = "page-spread", .title = "Move Current Spread Up",
     .enabled = [](const Scope& s) { return s.document().canMoveSpreadUp(currentSpread(s)); },
     .state = [](const Scope& s, MenuItemState& state) {
         titleBySpreads(s, state, "Move Current Spread Up", "Move Current Page Up");
     },
     .perform = [](const Scope& s) {
         // The index is unsigned, so at the first spread c - 1 would wrap round to a huge target.
         // This test holds even if the action is run without the enabled rule having been asked.
         if (const unsigned long c = spreadIndex(s); c > 0)
             moveSpread(c, c - 1);
     }},
    {.tag = W::MoveSpreadDown, .menu = "page-spread", .title = "Move Current Spread Down",
     .enabled = [](const Scope& s) { return s.document().canMoveSpreadDown(currentSpread(s)); },
     .state = [](const Scope& s, MenuItemState& state) {
         // The action passes the index plus one as the target; whether there is a place below is
         // settled beforehand by canMoveSpreadDown() in the enabled rule.
         titleBySpreads(s, state, "Move Current Spread Down", "Move Current Page Down");
     },
     .perform = [](const Scope& s) { moveSpread(spreadIndex(s), spreadIndex(s) + 1); }},
    {.tag = W::RemoveSpread, .menu = "page-spread", .title = "Remove Current Spread",
     .enabled = [](const Scope& s) { return s.document().canDeleteSpread(currentSpread(s)); },
     .state = markRemoveSpread, .perform = [](const Scope& s) { deleteSpread(s.document(), spreadIndex(s)); }},
    {.tag = kSeparator, .menu = "page-spread"},
    {.tag = W::AddSpreadAtEnd, .menu = "page-spread", .title = "Add Spread at End",
     .enabled = [](const Scope& s) { return s.document().canAppendSpread(); },
     .state = [](const Scope& s, MenuItemState& state) {
         // The action uses the spread count as the insert position: with three spreads, at 0 to 2,
         // the new one goes in at 3.
         titleBySpreads(s, state, "Add Spread at End", "Add Page at End");
     },
     .perform = [](const Scope& s) { insertSpread(spreadCount(s), pagesPerSpread(s)); }},
    {.tag = W::AddSinglePageAtEnd, .menu = "page-spread", .title = "Add Single Page at End",
     .enabled = [](const Scope& s) { return !s.facingPages() || s.document().canAppendSinglePage(); },
     .state = [](const Scope& s, MenuItemState& state) { showWithFacingPages(s, state, "Add Single Page at End"); },
     .perform = [](const Scope& s) { insertSpread(spreadCount(s), 1); }},
    {.tag = W::RemoveAllExceptFirst, .menu = "page-spread", .title = "Remove All except First Page",
     .enabled = [](const Scope& s) { return s.document().canRemoveAllExceptFirst(); },
     .state = [](const Scope&, MenuItemState& state) { state.title = QObject::tr("Remove All except First Page"); },
     .perform = removeAllButFirst},
    {.tag = W::RemoveLastSinglePage, .menu = "page-spread", .title = "Remove Last Single Page",
     .enabled = [](const Scope& s) { return !s.facingPages() || s.document().canRemoveLastSinglePage(); },
     .state = [](const Scope& s, MenuItemState& state) { showWithFacingPages(s, state, "Remove Last Single Page"); },
     .perform = [](const Scope& s) {
         // The enabled rule is also true with single pages, where the item is merely hidden, so
         // the document is asked again before something is deleted. The last spread has the index
         // count - 1: 2 when there are three.
         if (s.document().canRemoveLastSinglePage())
             deleteSpread(s.document(), spreadCount(s) - 1);
     }},
    {.tag = W::LastSinglePageToSpread, .menu = "page-spread", .title = "Make Last Single Page a Spread",
     .enabled = [](const Scope& s) { return s.facingPages() && !s.document().canAppendSinglePage(); },
     .state = [](const Scope& s, MenuItemState& state) { showWithFacingPages(s, state, nullptr); },
     .perform = [](const Scope&) { send(std::make_unique<DocCMD_ConvertLastSinglePageToSpread>(0)); }},
    {.tag = W::LastSpreadToSinglePage, .menu = "page-spread", .title = "Make Last Spread a Single Page",
     .enabled = [](const Scope& s) {
         // Three pages are the smallest case: page 1 stands alone, and 2-3 is the first pair that
         // could lose a page. canAppendSinglePage() is wanted true here and false for the opposite
         // conversion above, so the two items are not enabled together.
         return s.facingPages() && s.document().getBodyPages().getPageCount() >= 3 &&
                s.document().canAppendSinglePage();
     },
     .state = [](const Scope& s, MenuItemState& state) { showWithFacingPages(s, state, nullptr); },
     .perform = [](const Scope& s) {
         // Asks the question made for this conversion instead of repeating the tests of the
         // enabled rule; if the answer is no, no command is sent.
         if (s.document().canConvertLastSpreadToSinglePage())
             send(std::make_unique<DocCMD_ConvertLastSpreadToSinglePage>(0));
     }},
    {.tag = kSeparator, .menu = "page"},
    {.tag = P::GotoFirstPage, .menu = "page", .title = "First Page", .keys = "Ctrl+Home",
     .perform = runPresentationCommand},
    {.tag = P::GotoPrevPage, .menu = "page", .title = "Previous Page", .keys = "Ctrl+PgUp",
     .perform = runPresentationCommand},
    {.tag = P::GotoNextPage, .menu = "page", .title = "Next Page", .keys = "Ctrl+PgDown",
     .perform = runPresentationCommand},
    {.tag = P::GotoLastPage, .menu = "page", .title = "Last Page", .keys = "Ctrl+End", .perform = runPresentationCommand},

    // ---- Arrange
    {.tag = W::BringToFront, .menu = "arrange", .title = "Bring to Front", .keys = "Ctrl+Shift+]",
     .enabled = graphicsSelected, .perform = [](const Scope&) { order(DocCMD_OrderGraphics::kToFront); }},
    {.tag = W::BringForwards, .menu = "arrange", .title = "Bring Forwards", .keys = "Ctrl+]",
     .enabled = graphicsSelected, .perform = [](const Scope&) { order(DocCMD_OrderGraphics::kForwards); }},
    {.tag = W::SendBackwards, .menu = "arrange", .title = "Send Backwards", .keys = "Ctrl+[",
     .enabled = graphicsSelected, .perform = [](const Scope&) { order(DocCMD_OrderGraphics::kBackwards); }},
    {.tag = W::SendToBack, .menu = "arrange", .title = "Send to Back", .keys = "Ctrl+Shift+[",
     .enabled = graphicsSelected, .perform = [](const Scope&) { order(DocCMD_OrderGraphics::kToBack); }},
    {.tag = kSeparator, .menu = "arrange"},
    {.tag = W::Group, .menu = "arrange", .title = "Group", .keys = "Ctrl+G",
     .enabled = [](const Scope& s) { return s.selectedGraphics() >= 2; },
     .perform = [](const Scope&) { send(std::make_unique<SelectionCMD_GroupGraphics>()); }},
    {.tag = W::Ungroup, .menu = "arrange", .title = "Ungroup", .keys = "Ctrl+Shift+G",
     .enabled = [](const Scope& s) { return s.context().selection().containsGroup(); },
     .perform = [](const Scope&) { send(std::make_unique<SelectionCMD_UngroupGraphics>()); }},
    {.tag = kSeparator, .menu = "arrange"},
    {.tag = W::AlignLeft, .menu = "align", .title = "Left", .enabled = graphicsSelected, .perform = align,
     .tip = "Align Left"},
    {.tag = W::AlignCentre, .menu = "align", .title = "Centre", .enabled = graphicsSelected, .perform = align,
     .tip = "Align Centre"},
    {.tag = W::AlignRight, .menu = "align", .title = "Right", .enabled = graphicsSelected, .perform = align,
     .tip = "Align Right"},
    {.tag = W::AlignTop, .menu = "align", .title = "Top", .enabled = graphicsSelected, .perform = align,
     .tip = "Align Top"},
    {.tag = W::AlignMiddle, .menu = "align", .title = "Middle", .enabled = graphicsSelected, .perform = align,
     .tip = "Align Middle"},
    {.tag = W::AlignBottom, .menu = "align", .title = "Bottom", .enabled = graphicsSelected, .perform = align,
     .tip = "Align Bottom"},
    {.tag = W::DistributeLeftEdges, .menu = "distribute", .title = "Left Edges", .enabled = threeGraphics,
     .perform = [](const Scope&) { distribute(kAlignModeLeft); }},
    {.tag = W::DistributeHorizontally, .menu = "distribute", .title = "Centres", .enabled = threeGraphics,
     .perform = [](const Scope&) { distribute(kAlignModeHCentre); }},
    {.tag = W::DistributeRightEdges, .menu = "distribute", .title = "Right Edges", .enabled = threeGraphics,
     .perform = [](const Scope&) { distribute(kAlignModeRight); }},
    {.tag = kSeparator, .menu = "distribute"},
    {.tag = W::DistributeTopEdges, .menu = "distribute", .title = "Top Edges", .enabled = threeGraphics,
     .perform = [](const Scope&) { distribute(kAlignModeTop); }},
    {.tag = W::DistributeVertically, .menu = "distribute", .title = "Middles", .enabled = threeGraphics,
     .perform = [](const Scope&) { distribute(kAlignModeVMiddle); }},
    {.tag = W::DistributeBottomEdges, .menu = "distribute", .title = "Bottom Edges", .enabled = threeGraphics,
     .perform = [](const Scope&) { distribute(kAlignModeBottom); }},
    {.tag = kSeparator, .menu = "arrange"},
    {.tag = W::FlipHorizontally, .menu = "arrange", .title = "Flip Horizontally", .enabled = graphicsSelected,
     .perform = [](const Scope&) { sendGraphicOp<GraphicOp_Flip>(kFlipLeftRight); }},
    {.tag = W::FlipVertically, .menu = "arrange", .title = "Flip Vertically", .enabled = graphicsSelected,
     .perform = [](const Scope&) { sendGraphicOp<GraphicOp_Flip>(kFlipTopBottom); }},
    {.tag = W::FlipImageHorizontally, .menu = "arrange", .title = "Flip Image Horizontally",
     .enabled = selectionHasImages, .perform = [](const Scope& s) { flipImages(s, true); }},
    {.tag = W::FlipImageVertically, .menu = "arrange", .title = "Flip Image Vertically", .enabled = selectionHasImages,
     .perform = [](const Scope& s) { flipImages(s, false); }},
    {.tag = kSeparator, .menu = "arrange"},
    {.tag = W::Rotate90Clockwise, .menu = "arrange", .title = "Rotate 90\u00B0 Clockwise", .enabled = graphicsSelected,
     .perform = [](const Scope&) { sendGraphicOp<GraphicOp_Rotate>(-std::numbers::pi / 2); }},
    {.tag = W::Rotate90Anticlockwise, .menu = "arrange", .title = "Rotate 90\u00B0 Anticlockwise",
     .enabled = graphicsSelected, .perform = [](const Scope&) { sendGraphicOp<GraphicOp_Rotate>(std::numbers::pi / 2); }},
    {.tag = W::Rotate5Clockwise, .menu = "arrange", .title = "Rotate 5\u00B0 Clockwise", .enabled = graphicsSelected,
     .perform = [](const Scope&) { sendGraphicOp<GraphicOp_Rotate>(-0.08726646259971647); }},
    {.tag = W::Rotate5Anticlockwise, .menu = "arrange", .title = "Rotate 5\u00B0 Anticlockwise",
     .enabled = graphicsSelected, .perform = [](const Scope&) { sendGraphicOp<GraphicOp_Rotate>(0.08726646259971647); }},

    // ---- Text
    {.tag = W::Bold, .menu = "text", .title = "&Bold", .keys = QKeySequence::Bold, .enabled = textRange,
     .state = markBold, .perform = [](const Scope& s) { boldOrItalic(s, true); }},
    {.tag = W::Italic, .menu = "text", .title = "&Italic", .keys = QKeySequence::Italic, .enabled = textRange,
     .state = markItalic, .perform = [](const Scope& s) { boldOrItalic(s, false); }},
    {.tag = W::Underline, .menu = "text", .title = "&Underline", .keys = QKeySequence::Underline, .enabled = textRange,
     .state = markUnderline,
     .perform = [](const Scope& s) {
         // No check of the fonts is needed here, unlike for bold and italic. The summary is
         // refreshed and its flag negated before the command is made, so one click gives the whole
         // range the same state.
         send(std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetTextUnderlineState>>(
             !freshSummary(s).getItemStyle().underline));
     }},
    PW_POINT_SIZE(3), PW_POINT_SIZE(4), PW_POINT_SIZE(5), PW_POINT_SIZE(6), PW_POINT_SIZE(7), PW_POINT_SIZE(8),
    PW_POINT_SIZE(9), PW_POINT_SIZE(10), PW_POINT_SIZE(11), PW_POINT_SIZE(12), PW_POINT_SIZE(13), PW_POINT_SIZE(14),
    PW_POINT_SIZE(15), PW_POINT_SIZE(16), PW_POINT_SIZE(18), PW_POINT_SIZE(20), PW_POINT_SIZE(22), PW_POINT_SIZE(24),
    PW_POINT_SIZE(28), PW_POINT_SIZE(32), PW_POINT_SIZE(36), PW_POINT_SIZE(40), PW_POINT_SIZE(48), PW_POINT_SIZE(56),
    PW_POINT_SIZE(64), PW_POINT_SIZE(72), PW_POINT_SIZE(80), PW_POINT_SIZE(96), PW_POINT_SIZE(112), PW_POINT_SIZE(128),
    PW_POINT_SIZE(144), PW_POINT_SIZE(160), PW_POINT_SIZE(192), PW_POINT_SIZE(224), PW_POINT_SIZE(256),
    PW_POINT_SIZE(288), PW_POINT_SIZE(320), PW_POINT_SIZE(384), PW_POINT_SIZE(448), PW_POINT_SIZE(512),
    PW_POINT_SIZE(640), PW_POINT_SIZE(768), PW_POINT_SIZE(1024), PW_POINT_SIZE(1280), PW_POINT_SIZE(1536),
    PW_POINT_SIZE(2048), PW_POINT_SIZE(4096), PW_POINT_SIZE(8192),
    {.tag = kSeparator, .menu = "text"},
    {.tag = W::InsertPageNumber, .menu = "text", .title = "Insert Page Number", .enabled = textSelection,
     .perform = [](const Scope& s) { s.context().insertContentStreamItem(std::make_unique<PageNumberCSItem>(0, 0), false); }},
    {.tag = W::InsertPlaceholderText, .menu = "text", .title = "Insert Placeholder Text", .enabled = textSelection,
     .perform = insertPlaceholderText},
    {.tag = kSeparator, .menu = "text"},
    // ">" and "<" need Shift on most keyboards, where the keys pressed are then matched as
    // "Ctrl+>" or "Ctrl+Shift+.": one of those is given too (giving both would make the one
    // item's keys ambiguous, and Qt would run neither).
    {.tag = D::FontSizeLarger, .menu = "text", .title = "Bigger", .keys = "Ctrl+Shift+>",
     .moreKeys = "Ctrl+>", .enabled = textRange, .perform = runDocumentCommand},
    {.tag = D::FontSizeOnePointLarger, .menu = "text", .title = "One Point Bigger", .enabled = textRange,
     .perform = runDocumentCommand},
    {.tag = D::FontSizeSmaller, .menu = "text", .title = "Smaller", .keys = "Ctrl+Shift+<",
     .moreKeys = "Ctrl+<", .enabled = textRange, .perform = runDocumentCommand},
    {.tag = D::FontSizeOnePointSmaller, .menu = "text", .title = "One Point Smaller", .enabled = textRange,
     .perform = runDocumentCommand},
    {.tag = kSeparator, .menu = "text"},
    {.tag = D::JustifyLeft, .menu = "text", .title = "Align Left", .enabled = textSelection, .state = markJustification,
     .perform = runDocumentCommand},
    {.tag = D::JustifyCentre, .menu = "text", .title = "Centre", .enabled = textSelection, .state = markJustification,
     .perform = runDocumentCommand},
    {.tag = D::JustifyRight, .menu = "text", .title = "Align Right", .enabled = textSelection,
     .state = markJustification, .perform = runDocumentCommand},
    {.tag = D::JustifyFull, .menu = "text", .title = "Justify", .enabled = textSelection, .state = markJustification,
     .perform = runDocumentCommand},
    {.tag = D::JustifyLastLineLeft, .menu = "text", .title = "Justify, Last Line Left", .enabled = textSelection,
     .state = markJustification, .perform = runDocumentCommand},
    {.tag = D::JustifyLastLineCentred, .menu = "text", .title = "Justify, Last Line Centred", .enabled = textSelection,
     .state = markJustification, .perform = runDocumentCommand},
    {.tag = D::JustifyLastLineRight, .menu = "text", .title = "Justify, Last Line Right", .enabled = textSelection,
     .state = markJustification, .perform = runDocumentCommand},

    // ---- Not in the menus: validated for the bars and the keys
    {.tag = W::PageOrSpreadMenu, .enabled = [](const Scope& s) { return !s.masterView(); },
     .state = [](const Scope& s, MenuItemState& state) { titleBySpreads(s, state, "Page/Spread", "Page"); }},
    {.tag = W::Reserved, .enabled = never},
    {.tag = W::Reserved403, .enabled = never},
    {.tag = W::Reserved404, .enabled = never},
    {.tag = W::Reserved405, .enabled = never},
    {.tag = W::Reserved406, .enabled = never},
    {.tag = W::Reserved407, .enabled = never},
    {.tag = W::Reserved408, .enabled = never},
    // Identifiers kept for selections and moves no command makes yet.
    {.tag = P::SelectUnassigned, .enabled = never, .perform = runPresentationCommand},
    {.tag = P::SelectAllInColumn, .enabled = never, .perform = runPresentationCommand},
    // The entries of the font menus, which the window lays out from the font manager's menus.
    {.tag = W::FontEntry, .enabled = textRange},
    {.tag = W::FontEntryOther, .enabled = textRange},
    {.tag = P::SelectAllInFlowContainer, .enabled = never, .perform = runPresentationCommand},
    {.tag = P::SelectForwardsToSentenceEnd, .enabled = never, .perform = runPresentationCommand},
    {.tag = P::SelectBackwardsToSentenceStart, .enabled = never, .perform = runPresentationCommand},
    {.tag = P::SelectForwardsToColumnEnd, .enabled = never, .perform = runPresentationCommand},
    {.tag = P::SelectBackwardsToColumnStart, .enabled = never, .perform = runPresentationCommand},
    {.tag = P::MoveForwardsToSentenceEnd, .enabled = never, .perform = runPresentationCommand},
    {.tag = P::MoveBackwardsToSentenceStart, .enabled = never, .perform = runPresentationCommand},
    {.tag = P::MoveForwardsToColumnEnd, .enabled = never, .perform = runPresentationCommand},
    {.tag = P::MoveBackwardsToColumnStart, .enabled = never, .perform = runPresentationCommand},
};

#undef PW_POINT_SIZE
#undef PW_PROGRAM_ROW
#undef PW_HELP_ROW
#undef PW_APPEARANCE_ROW

/// The rule of a range, for tags without a row of their own.
struct RangeRule {
    // Both ends belong to the range, as windowCommandRow() compares with >= and <=.
    int first;
    int last;
    // Has no tag, menu or title of its own. It lends its rule and action to whichever tag fell
    // into the range, and these functions read the actual tag from the scope.
    WindowCommandRow row;
};

// Searched from the top, and the first match wins. MoveBackwardsToFlowStart ends both the second
// and the third range; it stops at the second and so needs a text selection. If the wide zoom
// range stood first, the caret moves would lose that condition. A new narrow range therefore goes
// above a wider one that covers it.
constexpr RangeRule kRanges[] = {
    // Text selections and caret moves need a text selection.
    {static_cast<int>(P::SelectWord), static_cast<int>(P::SelectAllInFlow),
     {.enabled = textSelection, .perform = runPresentationCommand}},
    {static_cast<int>(P::SelectForwardsOneChar), static_cast<int>(P::MoveBackwardsToFlowStart),
     {.enabled = textSelection, .perform = runPresentationCommand}},
    // Any other presentation command: zoom, pages, tools.
    {static_cast<int>(P::ZoomTo100), static_cast<int>(P::MoveBackwardsToFlowStart),
     {.perform = runPresentationCommand}},
    {static_cast<int>(D::FontSizeLarger), static_cast<int>(D::JustifyLastLineRight), {.perform = runDocumentCommand}},
    {kPointSizeTagFirst, kPointSizeTagLast, {.enabled = textRange, .state = markPointSize, .perform = setPointSize}},
};

/// Any other tag: always enabled, and nothing to do.
constexpr WindowCommandRow kAnyOtherTag{};

// Names and tags are made from the same list, expanded twice with a different macro, so entry i
// here belongs to entry i of kTags. Both lookups below depend on that. A tag added to the list
// turns up in both arrays without a change here.
constexpr std::string_view kTagNames[] = {
#define PW_WINDOW_TAG(name, value) #name,
#include "ui/window/WindowCommandTags.def"
#undef PW_WINDOW_TAG
};

// Holds the enumerators rather than their numbers, so windowTagNamed() can return an entry as it
// is, while windowTagName() casts it for the comparison.
constexpr WindowTag kTags[] = {
#define PW_WINDOW_TAG(name, value) WindowTag::name,
#include "ui/window/WindowCommandTags.def"
#undef PW_WINDOW_TAG
};

} // namespace

// Goes from a number to the enumerator's name as it is spelled in the tag list, not to the title
// shown in a menu.
std::string_view windowTagName(int tag)
{
    // A plain search through the list, so the tag values may have gaps. If two tags had the same
    // value, the one listed first would give the name.
    for (std::size_t i = 0; i < std::size(kTags); ++i)
        if (static_cast<int>(kTags[i]) == tag)
            return kTagNames[i];
    // An empty view stands for a number that is no window tag; test for it before printing the
    // name.
    return {};
}

// The reverse of windowTagName(). The whole name has to match, upper and lower case included.
std::optional<WindowTag> windowTagNamed(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(kTags); ++i)
        if (kTagNames[i] == name)
            return kTags[i];
    // An unknown name gives no value instead of some default tag, so a misspelt name can't be
    // taken for a command.
    return std::nullopt;
}

// A view of the constant array: nothing is copied, and it stays valid as long as the program runs.
// It includes the separators and, at the end, the rows without a menu, which code that builds
// menus from it has to expect.
std::span<const WindowCommandRow> windowCommandRows() { return kRows; }

// A submenu need not follow its parent directly: "recent" belongs to "file" but stands near the
// end, so it has to be attached by the parent key. A parent does come before its submenus in the
// list, which allows the menus to be built in one pass; keep it so when adding one.
std::span<const WindowMenuRow> windowMenuRows() { return kMenus; }

// Finds the rule for a tag in three stages: its own row, then the first range it lies in, then the
// neutral row. The result refers to static data, so a caller need not test for null or think about
// its lifetime.
const WindowCommandRow& windowCommandRow(CommandTag tag)
{
    // Neither value names one item: the separators share kSeparator, and rows such as Save give no
    // tag. Without this test, looking up the separator value would return whichever separator row
    // comes first.
    if (tag.value != 0 && tag.value != kSeparator)
        for (const WindowCommandRow& row : kRows)
            if (row.tag.value == tag.value)
                return row;
    // Reached when no row has the tag, so a row overrides the range it lies in. The tag for 12
    // points is found among the rows; the one for 17 points has no row and gets its rule from the
    // point-size range.
    for (const RangeRule& range : kRanges)
        if (tag.value >= range.first && tag.value <= range.last)
            return range.row;
    return kAnyOtherTag;
}

// Serves the items that are known by name, such as "save" or "export-pdf". Unlike the lookup by
// tag it returns null when nothing matches, so the result has to be tested.
const WindowCommandRow* windowCommandRowNamed(std::string_view name)
{
    // Many rows have no name. The null test has to come first, because comparing a string_view
    // with a null character pointer is undefined.
    for (const WindowCommandRow& row : kRows)
        if (row.name != nullptr && name == row.name)
            return &row;
    return nullptr;
}

} // namespace Q7_NS
