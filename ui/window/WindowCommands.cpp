#include "ui/window/WindowCommands.h"

#include "ui/documents/DiskQuestion.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindow_IF.h"
#include "ui/window/ExternalChange.h"
#include "ui/window/FileInsertion.h"
#include "ui/window/HyperlinkUtils.h"
#include "ui/window/LinkEditing.h"
#include "ui/window/LongPaste.h"
#include "ui/window/PrintDialog.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/widgets/DialogKeyboard.h"
#include "ui/widgets/FileChooser.h"
#include "ui/widgets/InterfaceUtilities.h"

#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/commands/q7_character_stylers.h"
#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/export/q7_epub_export.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/selection/q7_text_style_accessor.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/pdf/q7_cups_printing.h"
#include "integration/pdf/q7_pdf_export.h"
#include "integration/text/q7_file_types.h"

#include <QApplication>
#include <QEventLoop>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <map>
#include <numbers>
#include <optional>

namespace Q7_NS {

namespace {

/// While it lives, a document whose title was never chosen (empty, or the "Untitled" a new
/// document starts with) carries the name of its file, or its own name, so that what is
/// exported or printed is titled after it; the title comes back as it was.
class ExportTitle {
public:
    ExportTitle(Document& document, const QString& fileName) : m_document(document), m_title(document.title)
    {
        if (!m_title.empty() && m_title != "Untitled")
            return;
        const std::string name =
            fileName.isEmpty() ? document.name : QFileInfo(fileName).completeBaseName().toStdString();
        if (!name.empty())
            document.title = name;
    }
    ~ExportTitle() { m_document.title = m_title; }
    ExportTitle(const ExportTitle&) = delete;
    ExportTitle& operator=(const ExportTitle&) = delete;

private:
    Document& m_document;
    std::string m_title;
};

} // namespace

// ---------------------------------------------------------------- desktop dialogs

void QtWindowDialogs::alert(const QString& title, const QString& message)
{
    m_alerts.push_back({title, message});
    if (m_alertShown.isNull())
        showNextAlert();
}

void QtWindowDialogs::showNextAlert()
{
    if (m_alerts.empty())
        return;
    const Alert next = m_alerts.front();
    m_alerts.pop_front();
    auto* box = new QMessageBox(QMessageBox::Warning, next.title, next.message, QMessageBox::Ok,
                                &m_window->windowWidget());
    box->setObjectName(QStringLiteral("windowAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, &m_life, [this] {
        m_alertShown = nullptr;
        showNextAlert();
    });
    m_alertShown = box;
    m_lastShown = box;
    TopLevelLoop::holdClosesWhileShown(*box);
    box->open();
}

void QtWindowDialogs::chooseSavePath(const QString& title, const QString& startPath, const QString& suffix,
                                     PathAnswer answer)
{
    const QStringList filters = {QObject::tr("%1 files (*.%2)").arg(suffix.toUpper(), suffix),
                                 QObject::tr("All files (*)")};
    auto answered = [life = QPointer<QObject>(&m_life), answer = std::move(answer)](const QStringList& files) {
        if (!life.isNull())
            answer(files.isEmpty() ? QString() : files.front());
    };
    FileChooser* chooser =
        FileChooser::askToSave(&m_window->windowWidget(), title, startPath, suffix, filters, std::move(answered));
    m_lastShown = chooser;
    TopLevelLoop::holdClosesWhileShown(*chooser);
}

void QtWindowDialogs::chooseOpenPaths(const QString& title, const QStringList& suffixes, PathsAnswer answer)
{
    QStringList patterns;
    for (const QString& suffix : suffixes)
        patterns << QStringLiteral("*.") + suffix;
    auto answered = [life = QPointer<QObject>(&m_life), answer = std::move(answer)](const QStringList& files) {
        if (!life.isNull())
            answer(files);
    };
    FileChooser* chooser = FileChooser::askToOpen(&m_window->windowWidget(), title,
                                                  QObject::tr("%1 (%2)").arg(title, patterns.join(QLatin1Char(' '))),
                                                  /*several=*/true, std::move(answered));
    m_lastShown = chooser;
    TopLevelLoop::holdClosesWhileShown(*chooser);
}

void QtWindowDialogs::choosePrint(const PrinterList& printers, int pageCount, const QString& proposedPdfPath,
                                  PrintAnswer answer)
{
    auto* dialog = new PrintDialog(printers, pageCount, proposedPdfPath, &m_window->windowWidget());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, &m_life, [dialog, answer = std::move(answer)](int result) {
        if (result != QDialog::Accepted)
            return answer(nullptr);
        const PrintChoice choice = dialog->choice();
        answer(&choice);
    });
    m_lastShown = dialog;
    TopLevelLoop::holdClosesWhileShown(*dialog);
    dialog->open();
}

