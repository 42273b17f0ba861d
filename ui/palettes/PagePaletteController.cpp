/*
 * Shows where the user is in the current document and turns the palette's buttons and fields into
 * commands that move, copy, add, remove and number its pages. The body is made on first need, so
 * handlers make sure it exists before they touch a control. Document and page changes lead to
 * loadControlValues, which rebuilds both pop-ups and enables what the current spread allows. The
 * click handlers check the same limits again before sending anything. Indices are zero-based
 * inside and one-based on screen, and spread commands are refused while master pages are shown.
 */
#include "ui/palettes/PagePaletteController.h"

#include "ui/palettes/PaletteControls.h"

#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/UnitTables.h"

#include "core_engine/commands/q7_page_commands.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_engine_defaults.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_interaction_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>

#include <algorithm>
#include <memory>
#include <utility>

namespace Q7_NS {

using namespace PaletteControls;

namespace {

// The controls' object names, by which tests and accessibility tools find them.
constexpr const char* kCurrentPageOrSpread = "m_CurrentPageOrSpread";
constexpr const char* kMoveUpButton = "m_MoveUpButton";
constexpr const char* kMoveDownButton = "m_MoveDownButton";
constexpr const char* kDuplicateButton = "m_DuplicateButton";
constexpr const char* kAddButton = "m_AddButton";
constexpr const char* kWhereToAdd = "m_WhereToAdd";
constexpr const char* kHowManyText = "m_HowManyText";
constexpr const char* kCopyCurrentSwitch = "m_CopyCurrentSwitch";
constexpr const char* kRemoveButton = "m_RemoveButton";
constexpr const char* kWhatToRemove = "m_WhatToRemove";
constexpr const char* kRemoveFromText = "m_RemoveFromText";
constexpr const char* kRemoveToText = "m_RemoveToText";
constexpr const char* kStartAtPageText = "m_StartAtPageText";
constexpr const char* kStartPageNumText = "m_StartPageNumText";

// Handed to the body when it is finished, as its width.
constexpr int kBodyWidth = 260;
// The largest number the count, range and numbering fields take; the page limits stop an add
// long before.
constexpr int kLargestFieldNumber = 99999;

/// A whole-number field up to the largest number, from the least when there is one; with arrows
/// when asked.
PWNumberField* wholeNumberField(const char* name, std::optional<int> minimum, bool withStepper, QWidget* parent)
{
    // With std::nullopt as the minimum the formatter has no lower bound, so a typed zero or
    // negative number can reach the code that reads the field.
    PWNumberFormatter format;
    format.setMinimum(minimum);
    format.setMaximum(kLargestFieldNumber);
    format.setLenient(true);
    PWNumberField* field = numberField(name, withStepper, parent);
    field->setFormatter(format);
    return field;
}

QPushButton* button(const char* name, const QString& title, QWidget* parent)
{
    auto* result = new QPushButton(title, parent);
    result->setObjectName(QString::fromUtf8(name));
    return result;
}

QComboBox* popUp(const char* name, QWidget* parent)
{
    auto* result = new QComboBox(parent);
    result->setObjectName(QString::fromUtf8(name));
    // Items are enabled and disabled one by one, which needs the standard item model.
    result->setModel(new QStandardItemModel(result));
    return result;
}


// Finds an item by the tag stored as its user data, so callers do not depend on its position,
// which differs between facing and single-page menus. The cast is unchecked and holds only for
// pop-ups made by popUp above. An absent tag gives null.
QStandardItem* itemWithTag(QComboBox& popUp, int tag)
{
    auto* model = static_cast<QStandardItemModel*>(popUp.model());
    const int index = popUp.findData(tag);
    return index >= 0 ? model->item(index) : nullptr;
}

void setItemEnabled(QComboBox& popUp, int tag, bool enabled)
{
    // A tag the present menu does not have is passed over silently.
    if (QStandardItem* item = itemWithTag(popUp, tag))
        item->setEnabled(enabled);
}

// An absent tag makes findData return -1, which leaves the pop-up with no choice; selectedTag then
// reports -1 too.
void selectItem(QComboBox& popUp, int tag) { popUp.setCurrentIndex(popUp.findData(tag)); }

int selectedTag(const QComboBox& popUp)
{
    // An empty pop-up, or one with nothing chosen, has no valid data and gives -1, which
    // clickRemoveButton refuses as out of range.
    const QVariant data = popUp.currentData();
    return data.isValid() ? data.toInt() : -1;
}

/// Moves or copies the body spread at from to to, as one undoable command.
template <class Command>
void sendSpreadCommand(unsigned long from, unsigned long to)
{
    // The selection command wraps the document command and is told the same two indices. Both are
    // unsigned, so callers have to rule out negative values first.
    sendToCurrentDocument(std::make_unique<Command>(Command::createDocCMD(0, from, to), from, to, 0));
}

EngineDefaults engineDefaults()
{
    // Without an application manager the built-in defaults stand in, so clickAddButton has limits
    // to compare with in either case.
    const ApplicationManager_IF* manager = applicationManager();
    return manager ? manager->getEngineDefaults() : EngineDefaults();
}

} // namespace

/// The palette's body and its controls, each kept as it is made.
struct PagePaletteController::Made {
    // The one owning member: the controls below are plain pointers to widgets made with the body's
    // widget as their parent, so they are valid only as long as the body lives.
    std::unique_ptr<PWBackgroundView> body;
    QLabel* currentPageOrSpread = nullptr;
    QPushButton* moveUpButton = nullptr;
    QPushButton* moveDownButton = nullptr;
    QPushButton* duplicateButton = nullptr;
    QPushButton* addButton = nullptr;
    QComboBox* whereToAdd = nullptr;
    PWNumberField* howManyText = nullptr;
    QCheckBox* copyCurrentSwitch = nullptr;
    QPushButton* removeButton = nullptr;
    QComboBox* whatToRemove = nullptr;
    PWNumberField* removeFromText = nullptr;
    PWNumberField* removeToText = nullptr;
    PWNumberField* startAtPageText = nullptr;
    PWNumberField* startPageNumText = nullptr;
};

/// The palette's body: where the user is; move, duplicate; add; remove; numbering.
PagePaletteController::Made PagePaletteController::makeBody()
{
    // Builds the controls on a grid of four columns and notes each in the returned struct; no
    // member of the controller is set here, that is left to makePaletteBody. The row counter moves
    // on after the last control of a line, either in the call itself or by a separate step where
    // several controls share the line.
    Made made;
    PaletteBody body;
    QGridLayout* grid = &body.grid();
    QWidget* parent = body.parent();
    int row = 0;

    auto* position = made.currentPageOrSpread = new QLabel(parent);
    position->setObjectName(QString::fromUtf8(kCurrentPageOrSpread));
    grid->addWidget(position, row++, 0, 1, 4);

    grid->addWidget(made.moveUpButton = button(kMoveUpButton, tr("Move Up"), parent), row, 0, 1, 2);
    grid->addWidget(made.moveDownButton = button(kMoveDownButton, tr("Move Down"), parent), row, 2, 1, 2);
    ++row;
    grid->addWidget(made.duplicateButton = button(kDuplicateButton, tr("Duplicate"), parent), row++, 0, 1, 4);

    grid->addWidget(made.addButton = button(kAddButton, tr("Add"), parent), row, 0);
    grid->addWidget(made.whereToAdd = popUp(kWhereToAdd, parent), row, 1, 1, 3);
    ++row;
    grid->addWidget(new QLabel(tr("How many"), parent), row, 0, Qt::AlignRight);
    grid->addWidget(made.howManyText = wholeNumberField(kHowManyText, 1, true, parent), row, 1);
    auto* copyCurrent = made.copyCurrentSwitch = new QCheckBox(tr("Copy Current"), parent);
    copyCurrent->setObjectName(QString::fromUtf8(kCopyCurrentSwitch));
    grid->addWidget(copyCurrent, row++, 2, 1, 2);

    grid->addWidget(made.removeButton = button(kRemoveButton, tr("Remove"), parent), row, 0);
    grid->addWidget(made.whatToRemove = popUp(kWhatToRemove, parent), row, 1, 1, 3);
    ++row;
    grid->addWidget(new QLabel(tr("From"), parent), row, 0, Qt::AlignRight);
    // No lower bound: a range the document cannot take is refused with an alert, not mended.
    grid->addWidget(made.removeFromText = wholeNumberField(kRemoveFromText, std::nullopt, false, parent), row, 1);
    grid->addWidget(new QLabel(tr("To"), parent), row, 2, Qt::AlignRight);
    grid->addWidget(made.removeToText = wholeNumberField(kRemoveToText, std::nullopt, false, parent), row, 3);
    ++row;

    grid->addWidget(new QLabel(tr("Start numbering at page"), parent), row, 0, 1, 3);
    // Numbering starts at 1 or later, so both fields below have a lower bound, unlike the removal
    // range above.
    grid->addWidget(made.startAtPageText = wholeNumberField(kStartAtPageText, 1, true, parent), row++, 3);
    grid->addWidget(new QLabel(tr("with page number"), parent), row, 0, 1, 3);
    grid->addWidget(made.startPageNumText = wholeNumberField(kStartPageNumText, 1, true, parent), row++, 3);

    made.body = body.finish(kBodyWidth);
    return made;
}

PagePaletteController::PagePaletteController(QObject* parent)
    : AppManPaletteController(MadeOnFirstNeed{}, parent)
{
    // Sets the title and the open state only. The control members are filled when makePaletteBody
    // runs, which is why the slots begin with makePaletteBodyIfNeeded.
    finishSetUp(tr(kTitle), kOpenStateDefault);
}

std::unique_ptr<PWBackgroundView> PagePaletteController::makePaletteBody()
{
    // Takes the finished controls over into the members before any signal is connected, so a slot
    // never meets a control that has not been set.
    Made made = makeBody();
    m_CurrentPageOrSpread = made.currentPageOrSpread;
    m_MoveUpButton = made.moveUpButton;
    m_MoveDownButton = made.moveDownButton;
    m_DuplicateButton = made.duplicateButton;
    m_AddButton = made.addButton;
    m_WhereToAdd = made.whereToAdd;
    m_HowManyText = made.howManyText;
    // The steppers belong to their fields and are fetched from them, which works for these three
    // because they were made with arrows.
    m_HowManyStepper = &m_HowManyText->stepper();
    m_CopyCurrentSwitch = made.copyCurrentSwitch;
    m_RemoveButton = made.removeButton;
    m_WhatToRemove = made.whatToRemove;
    m_RemoveFromText = made.removeFromText;
    m_RemoveToText = made.removeToText;
    m_StartAtPageText = made.startAtPageText;
    m_StartAtPageStepper = &m_StartAtPageText->stepper();
    m_StartPageNumText = made.startPageNumText;
    m_StartPageNumStepper = &m_StartPageNumText->stepper();
    // The count is given a value only here: neither clearControls nor loadControlValues writes it,
    // so what the user entered survives a change of page or document.
    m_HowManyText->setIntValue(1);

    connect(m_MoveUpButton, &QPushButton::clicked, this, &PagePaletteController::clickMoveUpButton);
    connect(m_MoveDownButton, &QPushButton::clicked, this, &PagePaletteController::clickMoveDownButton);
    connect(m_DuplicateButton, &QPushButton::clicked, this, &PagePaletteController::clickDuplicateButton);
    connect(m_AddButton, &QPushButton::clicked, this, &PagePaletteController::clickAddButton);
    // The activated signal comes only from the user's choice. Filling and selecting in
    // loadControlValues therefore does not run the two change slots, and that method has to set
    // the dependent fields itself.
    connect(m_WhereToAdd, &QComboBox::activated, this, &PagePaletteController::changeWhereToAdd);
    // Only the arrows are connected; a typed count is read when Add is clicked, just as the
    // removal range is read when Remove is clicked.
    connect(m_HowManyText, &PWNumberField::stepRequested, this, &PagePaletteController::changeHowManyStepper);
    connect(m_RemoveButton, &QPushButton::clicked, this, &PagePaletteController::clickRemoveButton);
    connect(m_WhatToRemove, &QComboBox::activated, this, &PagePaletteController::changeWhatToRemove);
    connect(m_StartAtPageText, &PWNumberField::valueCommitted, this, &PagePaletteController::changeStartAtPageText);
    connect(m_StartAtPageText, &PWNumberField::stepRequested, this, &PagePaletteController::changeStartAtPageStepper);
    connect(m_StartPageNumText, &PWNumberField::valueCommitted, this, &PagePaletteController::changeStartPageNumText);
    connect(m_StartPageNumText, &PWNumberField::stepRequested, this,
            &PagePaletteController::changeStartPageNumStepper);
    // The move is spelled out because a member of a local is not moved implicitly, and a
    // unique_ptr cannot be copied.
    return std::move(made.body);
}

PagePaletteController::~PagePaletteController() = default;

Document* PagePaletteController::currentDocument() const
{
    return hasCurrentPC() ? currentPC()->getDocument() : nullptr;
}

PageManager* PagePaletteController::currentPages() const
{
    if (!hasCurrentPC())
        return nullptr;
    // The page set the context is showing comes first, and that may be a master's. Only when the
    // context names none do the document's body pages stand in.
    if (PageManager* pages = currentPC()->getPageManager())
        return pages;
    Document* document = currentPC()->getDocument();
    return document ? &document->getBodyPages() : nullptr;
}

bool PagePaletteController::isShowingMasterPages() const
{
    const PageManager* pages = currentPages();
    // A page set with a master number other than zero is a master's own. With no page set at all
    // the answer is false, so callers test the document separately.
    return pages != nullptr && pages->getMaster() != 0;
}

void PagePaletteController::processPCChange()
{
    if (currentDocument()) {
        // Everything is enabled first and loadControlValues then switches off what the current
        // spread forbids; the other way round, those refusals would be undone.
        enablePageManagementControls(true);
        enablePageNumberingControls(true);
        loadControlValues();
    } else {
        clearControls();
        enablePageManagementControls(false);
        enablePageNumberingControls(false);
    }
}

void PagePaletteController::receivePCCurrentPageChange() { loadControlValues(); }

void PagePaletteController::receivePCPageContextChange() { loadControlValues(); }

void PagePaletteController::receivePCDocumentPageNumberingChange() { loadControlValues(); }

void PagePaletteController::receivePCDocumentPageCountChange() { loadControlValues(); }

void PagePaletteController::clearControls()
{
    m_CurrentPageOrSpread->setText(tr("Current Page: <N/A>"));
    // The number of pages to add is left as it is, since it is the user's entry and not something
    // read from the document.
    for (PWNumberField* field : {m_RemoveFromText, m_RemoveToText, m_StartAtPageText, m_StartPageNumText})
        field->setStringValue(QString());
}

void PagePaletteController::enablePageManagementControls(bool enable)
{
    // Sets every one of these controls alike, so finer rules, such as no move up from the first
    // spread, have to be applied after this call. The list's type is written out because the
    // pointers are of different classes.
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_MoveUpButton, m_MoveDownButton, m_DuplicateButton, m_AddButton, m_WhereToAdd, m_HowManyText,
             m_CopyCurrentSwitch, m_RemoveButton, m_WhatToRemove, m_RemoveFromText, m_RemoveToText})
        control->setEnabled(enable);
}

