/*
 * Edits the column count, column width, gutter and inset of one selected text frame. makeBody lays
 * out the controls, and makePaletteBody, run when the body is first needed, keeps pointers to
 * them, connects their signals and sets the number formats. Notices of a changed selection or unit
 * lead to loadGraphicsControlValues, which turns the frame's millimetres into working units and
 * caches them for the steppers. A typed or stepped length goes the other way: a change handler
 * checks the selection, converts to millimetres and sends a command. m_CurrentUnits serves both
 * directions, so it is set first.
 */
#include "ui/palettes/FlowPaletteController.h"

#include "ui/palettes/PaletteControls.h"

#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/UnitTables.h"

#include "core_engine/commands/q7_column_commands.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/layout/q7_le_if.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace Q7_NS {

using namespace PaletteControls;

namespace {

// The controls' object names, by which tests and accessibility tools find them.
constexpr const char* kNoColumnsText = "m_NoColumnsTextControl";
constexpr const char* kColumnWidthText = "m_ColumnWidthTextControl";
constexpr const char* kGutterText = "m_GutterTextControl";
constexpr const char* kInsetText = "m_InsetTextControl";
constexpr const char* kStartDistanceText = "m_StartDistanceTextControl";
constexpr const char* kEndDistanceText = "m_EndDistanceTextControl";
constexpr const char* kPathLengthText = "m_PathLengthTextControl";
constexpr const char* kHeaderMessage = "headerMessage";

constexpr int kBodyWidth = 260;
// More columns than this cannot be told apart in any frame a page holds.
constexpr int kMaximumColumns = 99;
// In millimetres, like the column bounds in the header; setupFormatters passes it on as the upper
// limit of the inset field.
constexpr float kMaximumInset = 10000.0F;


/// A typed length in the working units, in millimetres.
float typedMillimetres(const PWNumberField& field, int units)
{
    // A field holds its number in the unit being shown, so it means nothing to a command until
    // converted: 2 typed while centimetres are in use becomes 20.
    return static_cast<float>(unitsToMillimetres(field.floatValue(), static_cast<unsigned>(units)));
}

// Text is emptied on disabling alone. An enabled field keeps its old text until
// loadGraphicsControlValues fills it, so enabling has to be followed by a load.
void setEnabledAndEmpty(PWNumberField& field, bool enabled)
{
    field.setEnabled(enabled);
    if (!enabled)
        field.setStringValue(QString());
}

} // namespace

/// The palette's body and its controls, each kept as it is made.
struct FlowPaletteController::Made {
    // Owned here until makePaletteBody hands it on. The pointers below refer to controls within it
    // and are null until makeBody fills them.
    std::unique_ptr<PWBackgroundView> body;
    PWNumberField* noColumnsText = nullptr;
    PWNumberField* columnWidthText = nullptr;
    PWNumberField* gutterText = nullptr;
    PWNumberField* insetText = nullptr;
    PWNumberField* startDistanceText = nullptr;
    PWNumberField* endDistanceText = nullptr;
    PWNumberField* pathLengthText = nullptr;
    QLabel* headerMessage = nullptr;
};