// ---------------------------------------------------------------- commands

namespace {

/// The export and print dialogs up, by document and title.
std::map<std::pair<const Document*, QString>, QPointer<QWidget>>& documentDialogs()
{
    static std::map<std::pair<const Document*, QString>, QPointer<QWidget>> dialogs;
    return dialogs;
}

} // namespace

WindowCommands::WindowCommands(DocWindow_IF& window)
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

MenuItemState WindowCommands::validate(CommandTag tag) const { return validate(windowCommandRow(tag), tag.value); }

MenuItemState WindowCommands::validate(const WindowCommandRow& row, int tag) const
{
    const bool anyTime = (row.flags & WindowCommandRow::kAnyTime) != 0;
    // Nothing may change the selection under an open link editor.
    if (LinkEditing::popoverOpen())
        return {};
    // Nor may anything change the document while a long paste goes into it.
    if (ready() && LongPaste::busy(document()))
        return {};
    if (!anyTime && (!ready() || !context()->isActive()))
        return {};
    const WindowCommandScope scope{*m_window, const_cast<WindowCommands&>(*this), context(), tag};
    MenuItemState state;
    state.enabled = row.enabled == nullptr || row.enabled(scope);
    if (row.state != nullptr)
        row.state(scope, state);
    return state;
}

void WindowCommands::perform(CommandTag tag) { perform(windowCommandRow(tag), tag.value); }

void WindowCommands::perform(const WindowCommandRow& row, int tag)
{
    if ((row.flags & WindowCommandRow::kAnyTime) == 0 && !ready())
        return;
    if (ready() && LongPaste::busy(document())) {
        QApplication::beep();
        return;
    }
    if (row.perform == nullptr)
        return;
    // Whatever the row makes is made for this window, in front or not.
    std::optional<ActingContext> acting;
    if (DocPresentationContext* own = context())
        acting.emplace(*own);
    row.perform(WindowCommandScope{*m_window, *this, context(), tag});
}

// ---------------------------------------------------------------- files

QString WindowCommands::ownFileName() const
{
    return m_window->proxy() != nullptr ? m_window->proxy()->fileName() : QString();
}

QString WindowCommands::documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() || !QDir(folder).exists() ? QDir::homePath() : folder;
}

QString WindowCommands::startPath(const QString& suffix, const QString& nameEnding) const
{
    const QString own = ownFileName();
    if (own.isEmpty()) {
        // Never saved: the document's own name, in the user's documents folder.
        const QString name = QString::fromStdString(document().name);
        if (name.isEmpty())
            return QString();
        return QDir(documentsFolder()).filePath(name + nameEnding + QLatin1Char('.') + suffix);
    }
    const QFileInfo file(own);
    // A folder whose disk leaves the document's save unanswered (a share that stopped) would
    // stop the file dialog that starts in it: the user's documents folder is offered instead.
    if (m_window->proxy() != nullptr && m_window->proxy()->saveJob().stuck())
        return QDir(documentsFolder()).filePath(file.completeBaseName() + nameEnding + QLatin1Char('.') + suffix);
    return file.absoluteDir().filePath(file.completeBaseName() + nameEnding + QLatin1Char('.') + suffix);
}

bool WindowCommands::save(const QString& path) { return save(path, {}); }

SaveJob::Ask WindowCommands::diskQuestion()
{
    // Writing over what another program put in the file since it was read is the user's call,
    // and so is bringing back a file that another program moved away or deleted: asked over
    // this window without a loop of its own, and a Reload carried out once the save has ended.
    return DiskQuestion::asker(
        &m_window->windowWidget(), [this] { return startPath(QStringLiteral("pwd")); },
        [this] {
            ExternalChange::reload(*m_window, [this](const QString& reason) {
                if (!reason.isEmpty())
                    m_dialogs->alert(QObject::tr("Unable to Reload"), reason);
            });
        });
}

