/*
 * Shows the paragraph formatting of the text selection and turns each change of a control into a
 * document command. The body is made on first need; makePaletteBody keeps its controls, sets their
 * formats and connects them to the change methods. When the selection or the units change,
 * loadTextControlValues reads the style summary, fills the controls and caches values, the
 * line-spacing type and the height of single spacing. Steps and line-spacing conversions start
 * from that cache, so it must match the last load. The change methods leave the style itself
 * alone: they convert to millimetres or to the stored line-spacing number and send a command.
 */
#include "ui/palettes/ParagraphPaletteController.h"

#include "ui/palettes/PaletteControls.h"
#include "ui/widgets/InterfaceImage.h"

#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/UnitTables.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_text_style_accessor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <array>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace Q7_NS {

using namespace PaletteControls;

namespace {

// The controls' object names, by which tests and accessibility tools find them.
constexpr const char* kEnableTopOfColumn = "m_EnableTopOfColumn";
constexpr const char* kEnableHyphenation = "m_EnableHyphenation";
constexpr const char* kTabstopDistText = "m_TabstopDistTextControl";
constexpr const char* kSpaceBeforeParaSlider = "m_SpaceBeforeParaSliderControl";
constexpr const char* kSpaceBeforeParaText = "m_SpaceBeforeParaTextControl";
constexpr const char* kSpaceAfterParaSlider = "m_SpaceAfterParaSliderControl";
constexpr const char* kSpaceAfterParaText = "m_SpaceAfterParaTextControl";
constexpr const char* kLineSpaceSlider = "m_LineSpaceSliderControl";
constexpr const char* kLineSpaceText = "m_LineSpaceTextControl";
constexpr const char* kLineSpacingType = "m_LineSpacingTypeControl";
constexpr const char* kFirstIndentSlider = "m_FirstIndentSliderControl";
constexpr const char* kFirstIndentText = "m_FirstIndentTextControl";
constexpr const char* kLeftIndentSlider = "m_LeftIndentSliderControl";
constexpr const char* kLeftIndentText = "m_LeftIndentTextControl";
constexpr const char* kRightIndentSlider = "m_RightIndentSliderControl";
constexpr const char* kRightIndentText = "m_RightIndentTextControl";

constexpr int kBodyWidth = 260;
// The space sliders reach a generous paragraph gap; the fields take more.
constexpr int kSpaceSliderPoints = 72;
// A gap beyond the slider's range still shows in full in the field: 200 pt reads as 200 there,
// while the knob rests at 72.
constexpr int kSpaceFieldPoints = 1000;
// A position on an indent slider is a whole millimetre whatever the working units are, so the
// slider actions send it unconverted.
constexpr int kIndentSliderMillimetres = 200;
// Positions of the logarithmic line-spacing slider.
constexpr int kLineSliderSteps = 1000;
// Multiples of single spacing the line-spacing field takes.
constexpr double kSmallestMultiple = 0.5;
// These two bounds also limit exact spacing, as multiples of the single height: with single
// spacing at 14.4 pt the field takes 7.2 to 144 pt.
constexpr double kLargestMultiple = 10.0;
// The automatic height of 12 pt text stands in until a selection gives the real one.
constexpr float kDefaultSingleSpacingPoints = 14.4F;

/// Justification type sent by each cell, from tag 1000 on.
constexpr int kTypeOfCell[] = {0, 2, 1, 3, 4, 6, 5};
// The number of cells follows the table. The titles and images in makeBody have to keep the same
// length and order, because one index picks from all three.
constexpr int kCellCount = static_cast<int>(std::size(kTypeOfCell));

/// The object name of the alignment cell of the tag.
QString alignmentCellName(int tag)
{
    return QStringLiteral("alignmentCell%1").arg(tag);
}

// The inverse of typeForCell. The search starts at 1 because the first cell is also the answer for
// a type that is not in the table. Type 6 is found at index 5 and gives kFirstAlignmentTag + 5;
// type 0 falls through to the first tag.
int cellForType(int type)
{
    for (int i = 1; i < kCellCount; ++i)
        if (kTypeOfCell[i] == type)
            return ParagraphPaletteController::kFirstAlignmentTag + i;
    return ParagraphPaletteController::kFirstAlignmentTag;
}

int typeForCell(int tag)
{
    // The range check keeps the table index valid. It also catches the -1 that a button group
    // reports when no button is checked, which becomes type 0.
    if (tag < ParagraphPaletteController::kFirstAlignmentTag || tag > ParagraphPaletteController::kLastAlignmentTag)
        return 0;
    return kTypeOfCell[tag - ParagraphPaletteController::kFirstAlignmentTag];
}

/// Whole points as the float millimetres the spacing commands take.
double pointsToMillimetres(int points)
{
    // 12 points become about 4.233 mm. The precision lost to float does no harm on the way back,
    // where loading multiplies by kPointsPerMillimetre and rounds to 12 again.
    return static_cast<double>(static_cast<float>(points * kMillimetresPerPoint));
}

// The stepper is switched on here because makePaletteBody takes a reference to the stepper of each
// of these fields.
PWNumberField* steppedField(const char* name, QWidget* parent)
{
    PWNumberField* field = numberField(name, true, parent);
    // The sliders beside the fields take the rest of the row.
    field->setMaximumWidth(100);
    return field;
}

// Unlike commandSlider this leaves tracking on, so the value follows the knob during a drag. These
// sliders must therefore be connected through onSliderCommand, which holds the command back until
// the knob is let go. The range starts at 0, so a negative value puts the knob at 0.
QSlider* slider(const char* name, int maximum, QWidget* parent)
{
    auto* result = new QSlider(Qt::Horizontal, parent);
    result->setObjectName(QString::fromUtf8(name));
    result->setRange(0, maximum);
    result->setMinimumWidth(60);
    return result;
}


// A mixed selection gives the half-checked state. Setting a state from code does not emit clicked,
// the signal the palette listens to, so loading a style sends no command.
void showCheckState(QCheckBox& box, TextStyleAccessor::AttributeState state, bool on)
{
    if (state == TextStyleAccessor::kSingleValue)
        box.setCheckState(on ? Qt::Checked : Qt::Unchecked);
    else
        box.setCheckState(Qt::PartiallyChecked);
}

/// The value a toggle sends: off only when every touched paragraph has it on.
bool toggledValue(const TextStyleAccessor* summary, uint16_t id, bool on)
{
    // On throughout gives false; off throughout, mixed and no summary give true. A click on a
    // mixed selection thus first switches every paragraph on, and the next one switches them off.
    return !(summary != nullptr && summary->getAttributeState(id) == TextStyleAccessor::kSingleValue && on);
}

} // namespace