void PagePaletteController::enablePageNumberingControls(bool enable)
{
    // Kept apart from the page controls because numbering belongs to the whole document: it stays
    // editable while master pages are shown and the others are off.
    m_StartAtPageText->setEnabled(enable);
    m_StartPageNumText->setEnabled(enable);
}

// Brings the whole palette in line with the context: the position label, then the buttons and
// pop-ups, then the numbering. Each run on body pages refills both pop-ups, so a choice the user
// made there goes back to the default. Without a document or page set it returns and leaves the
// controls as they are.
void PagePaletteController::loadControlValues()
{
    Document* document = currentDocument();
    PageManager* pages = currentPages();
    if (!document || !pages)
        return;
    const auto n = static_cast<int64_t>(pages->getSpreadCount());
    const auto p = static_cast<int64_t>(pages->getPageCount());
    const bool facing = pages->isFacingPages();
    // A context may name a spread the page set no longer has while a change is under way.
    const int64_t c = std::clamp<int64_t>(currentPC()->getCurrentSpreadIndex(), 0, std::max<int64_t>(n - 1, 0));

    // A facing document counts spreads and lists the pages on the current one. With five pages in
    // the spreads 1, 2-3 and 4-5, the middle spread reads "Current Spread: 2 of 3 [p2,3]".
    if (facing) {
        QString list;
        if (n > 0) {
            const Spread& spread = pages->getSpread(static_cast<std::size_t>(c));
            for (std::size_t i = 0; i < spread.getPageCount(); ++i)
                list += QString::asprintf(i == 0 ? "%ld" : ",%ld", static_cast<long>(spread.pageAt(i).pageNumber + 1));
        }
        m_CurrentPageOrSpread->setText(tr("Current Spread: %1 of %2 [p%3]").arg(c + 1).arg(n).arg(list));
    } else {
        m_CurrentPageOrSpread->setText(
            tr("Current Page: %1 of %2").arg(currentPC()->getCurrentPageIndex() + 1).arg(p));
    }

    if (pages->getMaster() != 0) {
        // On master pages the pop-ups keep their old items, which does no harm to later use
        // because they are refilled on the return to body pages.
        enablePageManagementControls(false);
    } else {
        enablePageManagementControls(true);
        // These narrow the general enabling just done; the document decides, since a facing layout
        // has spreads that must stay in place.
        m_MoveUpButton->setEnabled(document->canMoveSpreadUp(c));
        m_MoveDownButton->setEnabled(document->canMoveSpreadDown(c));
        m_DuplicateButton->setEnabled(document->canDuplicateSpread(c));

        m_WhereToAdd->clear();
        m_WhatToRemove->clear();
        // Page one stands alone, so an even page count leaves one page over at the end: six pages
        // make the spreads 1, 2-3, 4-5 and 6. Only on that last spread is the item called a single
        // page.
        const bool lastSinglePage = facing && p % 2 == 0 && c == n - 1;
        if (facing) {
            m_WhereToAdd->addItem(tr("Spread before Current"), kAddBeforeCurrent);
            m_WhereToAdd->addItem(tr("Spread after Current"), kAddAfterCurrent);
            m_WhereToAdd->addItem(tr("Spread at End"), kAddAtEnd);
            m_WhereToAdd->addItem(tr("Single Page at End"), kAddSinglePageAtEnd);
            m_WhereToAdd->addItem(tr("Right Page to Last Spread"), kAddRightPageToLastSpread);
            m_WhatToRemove->addItem(lastSinglePage ? tr("Current Single Page") : tr("Current Spread"), kRemoveCurrent);
            m_WhatToRemove->addItem(tr("All except First Page"), kRemoveAllExceptFirst);
            m_WhatToRemove->addItem(tr("Spread Range"), kRemoveRange);
            m_WhatToRemove->addItem(tr("Last Single Page"), kRemoveLastSinglePage);
            m_WhatToRemove->addItem(tr("Right Page from Last Spread"), kRemoveRightPageFromLastSpread);
        } else {
            m_WhereToAdd->addItem(tr("Page before Current"), kAddBeforeCurrent);
            m_WhereToAdd->addItem(tr("Page after Current"), kAddAfterCurrent);
            m_WhereToAdd->addItem(tr("Last Page"), kAddAtEnd);
            m_WhatToRemove->addItem(tr("Current Page"), kRemoveCurrent);
            m_WhatToRemove->addItem(tr("All except First Page"), kRemoveAllExceptFirst);
            m_WhatToRemove->addItem(tr("Page Range"), kRemoveRange);
        }
        // Default choices that hold for most positions; the rules below replace them where the
        // default itself gets disabled.
        selectItem(*m_WhereToAdd, kAddAfterCurrent);
        selectItem(*m_WhatToRemove, kRemoveCurrent);

        if (facing) {
            if (c == 0)
                setItemEnabled(*m_WhereToAdd, kAddBeforeCurrent, false);
            // The items were added afresh, so each starts enabled.
            if (p % 2 == 1) {
                // An odd count, such as five pages, means the last spread is full, so there is no
                // gap for a right page to fill.
                setItemEnabled(*m_WhereToAdd, kAddRightPageToLastSpread, false);
            } else {
                // An even count ends with a lone left page, and nothing may follow it until it has
                // a partner. Adding at the end is therefore off, and on that last spread adding
                // after the current one is off too, which is why the choice moves to "before".
                setItemEnabled(*m_WhereToAdd, kAddAtEnd, false);
                setItemEnabled(*m_WhereToAdd, kAddSinglePageAtEnd, false);
                if (c == n - 1) {
                    setItemEnabled(*m_WhereToAdd, kAddAfterCurrent, false);
                    selectItem(*m_WhereToAdd, kAddBeforeCurrent);
                }
            }
        }

        // Something must remain: a facing document keeps a spread, a single-page one a page.
        const bool removable = facing ? n != 1 : p != 1;
        for (QWidget* control :
             std::initializer_list<QWidget*>{m_RemoveButton, m_WhatToRemove, m_RemoveFromText, m_RemoveToText})
            control->setEnabled(removable);
        if (facing && removable) {
            if (c == 0) {
                // A facing document's first spread cannot be removed, so the default would be a
                // disabled item; the choice moves to one that works from there.
                setItemEnabled(*m_WhatToRemove, kRemoveCurrent, false);
                selectItem(*m_WhatToRemove, kRemoveAllExceptFirst);
            }
            // Exactly one of the two endings exists: with an odd count the last spread is a full
            // pair, with an even count a single page. The item for the other is disabled.
            setItemEnabled(*m_WhatToRemove, p % 2 == 1 ? kRemoveLastSinglePage : kRemoveRightPageFromLastSpread, false);
        }
        // Neither default chosen above is the range, so the two range fields go off at each reload
        // until the user picks the range and changeWhatToRemove enables them.
        if (selectedTag(*m_WhatToRemove) != kRemoveRange) {
            m_RemoveFromText->setEnabled(false);
            m_RemoveToText->setEnabled(false);
        }
    }

    // Done for master pages as well, since the numbering is read from the document and not from
    // the page set shown.
    const NumberManager& numbering = document->getPageNumbering();
    m_StartAtPageText->setIntValue(static_cast<int>(numbering.startPage));
    m_StartPageNumText->setIntValue(static_cast<int>(numbering.startPageNumber));
}