bool WindowCommands::save(const QString& path, std::function<void(bool written)> done)
{
    DocumentProxy* proxy = m_window->proxy();
    if (proxy == nullptr) {
        m_dialogs->alert(QObject::tr("Unable to Save"), QObject::tr("This window has no document file to save to."));
        if (done)
            done(false);
        return false;
    }
    if (path.isEmpty() && proxy->fileName().isEmpty()) {
        // The save follows the answer; `done` tells how it went.
        saveAs(std::move(done));
        return true;
    }
    // The save is a job of the document: it waits for a drag's drop and for the pictures still
    // converting, asks about the file on disk right before it writes, and ends once the file is
    // in place; this window's loop goes on meanwhile. A second save asked for while one is
    // under way is that save, or follows it when the document changed since it was written.
    QWidget* window = &m_window->windowWidget();
    // Only the request that began a save tells its failure: one joined to it would say it again.
    // A save that fails at once ends inside the request.
    auto told = std::make_shared<bool>(true);
    auto then = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto finished = [this, told, then](bool written) {
        if (written) {
            m_window->synchronizeWindowTitleWithDocumentName();
            m_window->updateDocumentSizeOnDiskDisplay();
        } else if (*told && m_window->proxy() != nullptr && !m_window->proxy()->lastSaveError().isEmpty()) {
            // Told from the program's own loop once the job has ended, never from inside it or
            // inside another loop.
            TopLevelLoop::post(&m_window->windowWidget(), [this, message = m_window->proxy()->lastSaveError()] {
                m_dialogs->alert(QObject::tr("Unable to Save"), message);
            });
        }
        if (*then)
            (*then)(written);
    };
    const SaveJob::Taken taken = proxy->startSave(path, window, std::move(finished), diskQuestion());
    if (taken == SaveJob::Taken::Merged)
        *told = false;
    if (taken == SaveJob::Taken::Refused) {
        m_dialogs->alert(QObject::tr("Unable to Save"),
                         QObject::tr("Another save of this document to another file is under way; save again once "
                                     "it has finished."));
        if (*then)
            (*then)(false);
        return false;
    }
    return true;
}

void WindowCommands::saveAs() { saveAs({}); }

void WindowCommands::saveAs(std::function<void(bool written)> done)
{
    m_dialogs->chooseSavePath(QObject::tr("Save As"), startPath(QStringLiteral("pwd")), QStringLiteral("pwd"),
                              [this, done = std::move(done)](const QString& path) {
                                  if (!path.isEmpty())
                                      return static_cast<void>(save(path, done));
                                  if (done)
                                      done(false);
                              });
}

namespace {

/// What each PDF form's dialog says it exports, and the ending of the name it proposes, so that
/// a booklet never proposes (and so replaces) the page PDF's file.
struct PDFFormNaming {
    const char* title;
    const char* nameEnding;
};

PDFFormNaming pdfFormNaming(int form)
{
    switch (static_cast<DocumentFileCommands_IF::PDFForm>(form)) {
    case DocumentFileCommands_IF::kPDFPages: break;
    case DocumentFileCommands_IF::kPDFReaderSpreads: return {QT_TR_NOOP("Export Reader Spreads as PDF"), "-spreads"};
    case DocumentFileCommands_IF::kPDFBooklet: return {QT_TR_NOOP("Export Booklet as PDF"), "-booklet"};
    }
    return {QT_TR_NOOP("Export as PDF"), ""};
}

} // namespace

void WindowCommands::askOncePerDocument(const QString& title, const std::function<void()>& ask)
{
    auto& dialogs = documentDialogs();
    std::erase_if(dialogs, [](const auto& entry) { return entry.second.isNull() || !entry.second->isVisible(); });
    const auto key = std::make_pair(static_cast<const Document*>(&document()), title);
    if (const auto up = dialogs.find(key); up != dialogs.end()) {
        DialogKeyboard::bringForward(*up->second);
        return;
    }
    ask();
    // A script answering in tests shows no dialog.
    const auto* shown = dynamic_cast<const QtWindowDialogs*>(m_dialogs.get());
    if (shown != nullptr && shown->lastShown() != nullptr && shown->lastShown()->isVisible())
        dialogs[key] = shown->lastShown();
}

void WindowCommands::exportPDF(int form, const QString& chosen)
{
    if (!chosen.isEmpty()) {
        exportPDFTo(form, chosen);
        return;
    }
    const PDFFormNaming naming = pdfFormNaming(form);
    const QString title = QObject::tr(naming.title);
    askOncePerDocument(title, [this, form, &title, &naming] {
        m_dialogs->chooseSavePath(title, startPath(QStringLiteral("pdf"), QString::fromLatin1(naming.nameEnding)),
                                  QStringLiteral("pdf"), [this, form](const QString& path) {
                                      if (!path.isEmpty())
                                          exportPDFTo(form, path);
                                  });
    });
}

bool WindowCommands::exportPDFTo(int form, const QString& path)
{
    const std::string target = path.toStdString();
    const ExportTitle title(document(), ownFileName());
    const OutputResult result = form == kPDFBooklet         ? exportBookletToPDF(document(), target)
                                : form == kPDFReaderSpreads ? exportReaderSpreadsToPDF(document(), target)
                                                            : exportPagesToPDF(document(), target);
    if (!result)
        m_dialogs->alert(QObject::tr("Unable to Export PDF"), QString::fromStdString(result.error));
    return result.ok;
}