/// The palette's body: the header message, the four column settings, then the text-on-path
/// distances.
FlowPaletteController::Made FlowPaletteController::makeBody()
{
    Made made;
    PaletteBody body;
    made.headerMessage =
        body.place(body.named<QLabel>(kHeaderMessage, tr("Select a single text frame to set its columns.")), 0, 2);
    made.headerMessage->setWordWrap(true);
    body.nextRow();

    // Rows appear in the order of this table. The kept entry is a pointer to a member of Made,
    // which lets the loop store a new field where makePaletteBody looks for it; naming the wrong
    // member would swap two controls without a compile error. Path Length is made without a
    // stepper, which is why makePaletteBody takes none from it.
    const struct {
        QString title;
        PWNumberField* Made::*kept;
        const char* name;
        bool withStepper;
    } rows[] = {
        {tr("Columns"), &Made::noColumnsText, kNoColumnsText, true},
        {tr("Column Width"), &Made::columnWidthText, kColumnWidthText, true},
        {tr("Gutter"), &Made::gutterText, kGutterText, true},
        {tr("Inset"), &Made::insetText, kInsetText, true},
        {tr("Start Distance"), &Made::startDistanceText, kStartDistanceText, true},
        {tr("End Distance"), &Made::endDistanceText, kEndDistanceText, true},
        {tr("Path Length"), &Made::pathLengthText, kPathLengthText, false},
    };
    for (const auto& r : rows)
        made.*r.kept = body.labelledRow(r.title, numberField(r.name, r.withStepper, body.parent()));

    made.body = body.finish(kBodyWidth, {1});
    return made;
}

// The base is told to put off making the body, so the control pointers stay null until
// makePaletteBody runs. Set-up is finished in this constructor's body because virtual calls made
// from a base constructor would not reach this class's overrides.
FlowPaletteController::FlowPaletteController(QObject* parent)
    : GraphicPaletteController(MadeOnFirstNeed{}, parent)
{
    finishGraphicSetUp(tr(kTitle), kOpenStateDefault);
}

// The pointers are stored first, since the steppers, formats and connections are reached through
// them. The unit follows, and the formats that depend on it come last.
std::unique_ptr<PWBackgroundView> FlowPaletteController::makePaletteBody()
{
    Made made = makeBody();
    m_NoColumnsTextControl = made.noColumnsText;
    m_NoColumnsStepperControl = &m_NoColumnsTextControl->stepper();
    m_ColumnWidthTextControl = made.columnWidthText;
    m_ColumnWidthStepperControl = &m_ColumnWidthTextControl->stepper();
    m_GutterTextControl = made.gutterText;
    m_GutterStepperControl = &m_GutterTextControl->stepper();
    m_InsetTextControl = made.insetText;
    m_InsetStepperControl = &m_InsetTextControl->stepper();
    m_StartDistanceTextControl = made.startDistanceText;
    m_StartDistancerStepperControl = &m_StartDistanceTextControl->stepper();
    m_EndDistanceTextControl = made.endDistanceText;
    m_EndDistanceStepperControl = &m_EndDistanceTextControl->stepper();
    m_PathLengthTextControl = made.pathLengthText;
    m_HeaderMessage = made.headerMessage;

    // The column count has no unit, so its range of 1 to 99 is set once here and setupFormatters
    // leaves it alone.
    m_NoColumnsTextControl->setFormatter(wholeNumberFormat(1, kMaximumColumns, QString()));
    m_NoColumnsStepperControl->setIncrement(1.0);

    // A field reports typing and stepping by two different signals. The typed handlers read the
    // field's number, while the stepper handlers work from the stepper and a cached value.
    connect(m_NoColumnsTextControl, &PWNumberField::valueCommitted, this, &FlowPaletteController::changeNoColumnsText);
    connect(m_NoColumnsTextControl, &PWNumberField::stepRequested, this, &FlowPaletteController::changeNoColumnsStepper);
    connect(m_ColumnWidthTextControl, &PWNumberField::valueCommitted, this,
            &FlowPaletteController::changeColumnWidthText);
    connect(m_ColumnWidthTextControl, &PWNumberField::stepRequested, this,
            &FlowPaletteController::changeColumnWidthStepper);
    connect(m_GutterTextControl, &PWNumberField::valueCommitted, this, &FlowPaletteController::changeGutterText);
    connect(m_GutterTextControl, &PWNumberField::stepRequested, this, &FlowPaletteController::changeGutterStepper);
    connect(m_InsetTextControl, &PWNumberField::valueCommitted, this, &FlowPaletteController::changeInsetText);
    connect(m_InsetTextControl, &PWNumberField::stepRequested, this, &FlowPaletteController::changeInsetStepper);

    // setupFormatters reads m_CurrentUnits, so the unit has to be fetched before it is called.
    m_CurrentUnits = static_cast<int>(paletteWorkingUnits());
    setupFormatters();
    // A member of a local object is not moved implicitly on return, and a unique_ptr cannot be
    // copied, so the move is spelt out.
    return std::move(made.body);
}