void PagePaletteController::changeWhereToAdd()
{
    makePaletteBodyIfNeeded();
    // Only one single page can close a facing document, so a count has no meaning there;
    // clickAddButton then uses 1 whatever the field holds.
    const bool count = selectedTag(*m_WhereToAdd) != kAddSinglePageAtEnd;
    m_HowManyText->setEnabled(count);
}

void PagePaletteController::changeWhatToRemove()
{
    makePaletteBodyIfNeeded();
    const bool range = selectedTag(*m_WhatToRemove) == kRemoveRange;
    m_RemoveFromText->setEnabled(range);
    m_RemoveToText->setEnabled(range);
}

void PagePaletteController::changeHowManyStepper()
{
    makePaletteBodyIfNeeded();
    // setStepperIntValue works on the field and on this copy, which is then dropped: the count is
    // no part of the document, so no command is sent before Add is clicked.
    int value = m_HowManyText->intValue();
    setStepperIntValue(value, *m_HowManyText, *m_HowManyStepper);
}

void PagePaletteController::clickMoveUpButton()
{
    makePaletteBodyIfNeeded();
    Document* document = currentDocument();
    if (!document || isShowingMasterPages())
        return;
    const int64_t c = currentPC()->getCurrentSpreadIndex();
    // The first spread has nowhere to go; a facing document also keeps its opening single page
    // and its closing left page where they are.
    if (c <= 0 || !document->canMoveSpreadUp(c))
        return;
    // The check above has ruled out zero and below, so from - 1 cannot wrap round to a huge
    // unsigned number. Spread 3, for instance, is moved to 2.
    const auto from = static_cast<unsigned long>(c);
    sendSpreadCommand<SelectionCMD_MoveSpread>(from, from - 1);
}