void WindowCommands::exportFlow(bool epub, const QString& chosen)
{
    if (!chosen.isEmpty()) {
        exportFlowTo(epub, chosen);
        return;
    }
    const QString suffix = epub ? QStringLiteral("epub") : QStringLiteral("rtf");
    const QString title = epub ? QObject::tr("Choose ePub Filename") : QObject::tr("Choose RTF Filename");
    askOncePerDocument(title, [this, epub, &title, &suffix] {
        m_dialogs->chooseSavePath(title, startPath(suffix), suffix, [this, epub](const QString& path) {
            if (!path.isEmpty())
                exportFlowTo(epub, path);
        });
    });
}

bool WindowCommands::exportFlowTo(bool epub, const QString& path)
{
    // The selection as it stands when the file is chosen.
    if (!ready())
        return false;
    const TextSelection* text = context()->selection().getTextSelection();
    Flow* flow = text != nullptr ? text->getStart().flow() : nullptr;
    if (flow == nullptr)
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

void WindowCommands::print()
{
    askOncePerDocument(PrintDialog::title(), [this] {
        const auto pages = static_cast<int>(document().getBodyPages().getPageCount());
        // Printed to a file, the pages get a name of their own: never the exported PDF's.
        m_dialogs->choosePrint(availablePrinters(), pages, startPath(QStringLiteral("pdf"), QStringLiteral("-print")),
                               [this](const PrintChoice* choice) {
                                   if (choice != nullptr)
                                       printAs(*choice);
                               });
    });
}

bool WindowCommands::printAs(const PrintChoice& choice)
{
    const ExportTitle title(document(), ownFileName());
    const auto first = static_cast<uint64_t>(std::max(0, choice.firstPage));
    const auto last = static_cast<uint64_t>(std::max(0, choice.lastPage));
    OutputResult result;
    if (!choice.pdfPath.isEmpty()) {
        result = writePrintSpool(document(), choice.pdfPath.toStdString(), first, last);
    } else {
        PrintRequest request;
        request.printer = choice.printer.toStdString();
        request.copies = choice.copies;
        request.firstPage = first;
        request.lastPage = last;
        result = printDocument(document(), request);
    }
    if (!result)
        m_dialogs->alert(QObject::tr("Unable to Print"), QString::fromStdString(result.error));
    return result.ok;
}

void WindowCommands::chooseFont(const QString& displayName)
{
    Font_IF* font = FontManagerImpl::instance().getFontByDisplayName(displayName.toStdString());
    if (font == nullptr) {
        m_dialogs->alert(QObject::tr("Unable to locate Pagewick font from desktop font. Please report this problem."),
                         QObject::tr("Bad Display Name: \u2018%1\u2019").arg(displayName));
        return;
    }
    // Into this window's own history: the menu may be used while another window is in front.
    if (DocPresentationContext* own = context())
        own->sendDocCommand(std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontFace>>(font));
}

MenuItemState WindowCommands::validateFontItem(const QString& displayName) const
{
    MenuItemState state = validate(WindowTag::FontEntry);
    state.state = 0;
    if (!state.enabled)
        return state;
    TextStyleAccessor& summary = context()->getTextStyleAccessor();
    summary.update();
    const Font_IF* font = summary.getItemStyle().font.font;
    if (summary.getAttributeState(TextStyleAccessor::kFontFace) == TextStyleAccessor::kSingleValue && font != nullptr &&
        QString::fromStdString(font->getNames().displayName) == displayName)
        state.state = 1;
    return state;
}

void WindowCommands::insertTextFromFile()
{
    if (!ready())
        return;
    m_dialogs->chooseOpenPaths(QObject::tr("Choose Text File"),
                               {"txt", "text", "rtf", "html", "htm", "xml", "md", "csv", "c", "cpp", "h", "py", "js",
                                "json"},
                               [this](const QStringList& paths) {
                                   // Into the window's document and selection as they are when answered.
                                   if (!paths.isEmpty() && ready())
                                       FileInsertion::insertTextFiles(*context(), document(), paths, *m_dialogs);
                               });
}

void WindowCommands::insertImageFromFile(bool vectorGraphics)
{
    if (!ready())
        return;
    m_dialogs->chooseOpenPaths(FileInsertion::imageDialogTitle(vectorGraphics),
                               FileInsertion::imageSuffixes(vectorGraphics), [this](const QStringList& paths) {
                                   if (!paths.isEmpty() && ready())
                                       FileInsertion::insertImageFiles(*context(), paths, *m_dialogs);
                               });
}

} // namespace Q7_NS
