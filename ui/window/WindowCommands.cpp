#include "ui/window/WindowCommands.h"
#include "ui/window/WindowArrangements.h"
#include "ui/window/WindowRealEstate.h"

#include "ui/shell/DocumentProxy.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/HyperlinkUtils.h"
#include "ui/widgets/InterfaceUtilities.h"

#include "application/q7_application_manager.h"
#include "core_engine/commands/q7_alignment_commands.h"
#include "core_engine/commands/q7_character_stylers.h"
#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_group_order_commands.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_page_commands.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/export/q7_epub_export.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/presentation/q7_copy_manager.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/selection/q7_text_style_accessor.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_if.h"
#include "integration/pdf/q7_cups_printing.h"
#include "integration/pdf/q7_pdf_export.h"
#include "integration/text/q7_file_types.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <array>
#include <numbers>

namespace Q7_NS {

namespace {

constexpr int kViewOptionTagFirst = 106;
/// The view option bit each of the tags 106 to 114 toggles.
constexpr std::array<int, 9> kViewOptionBits = {11, 3, 5, 4, 6, 9, 10, 12, 13};
constexpr int kPreviewMode = 1;

bool hasTextRange(DocPresentationContext& context) { return context.selection().hasTextRange(); }
bool hasTextSelection(DocPresentationContext& context) { return context.selection().getTextSelection() != nullptr; }
std::size_t selectedGraphics(DocPresentationContext& context) { return context.selection().numSelectedGraphics(); }

void send(std::unique_ptr<DocCMD_IF> command)
{
    if (ApplicationManager_IF* manager = applicationManager())
        manager->sendPCDocCommand(std::move(command));
}

template <class Op>
void sendGraphicOp(const typename Op::Value& value)
{
    send(std::make_unique<SelectionCMD_ModifyGraphics<Op>>(value));
}

MenuItemState enabledIf(bool enabled)
{
    MenuItemState state;
    state.enabled = enabled;
    return state;
}

MenuItemState checked(bool enabled, bool on)
{
    MenuItemState state = enabledIf(enabled);
    state.state = on ? 1 : 0;
    return state;
}

constexpr double kPointsPerMillimetre = 2.834645669291339;

/// The check mark of a character attribute: mixed across the selection, or on when `on`.
MenuItemState attributeItem(bool enabled, const TextStyleAccessor& summary, uint16_t attribute, bool on)
{
    MenuItemState state = enabledIf(enabled);
    const TextStyleAccessor::AttributeState kind = summary.getAttributeState(attribute);
    state.state = kind == TextStyleAccessor::kMixedValues ? -1 : kind == TextStyleAccessor::kSingleValue && on ? 1 : 0;
    return state;
}

QString pageOrSpread(bool facing, const char* spread, const char* page)
{
    return QObject::tr(facing ? spread : page);
}

} // namespace

// ---------------------------------------------------------------- desktop dialogs

void QtWindowDialogs::alert(const QString& title, const QString& message)
{
    QMessageBox::warning(m_window, title, message, QMessageBox::Ok);
}

QString QtWindowDialogs::chooseSavePath(const QString& title, const QString& startPath, const QString& suffix)
{
    QFileDialog dialog(m_window, title, startPath);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    dialog.setNameFilters({QObject::tr("%1 files (*.%2)").arg(suffix.toUpper(), suffix), QObject::tr("All files (*)")});
    if (!startPath.isEmpty())
        dialog.selectFile(startPath);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                   : QString();
}

// ---------------------------------------------------------------- commands

WindowCommands::WindowCommands(DocWindowController& window)
    : m_window(&window), m_dialogs(std::make_unique<QtWindowDialogs>(window))
{
}

WindowCommands::~WindowCommands() = default;

void WindowCommands::setDialogs(std::unique_ptr<WindowDialogs_IF> dialogs) { m_dialogs = std::move(dialogs); }

DocPresentationContext* WindowCommands::context() const { return m_window->getDocPresentationContext(); }

Document& WindowCommands::document() const { return m_window->document(); }

bool WindowCommands::ready() const
{
    return m_window->isQ7Setup() && context() != nullptr;
}

MenuItemState WindowCommands::validate(int tag) const
{
    if (!ready() || !context()->isActive())
        return {};
    DocPresentationContext& pc = *context();
    Document& doc = document();
    CopyManagerBase& copies = CopyManagerBase::instance();
    const std::size_t graphics = selectedGraphics(pc);
    PageManager& body = doc.getBodyPages();
    const bool facing = body.isFacingPages();
    const int64_t current = pc.getCurrentSpreadIndex();
    const uint64_t options = pc.getPortrayContext(0).options;

    if (tag >= 4001 && tag <= 5111) {
        if (tag == 4030)
            return enabledIf(graphics != 0);
        if (tag >= 5000 && tag <= 5003)
            return enabledIf(pc.canSelectGraphics() && pc.getCurrentPageItemCount() != 0);
        if (tag == 5004)
            return enabledIf(graphics != 0 || hasTextRange(pc));
        switch (tag) {
        case 5032: case 5034: case 5035: case 5058: case 5059: case 5062: case 5063:
        case 5104: case 5105: case 5108: case 5109:
            return {};
        default:
            break;
        }
        if ((tag >= 5030 && tag <= 5036) || (tag >= 5050 && tag <= 5111))
            return enabledIf(hasTextSelection(pc));
        return enabledIf(true);
    }
    if (tag >= 6000 && tag <= 6003)
        return enabledIf(hasTextRange(pc));
    if (tag >= 6010 && tag <= 6016) {
        MenuItemState state = checked(hasTextSelection(pc), false);
        TextStyleAccessor& summary = pc.getTextStyleAccessor();
        summary.update();
        if (summary.getAttributeState(TextStyleAccessor::kJustification) == TextStyleAccessor::kSingleValue) {
            // The item of each justification, from left ragged to justified with the last line centred.
            static const int kItems[] = {6010, 6012, 6011, 6013, 6014, 6016, 6015};
            const int32_t justification = summary.getParaStyle().layout.justification_type;
            state.state = tag == (justification >= 1 && justification <= 6 ? kItems[justification] : 6010) ? 1 : 0;
        }
        return state;
    }
    if (tag >= 10003) {
        if (tag > 18192)
            return enabledIf(true);
        TextStyleAccessor& summary = pc.getTextStyleAccessor();
        summary.update();
        const auto points = static_cast<double>(
            static_cast<float>(summary.getItemStyle().font.base_size * kPointsPerMillimetre));
        const double size = tag - 10000;
        const bool uniform = summary.getAttributeState(TextStyleAccessor::kFontSize) == TextStyleAccessor::kSingleValue;
        return checked(hasTextRange(pc), uniform && points > size - 0.05 && points < size + 0.05);
    }
    if (tag >= WindowArrangements::kFirst && tag <= WindowArrangements::kLast)
        return enabledIf(WindowArrangements::available(tag));

    switch (tag) {
    case 1: case 403: case 404: case 405: case 406: case 407: case 408:
        return {};
    case 22: case 23:
        return enabledIf(hasTextSelection(pc));
    case 41:
        return enabledIf(doc.getUndoCount() != 0);
    case 42:
        return enabledIf(doc.getRedoCount() != 0);
    case 43: return enabledIf(copies.canCut(pc));
    case 44: return enabledIf(copies.canCopy(pc));
    case 45: return enabledIf(copies.selectionHasImages(pc));
    case 46: return enabledIf(copies.canCopyShapes(pc));
    case 47: return enabledIf(copies.canCopyCharStyle(pc));
    case 48: return enabledIf(copies.canCopyParaStyle(pc));
    case 49: return enabledIf(copies.canCopyShapeStyle(pc));
    case 60: return enabledIf(copies.canPaste(pc));
    case 61: return enabledIf(copies.canPasteGraphics(pc));
    case 62: return enabledIf(copies.canPasteText(pc));
    case 63: return enabledIf(copies.canPasteImages(pc));
    case 64: return enabledIf(copies.canPasteShapes(pc));
    case 65: return enabledIf(copies.canPasteCharStyle(pc));
    case 66: return enabledIf(copies.canPasteParaStyle(pc));
    case 67: return enabledIf(copies.canPasteShapeStyle(pc));
    case 70: return enabledIf(copies.canDuplicate(pc));
    case 72: return enabledIf(graphics != 0 || hasTextRange(pc));
    case 90: {
        MenuItemState state = enabledIf(PWHyperlinkUtils::canShowHyperlinkPopover(pc));
        state.title = QObject::tr("Add Link...");
        if (PWHyperlinkUtils::selectionHasHyperlinks(pc))
            state.title = PWHyperlinkUtils::numberOfSelectedUniqueURLs(pc) <= 1 ? QObject::tr("Edit Link...")
                                                                                : QObject::tr("Edit Links...");
        return state;
    }
    case 91: {
        const int kind = PWHyperlinkUtils::selectedLinkTargetType(pc);
        MenuItemState state = enabledIf(kind != PWHyperlinkUtils::LinkTargetNone);
        state.title = kind == PWHyperlinkUtils::LinkTargetMultiple ? QObject::tr("Remove Links")
                                                                  : QObject::tr("Remove Link");
        return state;
    }
    case 92: {
        const int kind = PWHyperlinkUtils::selectedLinkTargetType(pc);
        MenuItemState state = enabledIf(kind >= 0 && kind <= 4);
        static const char* const kTitles[] = {"Open Link in Browser", "Go to Linked Document Page", "Open in Mail App",
                                              "Open Linked File", "Test Custom Link"};
        state.title = kind >= 0 && kind <= 4 ? QObject::tr(kTitles[kind]) : QObject::tr("Test Link");
        return state;
    }
    case 101: return checked(true, m_window->realEstate().sidebarShown());
    case 102: return checked(true, m_window->realEstate().infoBarShown());
    case 103: return checked(true, m_window->organiser().rulersVisible());
    case 105: return checked(true, pc.crosshairsVisible());
    case 130: return checked(true, pc.getPageManager() == &doc.getMasterPages());
    case 131: return checked(true, pc.getPageManager() != &doc.getMasterPages());
    case 132: return checked(true, pc.getEditMode() == 0);
    case 133: return checked(true, pc.getEditMode() == 1);
    case 136: return checked(true, pc.getEditMode() == 2);
    case 134: return checked(true, pc.snapToGrid());
    case 135: return checked(true, pc.snapToMargins());
    case 150: case 154: case 155: {
        const int quality = tag == 150 ? 0 : tag == 154 ? 5 : 6;
        return checked(true, pc.getPortrayContext(0).imageDisplayQuality == quality);
    }
    case 160: {
        MenuItemState state = enabledIf(pc.getPageManager() != &doc.getMasterPages());
        state.title = pageOrSpread(facing, "Page/Spread", "Page");
        return state;
    }
    case 161: {
        MenuItemState state = enabledIf(doc.canInsertSpreadBefore(current));
        state.title = pageOrSpread(facing, "Add Spread before Current", "Add Page before Current");
        return state;
    }
    case 162: {
        MenuItemState state = enabledIf(doc.canInsertSpreadAfter(current));
        state.title = pageOrSpread(facing, "Add Spread after Current", "Add Page after Current");
        return state;
    }
    case 163: {
        MenuItemState state = enabledIf(doc.canDuplicateSpread(current));
        state.title = pageOrSpread(facing, "Duplicate Current Spread", "Duplicate Current Page");
        return state;
    }
    case 164: {
        MenuItemState state = enabledIf(doc.canMoveSpreadUp(current));
        state.title = pageOrSpread(facing, "Move Current Spread Up", "Move Current Page Up");
        return state;
    }
    case 165: {
        MenuItemState state = enabledIf(doc.canMoveSpreadDown(current));
        state.title = pageOrSpread(facing, "Move Current Spread Down", "Move Current Page Down");
        return state;
    }
    case 166: {
        MenuItemState state = enabledIf(doc.canDeleteSpread(current));
        const bool lastSingle = current == static_cast<int64_t>(body.getSpreadCount()) - 1 &&
                                body.getPageCount() % 2 == 0;
        state.title = !facing ? QObject::tr("Remove Current Page")
                              : lastSingle ? QObject::tr("Remove Current Single Page")
                                           : QObject::tr("Remove Current Spread");
        return state;
    }
    case 167: {
        MenuItemState state = enabledIf(doc.canAppendSpread());
        state.title = pageOrSpread(facing, "Add Spread at End", "Add Page at End");
        return state;
    }
    case 168: {
        MenuItemState state = enabledIf(!facing || doc.canAppendSinglePage());
        if (facing)
            state.title = QObject::tr("Add Single Page at End");
        state.hidden = !facing;
        return state;
    }
    case 169: {
        MenuItemState state = enabledIf(doc.canRemoveAllExceptFirst());
        state.title = QObject::tr("Remove All except First Page");
        return state;
    }
    case 170: {
        MenuItemState state = enabledIf(!facing || doc.canRemoveLastSinglePage());
        if (facing)
            state.title = QObject::tr("Remove Last Single Page");
        state.hidden = !facing;
        return state;
    }
    case 171: {
        MenuItemState state = enabledIf(facing && !doc.canAppendSinglePage());
        state.hidden = !facing;
        return state;
    }
    case 172: {
        MenuItemState state = enabledIf(facing && body.getPageCount() >= 3 && doc.canAppendSinglePage());
        state.hidden = !facing;
        return state;
    }
    case 210: case 211:
        return enabledIf(graphics >= 3);
    case 216:
        return enabledIf(graphics >= 2);
    case 217:
        return enabledIf(pc.selection().containsGroup());
    case 218: case 219:
        return enabledIf(copies.selectionHasImages(pc));
    case 320: case 321:
        return enabledIf(hasTextSelection(pc));
    case 400: case 401: case 402: {
        TextStyleAccessor& summary = pc.getTextStyleAccessor();
        summary.update();
        const CSItemStyle& style = summary.getItemStyle();
        const Font_IF* font = style.font.font;
        if (tag == 402)
            return attributeItem(hasTextRange(pc), summary, TextStyleAccessor::kUnderline, style.underline);
        const bool on = font != nullptr && (tag == 400 ? font->isBold() : font->isItalic());
        return attributeItem(hasTextRange(pc), summary, tag == 400 ? TextStyleAccessor::kBold : TextStyleAccessor::kItalic,
                             on);
    }
    default:
        break;
    }
    if (tag >= kViewOptionTagFirst && tag < kViewOptionTagFirst + static_cast<int>(kViewOptionBits.size())) {
        const int bit = kViewOptionBits[static_cast<std::size_t>(tag - kViewOptionTagFirst)];
        return checked(pc.getEditMode() != kPreviewMode, (options >> bit) & 1u);
    }
    if ((tag >= 200 && tag <= 209) || tag == 214 || tag == 215 || (tag >= 240 && tag <= 243))
        return enabledIf(graphics != 0);
    return enabledIf(true);
}

void WindowCommands::perform(int tag)
{
    if (!ready())
        return;
    ApplicationManager_IF* manager = applicationManager();
    if (tag >= 4001 && tag <= 5111) {
        if (manager != nullptr)
            manager->sendPresentationCommand(tag);
        return;
    }
    if (tag >= 6000 && tag <= 6016) {
        if (auto* impl = dynamic_cast<ApplicationManagerImpl*>(manager))
            impl->dispatchDocumentCMD(tag);
        return;
    }
    performWindowCommand(tag);
}

void WindowCommands::performWindowCommand(int tag)
{
    DocPresentationContext& pc = *context();
    CopyManagerBase& copies = CopyManagerBase::instance();
    auto* manager = dynamic_cast<ApplicationManagerImpl*>(applicationManager());
    switch (tag) {
    case 22: exportFlow(false); return;
    case 23: exportFlow(true); return;
    case 41: if (manager) manager->undo(); return;
    case 42: if (manager) manager->redo(); return;
    case 43: copies.cut(pc); return;
    case 44: copies.copy(pc); return;
    case 45: copies.copyImages(pc); return;
    case 46: copies.copyShapes(pc); return;
    case 47: copies.copyCharStyle(pc); return;
    case 48: copies.copyParaStyle(pc); return;
    case 49: copies.copyShapeStyle(pc); return;
    case 60: copies.paste(pc); return;
    case 61: copies.pasteGraphicsExtra(pc); return;
    case 62: copies.pasteTextExtra(pc); return;
    case 63: copies.pasteImages(pc); return;
    case 64: copies.pasteShapes(pc); return;
    case 65: copies.pasteCharStyle(pc); return;
    case 66: copies.pasteParaStyle(pc); return;
    case 67: copies.pasteShapeStyle(pc); return;
    case 70: copies.duplicate(pc); return;
    case 72: {
        const TextSelection* text = pc.selection().getTextSelection();
        if (text != nullptr && text->isRange())
            send(std::make_unique<SelectionCMD_DeleteSelectedText>(SelectionCMD_DeleteSelectedText::createDocCMD(false)));
        else if (selectedGraphics(pc) != 0)
            send(std::make_unique<SelectionCMD_DeleteGraphics>(createDeleteSelectedGraphicsCMD()));
        return;
    }
    case 91:
        PWHyperlinkUtils::removeHyperlinksFromSelection(pc);
        return;
    case 92:
        PWHyperlinkUtils::testSelectedLink(pc);
        return;
    case 101: m_window->realEstate().toggleLeftSidebarDisplay(); return;
    case 102: m_window->realEstate().toggleInfoBarDisplay(); return;
    case 103: m_window->realEstate().toggleRuler(); return;
    case 105: pc.setCrosshairsVisible(!pc.crosshairsVisible()); return;
    case 130: m_window->realEstate().masterView(); return;
    case 131: m_window->realEstate().bodyView(); return;
    case 132: case 133: case 136: m_window->realEstate().changeEditMode(tag); return;
    case 134: pc.setSnapToGrid(!pc.snapToGrid()); return;
    case 135: pc.setSnapToMargins(!pc.snapToMargins()); return;
    case 150: case 154: case 155: m_window->realEstate().changeImageDisplay(tag); return;
    case 200: send(std::make_unique<SelectionCMD_OrderGraphics>(createOrderGraphicsDocCMD(2))); return;
    case 201: send(std::make_unique<SelectionCMD_OrderGraphics>(createOrderGraphicsDocCMD(0))); return;
    case 202: send(std::make_unique<SelectionCMD_OrderGraphics>(createOrderGraphicsDocCMD(3))); return;
    case 203: send(std::make_unique<SelectionCMD_OrderGraphics>(createOrderGraphicsDocCMD(1))); return;
    case 204: case 205: case 206: case 207: case 208: case 209: {
        static const int kCodes[] = {3, 10, 1, 0, 11, 2};
        send(std::make_unique<SelectionCMD_AlignGraphics>(createAlignSelectedGraphicsCMD(kCodes[tag - 204])));
        return;
    }
    case 210: send(std::make_unique<SelectionCMD_DistributeGraphics>(createDistributeSelectedGraphicsCMD(10))); return;
    case 211: send(std::make_unique<SelectionCMD_DistributeGraphics>(createDistributeSelectedGraphicsCMD(11))); return;
    case 214: sendGraphicOp<GraphicOp_Flip>(0); return;
    case 215: sendGraphicOp<GraphicOp_Flip>(1); return;
    case 216: send(std::make_unique<SelectionCMD_GroupGraphics>()); return;
    case 217: send(std::make_unique<SelectionCMD_UngroupGraphics>()); return;
    case 400: case 401: {
        if (!hasTextRange(pc))
            return;
        TextStyleAccessor& summary = pc.getTextStyleAccessor();
        summary.update();
        const Font_IF* font = summary.getItemStyle().font.font;
        const bool bold = tag == 400;
        const bool wanted = !(font != nullptr && (bold ? font->isBold() : font->isItalic()));
        QString message;
        const int can = bold ? reportUnavailableBoldFonts(summary.getFonts(), wanted, message)
                             : reportUnavailableItalicFonts(summary.getFonts(), wanted, message);
        if (can != 0) {
            if (bold)
                send(std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetFontBoldState>>(wanted));
            else
                send(std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetFontItalicState>>(wanted));
        }
        if (can != 2 && !message.isEmpty())
            m_dialogs->alert(QObject::tr("Unable to convert:"), message);
        return;
    }
    case 320:
        pc.insertContentStreamItem(std::make_unique<PageNumberCSItem>(0, 0), false);
        return;
    case 321: {
        if (!hasTextSelection(pc))
            return;
        Document& doc = document();
        auto stream = std::make_unique<CommandStreamExecAll>();
        if (hasTextRange(pc))
            stream->executeCommand(
                std::make_unique<SelectionCMD_DeleteSelectedText>(SelectionCMD_DeleteSelectedText::createDocCMD(true)),
                doc, true);
        stream->executeCommand(std::make_unique<SelectionCMD_InsertTestText>(), doc, true);
        if (ApplicationManager_IF* manager = applicationManager())
            manager->addDocCommand(std::move(stream));
        return;
    }
    case 402: {
        TextStyleAccessor& summary = pc.getTextStyleAccessor();
        summary.update();
        send(std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetTextUnderlineState>>(
            !summary.getItemStyle().underline));
        return;
    }
    case 240: sendGraphicOp<GraphicOp_Rotate>(-std::numbers::pi / 2); return;
    case 241: sendGraphicOp<GraphicOp_Rotate>(std::numbers::pi / 2); return;
    case 242: sendGraphicOp<GraphicOp_Rotate>(-0.08726646259971647); return;
    case 243: sendGraphicOp<GraphicOp_Rotate>(0.08726646259971647); return;
    default:
        break;
    }
    if (tag >= 161 && tag <= 172) {
        editPageOrSpread(tag);
        return;
    }
    if (tag >= 10003 && tag <= 18192) {
        send(std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontSizer>>(static_cast<double>(tag - 10000)));
        return;
    }
    if (tag >= kViewOptionTagFirst && tag < kViewOptionTagFirst + static_cast<int>(kViewOptionBits.size()))
        m_window->realEstate().changePortrayContext(tag);
    if (tag >= WindowArrangements::kFirst && tag <= WindowArrangements::kLast)
        m_window->realEstate().windowArrangement(tag);
}

void WindowCommands::editPageOrSpread(int tag)
{
    DocPresentationContext& pc = *context();
    Document& doc = document();
    PageManager& body = doc.getBodyPages();
    const auto c = static_cast<unsigned long>(pc.getCurrentSpreadIndex());
    const auto n = static_cast<unsigned long>(body.getSpreadCount());
    const long p = body.isFacingPages() ? 2 : 1;
    const auto insert = [&](unsigned long at, long pages) {
        send(std::make_unique<SelectionCMD_InsertSpreads>(SelectionCMD_InsertSpreads::createDocCMD(0, 1, at, pages), at,
                                                          0));
    };
    switch (tag) {
    case 161: insert(c, p); return;
    case 162: insert(c + 1, p); return;
    case 163: send(std::make_unique<SelectionCMD_CopySpread>(SelectionCMD_CopySpread::createDocCMD(0, c, c + 1), c, c + 1, 0)); return;
    case 164:
        if (c > 0)
            send(std::make_unique<SelectionCMD_MoveSpread>(SelectionCMD_MoveSpread::createDocCMD(0, c, c - 1), c, c - 1, 0));
        return;
    case 165: send(std::make_unique<SelectionCMD_MoveSpread>(SelectionCMD_MoveSpread::createDocCMD(0, c, c + 1), c, c + 1, 0)); return;
    case 166: send(std::make_unique<SelectionCMD_DeleteBodySpread>(SelectionCMD_DeleteBodySpread::createDocCMD(doc, c), c)); return;
    case 167: insert(n, p); return;
    case 168: insert(n, 1); return;
    case 169:
        if (n > 1) {
            pc.selection().clearSelection(true);
            if (std::unique_ptr<PageCommandStream> stream = deleteBodySpreads(doc, 1, n - 1))
                if (ApplicationManager_IF* manager = applicationManager())
                    manager->addDocCommand(std::move(stream));
        }
        return;
    case 170:
        if (doc.canRemoveLastSinglePage())
            send(std::make_unique<SelectionCMD_DeleteBodySpread>(SelectionCMD_DeleteBodySpread::createDocCMD(doc, n - 1), n - 1));
        return;
    case 171: send(std::make_unique<DocCMD_ConvertLastSinglePageToSpread>(0)); return;
    case 172:
        if (doc.canConvertLastSpreadToSinglePage())
            send(std::make_unique<DocCMD_ConvertLastSpreadToSinglePage>(0));
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- files

QString WindowCommands::startPath(const QString& suffix) const
{
    const QString own = m_window->proxy() != nullptr ? m_window->proxy()->fileName() : QString();
    if (own.isEmpty())
        return QString();
    const QFileInfo file(own);
    return file.absoluteDir().filePath(file.completeBaseName() + QLatin1Char('.') + suffix);
}

bool WindowCommands::save(const QString& path)
{
    DocumentProxy* proxy = m_window->proxy();
    if (proxy == nullptr) {
        m_dialogs->alert(QObject::tr("Unable to Save"), QObject::tr("This window has no document file to save to."));
        return false;
    }
    if (path.isEmpty() && proxy->fileName().isEmpty())
        return saveAs();
    QString error;
    if (!proxy->save(path, &error)) {
        m_dialogs->alert(QObject::tr("Unable to Save"), error);
        return false;
    }
    m_window->synchronizeWindowTitleWithDocumentName();
    m_window->updateDocumentSizeOnDiskDisplay();
    return true;
}

bool WindowCommands::saveAs()
{
    const QString path = m_dialogs->chooseSavePath(QObject::tr("Save As"), startPath(QStringLiteral("pwd")),
                                                   QStringLiteral("pwd"));
    return !path.isEmpty() && save(path);
}

bool WindowCommands::exportPDF(int form, const QString& chosen)
{
    const QString path =
        chosen.isEmpty() ? m_dialogs->chooseSavePath(QObject::tr("Export as PDF"), startPath(QStringLiteral("pdf")),
                                                     QStringLiteral("pdf"))
                         : chosen;
    if (path.isEmpty())
        return false;
    const std::string target = path.toStdString();
    const OutputResult result = form == 2   ? exportBookletToPDF(document(), target)
                                : form == 1 ? exportReaderSpreadsToPDF(document(), target)
                                            : exportPagesToPDF(document(), target);
    if (!result)
        m_dialogs->alert(QObject::tr("Unable to Export PDF"), QString::fromStdString(result.error));
    return result.ok;
}

bool WindowCommands::exportFlow(bool epub, const QString& chosen)
{
    if (!ready())
        return false;
    const TextSelection* text = context()->selection().getTextSelection();
    Flow* flow = text != nullptr ? text->getStart().flow() : nullptr;
    if (flow == nullptr)
        return false;
    const QString suffix = epub ? QStringLiteral("epub") : QStringLiteral("rtf");
    const QString path = chosen.isEmpty() ? m_dialogs->chooseSavePath(epub ? QObject::tr("Choose ePub Filename")
                                                                           : QObject::tr("Choose RTF Filename"),
                                                                      startPath(suffix), suffix)
                                          : chosen;
    if (path.isEmpty())
        return false;
    std::string error;
    bool ok = false;
    if (epub) {
        ok = exportStreamToFile(document(), *flow, path.toStdString(), &error) == 0;
    } else {
        ok = writeContentStreamAsRTFFile(*flow, path.toStdString(), error);
    }
    if (!ok) {
        const QString title = epub ? QObject::tr("Unable to Export ePub") : QObject::tr("Unable to Export RTF");
        m_dialogs->alert(title, QObject::tr("The file %1 was not written: %2")
                                    .arg(path, error.empty() ? QObject::tr("unknown error") : QString::fromStdString(error)));
    }
    return ok;
}

bool WindowCommands::print()
{
    const OutputResult result = printDocument(document(), PrintRequest{});
    if (!result)
        m_dialogs->alert(QObject::tr("Unable to Print"), QString::fromStdString(result.error));
    return result.ok;
}

} // namespace Q7_NS
