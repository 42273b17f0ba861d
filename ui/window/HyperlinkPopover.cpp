/*
 * Lets the user add, change or remove the link on selected shapes or text. The constructor builds
 * the controls, reads the selection with collectSelection(), and lets setupURLInputControls() and
 * setupLabelsAndTitles() turn the counts and sorted addresses into a link kind, field contents and
 * captions. The current link kind steers which tab shows, which field is checked and whether the
 * link can be committed. On commit the address passes checkAddress(), becomes a document command
 * on the context the editor was opened for, and is added to the address cache. For text, a source
 * style read once and the style controls together give a resolved style, which feeds the preview
 * and the new link.
 */
#include "ui/window/HyperlinkPopover.h"

#include "ui/palettes/PWDocumentThumbViewController.h"
#include "ui/widgets/InterfaceUtilities.h"
#include "ui/widgets/PWColourWell.h"
#include "ui/widgets/QCCustomSlider.h"
#include "ui/widgets/QCImageBrowserView.h"
#include "ui/widgets/QCPopover.h"
#include "ui/window/HyperlinkUtils.h"
#include "ui/window/LinkTextStyle.h"

#include "application/q7_url_cache.h"
#include "application/q7_user_defaults.h"
#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_text_link_commands.h"
#include "core_engine/document/q7_doc_cmd_if.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_presentation_commands.h"
#include "core_engine/commands/q7_command_ids.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_style_at_position.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace Q7_NS {

namespace {

// The code point by which a link item is told from ordinary characters in the text. Such an item
// counts as one code point however long its display text is.
constexpr int32_t kHyperlinkCodePoint = 0xE667;
// Ends a paragraph in the text. collectSelection() keeps it out of the linked range and does not
// take the display style from it.
constexpr int32_t kParagraphSeparator = 0x2029;
// Marks a selection whose links are of different kinds. It has no tab of its own, and no link can
// be committed while it is the current kind.
constexpr int kTargetMultiple = PWHyperlinkUtils::LinkTargetMultiple;

/// Whether the text reads as an address with a scheme of its own ("ftp://x", "mailto:a").
bool hasScheme(const QString& text)
{
    // Strict parsing turns malformed text into an invalid URL instead of repairing it, so such
    // text counts as having no scheme and goes on to the caller's own check.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

// Builds an editable box that lists earlier addresses and starts with the given text. The
// placeholder shows once the field is emptied.
QComboBox* addressField(const QString& start, const QString& placeholder, const std::vector<std::string>& earlier,
                        const char* name)
{
    auto* field = new QComboBox;
    field->setEditable(true);
    field->setObjectName(QString::fromLatin1(name));
    // Return commits the link, so it must not also add the typed text to the list.
    field->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& address : earlier)
        field->addItem(QString::fromStdString(address));
    // Set after the items: adding the first item to an empty box makes it current and would
    // overwrite the text.
    field->setEditText(start);
    field->lineEdit()->setPlaceholderText(placeholder);
    // The width follows this number of characters and not the longest earlier address, which could
    // stretch the popover.
    field->setMinimumContentsLength(28);
    field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return field;
}

} // namespace

// Turns what was entered into a complete address, or into no address and a message to show. It
// reads no control, only its arguments; the page index matters for page links alone, and the
// subject for mail alone.
LinkAddressCheck PWHyperlinkPopoverViewController::checkAddress(int target, const QString& rawText,
                                                                const QString& rawSubject, Document* document,
                                                                int64_t pageIndex)
{
    const QString text = rawText.trimmed();
    switch (target) {
    case PWHyperlinkUtils::LinkTargetPage: {
        // A negative index means that no page is chosen. The upper bound guards against an index
        // past the document's last body page.
        if (pageIndex < 0 || document == nullptr ||
            pageIndex >= static_cast<int64_t>(document->getBodyPages().getPageCount()))
            return {std::nullopt, QObject::tr("Select a page")};
        // The page is named by its GUID and not by its number. setupURLInputControls() reads the
        // GUID back from the part after the # to find the page again.
        return {QStringLiteral("%1://page#%2")
                    .arg(QLatin1String(PWHyperlinkUtils::kPageScheme),
                         QString::fromStdString(document->getPageGUID(pageIndex))),
                {}};
    }
    case PWHyperlinkUtils::LinkTargetEmail: {
        if (text.isEmpty())
            return {std::nullopt, QObject::tr("Enter email address")};
        // The check sees the text as entered, before any mailto: is put in front of it.
        if (!isEmailAddress(text))
            return {std::nullopt, QObject::tr("Invalid email address")};
        QString url = hasScheme(text) ? text : QStringLiteral("mailto:") + text;
        const QString subject = rawSubject.trimmed();
        // A subject of blanks counts as none. Otherwise it is encoded, so that characters with a
        // meaning in a URL do not break the address.
        if (!subject.isEmpty())
            url += QStringLiteral("?subject=") + QString::fromStdString(encodeString(subject.toStdString()));
        return {url, {}};
    }
    case PWHyperlinkUtils::LinkTargetFile: {
        if (text.isEmpty())
            return {std::nullopt, QObject::tr("Enter file URL")};
        const QString url = hasScheme(text) ? text : QStringLiteral("file://") + text;
        if (!isFileURLString(url))
            return {std::nullopt, QObject::tr("Invalid file URL")};
        return {url, {}};
    }
    // No scheme is supplied here, since there is no likely one to guess; the text has to pass as
    // it stands.
    case PWHyperlinkUtils::LinkTargetOther:
        if (text.isEmpty())
            return {std::nullopt, QObject::tr("Enter custom URL")};
        if (!isValidURLString(text))
            return {std::nullopt, QObject::tr("Invalid custom URL")};
        return {text, {}};
    default: {
        if (text.isEmpty())
            return {std::nullopt, QObject::tr("Enter web URL")};
        const QString url = hasScheme(text) ? text : QStringLiteral("http://") + text;
        if (!isWebURLString(url))
            return {std::nullopt, QObject::tr("Invalid web URL")};
        return {url, {}};
    }
    }
}

