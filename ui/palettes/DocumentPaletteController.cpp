/*
 * Shows and edits a document's page setup: margins, bleed, cut marks, grid, title and author, with
 * the page size for reading only. loadControlValues copies the document into the controls,
 * converting millimetres to the working unit; the change handlers convert back and go through
 * sendIfChanged, which drops edits that alter nothing. Two documents are kept apart:
 * currentDocument belongs to the current presentation context, while shownDocument is the one
 * DocumentListener follows and the one the handlers edit. They can differ while windows change, so
 * processPCChange finishes pending edits before it moves the listener. Units, formats and values
 * must be refreshed in that order.
 */
#include "ui/palettes/DocumentPaletteController.h"

#include "ui/palettes/PaletteControls.h"

#include "ui/widgets/InterfaceUtilities.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/UnitTables.h"

#include "core_engine/commands/q7_document_setting_commands.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

namespace Q7_NS {

using namespace PaletteControls;

namespace {

// The controls' object names, by which tests and accessibility tools find them.
constexpr const char* kPageSizeButton = "m_PageSizeButton";
constexpr const char* kPageSizeText = "m_PageSizeText";
// Only the left and right labels have names of their own, as loadControlValues changes their text
// for facing pages; the top and bottom labels never change.
constexpr const char* kLeftMarginLabel = "m_LeftMarginLabel";
constexpr const char* kLeftMarginText = "m_LeftMarginText";
constexpr const char* kRightMarginLabel = "m_RightMarginLabel";
constexpr const char* kRightMarginText = "m_RightMarginText";
constexpr const char* kTopMarginText = "m_TopMarginText";
constexpr const char* kBottomMarginText = "m_BottomMarginText";
constexpr const char* kUseBleedSwitch = "m_UseBleedSwitch";
constexpr const char* kLeftBleedLabel = "m_LeftBleedLabel";
constexpr const char* kLeftBleedText = "m_LeftBleedText";
constexpr const char* kRightBleedLabel = "m_RightBleedLabel";
constexpr const char* kRightBleedText = "m_RightBleedText";
constexpr const char* kTopBleedText = "m_TopBleedText";
constexpr const char* kBottomBleedText = "m_BottomBleedText";
constexpr const char* kUseCutMarksSwitch = "m_UseCutMarksSwitch";
constexpr const char* kCutMarkLengthText = "m_CutMarkLengthText";
constexpr const char* kHorizGridSpaceText = "m_HorizGridSpaceTextControl";
constexpr const char* kVertGridSpaceText = "m_VertGridSpaceTextControl";
constexpr const char* kGridLineFreqText = "m_GridLineFreqTextControl";
constexpr const char* kGridAnchorPoint = "m_GridAnchorPointControl";
constexpr const char* kTitleText = "m_Title";
constexpr const char* kAuthorText = "m_Author";

constexpr int kBodyWidth = 260;

// Bounds in millimetres of the three formats: margins, bleeds with the cut-mark length, and
// the grid spacing, whose least value keeps the grid from drowning the page in lines.
constexpr float kMarginMaximum = 500.0F;
constexpr float kMarginMinimum = 0.0F;
constexpr float kBleedMaximum = 50.0F;
constexpr float kBleedMinimum = 0.0F;
constexpr float kGridSpaceMaximum = 500.0F;
constexpr float kGridSpaceMinimum = 1.0F;
// Lines every 100 intervals already leave one line a page on the finest grid.
constexpr int kGridLineFreqMaximum = 100;

// The name is optional: labels whose text stays fixed are made without one.
QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* result = new QLabel(text, parent);
    if (name)
        result->setObjectName(QString::fromUtf8(name));
    return result;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    QLabel* result = label(text, parent);
    // A widget's font can only be read in place, so a copy is changed and set back, which keeps
    // the family and size the label already had.
    QFont font = result->font();
    font.setBold(true);
    result->setFont(font);
    return result;
}

QCheckBox* checkBox(const char* name, const QString& title, QWidget* parent)
{
    auto* result = new QCheckBox(title, parent);
    result->setObjectName(QString::fromUtf8(name));
    return result;
}

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* result = new QLineEdit(parent);
    result->setObjectName(QString::fromUtf8(name));
    return result;
}

/// Two labelled fields side by side, each label over its field: a length with its unit and
/// arrows needs the half width of the palette.
int addPair(QGridLayout* grid, int row, QWidget* firstLabel, QWidget* first, QWidget* secondLabel, QWidget* second)
{
    // Takes two grid rows and returns the next free one: called with row 3, it puts the labels in
    // row 3 and the fields in row 4, and returns 5.
    grid->addWidget(firstLabel, row, 0);
    grid->addWidget(secondLabel, row, 1);
    grid->addWidget(first, row + 1, 0);
    grid->addWidget(second, row + 1, 1);
    return row + 2;
}

/// A text field with its label before it, across the palette.
int addTextRow(QGridLayout* grid, int row, QLabel* title, QLineEdit* field)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    // The shared least width makes the title and author fields start at the same place, as long as
    // neither label needs more room.
    title->setMinimumWidth(44);
    line->addWidget(title);
    // The stretch gives the field all the width that the label leaves.
    line->addWidget(field, 1);
    grid->addLayout(line, row, 0, 1, 2);
    return row + 1;
}


} // namespace