void PagePaletteController::clickMoveDownButton()
{
    makePaletteBodyIfNeeded();
    Document* document = currentDocument();
    if (!document || isShowingMasterPages())
        return;
    const int64_t c = currentPC()->getCurrentSpreadIndex();
    // With masters ruled out, the body pages are the set the index refers to. The last spread, n -
    // 1, has nowhere further down to go.
    const auto n = static_cast<int64_t>(document->getBodyPages().getSpreadCount());
    if (c < 0 || c >= n - 1 || !document->canMoveSpreadDown(c))
        return;
    const auto from = static_cast<unsigned long>(c);
    sendSpreadCommand<SelectionCMD_MoveSpread>(from, from + 1);
}

void PagePaletteController::clickDuplicateButton()
{
    makePaletteBodyIfNeeded();
    Document* document = currentDocument();
    if (!document || isShowingMasterPages())
        return;
    const int64_t c = currentPC()->getCurrentSpreadIndex();
    const auto n = static_cast<int64_t>(document->getBodyPages().getSpreadCount());
    // Unlike a move, copying is possible from the last spread too, if the document allows it, so
    // the bound is n and not n - 1.
    if (c < 0 || c >= n || !document->canDuplicateSpread(c))
        return;
    const auto from = static_cast<unsigned long>(c);
    // The copy is placed directly after its original: duplicating spread 2 puts the copy at 3.
    sendSpreadCommand<SelectionCMD_CopySpread>(from, from + 1);
}

