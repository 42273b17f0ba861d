/*
 * Shows and edits the opacity, text wrap, position, size and angle of the selected graphics.
 * Values flow in through loadGraphicsControlValues, which asks the style accessor for each
 * property and whether the whole selection shares it, and flow out through the change methods,
 * each sending one graphic command. Lengths travel in millimetres and are shown in m_CurrentUnits,
 * so the units, the formatters and the cached lengths have to change together. The controls are
 * built on first need, so the change methods make sure the body exists before they touch a
 * control.
 */
#include "ui/palettes/ObjectPaletteController.h"

#include "ui/palettes/PaletteControls.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/PWTriStateSwitch.h"
#include "ui/widgets/UnitTables.h"

#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/selection/q7_graphic_style_accessor.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <cmath>

namespace Q7_NS {

using namespace PaletteControls;
namespace Accessor = GraphicStyleAccessor;

namespace {

constexpr const char* kOverallOpacitySlider = "m_OverallOpacitySliderControl";
constexpr const char* kOverallOpacityText = "m_OverallOpacityTextControl";
constexpr const char* kEnableTextWrap = "m_EnableTextWrap";
constexpr const char* kBoundingBoxButton = "m_TextWrapBoundingBoxCell";
constexpr const char* kTightShapeButton = "m_TextWrapTightShapeCell";
constexpr const char* kTextWrapSpaceText = "m_TextWrapSpaceTextControl";
constexpr const char* kXPositionText = "m_XPositionTextControl";
constexpr const char* kYPositionText = "m_YPositionTextControl";
constexpr const char* kWidthText = "m_WidthTextControl";
constexpr const char* kHeightText = "m_HeightTextControl";
constexpr const char* kAngleText = "m_AngleTextControl";
constexpr const char* kAngleSlider = "m_AngleSliderControl";

constexpr int kBodyWidth = 260;
// Runaround kinds of the document model.
constexpr int kRunaroundBoundingBox = 1;
constexpr int kRunaroundTightShape = 4;

const QString kMultiple = QStringLiteral("<multiple>");


} // namespace

/// The palette's body and its controls, each kept as it is made.
struct ObjectPaletteController::Made {
    // The only owning member; the raw pointers beside it free nothing.
    std::unique_ptr<PWBackgroundView> body;
    QSlider* overallOpacitySlider = nullptr;
    PWNumberField* overallOpacityText = nullptr;
    PWTriStateSwitch* enableTextWrap = nullptr;
    PWNumberField* textWrapSpaceText = nullptr;
    PWNumberField* xPositionText = nullptr;
    PWNumberField* yPositionText = nullptr;
    PWNumberField* widthText = nullptr;
    PWNumberField* heightText = nullptr;
    PWNumberField* angleText = nullptr;
    QSlider* angleSlider = nullptr;
    QRadioButton* boundingBoxButton = nullptr;
    QRadioButton* tightShapeButton = nullptr;
};

/// The palette's body: opacity; text wrap with its kind and distance; position; size; angle.
ObjectPaletteController::Made ObjectPaletteController::makeBody()
{
    Made made;
    PaletteBody body;
    QWidget* parent = body.parent();
    // A slider over the two middle columns, its field in the last.
    const auto sliderRow = [&](const QString& title, QSlider* slider, PWNumberField* field) {
        body.place(fieldLabel(title, parent), 0);
        body.place(slider, 1, 2);
        body.place(field, 3);
        body.nextRow();
    };
    // The assignments inside the argument list record each control in made while handing the same
    // pointer on to be placed.
    sliderRow(tr("Opacity"), made.overallOpacitySlider = commandSlider(kOverallOpacitySlider, 0, 100, parent),
              made.overallOpacityText = numberField(kOverallOpacityText, false, parent));

    made.enableTextWrap = body.place(body.named<PWTriStateSwitch>(kEnableTextWrap, tr("Text Wrap")), 0, 4);
    body.nextRow();
    made.boundingBoxButton = body.place(body.named<QRadioButton>(kBoundingBoxButton, tr("Bounding Box")), 0, 2);
    made.tightShapeButton = body.place(body.named<QRadioButton>(kTightShapeButton, tr("Tight Shape")), 2, 2);
    body.nextRow();
    body.place(fieldLabel(tr("Space"), parent), 0);
    made.textWrapSpaceText = body.place(numberField(kTextWrapSpaceText, true, parent), 1);
    body.nextRow();

    body.placeLayout(lengthPair(fieldLabel(tr("X"), parent), made.xPositionText = numberField(kXPositionText, true, parent),
                                fieldLabel(tr("Y"), parent), made.yPositionText = numberField(kYPositionText, true, parent)));
    body.placeLayout(lengthPair(fieldLabel(tr("W"), parent), made.widthText = numberField(kWidthText, true, parent),
                                fieldLabel(tr("H"), parent), made.heightText = numberField(kHeightText, true, parent)));

    sliderRow(tr("Angle"), made.angleSlider = commandSlider(kAngleSlider, 0, 360, parent),
              made.angleText = numberField(kAngleText, false, parent));

    // The value columns share the width; the label columns keep their text's.
    made.body = body.finish(kBodyWidth, {1, 3});
    return made;
}

// Builds no controls: makePaletteBody does that later, so nothing here may use a control pointer.
ObjectPaletteController::ObjectPaletteController(QObject* parent)
    : GraphicPaletteController(MadeOnFirstNeed{}, parent)
{
    finishGraphicSetUp(tr(kTitle), kOpenStateDefault);
}

// The steps depend on each other: the control pointers are stored first, since the steppers,
// formatters and connections all go through them, and the units are read last, just before the
// length formatters that need them. Ownership of the finished body goes to the caller, while the
// members keep plain pointers to its controls.
std::unique_ptr<PWBackgroundView> ObjectPaletteController::makePaletteBody()
{
    Made made = makeBody();
    m_OverallOpacitySliderControl = made.overallOpacitySlider;
    m_OverallOpacityTextControl = made.overallOpacityText;
    m_EnableTextWrap = made.enableTextWrap;
    // The cell ids given here are what checkedId returns and what button() looks up when a kind is
    // loaded.
    m_TextWrapMatrixControl = new QButtonGroup(this);
    m_TextWrapMatrixControl->addButton(made.boundingBoxButton, kBoundingBoxCell);
    m_TextWrapMatrixControl->addButton(made.tightShapeButton, kTightShapeCell);
    m_TextWrapSpaceTextControl = made.textWrapSpaceText;
    // The stepper is part of its number field, so this is a second way to reach it and not a
    // control of its own.
    m_TextWrapSpaceStepperControl = &m_TextWrapSpaceTextControl->stepper();
    m_XPositionTextControl = made.xPositionText;
    m_XPositionStepperControl = &m_XPositionTextControl->stepper();
    m_YPositionTextControl = made.yPositionText;
    m_YPositionStepperControl = &m_YPositionTextControl->stepper();
    m_WidthTextControl = made.widthText;
    m_WidthStepperControl = &m_WidthTextControl->stepper();
    m_HeightTextControl = made.heightText;
    m_HeightStepperControl = &m_HeightTextControl->stepper();
    m_AngleTextControl = made.angleText;
    m_AngleSliderControl = made.angleSlider;

    // Opacity and angle do not depend on the working units, so their formats are set once here;
    // the length fields get theirs from setupFormatters.
    m_OverallOpacityTextControl->setFormatter(wholeNumberFormat(0, 100, QStringLiteral(" %")));
    PWNumberFormatter degrees = numberFormat(-360.0, 360.0, 1, QStringLiteral("°"));
    degrees.setMinimumFractionDigits(1);
    m_AngleTextControl->setFormatter(degrees);

    using Self = ObjectPaletteController;
    // QSlider::valueChanged fires for values set by code as well as by the user. Loading and
    // clearing therefore move the sliders through placeSlider and not by a plain setValue, and new
    // code should do the same.
    connect(m_OverallOpacitySliderControl, &QSlider::valueChanged, this, &Self::changeOverallOpacitySlider);
    connect(m_OverallOpacityTextControl, &PWNumberField::valueCommitted, this, &Self::changeOverallOpacityText);
    // clicked, like idClicked below, comes from a click and not from setCheckState or setChecked,
    // so loading values into these controls sends no command.
    connect(m_EnableTextWrap, &QAbstractButton::clicked, this, &Self::changeEnableTextWrap);
    connect(m_TextWrapMatrixControl, &QButtonGroup::idClicked, this, &Self::changeTextWrapMatrix);
    connect(m_TextWrapSpaceTextControl, &PWNumberField::valueCommitted, this, &Self::changeTextWrapSpaceText);
    connect(m_TextWrapSpaceTextControl, &PWNumberField::stepRequested, this, &Self::changeTextWrapSpaceStepper);
    connect(m_XPositionTextControl, &PWNumberField::valueCommitted, this, &Self::changeXPositionText);
    connect(m_XPositionTextControl, &PWNumberField::stepRequested, this, &Self::changeXPositionStepper);
    connect(m_YPositionTextControl, &PWNumberField::valueCommitted, this, &Self::changeYPositionText);
    connect(m_YPositionTextControl, &PWNumberField::stepRequested, this, &Self::changeYPositionStepper);
    connect(m_WidthTextControl, &PWNumberField::valueCommitted, this, &Self::changeWidthText);
    connect(m_WidthTextControl, &PWNumberField::stepRequested, this, &Self::changeWidthStepper);
    connect(m_HeightTextControl, &PWNumberField::valueCommitted, this, &Self::changeHeightText);
    connect(m_HeightTextControl, &PWNumberField::stepRequested, this, &Self::changeHeightStepper);
    connect(m_AngleTextControl, &PWNumberField::valueCommitted, this, &Self::changeAngleText);
    connect(m_AngleSliderControl, &QSlider::valueChanged, this, &Self::changeAngleSlider);

    // Must come before setupFormatters, which builds the length formats from m_CurrentUnits.
    m_CurrentUnits = paletteWorkingUnits();
    setupFormatters();
    // The move is needed: made.body is a member of a local and not a local itself, so a plain
    // return would try to copy the unique_ptr.
    return std::move(made.body);
}

ObjectPaletteController::~ObjectPaletteController() = default;

// Gives kBoundingBoxCell or kTightShapeCell, or -1 when no kind is checked, as after
// clearTextWrapSubControls.
int ObjectPaletteController::selectedTextWrapCell() const
{
    makePaletteBodyIfNeeded();
    return m_TextWrapMatrixControl->checkedId();
}

// One formatter is copied from the space field and given new bounds for each group in turn, so
// each setFormatter has to come before the next change of bounds. The bounds are passed upper
// first: space runs from 0 to 500, positions from -9999 to 9999 and sizes from 0 to 9999.
void ObjectPaletteController::setupFormatters()
{
    PWNumberFormatter format = m_TextWrapSpaceTextControl->formatter();
    setupUnitNumberFormatter(format, m_CurrentUnits, 500.0F, 0.0F);
    m_TextWrapSpaceTextControl->setFormatter(format);
    // The y field takes the x field's bounds and the height field the width field's.
    setupUnitNumberFormatter(format, m_CurrentUnits, 9999.0F, -9999.0F);
    m_XPositionTextControl->setFormatter(format);
    m_YPositionTextControl->setFormatter(format);
    setupUnitNumberFormatter(format, m_CurrentUnits, 9999.0F, 0.0F);
    m_WidthTextControl->setFormatter(format);
    m_HeightTextControl->setFormatter(format);
}

// Reloads every value and not just the size, since changing the shape can move the position too.
void ObjectPaletteController::receivePCSelectionShapeChanged()
{
    reloadSelectedGraphics();
}

void ObjectPaletteController::receivePCSelectionLocationChanged()
{
    reloadSelectedGraphics();
}

// The order matters: formatting and reloading both read m_CurrentUnits, and the reload also
// converts the cached lengths that the steppers start from. Without it a stepper would take a
// number in the old unit for one in the new.
void ObjectPaletteController::receiveUnitChange()
{
    m_CurrentUnits = paletteWorkingUnits();
    setupFormatters();
    reloadSelectedGraphics();
}

// Enabled fields get a placeholder to show while the selected objects differ. Disabled ones get an
// empty placeholder and are cleared, so nothing of the last selection stays visible.
void ObjectPaletteController::enableGraphicsControls(bool enable)
{
    m_OverallOpacitySliderControl->setEnabled(enable);
    m_OverallOpacityTextControl->setEnabled(enable);
    m_EnableTextWrap->setEnabled(enable);
    // Follows enable alone, whatever the wrap state; loadGraphicsControlValues disables these
    // again when wrap is off or mixed.
    enableTextWrapSubControls(enable);
    for (PWNumberField* field : {m_XPositionTextControl, m_YPositionTextControl, m_WidthTextControl,
                                 m_HeightTextControl, m_AngleTextControl}) {
        field->setEnabled(enable);
        field->setPlaceholder(enable ? kMultiple : QString());
    }
    m_AngleSliderControl->setEnabled(enable);
    m_OverallOpacityTextControl->setPlaceholder(enable ? PWNumberField::kMixedPlaceholder : QString());
    if (!enable)
        clearControls();
}

// Separate from enableGraphicsControls because the kind and distance also depend on wrap being on
// for the whole selection, which is known only while loading.
void ObjectPaletteController::enableTextWrapSubControls(bool enable)
{
    for (QAbstractButton* cell : m_TextWrapMatrixControl->buttons())
        cell->setEnabled(enable);
    m_TextWrapSpaceTextControl->setEnabled(enable);
    m_TextWrapSpaceTextControl->setPlaceholder(enable ? kMultiple : QString());
}

// A slider has no empty state, so it rests at its minimum while the fields go blank.
void ObjectPaletteController::clearControls()
{
    placeSlider(*m_OverallOpacitySliderControl, m_OverallOpacitySliderControl->minimum());
    m_OverallOpacityTextControl->setStringValue(QString());
    m_EnableTextWrap->setCheckState(Qt::Unchecked);
    clearTextWrapSubControls();
    for (PWNumberField* field : {m_XPositionTextControl, m_YPositionTextControl, m_WidthTextControl,
                                 m_HeightTextControl, m_AngleTextControl})
        field->setStringValue(QString());
    placeSlider(*m_AngleSliderControl, m_AngleSliderControl->minimum());
}

void ObjectPaletteController::clearTextWrapSubControls()
{
    // An exclusive group always keeps one button checked; no kind is shown by letting go of it.
    m_TextWrapMatrixControl->setExclusive(false);
    for (QAbstractButton* cell : m_TextWrapMatrixControl->buttons())
        cell->setChecked(false);
    // Exclusive again, so that the next click on one kind lets go of the other.
    m_TextWrapMatrixControl->setExclusive(true);
    m_TextWrapSpaceTextControl->setStringValue(QString());
}

// Each accessor call fills in a value and returns whether all selected objects share it. Fields go
// by that answer through showIfShared, whereas sliders always take the value, as they cannot show
// a mixture. Without a selection the controls are left as they stand.
void ObjectPaletteController::loadGraphicsControlValues()
{
    const SelectionManager_IF* selection = selectedGraphics(currentPC());
    if (!selection)
        return;

    double alpha = 0.0;
    const bool sameAlpha = Accessor::getOverallAlpha(*selection, alpha);
    const auto percent = static_cast<int>(percentFromAlpha(alpha));
    placeSlider(*m_OverallOpacitySliderControl, percent);
    showIfShared(*m_OverallOpacityTextControl, sameAlpha, percent);

    bool wrapOn = false;
    // Three outcomes: shared and on loads the kind and distance, shared and off clears and
    // disables them, and a mixture does the same but shows the switch as mixed.
    if (Accessor::getIsRunaroundEnabled(*selection, wrapOn)) {
        if (wrapOn) {
            m_EnableTextWrap->setCheckState(Qt::Checked);
            // Turned on since the last selection change, the kind and distance must be
            // reachable again.
            enableTextWrapSubControls(true);
            int kind = 0;
            if (Accessor::getRunaroundType(*selection, kind)) {
                // The palette has two cells only, so kind 4 lights Tight Shape and every other
                // kind, not just 1, lights Bounding Box.
                m_TextWrapMatrixControl->button(kind == kRunaroundTightShape ? kTightShapeCell : kBoundingBoxCell)
                    ->setChecked(true);
            } else {
                clearTextWrapSubControls();
            }
            double outset = 0.0;
            const bool sameOutset = Accessor::getRunaroundOutsetDistance(*selection, outset);
            // Cached in display units as the number the space stepper starts from; it is stored
            // even when the objects differ.
            m_TextWrapSpace = static_cast<float>(millimetresToUnits(outset, m_CurrentUnits));
            showIfShared(*m_TextWrapSpaceTextControl, sameOutset, m_TextWrapSpace);
        } else {
            m_EnableTextWrap->setCheckState(Qt::Unchecked);
            clearTextWrapSubControls();
            enableTextWrapSubControls(false);
        }
    } else {
        m_EnableTextWrap->setMixed();
        clearTextWrapSubControls();
        enableTextWrapSubControls(false);
    }

    // Loads one length: reads it in millimetres, converts it, caches it for the stepper and shows
    // it if shared. With centimetres as the unit, 25 mm is cached and shown as 2.5.
    const auto loadLength = [this, selection](bool (*getter)(const SelectionManager_IF&, double&), float& cached,
                                              PWNumberField& field) {
        double millimetres = 0.0;
        const bool shared = getter(*selection, millimetres);
        cached = static_cast<float>(millimetresToUnits(millimetres, m_CurrentUnits));
        showIfShared(field, shared, cached);
        field.update();
    };
    loadLength(&Accessor::getXPosition, m_XPos, *m_XPositionTextControl);
    loadLength(&Accessor::getYPosition, m_YPos, *m_YPositionTextControl);
    loadLength(&Accessor::getWidth, m_Width, *m_WidthTextControl);
    loadLength(&Accessor::getHeight, m_Height, *m_HeightTextControl);

    double angle = 0.0;
    const bool sameAngle = Accessor::getAngle(*selection, angle);
    // Shown as the accessor compares angles: a turn of -30 degrees reads 330.
    const auto degrees = static_cast<float>(Accessor::normalisedAngle(angle) * kDegreesPerRadian);
    // The slider holds whole degrees while the field keeps the fraction: 329.6 puts the slider at
    // 330. An angle of 359.7 rounds to 360, which the slider's range of 0 to 360 allows.
    placeSlider(*m_AngleSliderControl, static_cast<int>(std::lround(degrees)));
    showIfShared(*m_AngleTextControl, sameAngle, degrees);
}

// The reverse of the conversion done on loading, so it relies on m_CurrentUnits still being the
// unit the field was shown in.
double ObjectPaletteController::fieldMillimetres(const PWNumberField& field) const
{
    return unitsToMillimetres(field.floatValue(), m_CurrentUnits);
}

// cached must be in m_CurrentUnits, as loadGraphicsControlValues leaves it; the result is in
// millimetres, ready for a command.
double ObjectPaletteController::stepMillimetres(PWNumberField& field, float cached) const
{
    return stepUnitValueToMillimetres(field.formatter(), field.stepper(), m_CurrentUnits, cached);
}

// Shares sendOpacity with the text field, so both take the same path from percent to alpha.
void ObjectPaletteController::changeOverallOpacitySlider()
{
    makePaletteBodyIfNeeded();
    sendOpacity(m_OverallOpacitySliderControl->value());
}

void ObjectPaletteController::changeOverallOpacityText()
{
    makePaletteBodyIfNeeded();
    sendOpacity(m_OverallOpacityTextControl->intValue());
}

// Negative numbers are raised to 0 before the cast, because -5 as an unsigned 32-bit value would
// be 4294967291.
void ObjectPaletteController::sendOpacity(int percent)
{
    sendGraphicCommand<GraphicOp_SetOverallAlpha>(alphaFromPercent(static_cast<uint32_t>(std::max(0, percent))));
}

// The new state comes from the selection and not from the switch, which the click may already have
// altered. Wrap is turned off only if every selected object has it on; a selection with one on and
// one off is turned on throughout, and a second click then turns it all off.
void ObjectPaletteController::changeEnableTextWrap()
{
    makePaletteBodyIfNeeded();
    const SelectionManager_IF* selection = selectedGraphics(currentPC());
    bool on = false;
    const bool shared = selection != nullptr && Accessor::getIsRunaroundEnabled(*selection, on);
    sendGraphicCommand<GraphicOp_SetRunaroundEnabled>(!(shared && on));
    // The reload that follows the change shows the new state; without one the old stays.
    reloadSelectedGraphics();
}

// Reads the group's checked cell instead of the id in the signal; the group is exclusive, so the
// clicked button is the checked one by now.
void ObjectPaletteController::changeTextWrapMatrix()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetRunaroundType>(selectedTextWrapCell() == kTightShapeCell ? kRunaroundTightShape
                                                                                               : kRunaroundBoundingBox);
}