/// Follows the document the palette shows while it lives. It hears that document's commands:
/// the title and author have no group notification of their own, so an undone title would
/// otherwise stay on show.
class DocumentPaletteController::DocumentListener : public DocumentObserverImpl {
public:
    // Keeps a plain reference to the palette. The palette owns the listener and drops it first in
    // its destructor, so the reference outlives every call made through it.
    explicit DocumentListener(DocumentPaletteController& palette) : m_palette(palette) {}
    // Without this a document that outlives the palette would go on notifying a destroyed
    // observer.
    ~DocumentListener() override { unsubscribeAll(); }
    DocumentListener(const DocumentListener&) = delete;
    DocumentListener& operator=(const DocumentListener&) = delete;

    /// Null once the document is gone.
    Document* document() const { return m_document; }
    // Leaves the former document before joining the next, so only one is ever heard. The argument
    // is null when no document is current; shownDocument then returns null too and the change
    // handlers stop early.
    void follow(Document* document)
    {
        unsubscribeAll();
        m_document = document;
        subscribe(document);
    }

    void forgetSubject(DocumentSubject_IF* subject) override
    {
        // Forgets the document as it goes away. Otherwise shownDocument would return a dangling
        // pointer and the next edit would use it.
        if (subject == static_cast<DocumentSubject_IF*>(m_document))
            m_document = nullptr;
        DocumentObserverImpl::forgetSubject(subject);
    }
    // Runs after each command of the document, whatever it changed. That is harmless while the
    // user types, because loadInfoFields passes over a field with unfinished text.
    void receiveDocumentCommandDone(Document&) override { m_palette.loadInfoFields(); }
    void receiveDocumentCommandUndone(Document&) override { m_palette.loadInfoFields(); }

private:
    DocumentPaletteController& m_palette;
    Document* m_document = nullptr;
};

/// The palette's body and its controls, each kept as it is made.
struct DocumentPaletteController::Made {
    // The only owning member; the pointers beside it refer to widgets made under the body's parent
    // widget.
    std::unique_ptr<PWBackgroundView> body;
    QPushButton* pageSizeButton = nullptr;
    QLabel* pageSizeText = nullptr;
    QLabel* leftMarginLabel = nullptr;
    PWNumberField* leftMarginText = nullptr;
    QLabel* rightMarginLabel = nullptr;
    PWNumberField* rightMarginText = nullptr;
    PWNumberField* topMarginText = nullptr;
    PWNumberField* bottomMarginText = nullptr;
    QCheckBox* useBleedSwitch = nullptr;
    QLabel* leftBleedLabel = nullptr;
    PWNumberField* leftBleedText = nullptr;
    QLabel* rightBleedLabel = nullptr;
    PWNumberField* rightBleedText = nullptr;
    PWNumberField* topBleedText = nullptr;
    PWNumberField* bottomBleedText = nullptr;
    QCheckBox* useCutMarksSwitch = nullptr;
    PWNumberField* cutMarkLengthText = nullptr;
    PWNumberField* horizGridSpaceText = nullptr;
    PWNumberField* vertGridSpaceText = nullptr;
    PWNumberField* gridLineFreqText = nullptr;
    QComboBox* gridAnchorPoint = nullptr;
    QLineEdit* titleText = nullptr;
    QLineEdit* authorText = nullptr;
};