// Turns the chosen place and count into one insert command. Facing documents are counted and
// indexed in spreads, single-page ones in pages, each against its own limit. A refused add only
// beeps and changes nothing.
void PagePaletteController::clickAddButton()
{
    makePaletteBodyIfNeeded();
    Document* document = currentDocument();
    PageManager* pages = currentPages();
    if (!document || !pages || isShowingMasterPages())
        return;
    const int t = selectedTag(*m_WhereToAdd);
    const int64_t k = t == kAddSinglePageAtEnd ? 1 : m_HowManyText->intValue();
    // A count below one would reach the commands as a huge unsigned count.
    if (k <= 0) {
        QApplication::beep();
        return;
    }
    const EngineDefaults limits = engineDefaults();
    const auto n = static_cast<int64_t>(pages->getSpreadCount());
    const auto p = static_cast<int64_t>(pages->getPageCount());
    // Zero by this point, because a master's page set has already been turned away.
    const long master = static_cast<long>(pages->getMaster());
    // A negative index from the context is raised to 0 before the cast, which would otherwise make
    // it a huge position.
    const auto c = static_cast<unsigned long>(std::max<int64_t>(currentPC()->getCurrentSpreadIndex(), 0));
    if (pages->isFacingPages()) {
        // The limit is tested against the total after the add: 98 spreads and a count of 3 are
        // compared as 101.
        if (n + k > limits.maximumSpreadCount) {
            QApplication::beep();
            return;
        }
        // Completes the lone last page with a right-hand partner instead of inserting a spread, so
        // it needs no position.
        if (t == kAddRightPageToLastSpread) {
            sendToCurrentDocument(std::make_unique<DocCMD_ConvertLastSinglePageToSpread>(master));
            return;
        }
        // After the current spread is the fallback. With the current spread at 1 of 5, "before"
        // inserts at 1, "after" at 2 and either choice at the end at 5.
        unsigned long index = c + 1;
        if (t == kAddBeforeCurrent)
            index = c;
        else if (t == kAddAtEnd || t == kAddSinglePageAtEnd)
            index = static_cast<unsigned long>(n);
        // Spreads are added as pairs except for the closing single page, which makes the page
        // count even and so ends the document with a left page.
        const unsigned long pagesPerSpread = t == kAddSinglePageAtEnd ? 1 : 2;
        sendToCurrentDocument(std::make_unique<SelectionCMD_InsertSpreads>(
            SelectionCMD_InsertSpreads::createDocCMD(master, static_cast<long>(k), index, pagesPerSpread), index, master));
        return;
    }
    if (p + k > limits.maximumPageCount) {
        QApplication::beep();
        return;
    }
    const auto current = static_cast<unsigned long>(std::max<int64_t>(currentPC()->getCurrentPageIndex(), 0));
    // Here the end is the fallback. In a document of ten pages with the current index 3, "before"
    // inserts at 3, "after" at 4 and "last" at 10.
    unsigned long index = static_cast<unsigned long>(p);
    if (t == kAddBeforeCurrent)
        index = current;
    else if (t == kAddAfterCurrent)
        index = current + 1;
    sendToCurrentDocument(std::make_unique<SelectionCMD_InsertPages>(
        SelectionCMD_InsertPages::createDocCMD(master, static_cast<long>(k), index), index, master));
}