// The order of the steps matters: the controls must exist before the selection is read into them,
// the selection gives the style index the source style is made from, and the labels need the final
// link counts. Neither context nor cache has to be given.
PWHyperlinkPopoverViewController::PWHyperlinkPopoverViewController(DocPresentationContext* context, PWURLCache* cache,
                                                                   QWidget* parent)
    : QWidget(parent), m_context(context), m_cache(cache)
{
    setObjectName(QStringLiteral("PWHyperlinkPopoverView"));
    // Stands in for a missing cache, so that the fields below can read their lists without testing
    // for null each time.
    const PWURLCache empty;
    const PWURLCache& earlier = cache != nullptr ? *cache : empty;

    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("popoverTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("popoverSubtitle"));
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);

    auto* targetRow = new QFormLayout;
    m_target = new QComboBox;
    m_target->setObjectName(QStringLiteral("linkTargetPopupButton"));
    // The position of an entry is used directly as the link kind and as the tab index. This order,
    // the order of the tabs and the LinkTarget values must therefore stay the same.
    m_target->addItems({tr("Web Page"), tr("Page in This Document"), tr("Email Address"), tr("File"), tr("Other URL")});
    targetRow->addRow(tr("Link to:"), m_target);
    layout->addLayout(targetRow);

    m_tabs = new QStackedWidget;
    m_web = addressField(QStringLiteral("https://www.example.com"), tr("Enter web URL"), earlier.webURLs(), "webURL");
    auto* webTab = new QWidget;
    (new QFormLayout(webTab))->addRow(tr("Address:"), m_web);

    // Also creates the thumbnail controller, which setupURLInputControls() and getVerifiedURL()
    // use without testing for null.
    QWidget* pageTab = makePageTab();

    auto* mailTab = new QWidget;
    auto* mailForm = new QFormLayout(mailTab);
    m_email = addressField(QStringLiteral("someone@example.com"), tr("Enter email address"), earlier.mailRecipients(),
                           "emailAddress");
    m_subject = new QLineEdit;
    m_subject->setObjectName(QStringLiteral("emailSubjectText"));
    m_subject->setPlaceholderText(tr("Enter email subject (optional)"));
    mailForm->addRow(tr("Address:"), m_email);
    mailForm->addRow(tr("Subject:"), m_subject);

    m_file = addressField(QStringLiteral("file:///path/to/example-file"), tr("Enter file URL"), earlier.fileURLs(),
                          "filename");
    auto* fileTab = new QWidget;
    (new QFormLayout(fileTab))->addRow(tr("File:"), m_file);
    m_other = addressField(QStringLiteral("<scheme>://"), tr("Enter custom URL"), earlier.otherURLs(), "otherURL");
    auto* otherTab = new QWidget;
    (new QFormLayout(otherTab))->addRow(tr("Address:"), m_other);
    // Same order as the entries of the kind box, because selectLinkTarget() uses one index for
    // both.
    for (QWidget* tab : {webTab, pageTab, mailTab, fileTab, otherTab})
        m_tabs->addWidget(tab);
    layout->addWidget(m_tabs);

    m_displayBox = makeDisplayTextBox();
    layout->addWidget(m_displayBox);

    auto* buttons = new QHBoxLayout;
    m_remove = new QPushButton(tr("Remove"));
    m_remove->setObjectName(QStringLiteral("removeButton"));
    m_cancel = new QPushButton(tr("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_addEdit = new QPushButton(tr("Add"));
    m_addEdit->setObjectName(QStringLiteral("addEditButton"));
    m_addEdit->setDefault(true);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_addEdit);
    layout->addLayout(buttons);

    // activated is sent only for a choice of the user's. selectLinkTarget() sets the index of this
    // box itself, and with a signal for every change it would call itself again.
    connect(m_target, qOverload<int>(&QComboBox::activated), this, [this](int index) { selectLinkTarget(index); });
    connect(m_addEdit, &QPushButton::clicked, this, [this] { addOrEditButtonPressed(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { removeButtonPressed(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelButtonPressed(); });
    // Return in any field commits, as the default button of a dialog does.
    for (QLineEdit* field : {m_web->lineEdit(), m_email->lineEdit(), m_subject, m_file->lineEdit(),
                             m_other->lineEdit(), m_displayText})
        connect(field, &QLineEdit::returnPressed, this, [this] { addOrEditButtonPressed(); });

    // Decides whether shapes or text are being linked, and fills the counts, the address lists and
    // the display text that the following steps rely on.
    collectSelection();
    m_sourceStyle = std::make_unique<CSItemStyle>(linkSourceStyle(m_displayStyleIndex));
    // A copy of its own, so that the source style stays as read and each change of the controls
    // can be worked out from it afresh.
    m_resolvedStyle = std::make_unique<CSItemStyle>(*m_sourceStyle);
    setupURLInputControls();
    // For shapes the style controls are neither loaded nor saved, as their box is hidden.
    if (m_linkSourceType == LinkSourceText) {
        loadLinkStyleControlsFromDefaults();
        synchResolvedDisplayTextItemStyle();
        updatePreviewText();
    }
    setupLabelsAndTitles();
    // A shape link has no display text: the editor is as tall as what it shows.
    adjustSize();
    if (m_linkSourceType == LinkSourceText) {
        // Once the popover is on the screen, so that the note has something to stand beside.
        QTimer::singleShot(350, this, [this] { checkBoldItalicEffectsHaveBeenApplied(); });
    }
}

// Defined here because deleting what the unique_ptr members hold needs the complete types, which
// this file includes.
PWHyperlinkPopoverViewController::~PWHyperlinkPopoverViewController() = default;

// Builds the page kind's tab: thumbnails, the number of the chosen page, and a zoom slider. The
// thumbnail controller is tied to the browser and the slider, so both are made before it; the
// pictures are left to loadPageThumbnails().
QWidget* PWHyperlinkPopoverViewController::makePageTab()
{
    auto* pageTab = new QWidget;
    auto* column = new QVBoxLayout(pageTab);
    m_imageBrowser = new QCImageBrowserView;
    m_imageBrowser->setObjectName(QStringLiteral("imageBrowserView"));
    m_imageBrowser->setMinimumSize(460, 320);
    column->addWidget(m_imageBrowser, 1);
    auto* row = new QHBoxLayout;
    auto* pageLabel = new QLabel(tr("Page:"));
    m_selectedPageNumber = new QLineEdit;
    m_selectedPageNumber->setObjectName(QStringLiteral("selectedPageNumber"));
    // The number follows the thumbnail clicked; it is not typed.
    m_selectedPageNumber->setReadOnly(true);
    m_selectedPageNumber->setFocusPolicy(Qt::NoFocus);
    m_selectedPageNumber->setPlaceholderText(tr("Click a page to select"));
    // Wide enough for the longest placeholder the field may show, with some room for the frame, so
    // that the text is not cut off.
    m_selectedPageNumber->setMinimumWidth(
        m_selectedPageNumber->fontMetrics().horizontalAdvance(tr("<Multiple pages selected>")) + 16);
    m_zoomSlider = new QCCustomSlider(Qt::Horizontal);
    m_zoomSlider->setObjectName(QStringLiteral("imageBrowserZoomSlider"));
    m_zoomSlider->setRange(0, 100);
    m_zoomSlider->setMaximumWidth(140);
    row->addWidget(pageLabel);
    row->addWidget(m_selectedPageNumber);
    row->addStretch(1);
    row->addWidget(m_zoomSlider);
    column->addLayout(row);
    // The pages of the window the editor was opened for, which need not be the one in front.
    m_thumbs = std::make_unique<PWDocumentThumbViewController>(
        *m_imageBrowser, *m_zoomSlider, m_context != nullptr ? m_context->getDocument() : nullptr, false);
    connect(m_thumbs.get(), &PWDocumentThumbViewController::PWNotificationDocumentThumbViewControllerSelectionChange,
            this, [this] { thumbViewControllerSelectionChanged(); });
    return pageTab;
}

// Builds the display text, style and preview rows. Changes in any of them end in
// updatePreviewText(); the style controls first go through synchResolvedDisplayTextItemStyle(), as
// the preview draws the resolved style.
QWidget* PWHyperlinkPopoverViewController::makeDisplayTextBox()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("displayTextContainerBox"));
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    m_displayText = new QLineEdit;
    m_displayText->setObjectName(QStringLiteral("displayText"));
    form->addRow(tr("Display text:"), m_displayText);

    m_effects = new QWidget;
    m_effects->setObjectName(QStringLiteral("displayTextEffectsMatrix"));
    auto* effects = new QHBoxLayout(m_effects);
    effects->setContentsMargins(0, 0, 0, 0);
    // Makes one check box of the style row. The layout hands it to the row's widget as parent, so
    // nothing here has to delete it.
    const auto effect = [effects](const QString& title, const char* name, int tag) {
        auto* check = new QCheckBox(title);
        check->setObjectName(QString::fromLatin1(name));
        check->setProperty("tag", tag);
        effects->addWidget(check);
        return check;
    };
    m_bold = effect(tr("Bold"), "displayTextBold", EffectBold);
    m_italic = effect(tr("Italic"), "displayTextItalic", EffectItalic);
    m_underline = effect(tr("Underline"), "displayTextUnderline", EffectUnderline);
    m_colourWell = new PWColourWell;
    m_colourWell->setObjectName(QStringLiteral("displayTextColorWell"));
    m_colourWell->setToolTip(tr("Link text colour"));
    effects->addWidget(m_colourWell);
    effects->addStretch(1);
    m_useDefaultStyle = new QCheckBox(tr("Use default link style"));
    m_useDefaultStyle->setObjectName(QStringLiteral("useDefaultStyleCheckBox"));
    form->addRow(QString(), m_useDefaultStyle);
    form->addRow(tr("Style:"), m_effects);
    m_preview = new PWLinkPreviewText;
    form->addRow(tr("Preview:"), m_preview);

    // The box for the default style is included because it decides whether the other three count
    // at all. After each change the note about bold and italic is looked at again.
    for (QCheckBox* check : {m_bold, m_italic, m_underline, m_useDefaultStyle})
        connect(check, &QCheckBox::toggled, this, [this] {
            synchResolvedDisplayTextItemStyle();
            updatePreviewText();
            checkBoldItalicEffectsHaveBeenApplied();
        });
    // A new colour changes the style and the preview, but has no bearing on the bold and italic
    // note, so that check is left out.
    connect(m_colourWell, &PWColourWell::colourChosen, this, [this] {
        synchResolvedDisplayTextItemStyle();
        updatePreviewText();
    });
    connect(m_displayText, &QLineEdit::textChanged, this, [this] { updatePreviewText(); });
    return box;
}

// A snapshot of the controls. Resolving the style, the bold and italic note and saving the
// defaults all go through it, so a new control has to be added here and in the loading below.
LinkStyleSettings PWHyperlinkPopoverViewController::linkStyleControls() const
{
    LinkStyleSettings controls;
    controls.colour = m_colourWell->colour();
    controls.bold = m_bold->isChecked();
    controls.italic = m_italic->isChecked();
    controls.underline = m_underline->isChecked();
    controls.useDefaultStyle = m_useDefaultStyle->isChecked();
    return controls;
}

void PWHyperlinkPopoverViewController::loadLinkStyleControlsFromDefaults()
{
    // The installed store may be null, so load() gets the pointer as it is.
    const UserDefaultsStore_IF* store = UserDefaultsSeam::installed().store.get();
    const LinkStyleSettings stored = LinkStyleSettings::load(store);
    // Loading is not a choice of the user's: no note, no preview until all are set.
    for (QCheckBox* check : {m_bold, m_italic, m_underline, m_useDefaultStyle})
        check->blockSignals(true);
    m_colourWell->setColour(stored.colour);
    m_bold->setChecked(stored.bold);
    m_italic->setChecked(stored.italic);
    m_underline->setChecked(stored.underline);
    m_useDefaultStyle->setChecked(stored.useDefaultStyle);
    // The blocked signals are not made up for: the constructor resolves the style and draws the
    // preview itself right after this call.
    for (QCheckBox* check : {m_bold, m_italic, m_underline, m_useDefaultStyle})
        check->blockSignals(false);
}

void PWHyperlinkPopoverViewController::synchResolvedDisplayTextItemStyle()
{
    // Worked out from the untouched source style each time, so that turning bold on and off again
    // leaves nothing behind.
    const LinkStyleSettings controls = linkStyleControls();
    *m_resolvedStyle = resolveLinkStyle(*m_sourceStyle, controls);
    // The controls say nothing while the text keeps its own style.
    m_effects->setEnabled(controls.useDefaultStyle);
}

void PWHyperlinkPopoverViewController::updatePreviewText()
{
    // Reading the selection fills the display text before there is a style to show it in.
    if (m_resolvedStyle == nullptr)
        return;
    m_preview->setPreview(m_displayText->text(), *m_resolvedStyle);
}

void PWHyperlinkPopoverViewController::checkBoldItalicEffectsHaveBeenApplied()
{
    // An empty note means there is nothing to say. Otherwise it stands above the style row, and
    // showMessage() disables the buttons while it is up.
    const QString note = boldItalicNote(*m_resolvedStyle, linkStyleControls());
    if (!note.isEmpty())
        showMessage(note, m_effects, PopoverEdge::Top);
}

void PWHyperlinkPopoverViewController::commitDefaultLinkStyleChanges()
{
    // Called only after a text link was sent, so cancelling leaves the stored style as it was.
    // Without a store the choice is not kept.
    if (UserDefaultsStore_IF* store = UserDefaultsSeam::installed().store.get())
        linkStyleControls().save(*store);
}

void PWHyperlinkPopoverViewController::thumbViewControllerSelectionChanged()
{
    // Puts the ordinary hint back, since setupURLInputControls() may have left the one about
    // multiple pages.
    m_selectedPageNumber->setPlaceholderText(tr("Click a page to select"));
    showSelectedPageNumber();
}

void PWHyperlinkPopoverViewController::showSelectedPageNumber()
{
    // The index counts from 0 and the field from 1, so index 4 shows as 5. A negative index
    // empties the field, which brings the placeholder into view.
    const int64_t page = m_thumbs->selectedPageIndex();
    m_selectedPageNumber->setText(page >= 0 ? QString::number(page + 1) : QString());
}

void PWHyperlinkPopoverViewController::loadPageThumbnails()
{
    // Called each time the page tab is chosen; pictures already in the cache are kept instead of
    // being made again.
    if (m_thumbs->numberOfCachedImages() != 0)
        return;
    m_thumbs->reload();
    // The chosen page in sight once its row is laid out.
    QTimer::singleShot(0, this, [self = QPointer<PWHyperlinkPopoverViewController>(this)] {
        if (self != nullptr)
            self->m_thumbs->scrollToSelectedPageIndex();
    });
}

// Sorts one address of the selection by its scheme. The caller has already counted the link, so an
// address that is not valid still adds to the number of links but not to any list.
void PWHyperlinkPopoverViewController::addSelectedURLString(const std::string& text)
{
    if (text.empty())
        return;
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid())
        return;
    // Two links to the same address leave one entry here; the subtitle gets its number of unique
    // links from this list.
    if (std::find(m_uniqueURLs.begin(), m_uniqueURLs.end(), url) == m_uniqueURLs.end())
        m_uniqueURLs.push_back(url);
    const QString scheme = url.scheme();
    // An address without a scheme is flagged here and also ends in m_otherURLs through the last
    // branch below.
    if (scheme.isEmpty())
        m_hasLinkWithoutScheme = true;
    else
        m_schemes.insert(scheme);
    // Adds the address to the list of its kind unless it is already there, so a size of one means
    // that all links of this kind agree.
    const auto file = [&url](std::vector<QUrl>& urls) {
        if (std::find(urls.begin(), urls.end(), url) == urls.end())
            urls.push_back(url);
    };
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        file(m_webURLs);
    } else if (scheme == QLatin1String("mailto")) {
        file(m_mailURLs);
        // Recipients are kept apart from the addresses: two mail links to one person with
        // different subjects give two addresses but one recipient.
        const auto fields = parameterDictionaryForMailTo(url.toString().toStdString());
        if (const auto recipient = fields.find("recipient"); recipient != fields.end())
            m_mailRecipients.insert(QString::fromStdString(recipient->second));
    } else if (scheme == QLatin1String("file")) {
        file(m_fileURLs);
    } else if (scheme == QLatin1String(PWHyperlinkUtils::kPageScheme)) {
        file(m_pageURLs);
    } else {
        file(m_otherURLs);
    }
}