/// The palette's body: page size; margins; bleed and cut marks; grid; title and author.
DocumentPaletteController::Made DocumentPaletteController::makeBody()
{
    using C = DocumentPaletteController;
    Made made;
    PaletteBody body(8, 3);
    QGridLayout* grid = &body.grid();
    // Equal stretch keeps the two columns at half the width each, which is what addPair's fields
    // are laid out for.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    QWidget* parent = body.parent();
    int row = 0;

    // The paper's name only: the page size is chosen where the document is set up.
    auto* paper = made.pageSizeButton = new QPushButton(parent);
    paper->setObjectName(QString::fromUtf8(kPageSizeButton));
    paper->setFlat(true);
    // Keeps the Tab key from stopping at a button that is there to show a name.
    paper->setFocusPolicy(Qt::NoFocus);
    paper->setStyleSheet(QStringLiteral("text-align: left; padding: 0px;"));
    grid->addWidget(paper, row++, 0, 1, 2);
    grid->addWidget(made.pageSizeText = label(QString(), parent, kPageSizeText), row++, 0, 1, 2);

    grid->addWidget(heading(C::tr("Margins"), parent), row++, 0, 1, 2);
    // These two labels are kept, unlike those for top and bottom, because they turn into Inside
    // and Outside when the document has facing pages.
    row = addPair(grid, row, made.leftMarginLabel = label(C::tr("Left"), parent, kLeftMarginLabel), made.leftMarginText = numberField(kLeftMarginText, true, parent),
                  made.rightMarginLabel = label(C::tr("Right"), parent, kRightMarginLabel), made.rightMarginText = numberField(kRightMarginText, true, parent));
    row = addPair(grid, row, label(C::tr("Top"), parent), made.topMarginText = numberField(kTopMarginText, true, parent),
                  label(C::tr("Bottom"), parent), made.bottomMarginText = numberField(kBottomMarginText, true, parent));

    grid->addWidget(made.useBleedSwitch = checkBox(kUseBleedSwitch, C::tr("Bleed"), parent), row++, 0, 1, 2);
    row = addPair(grid, row, made.leftBleedLabel = label(C::tr("Left"), parent, kLeftBleedLabel), made.leftBleedText = numberField(kLeftBleedText, true, parent),
                  made.rightBleedLabel = label(C::tr("Right"), parent, kRightBleedLabel), made.rightBleedText = numberField(kRightBleedText, true, parent));
    row = addPair(grid, row, label(C::tr("Top"), parent), made.topBleedText = numberField(kTopBleedText, true, parent),
                  label(C::tr("Bottom"), parent), made.bottomBleedText = numberField(kBottomBleedText, true, parent));
    // The empty widget takes the place of a label, so that the switch lines up with the length
    // field beside it and not with that field's label.
    row = addPair(grid, row, new QWidget(parent), made.useCutMarksSwitch = checkBox(kUseCutMarksSwitch, C::tr("Cut Marks"), parent),
                  label(C::tr("Length"), parent), made.cutMarkLengthText = numberField(kCutMarkLengthText, true, parent));

    grid->addWidget(heading(C::tr("Grid"), parent), row++, 0, 1, 2);
    row = addPair(grid, row, label(C::tr("Horizontal"), parent), made.horizGridSpaceText = numberField(kHorizGridSpaceText, true, parent),
                  label(C::tr("Vertical"), parent), made.vertGridSpaceText = numberField(kVertGridSpaceText, true, parent));
    // The anchor is kept with the grid but not chosen here: the pop-up stays off and unseen.
    auto* anchor = made.gridAnchorPoint = new QComboBox(parent);
    anchor->setObjectName(QString::fromUtf8(kGridAnchorPoint));
    anchor->setEnabled(false);
    anchor->setVisible(false);
    row = addPair(grid, row, label(C::tr("Line every"), parent), made.gridLineFreqText = numberField(kGridLineFreqText, true, parent),
                  new QWidget(parent), anchor);

    grid->addWidget(heading(C::tr("Info"), parent), row++, 0, 1, 2);
    row = addTextRow(grid, row, label(C::tr("Title"), parent), made.titleText = lineEdit(kTitleText, parent));
    // The last row, so the returned row number is not needed.
    addTextRow(grid, row, label(C::tr("Author"), parent), made.authorText = lineEdit(kAuthorText, parent));

    made.body = body.finish(kBodyWidth);
    return made;
}

DocumentPaletteController::DocumentPaletteController(QObject* parent)
    : AppManPaletteController(MadeOnFirstNeed{}, parent)
    , m_DocumentListener(std::make_unique<DocumentListener>(*this))
{
    // The listener already exists at this point, made in the initialiser list; shownDocument and
    // processPCChange use it without a null check.
    finishSetUp(tr(kTitle), kOpenStateDefault);
}