// Reduces each choice to a zero-based, inclusive range of spreads and puts all of them through one
// check. One spread is deleted by a single command, several by a stream of deletions. Removing
// only the right page of the last spread is a conversion and leaves before that check.
void PagePaletteController::clickRemoveButton()
{
    makePaletteBodyIfNeeded();
    Document* document = currentDocument();
    PageManager* pages = currentPages();
    if (!document || !pages || isShowingMasterPages())
        return;
    const bool facing = pages->isFacingPages();
    const int t = selectedTag(*m_WhatToRemove);
    const auto n = static_cast<int64_t>(pages->getSpreadCount());
    // The lowest index that may be removed: 1 in a facing document, whose first spread stays, and
    // 0 otherwise.
    const int64_t f = facing ? 1 : 0;
    const int64_t c = currentPC()->getCurrentSpreadIndex();
    // With fewer than two spreads nothing could remain after a removal, and a tag of -1 means that
    // nothing is chosen.
    if (n < 2 || t < 0 || t > kRemoveRightPageFromLastSpread) {
        rejectRemoval(facing);
        return;
    }
    int64_t first = 0;
    int64_t last = 0;
    switch (t) {
    case kRemoveCurrent:
        first = last = c;
        break;
    case kRemoveAllExceptFirst:
        first = 1;
        last = n - 1;
        break;
    case kRemoveLastSinglePage:
        first = last = n - 1;
        break;
    case kRemoveRightPageFromLastSpread:
        sendToCurrentDocument(std::make_unique<DocCMD_ConvertLastSpreadToSinglePage>(static_cast<long>(pages->getMaster())));
        return;
    default:
        // The fields are one-based and have no lower bound. Typing 2 to 4 gives 1 to 3; typing 0
        // gives -1, which the check below refuses.
        first = static_cast<int64_t>(m_RemoveFromText->intValue()) - 1;
        last = static_cast<int64_t>(m_RemoveToText->intValue()) - 1;
        break;
    }
    // Every choice, not only a typed range, must leave a spread, keep a facing document's
    // first spread and name spreads that exist: the current spread of a facing document may be
    // its first.
    if (last < first || first < f || last >= n || last - first + 1 >= n) {
        // With four spreads, 1 to 3 passes because one is left, while 0 to 3 would remove all four
        // and is refused in either layout.
        rejectRemoval(facing);
        return;
    }
    if (first == last) {
        const auto index = static_cast<unsigned long>(first);
        sendToCurrentDocument(std::make_unique<SelectionCMD_DeleteBodySpread>(
            SelectionCMD_DeleteBodySpread::createDocCMD(*document, index), index));
        return;
    }
    // One step for the whole range: each deletion takes the spread at the range's start, and
    // the flows are laid out once when the batch ends.
    auto stream = std::make_unique<PageCommandStream>();
    {
        // Lives only in this inner block, so the batch ends before finish is called on the stream.
        PageChangeBatch batch(*document);
        for (int64_t i = first; i <= last; ++i) {
            // The index stays at first while i merely counts, because the later spreads move down
            // after each deletion. Removing 1 to 3 deletes spread 1 three times; using i would
            // skip spreads and run past the end.
            const auto index = static_cast<unsigned long>(first);
            if (!document->executeStreamStep(*stream,
                                             std::make_unique<SelectionCMD_DeleteBodySpread>(
                                                 SelectionCMD_DeleteBodySpread::createDocCMD(*document, index), index),
                                             StepKeeping::Keep))
                return;
        }
    }
    // The stream is finished before it is handed over, since the move gives up ownership and it
    // cannot be touched here afterwards.
    stream->finish(*document);
    if (ApplicationManager_IF* manager = applicationManager())
        manager->addDocCommand(std::move(stream));
}