// Selected graphics are looked at first, and text only when there are none. Without either, the
// source type is not set here, and the labels and the commit test it for LinkSourceNone.
void PWHyperlinkPopoverViewController::collectSelection()
{
    if (m_context == nullptr)
        return;
    SelectionManager& selection = m_context->selection();
    if (selection.numSelectedGraphics() != 0) {
        m_linkSourceType = LinkSourceGraphics;
        m_numSelectedGraphics = selection.numSelectedGraphics();
        // The number of graphics covers the whole selection, the number of links only those with
        // an address. setupLabelsAndTitles() compares the two.
        for (const DE_IF* element : selection.getSelectedDENodes()) {
            if (element == nullptr || element->getHyperlink().getURL().empty())
                continue;
            ++m_numSelectedURLs;
            addSelectedURLString(element->getHyperlink().getURL());
        }
        return;
    }
    const TextSelection* text = selection.getTextSelection();
    if (text == nullptr)
        return;
    m_linkSourceType = LinkSourceText;
    Flow* flow = text->getStart().getFlow();
    // With a caret there is no text to read. The style is the one a typed letter would get at this
    // place, so that a new link matches its surroundings.
    if (!text->isRange()) {
        m_hasTextCaret = true;
        if (flow != nullptr)
            m_displayStyleIndex =
                insertionStyleIndexAt('a', *flow, text->getFirstCursor().getIterator().position());
        return;
    }
    // A range that ends with its paragraph's mark links the paragraph's text, not the mark.
    {
        // The end lies behind the last item, so the item before it is tested. Comparing with the
        // start first keeps std::prev() from stepping out of an empty range.
        ContentPosition last = text->getEnd().getIterator().position();
        if (last != text->getStart().getIterator().position() && (*std::prev(last))->getCodePoint() == kParagraphSeparator)
            m_context->runPresentationCommand(
                makePresentationCommand(static_cast<long>(PresentationCommandId::SelectBackwardsOneChar)));
    }
    // Fetched again, since the command above may have changed the selection. If only a paragraph
    // mark was selected, a caret is left and is treated as one from here on.
    text = selection.getTextSelection();
    if (text == nullptr || !text->isRange()) {
        m_hasTextCaret = text != nullptr;
        return;
    }
    const ContentPosition end = text->getEnd().getIterator().position();
    QString display;
    // The style starts as that of the first item, unless this is a paragraph mark, and gives way
    // to that of the first link found in the range. Later links do not change it.
    bool styleFromLink = false;
    if (const ContentStreamItem_IF* first = *text->getStart().getIterator().position();
        first->getCodePoint() != kParagraphSeparator)
        m_displayStyleIndex = first->styleIndex();
    for (ContentPosition item = text->getStart().getIterator().position(); item != end; ++item) {
        ++m_numSelectedCodepoints;
        const int32_t c = (*item)->getCodePoint();
        if (c != kHyperlinkCodePoint) {
            // Converted from UCS-4, so that a code point above 0xFFFF becomes a proper surrogate
            // pair.
            display += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
            continue;
        }
        // Counted before the cast, so each link code point adds to the number even when the item
        // gives no address.
        ++m_numSelectedURLs;
        if (const auto* link = PWHyperlinkCSItem::from(*item)) {
            addSelectedURLString(link->url());
            display += QString::fromStdString(link->displayText());
            if (!styleFromLink) {
                m_displayStyleIndex = link->styleIndex();
                styleFromLink = true;
            }
        }
    }
    // This sends textChanged, and updatePreviewText() then returns at once, because the resolved
    // style is not made until after the selection is read.
    m_displayText->setText(display);
}