// Takes the pointers out of the made body, connects the controls and sets the formats, then hands
// the body over. The members stay plain pointers into a widget tree that the caller owns.
std::unique_ptr<PWBackgroundView> DocumentPaletteController::makePaletteBody()
{
    Made made = makeBody();
    m_PageSizeButton = made.pageSizeButton;
    m_PageSizeText = made.pageSizeText;
    m_LeftMarginLabel = made.leftMarginLabel;
    m_LeftMarginText = made.leftMarginText;
    // Each stepper is part of its field, so it is taken from the field and lives as long as the
    // field does.
    m_LeftMarginStepper = &m_LeftMarginText->stepper();
    m_RightMarginLabel = made.rightMarginLabel;
    m_RightMarginText = made.rightMarginText;
    m_RightMarginStepper = &m_RightMarginText->stepper();
    m_TopMarginText = made.topMarginText;
    m_TopMarginStepper = &m_TopMarginText->stepper();
    m_BottomMarginText = made.bottomMarginText;
    m_BottomMarginStepper = &m_BottomMarginText->stepper();
    m_UseBleedSwitch = made.useBleedSwitch;
    m_LeftBleedLabel = made.leftBleedLabel;
    m_LeftBleedText = made.leftBleedText;
    m_LeftBleedStepper = &m_LeftBleedText->stepper();
    m_RightBleedLabel = made.rightBleedLabel;
    m_RightBleedText = made.rightBleedText;
    m_RightBleedStepper = &m_RightBleedText->stepper();
    m_TopBleedText = made.topBleedText;
    m_TopBleedStepper = &m_TopBleedText->stepper();
    m_BottomBleedText = made.bottomBleedText;
    m_BottomBleedStepper = &m_BottomBleedText->stepper();
    m_UseCutMarksSwitch = made.useCutMarksSwitch;
    m_CutMarkLengthText = made.cutMarkLengthText;
    m_CutMarkLengthStepper = &m_CutMarkLengthText->stepper();
    m_HorizGridSpaceTextControl = made.horizGridSpaceText;
    m_HorizGridSpaceStepperControl = &m_HorizGridSpaceTextControl->stepper();
    m_VertGridSpaceTextControl = made.vertGridSpaceText;
    m_VertGridSpaceStepperControl = &m_VertGridSpaceTextControl->stepper();
    m_GridLineFreqTextControl = made.gridLineFreqText;
    m_GridLineFreqStepperControl = &m_GridLineFreqTextControl->stepper();
    m_GridAnchorPointControl = made.gridAnchorPoint;
    m_Title = made.titleText;
    m_Author = made.authorText;

    // A count, the same in every unit.
    m_GridLineFreqTextControl->setFormatter(wholeNumberFormat(1, kGridLineFreqMaximum, QString()));

    using C = DocumentPaletteController;
    // Typing and stepping get separate handlers, because a typed number is taken as it stands
    // while an arrow click has to be worked out from the shown value and the stepper.
    const auto typed = [this](PWNumberField* field, void (C::*handler)()) {
        connect(field, &PWNumberField::valueCommitted, this, handler);
    };
    const auto stepped = [this](PWNumberField* field, void (C::*handler)()) {
        connect(field, &PWNumberField::stepRequested, this, handler);
    };
    connect(m_PageSizeButton, &QPushButton::clicked, this, &C::clickPageSizeButton);
    typed(m_LeftMarginText, &C::changeLeftMarginText);
    stepped(m_LeftMarginText, &C::changeLeftMarginStepper);
    typed(m_RightMarginText, &C::changeRightMarginText);
    stepped(m_RightMarginText, &C::changeRightMarginStepper);
    typed(m_TopMarginText, &C::changeTopMarginText);
    stepped(m_TopMarginText, &C::changeTopMarginStepper);
    typed(m_BottomMarginText, &C::changeBottomMarginText);
    stepped(m_BottomMarginText, &C::changeBottomMarginStepper);
    // The clicked signal is not emitted by setChecked, so loading a document, or undoing a change,
    // moves the switch without sending a new command.
    connect(m_UseBleedSwitch, &QCheckBox::clicked, this, &C::changeUseBleedSwitch);
    typed(m_TopBleedText, &C::changeTopBleedText);
    stepped(m_TopBleedText, &C::changeTopBleedStepper);
    typed(m_BottomBleedText, &C::changeBottomBleedText);
    stepped(m_BottomBleedText, &C::changeBottomBleedStepper);
    typed(m_LeftBleedText, &C::changeLeftBleedText);
    stepped(m_LeftBleedText, &C::changeLeftBleedStepper);
    typed(m_RightBleedText, &C::changeRightBleedText);
    stepped(m_RightBleedText, &C::changeRightBleedStepper);
    connect(m_UseCutMarksSwitch, &QCheckBox::clicked, this, &C::changeUseCutMarksSwitch);
    typed(m_CutMarkLengthText, &C::changeCutMarkLengthText);
    stepped(m_CutMarkLengthText, &C::changeCutMarkLengthStepper);
    typed(m_HorizGridSpaceTextControl, &C::changeHorizGridSpaceText);
    stepped(m_HorizGridSpaceTextControl, &C::changeHorizGridSpaceStepper);
    typed(m_VertGridSpaceTextControl, &C::changeVertGridSpaceText);
    stepped(m_VertGridSpaceTextControl, &C::changeVertGridSpaceStepper);
    typed(m_GridLineFreqTextControl, &C::changeGridLineFreqText);
    stepped(m_GridLineFreqTextControl, &C::changeGridLineFreqStepper);
    connect(m_GridAnchorPointControl, &QComboBox::activated, this, &C::changeGridAnchorPoint);
    // Pressing Return in an untouched field also emits this signal; sendIfChanged finds the text
    // equal to the stored one and sends nothing.
    connect(m_Title, &QLineEdit::editingFinished, this, &C::changeTitleText);
    connect(m_Author, &QLineEdit::editingFinished, this, &C::changeAuthorText);

    // The units first: no value may be shown in a format of other units.
    m_CurrentUnits = currentWorkingUnits();
    setupFormatters();
    // A member of a local object is not moved implicitly on return, so the unique_ptr has to be
    // moved by hand.
    return std::move(made.body);
}

DocumentPaletteController::~DocumentPaletteController()
{
    // Before the controls go: a document told of a command must not reach a half-gone palette.
    m_DocumentListener.reset();
}

// The document of the current presentation context, or null without one. While windows change it
// can already be another document than the one shownDocument returns.
Document* DocumentPaletteController::currentDocument() const
{
    return hasCurrentPC() ? currentPC()->getDocument() : nullptr;
}

// Rebuilds three formats for the working unit from bounds in millimetres, so the limits stay the
// same physical lengths: in a unit of 10 mm, a margin may run to 50. The fields' numbers are not
// converted here, so callers load the values again afterwards.
void DocumentPaletteController::setupFormatters()
{
    const auto units = static_cast<unsigned>(m_CurrentUnits);
    PWNumberFormatter margin;
    setupUnitNumberFormatter(margin, units, kMarginMaximum, kMarginMinimum);
    PWNumberFormatter bleed;
    setupUnitNumberFormatter(bleed, units, kBleedMaximum, kBleedMinimum);
    PWNumberFormatter gridSpace;
    setupUnitNumberFormatter(gridSpace, units, kGridSpaceMaximum, kGridSpaceMinimum);
    for (PWNumberField* field : {m_LeftMarginText, m_RightMarginText, m_TopMarginText, m_BottomMarginText})
        field->setFormatter(margin);
    // The cut-mark length shares the bleed's bounds, 0 to 50 mm.
    for (PWNumberField* field : {m_LeftBleedText, m_RightBleedText, m_TopBleedText, m_BottomBleedText, m_CutMarkLengthText})
        field->setFormatter(bleed);
    for (PWNumberField* field : {m_HorizGridSpaceTextControl, m_VertGridSpaceTextControl})
        field->setFormatter(gridSpace);
}