/// The palette's body and its controls, each kept as it is made.
struct ParagraphPaletteController::Made {
    // The only owner in this struct. The controls below are children of this view and are deleted
    // with it, so their pointers are good only while it lives.
    std::unique_ptr<PWBackgroundView> body;
    QCheckBox* enableTopOfColumn = nullptr;
    QCheckBox* enableHyphenation = nullptr;
    PWNumberField* tabstopDistText = nullptr;
    QSlider* spaceBeforeParaSlider = nullptr;
    PWNumberField* spaceBeforeParaText = nullptr;
    QSlider* spaceAfterParaSlider = nullptr;
    PWNumberField* spaceAfterParaText = nullptr;
    QSlider* lineSpaceSlider = nullptr;
    PWNumberField* lineSpaceText = nullptr;
    QComboBox* lineSpacingType = nullptr;
    QSlider* firstIndentSlider = nullptr;
    PWNumberField* firstIndentText = nullptr;
    QSlider* leftIndentSlider = nullptr;
    PWNumberField* leftIndentText = nullptr;
    QSlider* rightIndentSlider = nullptr;
    PWNumberField* rightIndentText = nullptr;
    // Indexed by tag minus kFirstAlignmentTag, the same order as kTypeOfCell.
    std::array<QToolButton*, kCellCount> alignmentCells{};
};

/// The palette's body: alignment cells, the two switches, tab stop, spacing, line spacing and
/// indents, each length with its slider, field and stepper.
ParagraphPaletteController::Made ParagraphPaletteController::makeBody()
{
    // Rows are counted in the local row, not in the PaletteBody, whose own row stays at 0. Its
    // placing methods would therefore put a control on top of the first row; new rows go through
    // grid and row. Column 0 holds labels, column 1 sliders and column 2 fields.
    Made made;
    PaletteBody body;
    QGridLayout* grid = &body.grid();
    QWidget* parent = body.parent();
    int row = 0;

    auto* cells = new QHBoxLayout;
    cells->setSpacing(2);
    // The order has to follow kTypeOfCell: the second title, Centre, belongs to the cell that
    // sends type 2, the third, Right, to the one that sends type 1.
    const QString titles[] = {tr("Left"),          tr("Centre"),
                              tr("Right"),         tr("Justify"),
                              tr("Justify, Last Left"),
                              tr("Justify, Last Centred"),
                              tr("Justify, Last Right")};
    const char* const images[] = {"paragraph-align-left",          "paragraph-align-centre",
                                  "paragraph-align-right",         "paragraph-justify",
                                  "paragraph-justify-last-left",   "paragraph-justify-last-centre",
                                  "paragraph-justify-last-right"};
    for (int i = 0; i < kCellCount; ++i) {
        auto* cell = new QToolButton(parent);
        cell->setObjectName(alignmentCellName(ParagraphPaletteController::kFirstAlignmentTag + i));
        // The picture says what the cell does; the title, for the tool tip and the screen reader.
        cell->setIcon(InterfaceImage::named(QString::fromUtf8(images[i])).icon());
        cell->setIconSize(QSize(20, 20));
        cell->setToolTip(titles[i]);
        cell->setAccessibleName(titles[i]);
        cell->setCheckable(true);
        cells->addWidget(cell);
        made.alignmentCells[static_cast<std::size_t>(i)] = cell;
    }
    grid->addLayout(cells, row++, 0, 1, 3);

    auto* top = made.enableTopOfColumn = new QCheckBox(tr("Start at Top of Column"), parent);
    top->setObjectName(QString::fromUtf8(kEnableTopOfColumn));
    grid->addWidget(top, row++, 0, 1, 3);
    auto* hyphenate = made.enableHyphenation = new QCheckBox(tr("Hyphenate"), parent);
    hyphenate->setObjectName(QString::fromUtf8(kEnableHyphenation));
    grid->addWidget(hyphenate, row++, 0, 1, 3);

    grid->addWidget(new QLabel(tr("Tab Stops"), parent), row, 0);
    // The tab stop has no slider; its field still goes into column 2 to line up with the fields
    // below.
    grid->addWidget(made.tabstopDistText = steppedField(kTabstopDistText, parent), row++, 2);

    // Builds one label, slider and field row. The two pointers come in by reference, so that the
    // control is kept in Made in the same step that places it. Only the last placement moves the
    // row on, which keeps all three on one line.
    const auto triple = [&](const QString& title, QSlider*& keptSlider, const char* sliderName, int maximum,
                            PWNumberField*& keptField, const char* fieldName) {
        grid->addWidget(new QLabel(title, parent), row, 0);
        grid->addWidget(keptSlider = slider(sliderName, maximum, parent), row, 1);
        grid->addWidget(keptField = steppedField(fieldName, parent), row++, 2);
    };
    triple(tr("Space Before"), made.spaceBeforeParaSlider, kSpaceBeforeParaSlider, kSpaceSliderPoints,
           made.spaceBeforeParaText, kSpaceBeforeParaText);
    triple(tr("Space After"), made.spaceAfterParaSlider, kSpaceAfterParaSlider, kSpaceSliderPoints,
           made.spaceAfterParaText, kSpaceAfterParaText);

    grid->addWidget(new QLabel(tr("Line Spacing"), parent), row, 0);
    auto* kind = made.lineSpacingType = new QComboBox(parent);
    kind->setObjectName(QString::fromUtf8(kLineSpacingType));
    // The order of these items must agree with kAutoItem, kMultipleItem and kExactItem, which are
    // used as indexes both when the popup is loaded and when it is read.
    kind->addItem(tr("Automatic"));
    kind->addItem(tr("Multiple"));
    kind->addItem(tr("Exact"));
    grid->addWidget(kind, row++, 1, 1, 2);
    // The second line of the spacing block: the slider and field sit under the popup, with the
    // label column left empty.
    grid->addWidget(made.lineSpaceSlider = slider(kLineSpaceSlider, kLineSliderSteps, parent), row, 1);
    grid->addWidget(made.lineSpaceText = steppedField(kLineSpaceText, parent), row++, 2);

    triple(tr("First Indent"), made.firstIndentSlider, kFirstIndentSlider, kIndentSliderMillimetres,
           made.firstIndentText, kFirstIndentText);
    triple(tr("Left Indent"), made.leftIndentSlider, kLeftIndentSlider, kIndentSliderMillimetres,
           made.leftIndentText, kLeftIndentText);
    triple(tr("Right Indent"), made.rightIndentSlider, kRightIndentSlider, kIndentSliderMillimetres,
           made.rightIndentText, kRightIndentText);

    // The sliders take what the labels and fields leave.
    made.body = body.finish(kBodyWidth, {1});
    return made;
}