// Picks the kind of link to show from the sorted addresses and fills its field. One shared scheme
// gives that kind; a mixture gives the multiple state, unless all the addresses still fit one tab.
void PWHyperlinkPopoverViewController::setupURLInputControls()
{
    const QString multiple = tr("<Multiple URLs selected>");
    bool fromCache = false;
    if (m_numSelectedURLs == 0) {
        // Nothing linked yet: start from the address added last, the likeliest next one.
        if (m_cache == nullptr || m_cache->lastAddedURL().empty()) {
            selectLinkTarget(PWHyperlinkUtils::LinkTargetWeb);
            return;
        }
        // The cached address is passed off as a selected link for a moment, so that the code below
        // fills the fields from it. The count goes back to 0 at the end, or the labels would call
        // the selection linked.
        m_numSelectedURLs = 1;
        m_schemes.clear();
        addSelectedURLString(m_cache->lastAddedURL());
        fromCache = true;
    }
    const auto oneOrMultiple = [&multiple](QComboBox* field, const std::vector<QUrl>& urls) {
        field->setEditText(urls.size() == 1 ? urls.front().toString() : multiple);
    };
    // Stays like this when no branch below applies, for instance with a web link and a mail link
    // together.
    int target = kTargetMultiple;
    if (m_schemes.size() == 1) {
        const QString scheme = *m_schemes.begin();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            // A link without a scheme beside these ones makes the kinds differ, even though only
            // one scheme was seen. The mail, file and page branches follow the same rule.
            target = m_hasLinkWithoutScheme ? kTargetMultiple : PWHyperlinkUtils::LinkTargetWeb;
            if (target != kTargetMultiple)
                oneOrMultiple(m_web, m_webURLs);
        } else if (scheme == QLatin1String("mailto")) {
            target = m_hasLinkWithoutScheme ? kTargetMultiple : PWHyperlinkUtils::LinkTargetEmail;
            if (target != kTargetMultiple) {
                // One recipient is shown even when there are several mail addresses, which then
                // differ in their subjects or other fields. Only a single address has its subject
                // filled in.
                if (m_mailRecipients.size() == 1) {
                    m_email->setEditText(*m_mailRecipients.begin());
                    if (m_mailURLs.size() == 1) {
                        const auto fields = parameterDictionaryForMailTo(m_mailURLs.front().toString().toStdString());
                        if (const auto subject = fields.find("subject"); subject != fields.end())
                            m_subject->setText(QString::fromStdString(subject->second));
                    } else {
                        m_subject->setText(tr("<Multiple email subjects selected>"));
                    }
                } else {
                    m_email->setEditText(tr("<Multiple email addresses selected>"));
                }
            }
        } else if (scheme == QLatin1String("file")) {
            target = m_hasLinkWithoutScheme ? kTargetMultiple : PWHyperlinkUtils::LinkTargetFile;
            if (target != kTargetMultiple)
                oneOrMultiple(m_file, m_fileURLs);
        } else if (scheme == QLatin1String(PWHyperlinkUtils::kPageScheme)) {
            target = m_hasLinkWithoutScheme ? kTargetMultiple : PWHyperlinkUtils::LinkTargetPage;
            if (target != kTargetMultiple && m_pageURLs.size() == 1 && m_context != nullptr &&
                m_context->getDocument() != nullptr) {
                // A page that is no longer in the document gives a negative result, which is
                // passed on as -1: no thumbnail is chosen and the number stays empty.
                const int64_t page = m_context->getDocument()->findPageByGUID(m_pageURLs.front().fragment().toStdString());
                m_thumbs->setSelectedPageIndex(page >= 0 ? page : -1);
                showSelectedPageNumber();
            } else if (target != kTargetMultiple) {
                m_thumbs->setSelectedPageIndex(-1);
                m_selectedPageNumber->clear();
                m_selectedPageNumber->setPlaceholderText(tr("<Multiple pages selected>"));
            }
        } else {
            // No test for links without a scheme is needed, as they lie in the same list. One
            // custom address and one without a scheme make two entries, and the field says that
            // there are several.
            target = PWHyperlinkUtils::LinkTargetOther;
            oneOrMultiple(m_other, m_otherURLs);
        }
    } else if (m_schemes.size() == 2 && !m_webURLs.empty() && m_mailURLs.empty() && m_fileURLs.empty() &&
               m_pageURLs.empty() && m_otherURLs.empty()) {
        // With every other list empty, the two schemes can only be http and https. They share a
        // tab, but the addresses differ, so the field says so.
        target = PWHyperlinkUtils::LinkTargetWeb;
        m_web->setEditText(multiple);
    } else if (!m_otherURLs.empty() && m_webURLs.empty() && m_mailURLs.empty() && m_fileURLs.empty() &&
               m_pageURLs.empty()) {
        // Reached by several custom schemes, or by links that have no scheme at all: then
        // m_schemes is empty and the addresses lie in m_otherURLs.
        target = PWHyperlinkUtils::LinkTargetOther;
        oneOrMultiple(m_other, m_otherURLs);
    }
    selectLinkTarget(target);
    if (fromCache)
        m_numSelectedURLs = 0;
}