// Null when no document is followed or the followed one has gone; the change handlers all test for
// that.
Document* DocumentPaletteController::shownDocument() const { return m_DocumentListener->document(); }

// Called when another presentation context becomes current, or none does. The steps run from the
// old document to the new one.
void DocumentPaletteController::processPCChange()
{
    // Has to come before follow: the listener still points at the document the text was typed for,
    // and the handlers send their edits there.
    finishEditing();
    Document* document = currentDocument();
    m_DocumentListener->follow(document);
    if (!document) {
        // Also empties the controls, so nothing of the former document remains visible.
        enableControls(false);
        return;
    }
    // Enabling comes before loading, which then sets the bleed controls by the document's own
    // switches.
    enableControls(true);
    loadControlValues();
}

void DocumentPaletteController::finishEditing()
{
    // Another window becomes the current one before the field being typed in loses the
    // keyboard; what was typed belongs to the document it was typed for.
    if (!shownDocument())
        return;
    // A line edit counts as modified only through typing, not through setText. Emitting its signal
    // makes the field commit as if the keyboard had left it, which leads to the usual typed
    // handler.
    for (PWNumberField* field : paletteContents()->findChildren<PWNumberField*>())
        if (field->lineEdit().isModified())
            emit field->lineEdit().editingFinished();
    // These two are plain line edits, so their handlers are called directly. Each handler clears
    // the modified mark, so when the keyboard does leave the field later, the text is not taken
    // for an unfinished entry.
    if (m_Title->isModified())
        changeTitleText();
    if (m_Author->isModified())
        changeAuthorText();
}

// This and the three notifications below reload the whole palette. Loading only reads the
// document, so a change to one group may refresh the others without sending anything.
void DocumentPaletteController::receivePCDocumentPageSizeChange() { loadControlValues(); }

void DocumentPaletteController::receivePCDocumentMarginChange() { loadControlValues(); }

void DocumentPaletteController::receivePCDocumentBleedChange() { loadControlValues(); }

void DocumentPaletteController::receivePCDocumentGridChange() { loadControlValues(); }

// The formats need the new unit, and the values need the new formats; in another order a number
// could appear under the wrong unit or bounds.
void DocumentPaletteController::receiveUnitChange()
{
    m_CurrentUnits = currentWorkingUnits();
    setupFormatters();
    loadControlValues();
}

// Copies the current document into all the controls. sendIfChanged also calls it to put the stored
// value back when an edit changed nothing or was not carried out.
void DocumentPaletteController::loadControlValues()
{
    Document* document = currentDocument();
    if (!document)
        return;
    const auto units = static_cast<unsigned>(m_CurrentUnits);
    // Holds the unit once for the whole load, so all lengths of one pass are converted alike.
    const auto show = [units](PWNumberField* field, double millimetres) {
        field->setFloatValue(millimetresToUnits(millimetres, units));
    };

    // The paper's name is looked up in the application's language like the palette's own texts.
    QString paper = QString::fromStdString(document->fifthName);
    // The paper's name is not kept in the file: an opened document (still holding the
    // document's "No name") is named by the paper its pages match, as the window's label does.
    if (document->fifthName == "No name")
        paper = standardPaperName(document->getPageSize().width, document->getPageSize().height);
    // An empty name or a bare identifier tells the user nothing and becomes the custom size text.
    // Other names go through tr(), which returns them unchanged when there is no translation.
    paper = paper.isEmpty() || isUUIDString(paper) ? tr("Custom Paper Size") : tr(paper.toUtf8().constData());
    // A button reads "&" as the mark of its shortcut letter; a paper's name has none.
    m_PageSizeButton->setText(paper.replace(QLatin1Char('&'), QStringLiteral("&&")));
    m_PageSizeText->setText(pageSizeInUnits(document->getPageSize().width, document->getPageSize().height, units));

    // On facing pages left and right change sides from page to page, so the same two stored values
    // are labelled by their place at the spine: Inside for left, Outside for right. Margins and
    // bleeds use the same pair.
    const bool facing = document->getBodyPages().isFacingPages();
    const QString left = facing ? tr("Inside") : tr("Left");
    const QString right = facing ? tr("Outside") : tr("Right");
    m_LeftMarginLabel->setText(left);
    m_RightMarginLabel->setText(right);
    m_LeftBleedLabel->setText(left);
    m_RightBleedLabel->setText(right);

    const MarginManager& margins = document->getMargins();
    show(m_LeftMarginText, margins.left);
    show(m_RightMarginText, margins.right);
    show(m_TopMarginText, margins.top);
    show(m_BottomMarginText, margins.bottom);

    const BleedInfo& bleed = document->getBleed();
    // Sets the box without emitting clicked, so changeUseBleedSwitch does not run during a load.
    m_UseBleedSwitch->setChecked(bleed.use);
    show(m_LeftBleedText, bleed.left);
    show(m_RightBleedText, bleed.right);
    show(m_TopBleedText, bleed.top);
    show(m_BottomBleedText, bleed.bottom);
    m_UseCutMarksSwitch->setChecked(bleed.exportCutMarks);
    show(m_CutMarkLengthText, bleed.cutMarkLength);
    // Undo and redo change the two switches behind the user's back: the controls they govern
    // follow the document, not the last click.
    enableBleedControls(bleed.use);

    const Grid& grid = document->getGrid();
    show(m_HorizGridSpaceTextControl, grid.horizontalInterval);
    show(m_VertGridSpaceTextControl, grid.verticalInterval);
    // The stored count has 64 bits and the field takes an int. It is limited before the cast, as
    // 5000000000 would otherwise wrap round to 705032704 and now becomes 2147483647.
    m_GridLineFreqTextControl->setIntValue(static_cast<int>(std::min<uint64_t>(grid.lineFrequency, std::numeric_limits<int>::max())));

    loadInfoFields();
}

