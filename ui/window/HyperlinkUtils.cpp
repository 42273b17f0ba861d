/*
 * Collects the link addresses in a window's selection, sorts them by kind, follows one and strips
 * links out again. Counting, classifying and testing all start from selectedUniqueURLs, which
 * reads either the selected graphics or the items of a text range. When testing, actionForURL
 * picks an action and followURL turns it into a call on the desktop interface, while page links
 * are looked up in the document instead. Removal edits the document through commands.
 */
#include "ui/window/HyperlinkUtils.h"

#include "ui/services/TopLevelLoop.h"
#include "ui/widgets/DesktopOpening.h"

#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <memory>
#include <utility>

namespace Q7_NS {

namespace {

// Lies in Unicode's private use area, so no standard character shares it; items carrying it still
// go through PWHyperlinkCSItem::from before use as links.
constexpr uint32_t kHyperlinkCodePoint = 0xE667;
constexpr uint32_t kParagraphSeparator = 0x2029;
constexpr int kParagraphSelectionMode = 5;

// Keeps the first occurrence of each address, so A, B, A gives A, B. Empty text and text that
// strict parsing rejects are dropped silently, which leaves only valid addresses in the list.
void addUnique(std::vector<QUrl>& urls, const std::string& text)
{
    if (text.empty())
        return;
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid())
        return;
    if (std::find(urls.begin(), urls.end(), url) == urls.end())
        urls.push_back(url);
}

/// Calls `visit` with each item of the text range, start to end.
template <class Visit>
void forEachRangeItem(const TextSelection& selection, Visit visit)
{
    auto cursor = selection.getStart().getIterator();
    const auto& end = selection.getEnd().getIterator();
    // The item at the selection's end is not visited. The end is tested with isAtEnd() before
    // current() is called on it; when it lies past the last item, the walk simply runs to the end
    // of the stream.
    while (!cursor.isAtEnd() && !(!end.isAtEnd() && cursor.current() == end.current())) {
        visit(*cursor.current());
        cursor.next();
    }
}

/// Executables and desktop launchers: opening them would run them.
bool runsWhenOpened(const QFileInfo& file)
{
    // Directories commonly carry the execute permission, which for them means entry and not
    // running, so they must be ruled out before the permission is tested.
    if (file.isDir())
        return false;
    if (file.isExecutable())
        return true;
    // Catches files by name that lack the execute permission; lowering the case makes Setup.EXE
    // match exe.
    const QString suffix = file.suffix().toLower();
    return suffix == QLatin1String("desktop") || suffix == QLatin1String("sh") || suffix == QLatin1String("exe") ||
           suffix == QLatin1String("appimage") || suffix == QLatin1String("run");
}

} // namespace

void QtLinkDesktop::open(const QUrl& url) { openOnDesktop(url, QApplication::activeWindow()); }

void QtLinkDesktop::confirm(const QString& question, std::function<void()> agreed)
{
    auto* box = new QMessageBox(QMessageBox::Question, QObject::tr("Open Link?"), question,
                                QMessageBox::Open | QMessageBox::Cancel, QApplication::activeWindow());
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The signal comes for Open and Cancel alike, so the clicked button decides whether the
    // callback runs. The box lives on the heap because open() returns before there is an answer,
    // and the callback is moved into the connection to last as long.
    QObject::connect(box, &QDialog::finished, box, [box, agreed = std::move(agreed)] {
        if (box->clickedButton() == box->button(QMessageBox::Open))
            agreed();
    });
    TopLevelLoop::holdClosesWhileShown(*box);
    box->open();
}

void QtLinkDesktop::alert(const QString& title, const QString& message)
{
    auto* box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    TopLevelLoop::holdClosesWhileShown(*box);
    box->open();
}

bool PWHyperlinkUtils::canShowHyperlinkPopover(DocPresentationContext& context)
{
    SelectionManager& selection = context.selection();
    const TextSelection* text = selection.getTextSelection();
    if (selection.numSelectedGraphics() == 0 && text == nullptr)
        return false;
    if (text == nullptr)
        return true;
    if (text->isRange()) {
        int separators = 0;
        bool lastIsSeparator = false;
        int64_t items = 0;
        forEachRangeItem(*text, [&](const ContentStreamItem_IF& item) {
            lastIsSeparator = item.getCodePoint() == kParagraphSeparator;
            separators += lastIsSeparator ? 1 : 0;
            ++items;
        });
        // One separator is accepted only as the last item: "ab" and a separator pass, while "a", a
        // separator, "b" ends with lastIsSeparator false and is refused, because the range reaches
        // into a second paragraph.
        if (separators >= 2 || (separators == 1 && !lastIsSeparator))
            return false;
        if (items == 1 && (lastIsSeparator || selection.getTextSelectionMode() == kParagraphSelectionMode))
            return false;
        return true;
    }
    return !text->getFirstCursor().isInOvermatter();
}