// The base is told that the body comes on first need, so the control pointers cannot be relied on
// before makePaletteBody has run. That is why the change methods begin with
// makePaletteBodyIfNeeded.
ParagraphPaletteController::ParagraphPaletteController(QObject* parent)
    : AppManPaletteController(MadeOnFirstNeed{}, parent)
{
    setPaletteTitle(tr(kTitle));
    setOpenStateDefault(kOpenStateDefault);
    restoreOpenState();
}

// The order matters: first every control is kept, then the formats are set, then the signals are
// connected, and only then are units applied and the controls disabled. The last two steps reach
// nearly all the controls through their members, so a new control has to be kept above them.
std::unique_ptr<PWBackgroundView> ParagraphPaletteController::makePaletteBody()
{
    Made made = makeBody();
    // The group belongs to the controller and not to the body. It only refers to the cells, which
    // the body owns.
    m_TextJustifyMatrixControl = new QButtonGroup(this);
    m_TextJustifyMatrixControl->setExclusive(true);
    // The tag becomes the button's id, so checkedId can go straight to typeForCell and button(tag)
    // finds the cell again.
    for (int tag = kFirstAlignmentTag; tag <= kLastAlignmentTag; ++tag)
        m_TextJustifyMatrixControl->addButton(made.alignmentCells[static_cast<std::size_t>(tag - kFirstAlignmentTag)], tag);
    m_EnableTopOfColumn = made.enableTopOfColumn;
    m_EnableHyphenation = made.enableHyphenation;
    m_TabstopDistTextControl = made.tabstopDistText;
    // The stepper is part of its field. It is kept separately because it is enabled and read on
    // its own.
    m_TabstopDistStepperControl = &m_TabstopDistTextControl->stepper();
    m_SpaceBeforeParaSliderControl = made.spaceBeforeParaSlider;
    m_SpaceBeforeParaTextControl = made.spaceBeforeParaText;
    m_SpaceBeforeParaStepperControl = &m_SpaceBeforeParaTextControl->stepper();
    m_SpaceAfterParaSliderControl = made.spaceAfterParaSlider;
    m_SpaceAfterParaTextControl = made.spaceAfterParaText;
    m_SpaceAfterParaStepperControl = &m_SpaceAfterParaTextControl->stepper();
    m_LineSpaceSliderControl = made.lineSpaceSlider;
    m_LineSpaceTextControl = made.lineSpaceText;
    m_LineSpaceStepperControl = &m_LineSpaceTextControl->stepper();
    m_LineSpacingTypeControl = made.lineSpacingType;
    m_FirstIndentSliderControl = made.firstIndentSlider;
    m_FirstIndentTextControl = made.firstIndentText;
    m_FirstIndentStepperControl = &m_FirstIndentTextControl->stepper();
    m_LeftIndentSliderControl = made.leftIndentSlider;
    m_LeftIndentTextControl = made.leftIndentText;
    m_LeftIndentStepperControl = &m_LeftIndentTextControl->stepper();
    m_RightIndentSliderControl = made.rightIndentSlider;
    m_RightIndentTextControl = made.rightIndentText;
    m_RightIndentStepperControl = &m_RightIndentTextControl->stepper();

    // The space fields hold whole points.
    const PWNumberFormatter points = wholeNumberFormat(0, kSpaceFieldPoints, QStringLiteral(" pt"));
    m_SpaceBeforeParaTextControl->setFormatter(points);
    m_SpaceAfterParaTextControl->setFormatter(points);
    // Multiples keep one decimal when stored; two are shown so that what is typed stays visible.
    m_ScaledLineSpacingFormatter = numberFormat(kSmallestMultiple, kLargestMultiple, 2);
    // At least one decimal is shown, so 2 reads as 2.0. A typed 1.25 stays readable until the next
    // load, when it comes back as 1.3, the tenth that was stored.
    m_ScaledLineSpacingFormatter.setMinimumFractionDigits(1);
    m_SingleLineSpacingInPoints = kDefaultSingleSpacingPoints;
    // A first range of 7.2 to 144 pt. loadTextControlValues works the bounds out again from the
    // selection's font whenever the spacing is exact.
    m_ExactLineSpacingFormatter = numberFormat(kSmallestMultiple * m_SingleLineSpacingInPoints,
                                               kLargestMultiple * m_SingleLineSpacingInPoints, 1, QStringLiteral(" pt"));
    m_ExactLineSpacingFormatter.setMinimumFractionDigits(1);
    m_LineSpaceTextControl->setFormatter(m_ExactLineSpacingFormatter);

    // The buttons' clicked signals and the popup's activated come from the user only, not from
    // setChecked, setCheckState or setCurrentIndex. Connecting toggled or currentIndexChanged
    // instead would make each load send commands back to the document.
    connect(m_TextJustifyMatrixControl, &QButtonGroup::idClicked, this,
            &ParagraphPaletteController::changeTextAlignOrJustify);
    connect(m_EnableTopOfColumn, &QCheckBox::clicked, this, &ParagraphPaletteController::changeEnableTopOfColumn);
    connect(m_EnableHyphenation, &QCheckBox::clicked, this, &ParagraphPaletteController::changeEnableHyphenation);
    connect(m_TabstopDistTextControl, &PWNumberField::valueCommitted, this,
            &ParagraphPaletteController::changeTabstopDistText);
    connect(m_TabstopDistTextControl, &PWNumberField::stepRequested, this,
            &ParagraphPaletteController::changeTabstopDistStepper);
    connect(m_SpaceBeforeParaTextControl, &PWNumberField::valueCommitted, this,
            &ParagraphPaletteController::changeSpaceBeforeParaText);
    connect(m_SpaceBeforeParaTextControl, &PWNumberField::stepRequested, this,
            &ParagraphPaletteController::changeSpaceBeforeParaStepper);
    connect(m_SpaceAfterParaTextControl, &PWNumberField::valueCommitted, this,
            &ParagraphPaletteController::changeSpaceAfterParaText);
    connect(m_SpaceAfterParaTextControl, &PWNumberField::stepRequested, this,
            &ParagraphPaletteController::changeSpaceAfterParaStepper);
    connect(m_LineSpaceTextControl, &PWNumberField::valueCommitted, this,
            &ParagraphPaletteController::changeLineSpaceText);
    connect(m_LineSpaceTextControl, &PWNumberField::stepRequested, this,
            &ParagraphPaletteController::changeLineSpaceStepper);
    // Qt emits activated even when the user picks the item that is already current, so the action
    // also runs then.
    connect(m_LineSpacingTypeControl, &QComboBox::activated, this, &ParagraphPaletteController::changeLineSpacePopup);
    connect(m_FirstIndentTextControl, &PWNumberField::valueCommitted, this,
            &ParagraphPaletteController::changeFirstIndentText);
    connect(m_FirstIndentTextControl, &PWNumberField::stepRequested, this,
            &ParagraphPaletteController::changeFirstIndentStepper);
    connect(m_LeftIndentTextControl, &PWNumberField::valueCommitted, this,
            &ParagraphPaletteController::changeLeftIndentText);
    connect(m_LeftIndentTextControl, &PWNumberField::stepRequested, this,
            &ParagraphPaletteController::changeLeftIndentStepper);
    connect(m_RightIndentTextControl, &PWNumberField::valueCommitted, this,
            &ParagraphPaletteController::changeRightIndentText);
    connect(m_RightIndentTextControl, &PWNumberField::stepRequested, this,
            &ParagraphPaletteController::changeRightIndentStepper);
    // A slider's valueChanged, unlike clicked, also fires when code moves the knob. Everything
    // that loads these sliders must block their signals, as placeSlider does.
    connectSlider(*m_SpaceBeforeParaSliderControl, &ParagraphPaletteController::changeSpaceBeforeParaSlider);
    connectSlider(*m_SpaceAfterParaSliderControl, &ParagraphPaletteController::changeSpaceAfterParaSlider);
    connectSlider(*m_LineSpaceSliderControl, &ParagraphPaletteController::changeLineSpaceSlider);
    connectSlider(*m_FirstIndentSliderControl, &ParagraphPaletteController::changeFirstIndentSlider);
    connectSlider(*m_LeftIndentSliderControl, &ParagraphPaletteController::changeLeftIndentSlider);
    connectSlider(*m_RightIndentSliderControl, &ParagraphPaletteController::changeRightIndentSlider);

    // The units have to be known before setupFormatters, which reads them for the bounds of the
    // length fields.
    m_CurrentUnits = static_cast<int>(paletteWorkingUnits());
    setupFormatters();
    // The controls start disabled and empty; receivePCSelectionChanged enables and fills them once
    // there is a text selection.
    enableTextControls(false);
    // The move must be written out: the view is a member of a local object, which a return
    // statement does not move by itself.
    return std::move(made.body);
}