// Uses the followed document and not the current one, because the listener calls this for commands
// of the document it follows.
void DocumentPaletteController::loadInfoFields()
{
    Document* document = shownDocument();
    if (!document)
        return;
    // Pairs each field with a pointer to its text, so both go through the same rule without
    // copying the strings.
    for (auto [field, text] : {std::pair{m_Title, &document->title}, std::pair{m_Author, &document->author}}) {
        // What the user is typing is theirs until they finish.
        if (field->isModified())
            continue;
        // The document keeps UTF-8. Setting the text also clears the modified mark, so a loaded
        // text does not count as typing.
        field->setText(QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
    }
}

// Switches the palette between having a document and having none. The list's type is spelled out
// because the controls are of different widget classes and only share QWidget.
void DocumentPaletteController::enableControls(bool flag)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_PageSizeButton, m_PageSizeText, m_LeftMarginText, m_LeftMarginStepper, m_RightMarginText,
             m_RightMarginStepper, m_TopMarginText, m_TopMarginStepper, m_BottomMarginText, m_BottomMarginStepper,
             m_UseBleedSwitch})
        control->setEnabled(flag);
    Document* document = currentDocument();
    // Bleed controls need more than a document: its bleed must also be in use.
    enableBleedControls(flag && document && document->getBleed().use);
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_HorizGridSpaceTextControl, m_HorizGridSpaceStepperControl, m_VertGridSpaceTextControl,
             m_VertGridSpaceStepperControl, m_GridLineFreqTextControl, m_GridLineFreqStepperControl, m_Title, m_Author})
        control->setEnabled(flag);
    // Stays off whatever the flag says, as the anchor is not chosen in this palette.
    m_GridAnchorPointControl->setEnabled(false);
    if (!flag)
        clearControls();
}

// Enables what depends on the bleed switch. The switch itself is not in the list, since it has to
// stay usable for turning the bleed on again.
void DocumentPaletteController::enableBleedControls(bool flag)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_LeftBleedText, m_LeftBleedStepper, m_RightBleedText, m_RightBleedStepper, m_TopBleedText,
             m_TopBleedStepper, m_BottomBleedText, m_BottomBleedStepper, m_UseCutMarksSwitch})
        control->setEnabled(flag);
    Document* document = currentDocument();
    // The length needs both switches: with bleed on and cut marks off, the Cut Marks box can be
    // clicked but its length cannot be edited. The second condition is read from the document and
    // not from the box.
    const bool length = flag && document && document->getBleed().exportCutMarks;
    m_CutMarkLengthText->setEnabled(length);
    m_CutMarkLengthStepper->setEnabled(length);
}

// Number fields are emptied and not set to 0, which would look like a real value. Setting the
// texts also clears their modified marks, so leftover typing is not committed to the next
// document.
void DocumentPaletteController::clearControls()
{
    m_PageSizeButton->setText(QString());
    m_PageSizeText->setText(QString());
    for (PWNumberField* field :
         {m_LeftMarginText, m_RightMarginText, m_TopMarginText, m_BottomMarginText, m_LeftBleedText, m_RightBleedText,
          m_TopBleedText, m_BottomBleedText, m_CutMarkLengthText, m_HorizGridSpaceTextControl, m_VertGridSpaceTextControl,
          m_GridLineFreqTextControl})
        field->setStringValue(QString());
    m_Title->setText(QString());
    m_Author->setText(QString());
    m_UseBleedSwitch->setChecked(false);
    m_UseCutMarksSwitch->setChecked(false);
}

// The field holds the working unit while the document stores millimetres: in a unit of 10 mm, a
// typed 2.5 gives 25.
double DocumentPaletteController::typedMillimetres(const PWNumberField& field) const
{
    return unitsToMillimetres(field.floatValue(), static_cast<unsigned>(m_CurrentUnits));
}