std::vector<QUrl> PWHyperlinkUtils::selectedUniqueURLs(DocPresentationContext& context)
{
    std::vector<QUrl> urls;
    SelectionManager& selection = context.selection();
    // Selected graphics take precedence: with any selected, a text range is not read, even if no
    // graphic has a link. removeHyperlinksFromSelection checks in the opposite order, text range
    // first.
    if (selection.numSelectedGraphics() != 0) {
        for (const DE_IF* element : selection.getSelectedDENodes())
            if (element != nullptr)
                addUnique(urls, element->getHyperlink().getURL());
        return urls;
    }
    const TextSelection* text = selection.getTextSelection();
    // A caret covers no items, so it yields an empty list, which selectedLinkTargetType reports as
    // LinkTargetNone.
    if (text == nullptr || !text->isRange())
        return urls;
    forEachRangeItem(*text, [&](const ContentStreamItem_IF& item) {
        if (item.getCodePoint() != kHyperlinkCodePoint)
            return;
        if (const auto* link = PWHyperlinkCSItem::from(&item))
            addUnique(urls, link->url());
    });
    return urls;
}

std::size_t PWHyperlinkUtils::numberOfSelectedUniqueURLs(DocPresentationContext& context)
{
    return selectedUniqueURLs(context).size();
}

bool PWHyperlinkUtils::selectionHasHyperlinks(DocPresentationContext& context)
{
    return numberOfSelectedUniqueURLs(context) != 0;
}

int PWHyperlinkUtils::linkTargetTypeForURL(const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return LinkTargetWeb;
    if (scheme == QLatin1String("mailto"))
        return LinkTargetEmail;
    if (scheme == QLatin1String("file"))
        return LinkTargetFile;
    if (scheme == QLatin1String(kPageScheme))
        return LinkTargetPage;
    return LinkTargetOther;
}

int PWHyperlinkUtils::selectedLinkTargetType(DocPresentationContext& context)
{
    const std::vector<QUrl> urls = selectedUniqueURLs(context);
    if (urls.empty())
        return LinkTargetNone;
    // Distinct addresses count here, not links: two links to the same address still report that
    // address's kind.
    if (urls.size() > 1)
        return LinkTargetMultiple;
    return linkTargetTypeForURL(urls.front());
}

PWHyperlinkUtils::LinkAction PWHyperlinkUtils::actionForURL(const QUrl& url)
{
    if (!url.isValid())
        return LinkAction::Nothing;
    switch (linkTargetTypeForURL(url)) {
    case LinkTargetPage:
        return LinkAction::GotoPage;
    case LinkTargetWeb:
        return LinkAction::Open;
    case LinkTargetEmail:
        // A mail link may carry more than an address (attached files, headers) for the mail
        // program to act on: the user sees it all first.
        return LinkAction::ConfirmMail;
    case LinkTargetFile:
        // Both outcomes ask first and differ in what opens afterwards, the file or its folder. A
        // file that does not exist has no execute permission, so its suffix alone decides.
        return runsWhenOpened(QFileInfo(url.toLocalFile())) ? LinkAction::ConfirmShowFolder : LinkAction::ConfirmOpen;
    default:
        return LinkAction::ConfirmOpen;
    }
}

bool PWHyperlinkUtils::followURL(const QUrl& url, LinkDesktop_IF& desktop)
{
    const QString address = url.toString();
    switch (actionForURL(url)) {
    case LinkAction::Open:
        desktop.open(url);
        return true;
    case LinkAction::ConfirmMail: {
        // Percent-encoding is resolved for reading, so %40 shows as @. This is only the path;
        // headers in the query appear in the full address below it.
        const QString recipients = url.path(QUrl::FullyDecoded);
        desktop.confirm(QObject::tr("This link starts an email to %1 in your mail program:\n\n%2\n\nOpen it?")
                            .arg(recipients.isEmpty() ? QObject::tr("no one") : recipients, address),
                        [&desktop, url] { desktop.open(url); });
        return true;
    }
    case LinkAction::ConfirmOpen:
        // The callback holds its own copy of the address, because the answer may come after the
        // caller's URL is gone. The desktop is held by reference and must still exist then.
        desktop.confirm(QObject::tr("This link leads outside the web and mail:\n\n%1\n\nOpen it?").arg(address),
                        [&desktop, url] { desktop.open(url); });
        return true;
    case LinkAction::ConfirmShowFolder: {
        // absolutePath() leaves out the file name, so a link to /opt/tools/run.sh opens
        // /opt/tools. The folder is worked out before the question, and the callback never holds
        // the program's own address.
        const QFileInfo file(url.toLocalFile());
        desktop.confirm(QObject::tr("This link leads to a program, which is not run:\n\n%1\n\nShow the folder "
                                    "that holds it?")
                            .arg(address),
                        [&desktop, folder = QUrl::fromLocalFile(file.absolutePath())] { desktop.open(folder); });
        return true;
    }
    // Going to a page takes a document context, which is not passed in here; testSelectedLink
    // handles page links before it would call this.
    case LinkAction::GotoPage:
    case LinkAction::Nothing:
        return false;
    }
    return false;
}