// Brings a body up to date with the present selection by running the same path as a selection
// change, after the base class has done its part.
void ParagraphPaletteController::syncPaletteBody()
{
    AppManPaletteController::syncPaletteBody();
    receivePCSelectionChanged();
}

ParagraphPaletteController::~ParagraphPaletteController() = default;

// onSliderCommand calls its action without arguments or an object, so the member function is
// wrapped together with this. As the receiver, the controller also ends the connections when it is
// destroyed.
void ParagraphPaletteController::connectSlider(QSlider& control, void (ParagraphPaletteController::*action)())
{
    onSliderCommand(control, this, [this, action] { (this->*action)(); });
}

// Makes the body if need be, so it can be asked for a cell before the palette was ever opened. A
// tag without a cell gives null.
QAbstractButton* ParagraphPaletteController::alignmentCell(int tag) const
{
    makePaletteBodyIfNeeded();
    return m_TextJustifyMatrixControl->button(tag);
}

// Only the four lengths follow the working units; paragraph spacing and exact line spacing stay in
// points. It must run again after each change of m_CurrentUnits, or the fields would keep the
// bounds of the former unit.
void ParagraphPaletteController::setupFormatters()
{
    const auto units = static_cast<unsigned>(m_CurrentUnits);
    const auto unitFormat = [units](PWNumberField& field, float maximum, float minimum) {
        // Works on a copy and hands it back, so the field takes the new bounds through
        // setFormatter. The maximum comes before the minimum in these calls, the reverse of
        // numberFormat.
        PWNumberFormatter format = field.formatter();
        setupUnitNumberFormatter(format, units, maximum, minimum);
        field.setFormatter(format);
    };
    unitFormat(*m_FirstIndentTextControl, kMaximumIndent, kMinimumIndent);
    unitFormat(*m_LeftIndentTextControl, kMaximumIndent, kMinimumIndent);
    unitFormat(*m_RightIndentTextControl, kMaximumIndent, kMinimumIndent);
    unitFormat(*m_TabstopDistTextControl, kMaximumTabStop, kMinimumTabStop);
}

double ParagraphPaletteController::millimetresToCurrentUnits(double millimetres) const
{
    return millimetresToUnits(millimetres, static_cast<unsigned>(m_CurrentUnits));
}

// The way back from millimetresToCurrentUnits. It reads the number with m_CurrentUnits, so the
// field's format and that member must be changed together.
float ParagraphPaletteController::typedMillimetres(const PWNumberField& field) const
{
    return static_cast<float>(unitsToMillimetres(field.floatValue(), static_cast<unsigned>(m_CurrentUnits)));
}

// A text cursor is all that is asked for. The context is tested first, because currentPC is
// dereferenced right after.
bool ParagraphPaletteController::hasTextSelection() const
{
    return hasCurrentPC() && currentPC()->getSelectionManager().getTextCursor() != nullptr;
}

TextStyleAccessor* ParagraphPaletteController::textStyleSummary() const
{
    // The cast gives null both for a missing context and for one of another kind, so callers have
    // a single case to check.
    auto* context = dynamic_cast<DocPresentationContext*>(currentPC());
    if (context == nullptr)
        return nullptr;
    TextStyleAccessor& summary = context->getTextStyleAccessor();
    // Brings the summary up to the present selection before anyone reads it. The object stays the
    // context's own, so callers use the pointer at once and do not keep it.
    summary.update();
    return &summary;
}

// Turns the field's number into the stored one. A multiple is stored in hundredths but only to the
// nearest tenth: 1.5 gives 15 tenths and then 150. Other types are stored in tenths of a point:
// 14.4 pt gives 144. loadTextControlValues undoes this with factors of 0.01 and 0.1, so the two
// have to change together.
int ParagraphPaletteController::convertLocalLineSpacingToQ7(float localValue) const
{
    makePaletteBodyIfNeeded();
    // The spacing type is the one the last load found.
    makePaletteBodyIfNeeded();
    // Rounded rather than cut off: 14.4 as a float lies slightly below 14.4, and truncating ten
    // times that would store 143.
    const long tenths = std::lround(10.0 * static_cast<double>(localValue));
    const long value = m_CurrentLineSpacingType == ParagraphLayoutAttributes::Scaled ? 10 * tenths : tenths;
    // The paragraph keeps 16 bits: a value beyond them would come back with the wrong sign.
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int16_t>::min(),
                                             std::numeric_limits<int16_t>::max()));
}