// Works out an arrow click from the number in the field, in the unit the user sees, and returns
// millimetres. The field's own format goes along so that its bounds can apply to the step.
double DocumentPaletteController::steppedMillimetres(PWNumberField& field) const
{
    return stepUnitValueToMillimetres(field.formatter(), field.stepper(), static_cast<unsigned>(m_CurrentUnits),
                                      static_cast<float>(field.floatValue()));
}

// Applies the lower limit twice, first in the working unit and then in millimetres. A typed 0
// becomes the format's least value and ends as at least 1 mm, so the grid never gets an interval
// of zero from here.
double DocumentPaletteController::typedGridSpacing(const PWNumberField& field) const
{
    const double least = field.formatter().minimum().value_or(0.0);
    const double millimetres = unitsToMillimetres(std::max(field.floatValue(), least), static_cast<unsigned>(m_CurrentUnits));
    // The least value came from millimetres through another unit: it must not land a hair below.
    return std::max(millimetres, static_cast<double>(kGridSpaceMinimum));
}

// The common end of all edits here: compare, build the command, choose its route, and restore the
// display if nothing came of it. The current value is a reference into the document, so it is
// compared before the command runs and may change it.
template <class Command>
void DocumentPaletteController::sendIfChanged(Document& document, const typename Command::Value& current,
                                              typename Command::Value value)
{
    // A field left unchanged, or moved back into bounds onto the stored value, is no edit.
    if (value == current) {
        // Puts the stored value back into the field. With a grid spacing of 1 mm stored, typing 0
        // is raised to 1 mm and equals it; the reload replaces the typed 0.
        loadControlValues();
        return;
    }
    // The value is moved into the command, so it must not be read after this point.
    auto command = std::make_unique<Command>(std::move(value));
    ApplicationManager_IF* manager = applicationManager();
    // True only if the current context shows this very document. A missing manager or context also
    // leads to the direct route.
    const bool inWindow = manager && manager->getCurrentPC() && manager->getCurrentPC()->getDocument() == &document;
    // Only an edit finished as its window gave way goes straight to the document it was typed for.
    DocCMD_IF* done = inWindow ? manager->sendPCDocCommand(std::move(command)) : document.executeCommand(std::move(command));
    // No command came back, so the document still has its old value and the field must show that
    // again. After a successful command, the document's notifications do the refreshing.
    if (!done)
        loadControlValues();
}

// The model for the length handlers below: make sure that the controls exist, take the followed
// document, and send the typed value in millimetres together with the stored one for comparison.
// Without a document nothing is sent.
void DocumentPaletteController::changeLeftMarginText()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetLeftMargin>(*document, document->getMargins().left, typedMillimetres(*m_LeftMarginText));
}

// Sends the same command as typing does; only the way to the new value differs.
void DocumentPaletteController::changeLeftMarginStepper()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetLeftMargin>(*document, document->getMargins().left, steppedMillimetres(*m_LeftMarginText));
}

// On facing pages this is the outside margin. The label changes, but the field, the stored value
// and the command stay those of the right side.
void DocumentPaletteController::changeRightMarginText()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetRightMargin>(*document, document->getMargins().right, typedMillimetres(*m_RightMarginText));
}

void DocumentPaletteController::changeRightMarginStepper()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetRightMargin>(*document, document->getMargins().right, steppedMillimetres(*m_RightMarginText));
}

// Each edge has its own command, so changing one margin leaves the other three as they are.
void DocumentPaletteController::changeTopMarginText()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetTopMargin>(*document, document->getMargins().top, typedMillimetres(*m_TopMarginText));
}

void DocumentPaletteController::changeTopMarginStepper()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetTopMargin>(*document, document->getMargins().top, steppedMillimetres(*m_TopMarginText));
}

void DocumentPaletteController::changeBottomMarginText()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetBottomMargin>(*document, document->getMargins().bottom, typedMillimetres(*m_BottomMarginText));
}

void DocumentPaletteController::changeBottomMarginStepper()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetBottomMargin>(*document, document->getMargins().bottom, steppedMillimetres(*m_BottomMarginText));
}

void DocumentPaletteController::changeUseBleedSwitch()
{
    makePaletteBodyIfNeeded();
    Document* document = shownDocument();
    if (!document)
        return;
    const bool on = m_UseBleedSwitch->isChecked();
    // Adjusts the dependent controls at once, before the command. If the command does not go
    // through, the reload in sendIfChanged sets them back by the stored switch.
    enableBleedControls(on);
    sendIfChanged<DocCMD_SetUseBleed>(*document, document->getBleed().use, on);
}

// Bleed edges take the same path as the margins, but their field's format stops at 50 mm instead
// of 500.
void DocumentPaletteController::changeTopBleedText()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetTopBleed>(*document, document->getBleed().top, typedMillimetres(*m_TopBleedText));
}

void DocumentPaletteController::changeTopBleedStepper()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetTopBleed>(*document, document->getBleed().top, steppedMillimetres(*m_TopBleedText));
}

void DocumentPaletteController::changeBottomBleedText()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetBottomBleed>(*document, document->getBleed().bottom, typedMillimetres(*m_BottomBleedText));
}

void DocumentPaletteController::changeBottomBleedStepper()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetBottomBleed>(*document, document->getBleed().bottom, steppedMillimetres(*m_BottomBleedText));
}