// Brings the kind box, the tabs, the Add button and the focus into line with one kind. It serves
// both the first setup and a later choice of the user's.
void PWHyperlinkPopoverViewController::selectLinkTarget(int type)
{
    // Stored before anything else, because focusTargetField() reads it further down.
    m_currentLinkTargetType = type;
    if (type == kTargetMultiple) {
        // The kinds differ: none is shown until the user chooses one.
        if (m_target->findText(tr("<Multiple Link Target types selected>")) < 0)
            m_target->addItem(tr("<Multiple Link Target types selected>"));
        // The extra entry was added behind the five real kinds, so it is the last one.
        m_target->setCurrentIndex(m_target->count() - 1);
        m_tabs->hide();
        m_addEdit->setEnabled(false);
        return;
    }
    // Five kinds are real, with indexes 0 to 4; the entry for multiple kinds can only be at index
    // 5. It goes before the index is set, as removing the current entry changes the index.
    if (m_target->count() > 5)
        m_target->removeItem(5);
    m_target->setCurrentIndex(type);
    m_tabs->setCurrentIndex(type);
    if (type == PWHyperlinkUtils::LinkTargetPage)
        loadPageThumbnails();
    // The popover is as tall as the kind shown, not as the tallest of them.
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == type ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_tabs->show();
    m_addEdit->setEnabled(true);
    focusTargetField();
    // The editor takes its new size first, so that the popover around it can follow. Without a
    // popover, window() is the editor itself and the second step falls away.
    adjustSize();
    if (QWidget* popover = window(); popover != this)
        popover->adjustSize();
}