// Following the selection and the units.

void ParagraphPaletteController::processPCChange()
{
    // Only the loss of the context is dealt with here; the values of a new one are loaded by
    // receivePCSelectionChanged.
    if (!hasCurrentPC())
        enableTextControls(false);
}

void ParagraphPaletteController::receivePCSelectionChanged()
{
    if (!hasCurrentPC())
        return;
    if (!hasTextSelection()) {
        enableTextControls(false);
        return;
    }
    // Enabling has to come before loading. For automatic line spacing the load disables the
    // slider, field and stepper again, and the reverse order would undo that.
    enableTextControls(true);
    loadTextControlValues();
}

void ParagraphPaletteController::receiveUnitChange()
{
    // Units, then formats, then values: the cached indents and tab stop are held in working units.
    // Without the reload a step would take a number in the old unit for one in the new.
    m_CurrentUnits = static_cast<int>(paletteWorkingUnits());
    setupFormatters();
    if (hasTextSelection())
        loadTextControlValues();
}

// Reaches the controls directly and does not make them, so the body must exist. A request to
// enable is honoured only while there is a text selection; otherwise the controls are disabled and
// emptied.
void ParagraphPaletteController::enableTextControls(bool on)
{
    const bool enabled = on && hasTextSelection();
    for (QAbstractButton* cell : m_TextJustifyMatrixControl->buttons())
        cell->setEnabled(enabled);
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_EnableTopOfColumn, m_EnableHyphenation, m_TabstopDistTextControl, m_TabstopDistStepperControl,
             m_SpaceBeforeParaSliderControl, m_SpaceBeforeParaTextControl, m_SpaceBeforeParaStepperControl,
             m_SpaceAfterParaSliderControl, m_SpaceAfterParaTextControl, m_SpaceAfterParaStepperControl,
             m_LineSpaceSliderControl, m_LineSpaceTextControl, m_LineSpaceStepperControl, m_LineSpacingTypeControl,
             m_FirstIndentSliderControl, m_FirstIndentTextControl, m_FirstIndentStepperControl,
             m_LeftIndentSliderControl, m_LeftIndentTextControl, m_LeftIndentStepperControl,
             m_RightIndentSliderControl, m_RightIndentTextControl, m_RightIndentStepperControl})
        control->setEnabled(enabled);
    // An empty field shows this placeholder, which is how a mixed value appears after loading.
    // When the palette is switched off the placeholder goes too, so that an empty field does not
    // claim to be mixed.
    const QString placeholder = on ? PWNumberField::kMixedPlaceholder : QString();
    for (PWNumberField* field : {m_TabstopDistTextControl, m_SpaceBeforeParaTextControl, m_SpaceAfterParaTextControl,
                                 m_LineSpaceTextControl, m_FirstIndentTextControl, m_LeftIndentTextControl,
                                 m_RightIndentTextControl})
        field->setPlaceholder(placeholder);
    if (!enabled)
        clearControls();
}

void ParagraphPaletteController::clearControls()
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the cells are cleared and put back afterwards.
    m_TextJustifyMatrixControl->setExclusive(false);
    for (QAbstractButton* cell : m_TextJustifyMatrixControl->buttons())
        cell->setChecked(false);
    m_TextJustifyMatrixControl->setExclusive(true);
    m_EnableTopOfColumn->setCheckState(Qt::Unchecked);
    m_EnableHyphenation->setCheckState(Qt::Unchecked);
    for (PWNumberField* field : {m_TabstopDistTextControl, m_SpaceBeforeParaTextControl, m_SpaceAfterParaTextControl,
                                 m_LineSpaceTextControl, m_FirstIndentTextControl, m_LeftIndentTextControl,
                                 m_RightIndentTextControl})
        field->setStringValue(QString());
    // placeSlider blocks the signals, so moving the knobs to 0 does not send zero spacing and
    // indents to the document.
    for (QSlider* control : {m_SpaceBeforeParaSliderControl, m_SpaceAfterParaSliderControl, m_LineSpaceSliderControl,
                             m_FirstIndentSliderControl, m_LeftIndentSliderControl, m_RightIndentSliderControl})
        placeSlider(*control, 0);
    m_LineSpacingTypeControl->setCurrentIndex(-1);
}