FlowPaletteController::~FlowPaletteController() = default;

// Brings the unit and limits of the length fields into line with m_CurrentUnits. It dereferences
// the controls, so the body must have been made.
void FlowPaletteController::setupFormatters()
{
    const auto units = static_cast<unsigned>(m_CurrentUnits);
    // Starts from the field's present formatter, so whatever the unit set-up does not touch is
    // kept. Mind the order of the limits: maximum before minimum.
    const auto unitFormat = [units](PWNumberField& field, float maximum, float minimum) {
        PWNumberFormatter format = field.formatter();
        setupUnitNumberFormatter(format, units, maximum, minimum);
        field.setFormatter(format);
    };
    unitFormat(*m_ColumnWidthTextControl, kMaximumColumnWidth, kMinimumColumnWidth);
    unitFormat(*m_GutterTextControl, kMaximumGutter, kMinimumGutter);
    unitFormat(*m_InsetTextControl, kMaximumInset, 0.0F);
    for (PWNumberField* path : {m_StartDistanceTextControl, m_EndDistanceTextControl, m_PathLengthTextControl})
        unitFormat(*path, kMaximumColumnWidth, 0.0F);
}

DE_IF* FlowPaletteController::selectedSingleGraphic() const
{
    if (!hasCurrentPC())
        return nullptr;
    SelectionManager_IF& selection = currentPC()->getSelectionManager();
    if (selection.numSelectedGraphics() != 1)
        return nullptr;
    // The count and the list come from separate calls, and front() on an empty vector is
    // undefined, so the list and its first entry are tested as well.
    const std::vector<LE_IF*> graphics = selection.getSelectedGraphics();
    if (graphics.empty() || graphics.front() == nullptr)
        return nullptr;
    DE_IF* element = graphics.front()->getDE();
    // A group is refused although it is a single selected graphic, so the column fields stay
    // disabled for it.
    return element != nullptr && !element->isGroup() ? element : nullptr;
}

// Writes container only on success, so a caller must test the result before using the pointer. A
// graphic with no bounded container, or with one that has no flow, is turned down.
bool FlowPaletteController::getSelectedBoundedLayoutContainer(BoundedLayoutContainer*& container) const
{
    DE_IF* graphic = selectedSingleGraphic();
    BoundedLayoutContainer* frame = graphic ? graphic->getBoundedLayoutContainer() : nullptr;
    if (frame == nullptr || !frame->hasFlow())
        return false;
    container = frame;
    return true;
}

bool FlowPaletteController::getSelectedPathLayoutContainer(PathLayoutContainer*& container) const
{
    DE_IF* graphic = selectedSingleGraphic();
    PathLayoutContainer* path = graphic ? graphic->getPathLayoutContainer() : nullptr;
    if (path == nullptr || !path->hasFlow())
        return false;
    container = path;
    return true;
}

// For callers that need just a yes or no. The pointer found is dropped, because the commands sent
// afterwards work on the selection and are not given the frame.
bool FlowPaletteController::validBoundedLayoutContainer() const
{
    BoundedLayoutContainer* frame = nullptr;
    return getSelectedBoundedLayoutContainer(frame);
}

bool FlowPaletteController::validPathLayoutContainer() const
{
    PathLayoutContainer* path = nullptr;
    return getSelectedPathLayoutContainer(path);
}

// Goes straight to the load without asking hasSelectedGraphics, because the load returns by itself
// unless a single text frame is selected.
void FlowPaletteController::receivePCSelectionShapeChanged()
{
    loadGraphicsControlValues();
}