// Takes the number from the field itself, unlike the stepper method below, which starts from the
// cached m_TextWrapSpace.
void ObjectPaletteController::changeTextWrapSpaceText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetRunaroundOutset>(static_cast<float>(fieldMillimetres(*m_TextWrapSpaceTextControl)));
}

void ObjectPaletteController::changeTextWrapSpaceStepper()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetRunaroundOutset>(stepMillimetres(*m_TextWrapSpaceTextControl, m_TextWrapSpace));
}

// The field holds display units, so it is converted to millimetres before it is sent.
void ObjectPaletteController::changeXPositionText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetGlobalX>(static_cast<float>(fieldMillimetres(*m_XPositionTextControl)));
}

// Steps from m_XPos, the value of the last load, so the command does not depend on the text in the
// field.
void ObjectPaletteController::changeXPositionStepper()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetGlobalX>(stepMillimetres(*m_XPositionTextControl, m_XPos));
}

void ObjectPaletteController::changeYPositionText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetGlobalY>(static_cast<float>(fieldMillimetres(*m_YPositionTextControl)));
}

// Pairs the y field with m_YPos; a field and a cache from different properties would step from the
// wrong number.
void ObjectPaletteController::changeYPositionStepper()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetGlobalY>(stepMillimetres(*m_YPositionTextControl, m_YPos));
}

void ObjectPaletteController::changeWidthText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetWidth>(static_cast<float>(fieldMillimetres(*m_WidthTextControl)));
}

// The field's formatter is handed on with the step, and setupFormatters gave it a lower bound of 0
// for sizes.
void ObjectPaletteController::changeWidthStepper()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetWidth>(stepMillimetres(*m_WidthTextControl, m_Width));
}

void ObjectPaletteController::changeHeightText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetHeight>(static_cast<float>(fieldMillimetres(*m_HeightTextControl)));
}

void ObjectPaletteController::changeHeightStepper()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetHeight>(stepMillimetres(*m_HeightTextControl, m_Height));
}

// Commands take radians: 90 is sent as about 1.5708. The sign is kept, so -30 goes out as about
// -0.5236 and reads 330 once reloaded.
void ObjectPaletteController::changeAngleText()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetAngle>(m_AngleTextControl->floatValue() * kRadiansPerDegree);
}

void ObjectPaletteController::changeAngleSlider()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetAngle>(static_cast<double>(m_AngleSliderControl->value()) * kRadiansPerDegree);
}

} // namespace Q7_NS