// Reads the summary once and fills the controls from it. The caches are refreshed for mixed
// attributes as well, from the summary's style, so that a step has a number to start from while
// the field is empty.
void ParagraphPaletteController::loadTextControlValues()
{
    if (!hasTextSelection())
        return;
    TextStyleAccessor* summary = textStyleSummary();
    // Without a usable summary the controls are disabled and cleared instead of showing values
    // from an earlier selection.
    if (summary == nullptr || !summary->isValid()) {
        enableTextControls(false);
        return;
    }
    const CSParaStyle& style = summary->getParaStyle();
    const ParagraphLayoutAttributes& layout = style.layout;
    // True when the whole selection agrees on the attribute, the condition for showing its value.
    const auto single = [summary](uint16_t id) {
        return summary->getAttributeState(id) == TextStyleAccessor::kSingleValue;
    };

    // 1. Alignment: a mixed selection leaves the cell the user last saw.
    if (single(TextStyleAccessor::kJustification))
        m_TextJustifyMatrixControl->button(cellForType(layout.justification_type))->setChecked(true);

    // 2. The switches.
    showCheckState(*m_EnableTopOfColumn, summary->getAttributeState(TextStyleAccessor::kTopOfContainer),
                   layout.top_of_container);
    showCheckState(*m_EnableHyphenation, summary->getAttributeState(TextStyleAccessor::kHyphenation),
                   layout.hyphenate);

    // 3. Tab stop.
    m_TabStopDist = static_cast<float>(millimetresToCurrentUnits(layout.tab_stop));
    // A mixed distance empties the field only; m_TabStopDist has been set already and is what a
    // step starts from.
    showIfShared(*m_TabstopDistTextControl, single(TextStyleAccessor::kTabStopDistance), m_TabStopDist);

    // 4. Spacing before and after, in whole points.
    const auto space = [&](double millimetres, int& points, uint16_t id, QSlider& control, PWNumberField& field) {
        // Rounds the millimetres back to whole points: 4.233 mm is 11.999 pt and becomes 12. The
        // points are kept before the mixed check, because the stepper needs them in either case.
        points = static_cast<int>(std::lround(millimetres * kPointsPerMillimetre));
        if (single(id)) {
            placeSlider(control, points);
            field.setIntValue(points);
        } else {
            // A slider cannot look empty, so for a mixed selection its knob stays put and the
            // empty field alone shows the difference.
            field.setStringValue(QString());
        }
    };
    space(layout.padding_before, m_SpaceBeforeParaInPoints, TextStyleAccessor::kSpaceBefore,
          *m_SpaceBeforeParaSliderControl, *m_SpaceBeforeParaTextControl);
    space(layout.padding_after, m_SpaceAfterParaInPoints, TextStyleAccessor::kSpaceAfter,
          *m_SpaceAfterParaSliderControl, *m_SpaceAfterParaTextControl);

    // 5. Line spacing.
    m_SingleLineSpacingInPoints = static_cast<float>(style.itemStyle.font.getAutoLineHeight() * kPointsPerMillimetre);
    // Kept until the next load, because the text, slider and stepper actions send this type along
    // with their number.
    m_CurrentLineSpacingType = layout.line_spacing_type;
    float local = 1.0F;
    if (m_CurrentLineSpacingType == ParagraphLayoutAttributes::Scaled) {
        m_LineSpaceTextControl->setFormatter(m_ScaledLineSpacingFormatter);
        // Stored hundredths to a multiple: 150 shows as 1.5.
        local = static_cast<float>(layout.line_spacing * 0.01);
    } else if (m_CurrentLineSpacingType == ParagraphLayoutAttributes::Absolute) {
        // The limits follow the selection's font: at a single height of 24 pt the field takes 12
        // to 240 pt. Reading the bounds without a check relies on numberFormat having set both in
        // makePaletteBody. They are updated before the format is handed to the field.
        m_ExactLineSpacingFormatter.setMaximum(*m_ScaledLineSpacingFormatter.maximum() * m_SingleLineSpacingInPoints);
        m_ExactLineSpacingFormatter.setMinimum(*m_ScaledLineSpacingFormatter.minimum() * m_SingleLineSpacingInPoints);
        m_LineSpaceTextControl->setFormatter(m_ExactLineSpacingFormatter);
        // Stored tenths of a point to points: 144 shows as 14.4.
        local = static_cast<float>(layout.line_spacing * 0.1);
    } else {
        // Automatic spacing has no number to edit, so the field, slider and stepper are disabled.
        // The popup stays enabled, as it is the way to another type.
        m_LineSpaceTextControl->setFormatter(m_ExactLineSpacingFormatter);
        m_LineSpaceTextControl->setEnabled(false);
        m_LineSpaceSliderControl->setEnabled(false);
        m_LineSpaceStepperControl->setEnabled(false);
    }
    // Taken after the branches above, so that it is the format just given to the field. The
    // slider's scale and the clamp below both depend on it.
    const PWNumberFormatter& lineFormat = m_LineSpaceTextControl->formatter();
    m_CurrentLocalLineSpacing = local;
    {
        // Moving the knob emits valueChanged, which would send the value just read back to the
        // document as a new command.
        const QSignalBlocker quiet(*m_LineSpaceSliderControl);
        setLogSliderPosition(*m_LineSpaceSliderControl, lineFormat, local);
    }
    if (single(TextStyleAccessor::kLineSpacingType)) {
        const int item = m_CurrentLineSpacingType == ParagraphLayoutAttributes::Scaled     ? kMultipleItem
                         : m_CurrentLineSpacingType == ParagraphLayoutAttributes::Absolute ? kExactItem
                                                                                           : kAutoItem;
        m_LineSpacingTypeControl->setCurrentIndex(item);
        if (single(TextStyleAccessor::kLineSpacing)) {
            // A stored value outside the bounds is shown at the nearest one: a multiple of 12
            // reads as 10.0. The cache takes the same number, so that a step starts from what the
            // user sees.
            local = static_cast<float>(lineFormat.clamped(local));
            m_CurrentLocalLineSpacing = local;
            if (m_CurrentLineSpacingType == ParagraphLayoutAttributes::Auto)
                m_LineSpaceTextControl->setStringValue(tr("(auto)"));
            else
                m_LineSpaceTextControl->setFloatValue(local);
        } else {
            m_LineSpaceTextControl->setStringValue(QString());
        }
    } else {
        // With different types in the selection a number would have no single meaning, so the
        // popup and the field are both left empty.
        m_LineSpacingTypeControl->setCurrentIndex(-1);
        m_LineSpaceTextControl->setStringValue(QString());
    }

    // 6. Indents: the field in the working units, the slider in millimetres.
    const auto indent = [&](double millimetres, float& cached, uint16_t id, QSlider& control, PWNumberField& field) {
        // Cached in working units, since stepping works in those, while the slider below takes the
        // original millimetres.
        cached = static_cast<float>(millimetresToCurrentUnits(millimetres));
        if (single(id)) {
            field.setFloatValue(cached);
            // The knob stands on whole millimetres with the fraction dropped: 12.7 mm places it at
            // 12 while the field shows the full value. Beyond the slider's range it rests at the
            // nearer end.
            placeSlider(control, static_cast<int>(millimetres));
        } else {
            field.setStringValue(QString());
        }
    };
    indent(layout.first_indent, m_FirstIndent, TextStyleAccessor::kFirstLineIndent, *m_FirstIndentSliderControl,
           *m_FirstIndentTextControl);
    indent(layout.left_indent, m_LeftIndent, TextStyleAccessor::kLeftIndent, *m_LeftIndentSliderControl,
           *m_LeftIndentTextControl);
    indent(layout.right_indent, m_RightIndent, TextStyleAccessor::kRightIndent, *m_RightIndentSliderControl,
           *m_RightIndentTextControl);
}

// Actions.

void ParagraphPaletteController::changeTextAlignOrJustify()
{
    // The exclusive group has already moved its check when idClicked arrives, so checkedId is the
    // cell just clicked. Centre, the second cell, sends type 2.
    makePaletteBodyIfNeeded();
    sendToCurrentDocument(
        std::make_unique<SelectionCMD_SetJustification>(typeForCell(m_TextJustifyMatrixControl->checkedId())));
}

void ParagraphPaletteController::changeEnableTopOfColumn()
{
    makePaletteBodyIfNeeded();
    // Decides from a fresh summary and not from the box, whose state Qt has already changed by the
    // click and which may have been half-checked before.
    const TextStyleAccessor* summary = hasTextSelection() ? textStyleSummary() : nullptr;
    const bool on = summary != nullptr && summary->getParaStyle().layout.top_of_container;
    sendToCurrentDocument(std::make_unique<SelectionCMD_TextSetTopOfContainer>(
        toggledValue(summary, TextStyleAccessor::kTopOfContainer, on)));
}