void PagePaletteController::rejectRemoval(bool facing)
{
    // Reached for any refused choice, not only a typed range. The wording follows the layout, as
    // only a facing document has a first spread that must stay.
    QApplication::beep();
    if (facing)
        tellUser(tr("Invalid Spread Range").toStdString(),
                 tr("Please specify a valid spread range to delete.\n\nNote: a document must have at least one "
                    "spread, \nand you cannot delete Spread 1.")
                     .toStdString());
    else
        tellUser(tr("Invalid Page Range").toStdString(),
                 tr("Please specify a valid page range to delete.\nNote: a document must have at least one page.")
                     .toStdString());
}

void PagePaletteController::changeStartAtPageText()
{
    makePaletteBodyIfNeeded();
    Document* document = currentDocument();
    if (!document)
        return;
    // Zero or less is raised to 1, the lowest page there is to start at.
    const long value = std::max(m_StartAtPageText->intValue(), 1);
    document->executeCommand(std::make_unique<SelectionCMD_PageNumberingSetStartAtPage>(
        SelectionCMD_PageNumberingSetStartAtPage::createDocCMD(value)));
}

void PagePaletteController::changeStartPageNumText()
{
    makePaletteBodyIfNeeded();
    Document* document = currentDocument();
    if (!document)
        return;
    // The same lower bound as for the starting page: an entry of -5 is sent as 1.
    const long value = std::max(m_StartPageNumText->intValue(), 1);
    document->executeCommand(std::make_unique<DocCMD_PageNumberingSetStartPageNumber>(value));
}