void PWHyperlinkUtils::testSelectedLink(DocPresentationContext& context, LinkDesktop_IF& desktop)
{
    const std::vector<QUrl> urls = selectedUniqueURLs(context);
    if (urls.size() != 1)
        return;
    const QUrl& url = urls.front();
    if (actionForURL(url) != LinkAction::GotoPage) {
        followURL(url, desktop);
        return;
    }
    const int64_t page = context.getDocument()->findPageByGUID(url.fragment().toStdString());
    // A negative result means the page was not found; returning here leaves the view where it is.
    if (page < 0) {
        desktop.alert(QObject::tr("Page Not Found!"),
                      QObject::tr("The target document page does not exist. \nHas it been deleted?"));
        return;
    }
    context.gotoPage(page, 4);
    context.performRedraw();
}

void PWHyperlinkUtils::testSelectedLink(DocPresentationContext& context)
{
    // Stateless, and there for a question answered after this returns.
    static QtLinkDesktop desktop;
    testSelectedLink(context, desktop);
}

void PWHyperlinkUtils::removeHyperlinksFromSelection(DocPresentationContext& context)
{
    ActingContext acting(context);
    const TextSelection* text = context.selection().getTextSelection();
    if (text != nullptr && text->isRange()) {
        // The range again, each link replaced by its display text in the link's own style.
        ContentStream plain;
        // The replacement is built before the deletion below, since its items are read from the
        // very range that the deletion removes.
        forEachRangeItem(*text, [&plain](const ContentStreamItem_IF& item) {
            const auto* link = item.getCodePoint() == static_cast<int32_t>(kHyperlinkCodePoint)
                                   ? PWHyperlinkCSItem::from(&item)
                                   : nullptr;
            if (link == nullptr) {
                plain.pushBack(item.clone());
                return;
            }
            // One item is made for each code point, not for each UTF-16 unit: U+1F600 takes two
            // units in a QString but becomes a single item. A link with an empty display text adds
            // nothing.
            for (const char32_t codePoint : QString::fromStdString(link->displayText()).toUcs4())
                plain.pushBack(std::make_unique<CodePointCSItem>(static_cast<int32_t>(codePoint), link->styleIndex(),
                                                                 link->customIndex()));
        });
        Document& document = *context.getDocument();
        auto stream = std::make_unique<CommandStreamExecAll>();
        // The selected text has to go before its replacement is inserted. If this step fails, the
        // function returns with nothing inserted and no command sent.
        if (!document.executeStreamStep(*stream,
                                        std::make_unique<SelectionCMD_DeleteSelectedText>(
                                            SelectionCMD_DeleteSelectedText::createDocCMD(/*keepFinalSeparator=*/false)),
                                        StepKeeping::Keep))
            return;
        const ContentStream& items = plain;
        // The stream already holds the deletion and is sent only once the insertion has succeeded
        // too. Restyling is off because the items in plain already carry their styles.
        if (document.executeStreamStep(*stream,
                                       std::make_unique<SelectionCMD_InsertText>(
                                           SelectionCMD_InsertText::createDocCMD(items.begin(), items.end(),
                                                                                 /*restyle=*/false),
                                           plain.size()),
                                       StepKeeping::Keep))
            context.sendDocCommand(std::unique_ptr<DocCMDStream_IF>(std::move(stream)));
        return;
    }
    // Also reached with a caret or no text selection; without selected graphics nothing is sent,
    // so no empty step enters the history.
    if (context.selection().numSelectedGraphics() != 0)
        context.sendDocCommand(std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_ClearHyperlink>>(NoValue{}));
}

} // namespace Q7_NS