void ParagraphPaletteController::changeEnableHyphenation()
{
    makePaletteBodyIfNeeded();
    // Worked out from the summary for the same reason as the top-of-column switch: toggledValue
    // needs the state before the click.
    const TextStyleAccessor* summary = hasTextSelection() ? textStyleSummary() : nullptr;
    const bool on = summary != nullptr && summary->getParaStyle().layout.hyphenate;
    sendToCurrentDocument(
        std::make_unique<SelectionCMD_TextHyphenate>(toggledValue(summary, TextStyleAccessor::kHyphenation, on)));
}

void ParagraphPaletteController::changeTabstopDistText()
{
    makePaletteBodyIfNeeded();
    sendToCurrentDocument(std::make_unique<SelectionCMD_SetParagraphTabStopDist>(
        static_cast<double>(typedMillimetres(*m_TabstopDistTextControl))));
}

void ParagraphPaletteController::changeTabstopDistStepper()
{
    makePaletteBodyIfNeeded();
    // The step starts from the cached m_TabStopDist in working units, not from the field, which is
    // empty for a mixed selection. The result is already in millimetres and needs no further
    // conversion.
    const float millimetres =
        stepUnitValueToMillimetres(m_TabstopDistTextControl->formatter(), *m_TabstopDistStepperControl,
                                   static_cast<unsigned>(m_CurrentUnits), m_TabStopDist);
    sendToCurrentDocument(std::make_unique<SelectionCMD_SetParagraphTabStopDist>(static_cast<double>(millimetres)));
}

void ParagraphPaletteController::changeSpaceBeforeParaSlider()
{
    makePaletteBodyIfNeeded();
    // The position is the number of points, so only the change to millimetres is left to do. The
    // cache is updated too, so that a following step continues from here.
    m_SpaceBeforeParaInPoints = m_SpaceBeforeParaSliderControl->value();
    sendToCurrentDocument(
        std::make_unique<SelectionCMD_SetSpaceBeforeParagraph>(pointsToMillimetres(m_SpaceBeforeParaInPoints)));
}

void ParagraphPaletteController::changeSpaceBeforeParaText()
{
    makePaletteBodyIfNeeded();
    // The field can give up to kSpaceFieldPoints, well past the end of the slider.
    m_SpaceBeforeParaInPoints = m_SpaceBeforeParaTextControl->intValue();
    sendToCurrentDocument(
        std::make_unique<SelectionCMD_SetSpaceBeforeParagraph>(pointsToMillimetres(m_SpaceBeforeParaInPoints)));
}

void ParagraphPaletteController::changeSpaceBeforeParaStepper()
{
    makePaletteBodyIfNeeded();
    // Works from the cached points and updates them in place; the command below then sends the
    // cache.
    setStepperIntValue(m_SpaceBeforeParaInPoints, *m_SpaceBeforeParaTextControl, *m_SpaceBeforeParaStepperControl);
    // A step past the field's bounds leaves the field as it was, which for a mixed selection is
    // empty over a value from an earlier one: the kept value is what the step means.
    sendToCurrentDocument(
        std::make_unique<SelectionCMD_SetSpaceBeforeParagraph>(pointsToMillimetres(m_SpaceBeforeParaInPoints)));
}

void ParagraphPaletteController::changeSpaceAfterParaSlider()
{
    makePaletteBodyIfNeeded();
    // The same path as the slider for the space before: whole points into the cache, millimetres
    // into the command.
    m_SpaceAfterParaInPoints = m_SpaceAfterParaSliderControl->value();
    sendToCurrentDocument(
        std::make_unique<SelectionCMD_SetSpaceAfterParagraph>(pointsToMillimetres(m_SpaceAfterParaInPoints)));
}

void ParagraphPaletteController::changeSpaceAfterParaText()
{
    makePaletteBodyIfNeeded();
    // The typed points replace the cached ones first, so that text, slider and stepper share one
    // starting value.
    m_SpaceAfterParaInPoints = m_SpaceAfterParaTextControl->intValue();
    sendToCurrentDocument(
        std::make_unique<SelectionCMD_SetSpaceAfterParagraph>(pointsToMillimetres(m_SpaceAfterParaInPoints)));
}

void ParagraphPaletteController::changeSpaceAfterParaStepper()
{
    makePaletteBodyIfNeeded();
    setStepperIntValue(m_SpaceAfterParaInPoints, *m_SpaceAfterParaTextControl, *m_SpaceAfterParaStepperControl);
    // As for the space before: the kept value, never an empty field's.
    sendToCurrentDocument(
        std::make_unique<SelectionCMD_SetSpaceAfterParagraph>(pointsToMillimetres(m_SpaceAfterParaInPoints)));
}

// The number means nothing without its type: 150 is 1.5 times single spacing as Scaled but 15 pt
// as Absolute. Callers must limit the value to 16 bits first, as convertLocalLineSpacingToQ7 and
// the popup's action do, because the cast would change a larger one.
void ParagraphPaletteController::sendLineSpacing(int value, int type)
{
    sendToCurrentDocument(std::make_unique<SelectionCMD_SetLineSpacing>(static_cast<int16_t>(value), type));
}

void ParagraphPaletteController::changeLineSpaceText()
{
    makePaletteBodyIfNeeded();
    // The number is read and sent under the type of the last load, which also chose the field's
    // format, so 1.5 is a multiple or points as the field showed it.
    sendLineSpacing(convertLocalLineSpacingToQ7(static_cast<float>(m_LineSpaceTextControl->floatValue())),
                    m_CurrentLineSpacingType);
}

void ParagraphPaletteController::changeLineSpaceSlider()
{
    makePaletteBodyIfNeeded();
    // The field's format supplies the ends of the logarithmic scale. It has to be the one used to
    // place the knob in loadTextControlValues, or the same position would mean another spacing.
    const float local = logSliderValue(*m_LineSpaceSliderControl, m_LineSpaceTextControl->formatter());
    sendLineSpacing(convertLocalLineSpacingToQ7(local), m_CurrentLineSpacingType);
}

void ParagraphPaletteController::changeLineSpaceStepper()
{
    makePaletteBodyIfNeeded();
    // The stepper holds the step and not the spacing. A step of 1 means 1 pt for exact spacing but
    // 0.1 for a multiple: from 1.5 it leads to 1.6, which is stored as 160.
    auto step = static_cast<float>(m_LineSpaceStepperControl->floatValue());
    if (m_CurrentLineSpacingType == ParagraphLayoutAttributes::Scaled)
        step *= 0.1F;
    // Put back to 0 before the early return below, so that a step refused at a bound is not added
    // to the next one.
    m_LineSpaceStepperControl->setValue(0.0);
    const PWNumberFormatter& format = m_LineSpaceTextControl->formatter();
    // A missing bound is replaced by the limit of float, so the comparisons and the clamp need no
    // special case.
    const auto minimum = static_cast<float>(format.minimum().value_or(-std::numeric_limits<float>::max()));
    const auto maximum = static_cast<float>(format.maximum().value_or(std::numeric_limits<float>::max()));
    // A step further out from a bound already reached sends nothing.
    if ((step < 0.0F && m_CurrentLocalLineSpacing <= minimum) || (step > 0.0F && m_CurrentLocalLineSpacing >= maximum))
        return;
    // A step that would pass the bound stops on it: 9.95 plus 0.1 gives 10.0. The cached spacing
    // is not changed here; the next load sets it.
    const float value = std::clamp(m_CurrentLocalLineSpacing + step, minimum, maximum);
    sendLineSpacing(convertLocalLineSpacingToQ7(value), m_CurrentLineSpacingType);
}