// Words the title, the subtitle and the main button from the counts of collectSelection(), and
// offers Remove only where a link is selected. It runs after setupURLInputControls(), which
// changes the link count for a while.
void PWHyperlinkPopoverViewController::setupLabelsAndTitles()
{
    if (m_linkSourceType == LinkSourceNone)
        return;
    const std::size_t n = m_numSelectedGraphics;
    const unsigned u = m_numSelectedURLs;
    const std::size_t k = m_uniqueURLs.size();
    QString subtitle;
    QString button = tr("Add");
    bool removable = u > 0;
    if (m_linkSourceType == LinkSourceGraphics) {
        m_title->setText(tr("Shape Link"));
        m_displayBox->hide();
        // "Change" when every selected shape has a link, "Apply" when some have none: 3 shapes
        // with 3 links give Change, 3 shapes with 2 links give Apply.
        const QString change = u == n ? tr("Change") : tr("Apply");
        if (n == 1) {
            subtitle = u > 0 ? tr("1 shape selected, linked") : tr("1 shape selected, not linked");
            button = u > 0 ? tr("Change") : tr("Add");
        } else if (u == 0) {
            subtitle = tr("%1 shapes selected, not linked").arg(n);
        } else if (u == 1) {
            subtitle = tr("%1 shapes selected, %2 linked").arg(n).arg(u);
            button = change;
        } else if (k == 1) {
            subtitle = tr("%1 shapes selected, %2 linked, 1 unique link").arg(n).arg(u);
            button = change;
        } else {
            subtitle = tr("%1 shapes selected, %2 linked, %3 unique links").arg(n).arg(u).arg(k);
            button = change;
        }
    } else {
        m_title->setText(tr("Text Link"));
        // A caret covers no text, so there is nothing to remove, and the link brings its display
        // text with it as an insertion.
        if (m_hasTextCaret) {
            subtitle = tr("No text selected");
            button = tr("Insert");
            removable = false;
        } else if (u == 0) {
            subtitle = tr("Text selected, not linked");
        } else if (u == 1) {
            // A link item is one code point, so a count of 1 means that the link alone is selected
            // and will be changed. With more, the range holds other text besides the link.
            subtitle = m_numSelectedCodepoints == 1 ? tr("1 link selected") : tr("Text range selected, contains 1 link");
            button = m_numSelectedCodepoints == 1 ? tr("Change") : tr("Apply");
        } else if (k == 1) {
            subtitle = tr("Text range selected, contains %1 links, 1 unique link").arg(u);
            button = tr("Apply");
        } else {
            subtitle = tr("Text range selected, contains %1 links, %2 unique links").arg(u).arg(k);
            button = tr("Apply");
        }
    }
    m_subtitle->setText(subtitle);
    m_addEdit->setText(button);
    m_remove->setVisible(removable);
}