// Shown as the inside bleed on facing pages, and stored as the left one all the same.
void DocumentPaletteController::changeLeftBleedText()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetLeftBleed>(*document, document->getBleed().left, typedMillimetres(*m_LeftBleedText));
}

void DocumentPaletteController::changeLeftBleedStepper()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetLeftBleed>(*document, document->getBleed().left, steppedMillimetres(*m_LeftBleedText));
}

void DocumentPaletteController::changeRightBleedText()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetRightBleed>(*document, document->getBleed().right, typedMillimetres(*m_RightBleedText));
}

void DocumentPaletteController::changeRightBleedStepper()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetRightBleed>(*document, document->getBleed().right, steppedMillimetres(*m_RightBleedText));
}

void DocumentPaletteController::changeUseCutMarksSwitch()
{
    makePaletteBodyIfNeeded();
    Document* document = shownDocument();
    if (!document)
        return;
    // The reload the bleed change brings enables the length as the document now says.
    sendIfChanged<DocCMD_SetExportCutMarks>(*document, document->getBleed().exportCutMarks, m_UseCutMarksSwitch->isChecked());
}

// The length is stored with the bleed settings and is edited under the bleed's bounds.
void DocumentPaletteController::changeCutMarkLengthText()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetCutMarkLength>(*document, document->getBleed().cutMarkLength, typedMillimetres(*m_CutMarkLengthText));
}

void DocumentPaletteController::changeCutMarkLengthStepper()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetCutMarkLength>(*document, document->getBleed().cutMarkLength,
                                               steppedMillimetres(*m_CutMarkLengthText));
}

// Uses typedGridSpacing instead of typedMillimetres, because a spacing has a least value of 1 mm
// that typing must not get below.
void DocumentPaletteController::changeHorizGridSpaceText()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetGridHorizontalInterval>(*document, document->getGrid().horizontalInterval,
                                                        typedGridSpacing(*m_HorizGridSpaceTextControl));
}

// Needs no separate lower limit here: the step is worked out with the field's format, which
// already holds the least spacing.
void DocumentPaletteController::changeHorizGridSpaceStepper()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetGridHorizontalInterval>(*document, document->getGrid().horizontalInterval,
                                                        steppedMillimetres(*m_HorizGridSpaceTextControl));
}

// The vertical interval is independent of the horizontal one, so the grid's cells need not be
// square.
void DocumentPaletteController::changeVertGridSpaceText()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetGridVerticalInterval>(*document, document->getGrid().verticalInterval,
                                                      typedGridSpacing(*m_VertGridSpaceTextControl));
}

void DocumentPaletteController::changeVertGridSpaceStepper()
{
    makePaletteBodyIfNeeded();
    if (Document* document = shownDocument())
        sendIfChanged<DocCMD_SetGridVerticalInterval>(*document, document->getGrid().verticalInterval,
                                                      steppedMillimetres(*m_VertGridSpaceTextControl));
}

// A plain count, the same in every unit, so nothing is converted.
void DocumentPaletteController::changeGridLineFreqText()
{
    makePaletteBodyIfNeeded();
    Document* document = shownDocument();
    if (!document)
        return;
    const int typed = m_GridLineFreqTextControl->intValue();
    // Raised to at least 1 before the cast to an unsigned type, where -1 would turn into
    // 18446744073709551615.
    sendIfChanged<DocCMD_SetGridLineFrequency>(*document, document->getGrid().lineFrequency,
                                               static_cast<uint64_t>(std::max(typed, 1)));
}

void DocumentPaletteController::changeGridLineFreqStepper()
{
    makePaletteBodyIfNeeded();
    Document* document = shownDocument();
    if (!document) {
        // With no document there is nothing to step, so the stepper goes back to zero and does not
        // keep the click.
        m_GridLineFreqStepperControl->setValue(0.0);
        return;
    }
    int value = m_GridLineFreqTextControl->intValue();
    // Changes the variable in place; the result is limited again below, just as a typed count is.
    setStepperIntValue(value, *m_GridLineFreqTextControl, *m_GridLineFreqStepperControl);
    sendIfChanged<DocCMD_SetGridLineFrequency>(*document, document->getGrid().lineFrequency,
                                               static_cast<uint64_t>(std::max(value, 1)));
}

// Compares and sends the title as UTF-8, the form the document stores. An emptied field is a valid
// edit and sends an empty title.
void DocumentPaletteController::changeTitleText()
{
    makePaletteBodyIfNeeded();
    Document* document = shownDocument();
    if (!document)
        return;
    // Finished: from here on the document's title is what the field shows.
    m_Title->setModified(false);
    sendIfChanged<DocCMD_SetDocumentTitle>(*document, document->title, m_Title->text().toUtf8().toStdString());
}

void DocumentPaletteController::changeAuthorText()
{
    makePaletteBodyIfNeeded();
    Document* document = shownDocument();
    if (!document)
        return;
    // Must come before the command: the listener reloads the info fields once it is done, and
    // loadInfoFields skips a modified field. With the mark left on, the field would also ignore a
    // later undo.
    m_Author->setModified(false);
    sendIfChanged<DocCMD_SetDocumentAuthor>(*document, document->author, m_Author->text().toUtf8().toStdString());
}

} // namespace Q7_NS