// Changes the type and, between multiple and exact, converts the number so that the lines keep
// their height. The conversion uses the single spacing of the last load.
void ParagraphPaletteController::changeLineSpacePopup()
{
    makePaletteBodyIfNeeded();
    const int item = m_LineSpacingTypeControl->currentIndex();
    const int kind = item == kMultipleItem ? ParagraphLayoutAttributes::Scaled
                     : item == kExactItem  ? ParagraphLayoutAttributes::Absolute
                                           : ParagraphLayoutAttributes::Auto;
    // Stands unless a branch below replaces it. As a multiple it is 1.0, plain single spacing.
    long value = 100;
    if (kind == ParagraphLayoutAttributes::Absolute) {
        // From a multiple the present height is kept: 1.5 times 14.4 pt gives 21.6 pt, sent as
        // 216. From any other type the exact spacing starts at the single height, 14.4 pt sent as
        // 144.
        const double points = m_CurrentLineSpacingType != ParagraphLayoutAttributes::Scaled
                                  ? static_cast<double>(m_SingleLineSpacingInPoints)
                                  : static_cast<double>(m_CurrentLocalLineSpacing) * m_SingleLineSpacingInPoints;
        value = std::lround(10.0 * points);
    } else if (kind == ParagraphLayoutAttributes::Scaled &&
               m_CurrentLineSpacingType == ParagraphLayoutAttributes::Absolute && m_SingleLineSpacingInPoints > 0.0F) {
        // The way back: 21.6 pt over a single height of 14.4 pt gives 150, a multiple of 1.5. The
        // condition above keeps a single height of 0 out of the division, leaving 100.
        value = std::lround(static_cast<double>(m_CurrentLocalLineSpacing) * 100.0 / m_SingleLineSpacingInPoints);
    }
    // A multiple of 10 on a single height of 400 pt would be 40000 tenths, more than 16 bits hold;
    // it is sent as 32767.
    value = std::clamp<long>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    sendLineSpacing(static_cast<int>(value), kind);
}

void ParagraphPaletteController::changeFirstIndentSlider()
{
    // Sends the knob's whole millimetres as they are; going through typedMillimetres would wrongly
    // apply the working units.
    makePaletteBodyIfNeeded();
    sendToCurrentDocument(
        std::make_unique<SelectionCMD_SetParagraphFirstIndent>(static_cast<double>(m_FirstIndentSliderControl->value())));
}

void ParagraphPaletteController::changeFirstIndentText()
{
    makePaletteBodyIfNeeded();
    // The typed number is in working units, so unlike the slider's it has to be converted to
    // millimetres.
    sendToCurrentDocument(std::make_unique<SelectionCMD_SetParagraphFirstIndent>(
        static_cast<double>(typedMillimetres(*m_FirstIndentTextControl))));
}

void ParagraphPaletteController::changeFirstIndentStepper()
{
    makePaletteBodyIfNeeded();
    // Steps from m_FirstIndent as the last load left it, so that a mixed selection with an empty
    // field still has a starting point.
    const float millimetres =
        stepUnitValueToMillimetres(m_FirstIndentTextControl->formatter(), *m_FirstIndentStepperControl,
                                   static_cast<unsigned>(m_CurrentUnits), m_FirstIndent);
    sendToCurrentDocument(std::make_unique<SelectionCMD_SetParagraphFirstIndent>(static_cast<double>(millimetres)));
}

void ParagraphPaletteController::changeLeftIndentSlider()
{
    // Whole millimetres straight from the knob, as for the first indent.
    makePaletteBodyIfNeeded();
    sendToCurrentDocument(
        std::make_unique<SelectionCMD_SetParagraphLeftIndent>(static_cast<double>(m_LeftIndentSliderControl->value())));
}

void ParagraphPaletteController::changeLeftIndentText()
{
    makePaletteBodyIfNeeded();
    sendToCurrentDocument(std::make_unique<SelectionCMD_SetParagraphLeftIndent>(
        static_cast<double>(typedMillimetres(*m_LeftIndentTextControl))));
}

void ParagraphPaletteController::changeLeftIndentStepper()
{
    makePaletteBodyIfNeeded();
    // The field gives the bounds and m_LeftIndent the start, both in the unit m_CurrentUnits
    // names; receiveUnitChange keeps the three in step.
    const float millimetres =
        stepUnitValueToMillimetres(m_LeftIndentTextControl->formatter(), *m_LeftIndentStepperControl,
                                   static_cast<unsigned>(m_CurrentUnits), m_LeftIndent);
    sendToCurrentDocument(std::make_unique<SelectionCMD_SetParagraphLeftIndent>(static_cast<double>(millimetres)));
}

void ParagraphPaletteController::changeRightIndentSlider()
{
    makePaletteBodyIfNeeded();
    sendToCurrentDocument(std::make_unique<SelectionCMD_SetParagraphRightIndent>(
        static_cast<double>(m_RightIndentSliderControl->value())));
}

void ParagraphPaletteController::changeRightIndentText()
{
    // Converts from working units, so the finer values that the whole-millimetre slider cannot
    // reach are entered here.
    makePaletteBodyIfNeeded();
    sendToCurrentDocument(std::make_unique<SelectionCMD_SetParagraphRightIndent>(
        static_cast<double>(typedMillimetres(*m_RightIndentTextControl))));
}

void ParagraphPaletteController::changeRightIndentStepper()
{
    makePaletteBodyIfNeeded();
    // As with the other indents, the start is the cached value in working units and the result is
    // in millimetres.
    const float millimetres =
        stepUnitValueToMillimetres(m_RightIndentTextControl->formatter(), *m_RightIndentStepperControl,
                                   static_cast<unsigned>(m_CurrentUnits), m_RightIndent);
    sendToCurrentDocument(std::make_unique<SelectionCMD_SetParagraphRightIndent>(static_cast<double>(millimetres)));
}

} // namespace Q7_NS