// The page kind puts the focus on the thumbnails, as its number field takes none. In the multiple
// state it goes to the kind box, where the user has to choose first.
void PWHyperlinkPopoverViewController::focusTargetField()
{
    QWidget* field = nullptr;
    switch (m_currentLinkTargetType) {
    case PWHyperlinkUtils::LinkTargetPage: field = m_imageBrowser; break;
    case PWHyperlinkUtils::LinkTargetEmail: field = m_email; break;
    case PWHyperlinkUtils::LinkTargetFile: field = m_file; break;
    case PWHyperlinkUtils::LinkTargetOther: field = m_other; break;
    case kTargetMultiple: field = m_target; break;
    default: field = m_web; break;
    }
    field->setFocus(Qt::OtherFocusReason);
    // The thumbnails are no combo box and the kind box has no line edit, so only the address
    // fields get their text selected.
    if (auto* box = qobject_cast<QComboBox*>(field); box != nullptr && box->lineEdit() != nullptr)
        box->lineEdit()->selectAll();
}

void PWHyperlinkPopoverViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Typing goes straight into the address, replacing the example or the old address.
    QTimer::singleShot(0, this, [this] { focusTargetField(); });
}

QString PWHyperlinkPopoverViewController::popoverTitle() const { return m_title->text(); }
QString PWHyperlinkPopoverViewController::popoverSubtitle() const { return m_subtitle->text(); }