void PagePaletteController::changeStartAtPageStepper() { stepNumberingField(madeControl(m_StartAtPageText), true); }

void PagePaletteController::changeStartPageNumStepper() { stepNumberingField(madeControl(m_StartPageNumText), false); }

// Serves the arrows of both numbering fields; startAtPage picks which of the two commands carries
// the new value.
void PagePaletteController::stepNumberingField(PWNumberField& field, bool startAtPage)
{
    Document* document = currentDocument();
    if (!document) {
        // With no document there is nothing to number, so the arrow's movement is taken back and
        // the field stays as it is.
        field.stepper().setValue(0.0);
        return;
    }
    const int before = field.intValue();
    int value = before;
    // value is changed through the reference. If it comes back equal to before, the step had no
    // effect and no command is run for it.
    setStepperIntValue(value, field, field.stepper());
    if (value == before)
        return;
    if (startAtPage)
        document->executeCommand(std::make_unique<SelectionCMD_PageNumberingSetStartAtPage>(
            SelectionCMD_PageNumberingSetStartAtPage::createDocCMD(value)));
    else
        document->executeCommand(std::make_unique<SelectionCMD_PageNumberingSetStartPageNumber>(
            SelectionCMD_PageNumberingSetStartPageNumber::createDocCMD(value)));
}

} // namespace Q7_NS