void FlowPaletteController::receivePCSelectionBoundedLCChanged()
{
    loadGraphicsControlValues();
}

void FlowPaletteController::receivePCSelectionPathLCChanged()
{
    loadGraphicsControlValues();
}

// The order matters: the formats need the new unit, and the values must be shown again under the
// new formats. A length of 10 mm then reads 1 if centimetres have replaced millimetres, while the
// document itself is left as it was.
void FlowPaletteController::receiveUnitChange()
{
    m_CurrentUnits = static_cast<int>(paletteWorkingUnits());
    setupFormatters();
    reloadSelectedGraphics();
}

void FlowPaletteController::enableGraphicsControls(bool on)
{
    // That some graphic is selected is not enough. With two text frames selected, on is true but
    // the frame test fails, so the column fields are emptied and the header message appears.
    const bool valid = on && validBoundedLayoutContainer();
    for (PWNumberField* field : {m_NoColumnsTextControl, m_ColumnWidthTextControl, m_GutterTextControl,
                                 m_InsetTextControl})
        setEnabledAndEmpty(*field, valid);
    m_HeaderMessage->setVisible(!valid);

    const bool path = on && validPathLayoutContainer();
    for (PWNumberField* field : {m_StartDistanceTextControl, m_EndDistanceTextControl, m_PathLengthTextControl})
        setEnabledAndEmpty(*field, path);
}

void FlowPaletteController::loadGraphicsControlValues()
{
    // Without a context, or with anything but one text frame selected, there is nothing to show.
    BoundedLayoutContainer* frame = nullptr;
    if (!getSelectedBoundedLayoutContainer(frame))
        return;
    const auto units = static_cast<unsigned>(m_CurrentUnits);
    m_NoColumns = static_cast<int>(frame->noColumns());
    m_NoColumnsTextControl->setIntValue(m_NoColumns);
    // With one column there is no gutter and no separate width to set, so both fields are blanked.
    // This undoes part of enableGraphicsControls, which has just enabled them on a new selection.
    // Going from 1 to 3 columns takes the other branch, which enables them again.
    if (m_NoColumns <= 1) {
        setEnabledAndEmpty(*m_ColumnWidthTextControl, false);
        setEnabledAndEmpty(*m_GutterTextControl, false);
    } else {
        // Cached in working units, because changeColumnWidthStepper passes it on together with
        // m_CurrentUnits.
        m_ColumnWidth = static_cast<float>(millimetresToUnits(frame->columnWidth(), units));
        m_ColumnWidthTextControl->setFloatValue(m_ColumnWidth);
        m_ColumnWidthTextControl->setEnabled(true);
        m_GutterTextControl->setEnabled(true);
        m_Gutter = static_cast<float>(millimetresToUnits(frame->gutter(), units));
        m_GutterTextControl->setFloatValue(m_Gutter);
    }
    // Outside the column branch, since the inset can be set for a frame with a single column too.
    m_Inset = static_cast<float>(millimetresToUnits(frame->inset(), units));
    m_InsetTextControl->setFloatValue(m_Inset);
}

// Raises the count to at least 1 before the unsigned cast. A 0 becomes 1, and so does -1, which
// the cast alone would turn into an enormous count.
void FlowPaletteController::sendNoColumns(int count)
{
    sendToCurrentDocument(std::make_unique<SelectionCMD_SetNumColumns>(
        SelectionCMD_SetNumColumns::createDocCMD(static_cast<unsigned long>(std::max(count, 1)))));
}

// Takes millimetres, not working units; both callers convert beforehand. The command is built on
// the heap and ownership passes to sendToCurrentDocument.
void FlowPaletteController::sendColumnWidth(float millimetres)
{
    sendToCurrentDocument(
        std::make_unique<SelectionCMD_SetColumnWidth>(SelectionCMD_SetColumnWidth::createDocCMD(millimetres)));
}