void PWHyperlinkPopoverViewController::showMessage(const QString& message, QWidget* beside)
{
    // Messages about a field stand to its right; the bold and italic note uses the other overload
    // to stand above the style row.
    showMessage(message, beside, PopoverEdge::Right);
}

void PWHyperlinkPopoverViewController::showMessage(const QString& message, QWidget* beside, PopoverEdge edge)
{
    m_lastMessage = message;
    // The buttons wait while the message is up, so that a second press cannot commit past it.
    for (QPushButton* button : {m_addEdit, m_cancel, m_remove})
        button->setEnabled(false);
    // The editor may be gone by the time this runs, so it is held by a guarded pointer and not by
    // a bare this.
    showAlertPopover(message, beside, edge, [self = QPointer<PWHyperlinkPopoverViewController>(this)] {
        if (self == nullptr)
            return;
        for (QPushButton* button : {self->m_addEdit, self->m_cancel, self->m_remove})
            button->setEnabled(true);
        // Add was enabled with the others just above, but in the multiple state it has to stay
        // disabled, as selectLinkTarget() left it.
        if (self->m_currentLinkTargetType == kTargetMultiple)
            self->m_addEdit->setEnabled(false);
    });
}

// Collects the input of the current kind and has checkAddress() judge it. When it fails, the
// message is shown here, so a caller only has to stop.
std::optional<QString> PWHyperlinkPopoverViewController::getVerifiedURL()
{
    const int target = m_currentLinkTargetType;
    QString text;
    // The message stands beside the kind box, except for page links, where it stands beside the
    // thumbnails the user has to click.
    QWidget* beside = m_target;
    switch (target) {
    case PWHyperlinkUtils::LinkTargetEmail: text = m_email->currentText(); break;
    case PWHyperlinkUtils::LinkTargetFile: text = m_file->currentText(); break;
    case PWHyperlinkUtils::LinkTargetOther: text = m_other->currentText(); break;
    case PWHyperlinkUtils::LinkTargetPage: beside = m_imageBrowser; break;
    default: text = m_web->currentText(); break;
    }
    const LinkAddressCheck check =
        checkAddress(target, text, m_subject->text(), m_context != nullptr ? m_context->getDocument() : nullptr,
                     m_thumbs->selectedPageIndex());
    if (!check.url)
        showMessage(check.message, beside);
    return check.url;
}

// Commits the link and closes the editor. Each early return before the command is sent leaves the
// editor open and the document unchanged, so the user can correct the input and try again.
void PWHyperlinkPopoverViewController::addOrEditButtonPressed()
{
    // Return in a field comes here without passing the button, so the multiple state is tested
    // again although Add is disabled then.
    if (m_context == nullptr || m_linkSourceType == LinkSourceNone || m_currentLinkTargetType == kTargetMultiple)
        return;
    const std::optional<QString> url = getVerifiedURL();
    if (!url)
        return;
    // The link goes into the window the popover was opened from, in front or not.
    ActingContext acting(*m_context);
    const std::string address = url->toStdString();
    if (m_linkSourceType == LinkSourceGraphics) {
        m_context->sendDocCommand(
            std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_AddHyperlink>>(PWGraphicHyperlink(address)));
    } else {
        const QString display = m_displayText->text();
        // Blanks alone are refused, since the link would have nothing to show. Other text is used
        // as typed, including blanks at its ends.
        if (display.trimmed().isEmpty()) {
            showMessage(tr("Enter display text"), m_displayText);
            return;
        }
        // The text keeps its own style unless the link style is applied to it.
        const int32_t styleIndex =
            m_useDefaultStyle->isChecked()
                ? static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSItemStyle(*m_resolvedStyle))
                : m_displayStyleIndex;
        // Fetched again at this point, as the selection may have changed while the editor was
        // open. isRange() tells linkSelectedText() whether there is text to replace or only a
        // caret to insert at.
        const TextSelection* text = m_context->selection().getTextSelection();
        std::unique_ptr<DocCMDStream_IF> stream =
            text != nullptr && m_context->getDocument() != nullptr
                ? linkSelectedText(*m_context->getDocument(), text->isRange(), display.toStdString(), address,
                                   styleIndex)
                : nullptr;
        if (stream == nullptr)
            return;
        m_context->sendDocCommand(std::move(stream));
        // Comes after the link is sent, so a style is remembered only once it was part of a
        // commit.
        commitDefaultLinkStyleChanges();
    }
    // Keeps the complete address, with any scheme that was put in front of it, for the lists of
    // later editors.
    if (m_cache != nullptr)
        m_cache->addURL(address);
    close();
}

void PWHyperlinkPopoverViewController::removeButtonPressed()
{
    // Works on the selection as a whole and needs no valid address, so nothing in the fields is
    // checked first.
    if (m_context != nullptr)
        PWHyperlinkUtils::removeHyperlinksFromSelection(*m_context);
    close();
}

void PWHyperlinkPopoverViewController::cancelButtonPressed() { close(); }

// Hides QWidget::close(): the editor announces that it is done and closes the popover around it,
// not itself. Outside a popover only the signal is sent.
void PWHyperlinkPopoverViewController::close()
{
    emit finished();
    if (auto* popover = qobject_cast<QCPopover*>(window()))
        popover->close();
}

} // namespace Q7_NS