void FlowPaletteController::sendGutter(float millimetres)
{
    sendToCurrentDocument(
        std::make_unique<SelectionCMD_SetGutterWidth>(SelectionCMD_SetGutterWidth::createDocCMD(millimetres)));
}

void FlowPaletteController::sendInset(float millimetres)
{
    sendToCurrentDocument(std::make_unique<SelectionCMD_SetInset>(SelectionCMD_SetInset::createDocCMD(millimetres)));
}

// As a public slot this can be called before the palette has been needed, so the body is made
// first; otherwise the control pointer read below would be null.
void FlowPaletteController::changeNoColumnsText()
{
    makePaletteBodyIfNeeded();
    if (!validBoundedLayoutContainer())
        return;
    // Remembered so that a later step starts from the typed count.
    m_NoColumns = m_NoColumnsTextControl->intValue();
    sendNoColumns(m_NoColumns);
}

void FlowPaletteController::changeNoColumnsStepper()
{
    makePaletteBodyIfNeeded();
    if (!validBoundedLayoutContainer()) {
        // A refused click must not leave a value behind in the stepper, so it is put back to 0.
        m_NoColumnsStepperControl->setValue(0.0);
        return;
    }
    // The helper is given m_NoColumns itself, and the count sent is read from it afterwards, so
    // this call has to come first.
    setStepperIntValue(m_NoColumns, *m_NoColumnsTextControl, *m_NoColumnsStepperControl);
    sendNoColumns(m_NoColumns);
}

// Leaves the cached m_ColumnWidth alone; loadGraphicsControlValues sets it again from the frame.
void FlowPaletteController::changeColumnWidthText()
{
    makePaletteBodyIfNeeded();
    if (!validBoundedLayoutContainer())
        return;
    sendColumnWidth(typedMillimetres(*m_ColumnWidthTextControl, m_CurrentUnits));
}

void FlowPaletteController::changeColumnWidthStepper()
{
    makePaletteBodyIfNeeded();
    if (!validBoundedLayoutContainer()) {
        m_ColumnWidthStepperControl->setValue(0.0);
        return;
    }
    // The helper already returns millimetres, so the result is sent without going through
    // typedMillimetres.
    sendColumnWidth(stepUnitValueToMillimetres(m_ColumnWidthTextControl->formatter(), *m_ColumnWidthStepperControl,
                                               static_cast<unsigned>(m_CurrentUnits), m_ColumnWidth));
}

void FlowPaletteController::changeGutterText()
{
    makePaletteBodyIfNeeded();
    if (!validBoundedLayoutContainer())
        return;
    sendGutter(typedMillimetres(*m_GutterTextControl, m_CurrentUnits));
}

void FlowPaletteController::changeGutterStepper()
{
    makePaletteBodyIfNeeded();
    if (!validBoundedLayoutContainer()) {
        m_GutterStepperControl->setValue(0.0);
        return;
    }
    sendGutter(stepUnitValueToMillimetres(m_GutterTextControl->formatter(), *m_GutterStepperControl,
                                          static_cast<unsigned>(m_CurrentUnits), m_Gutter));
}

void FlowPaletteController::changeInsetText()
{
    makePaletteBodyIfNeeded();
    if (!validBoundedLayoutContainer())
        return;
    sendInset(typedMillimetres(*m_InsetTextControl, m_CurrentUnits));
}

void FlowPaletteController::changeInsetStepper()
{
    makePaletteBodyIfNeeded();
    if (!validBoundedLayoutContainer()) {
        m_InsetStepperControl->setValue(0.0);
        return;
    }
    sendInset(stepUnitValueToMillimetres(m_InsetTextControl->formatter(), *m_InsetStepperControl,
                                         static_cast<unsigned>(m_CurrentUnits), m_Inset));
}

} // namespace Q7_NS
