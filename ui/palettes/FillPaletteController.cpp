/*
 * Builds the fill controls for the selected graphics and carries values both ways between them and
 * the selection. Loading asks the style accessors whether the selection shares each value, then
 * enables the flat or the gradient group and shows what is shared. A user's change runs a slot
 * that brings the matching control into step, where there is one, and sends one graphic command.
 * The control pointers are null until makePaletteBody has run, so every slot first makes sure that
 * the body exists. Values set by the palette itself must not come back as commands, so sliders are
 * moved through placeSlider and the other controls are heard through user-only signals.
 */
#include "ui/palettes/FillPaletteController.h"

#include "ui/palettes/PaletteControls.h"

#include "ui/palettes/PaletteColours.h"

#include "ui/widgets/PWColourWell.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWTriStateSwitch.h"

#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/selection/q7_graphic_style_accessor.h"
#include "core_engine/styles/q7_colour.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Q7_NS {

using namespace PaletteControls;

namespace {

// The controls' object names, by which tests and accessibility tools find them.
constexpr const char* kEnableFill = "m_EnableFill";
constexpr const char* kFlatFillRadio = "m_FlatFillRadioControl";
constexpr const char* kGradFillRadio = "m_GradFillRadioControl";
constexpr const char* kFlatColour = "m_FlatColourControl";
constexpr const char* kFlatOpacitySlider = "m_FlatFillOpacitySliderControl";
constexpr const char* kFlatOpacityText = "m_FlatFillOpacityTextControl";
constexpr const char* kPrimaryColour = "m_GradPrimaryColourControl";
constexpr const char* kPrimaryOpacitySlider = "m_GradPrimaryOpacitySliderControl";
constexpr const char* kPrimaryOpacityText = "m_GradPrimaryOpacityTextControl";
constexpr const char* kSecondaryColour = "m_GradSecondaryColourControl";
constexpr const char* kSecondaryOpacitySlider = "m_GradSecondaryOpacitySliderControl";
constexpr const char* kSecondaryOpacityText = "m_GradSecondaryOpacityTextControl";
constexpr const char* kGradType = "m_GradTypeControl";
constexpr const char* kGradAngleSlider = "m_GradAngleSliderControl";
constexpr const char* kGradAngleText = "m_GradAngleTextControl";

/// The property that holds a radio button's fill type code.
constexpr const char* kTagProperty = "pwTag";

constexpr int kBodyWidth = 260;
constexpr int kFieldWidth = 64;
// A gradient tool drags angles anywhere round the circle, either way; one turn each side
// takes every angle it leaves and every angle a user types.
constexpr int kLargestAngle = 360;

/// An opacity in whole per cent to every selected graphic.
template <class Op>
void sendOpacity(int percent)
{
    // The cast to unsigned needs a percentage that is not negative. Both sources are set up for 0
    // to 100: the opacity sliders by their range and the fields by their number format.
    sendGraphicCommand<Op>(alphaFromPercent(static_cast<uint32_t>(percent)));
}

/// Whole degrees for the angle slider, truncated toward zero and kept in its range.
int sliderDegrees(float degrees)
{
    // NaN would pass through std::clamp unchanged, and converting it to int is undefined
    // behaviour. Infinities also end here and put the knob at 0.
    if (!std::isfinite(degrees))
        return 0;
    // Clamping comes before the cast, so that a huge float cannot overflow the int. For example
    // 725.5 becomes 360, and -45.7 becomes -45.
    return static_cast<int>(std::clamp(degrees, static_cast<float>(-kLargestAngle), static_cast<float>(kLargestAngle)));
}

// Makes a field that starts with no placeholder. The mixed placeholder is put in later, by
// selectFillButton and enableSubControls, and only while the field is enabled.
PWNumberField* numberField(const char* name, int minimum, int maximum, int fractionDigits, const QString& suffix,
                           QWidget* parent)
{
    PWNumberField* field = formattedField(name, numberFormat(minimum, maximum, fractionDigits, suffix), false, parent);
    field->setPlaceholder(QString());
    // Room for "-360.00°"; the sliders take the rest of the row.
    field->setFixedWidth(kFieldWidth);
    return field;
}

// Makes a horizontal slider in whole units, per cent or degrees. Finer values exist only in the
// number fields.
QSlider* slider(const char* name, int minimum, int maximum, QWidget* parent)
{
    auto* result = new QSlider(Qt::Horizontal, parent);
    result->setObjectName(QString::fromUtf8(name));
    result->setRange(minimum, maximum);
    return result;
}

// The well is fixed at its size hint, so the grid gives spare width to the slider beside it
// instead.
PWColourWell* colourWell(const char* name, QWidget* parent)
{
    auto* well = new PWColourWell(parent);
    well->setObjectName(QString::fromUtf8(name));
    well->setFixedSize(well->sizeHint());
    return well;
}

// Makes a radio button that carries its fill type code as a dynamic property, which tagOf reads
// back. The code travels with the button, so handlers need not know which button was clicked.
QRadioButton* radio(const char* name, const QString& title, int tag, QWidget* parent)
{
    auto* result = new QRadioButton(title, parent);
    result->setObjectName(QString::fromUtf8(name));
    result->setProperty(kTagProperty, tag);
    // The palette sets both buttons itself: mixed graphics show neither on.
    result->setAutoExclusive(false);
    return result;
}

/// One colour row: a well, an opacity slider and its field.
/// The controls of one colour row.
struct ColourRow {
    PWColourWell* well;
    QSlider* opacitySlider;
    PWNumberField* opacityText;
};

// Fills one grid row: label in column 0, well in 1, slider in 2, field in 3. An empty title adds
// no label, which leaves column 0 blank but keeps the columns aligned with the other rows. The
// caller advances the row number.
ColourRow addColourRow(QGridLayout& grid, int row, const QString& title, const char* well, const char* opacitySlider,
                       const char* opacityText, QWidget* parent)
{
    if (!title.isEmpty())
        grid.addWidget(new QLabel(title, parent), row, 0, Qt::AlignRight);
    // Braced initialisers run left to right, so the well, slider and field are created in that
    // order. Qt's default tab order follows creation order, so the keyboard moves across the row
    // the same way.
    const ColourRow made{colourWell(well, parent), slider(opacitySlider, 0, 100, parent),
                         numberField(opacityText, 0, 100, 0, QStringLiteral("%"), parent)};
    grid.addWidget(made.well, row, 1);
    grid.addWidget(made.opacitySlider, row, 2);
    grid.addWidget(made.opacityText, row, 3);
    return made;
}

} // namespace

/// The palette's body and its controls, each kept as it is made.
struct FillPaletteController::Made {
    // The only owning member. The other pointers refer to widgets created with a Qt parent, so
    // nothing may delete them through this struct.
    std::unique_ptr<PWBackgroundView> body;
    PWTriStateSwitch* enableFill = nullptr;
    QRadioButton* flatFillRadio = nullptr;
    QRadioButton* gradFillRadio = nullptr;
    PWColourWell* flatColour = nullptr;
    QSlider* flatOpacitySlider = nullptr;
    PWNumberField* flatOpacityText = nullptr;
    PWColourWell* primaryColour = nullptr;
    QSlider* primaryOpacitySlider = nullptr;
    PWNumberField* primaryOpacityText = nullptr;
    PWColourWell* secondaryColour = nullptr;
    QSlider* secondaryOpacitySlider = nullptr;
    PWNumberField* secondaryOpacityText = nullptr;
    QComboBox* gradType = nullptr;
    QSlider* gradAngleSlider = nullptr;
    PWNumberField* gradAngleText = nullptr;
};

/// The palette's body: the fill switch; flat colour and opacity; the gradient's two colours,
/// type and angle.
FillPaletteController::Made FillPaletteController::makeBody()
{
    Made made;
    PaletteBody body;
    QGridLayout* grid = &body.grid();
    // Column 2 holds the opacity sliders, so they take the width that the labels, wells and fields
    // leave.
    grid->setColumnStretch(2, 1);
    QWidget* parent = body.parent();
    // The row number goes up with the last widget placed in each row. Where a row begins with a
    // label of its own, the label uses the number without advancing it.
    int row = 0;

    auto* enable = made.enableFill = new PWTriStateSwitch(tr("Fill"), parent);
    enable->setObjectName(QString::fromUtf8(kEnableFill));
    grid->addWidget(enable, row++, 0, 1, 4);

    grid->addWidget(made.flatFillRadio = radio(kFlatFillRadio, tr("Flat"), FillPaletteController::kFlatFill, parent),
                    row++, 0, 1, 4);
    const ColourRow flat = addColourRow(*grid, row++, QString(), kFlatColour, kFlatOpacitySlider, kFlatOpacityText, parent);
    made.flatColour = flat.well;
    made.flatOpacitySlider = flat.opacitySlider;
    made.flatOpacityText = flat.opacityText;

    grid->addWidget(
        made.gradFillRadio = radio(kGradFillRadio, tr("Gradient"), FillPaletteController::kGradientFill, parent), row++,
        0, 1, 4);
    const ColourRow start =
        addColourRow(*grid, row++, tr("Start"), kPrimaryColour, kPrimaryOpacitySlider, kPrimaryOpacityText, parent);
    made.primaryColour = start.well;
    made.primaryOpacitySlider = start.opacitySlider;
    made.primaryOpacityText = start.opacityText;
    const ColourRow end =
        addColourRow(*grid, row++, tr("End"), kSecondaryColour, kSecondaryOpacitySlider, kSecondaryOpacityText, parent);
    made.secondaryColour = end.well;
    made.secondaryOpacitySlider = end.opacitySlider;
    made.secondaryOpacityText = end.opacityText;

    grid->addWidget(new QLabel(tr("Type"), parent), row, 0, Qt::AlignRight);
    auto* type = made.gradType = new QComboBox(parent);
    type->setObjectName(QString::fromUtf8(kGradType));
    // In the order of the gradient type codes: the item's index is the code.
    type->addItem(tr("Linear"));
    type->addItem(tr("Radial"));
    grid->addWidget(type, row++, 1, 1, 3);

    grid->addWidget(new QLabel(tr("Angle"), parent), row, 0, Qt::AlignRight);
    // This row has no colour well, so the slider spans columns 1 and 2 and its field still lines
    // up with the opacity fields. The slider moves in whole degrees while the field keeps two
    // decimals.
    grid->addWidget(made.gradAngleSlider = slider(kGradAngleSlider, -kLargestAngle, kLargestAngle, parent), row, 1, 1, 2);
    grid->addWidget(made.gradAngleText = numberField(kGradAngleText, -kLargestAngle, kLargestAngle, 2, QStringLiteral("°"), parent), row++,
                    3);

    made.body = body.finish(kBodyWidth);
    return made;
}

// No control pointer is set here. They stay null until makePaletteBody fills them.
FillPaletteController::FillPaletteController(QObject* parent)
    : GraphicPaletteController(MadeOnFirstNeed{}, parent)
{
    finishGraphicSetUp(tr(kTitle), kOpenStateDefault);
}

// Stores the control pointers first and connects the signals afterwards, because the connections
// dereference the members. The body goes to the caller, while this object keeps plain pointers
// into it.
std::unique_ptr<PWBackgroundView> FillPaletteController::makePaletteBody()
{
    Made made = makeBody();
    m_EnableFill = made.enableFill;
    m_FlatFillRadioControl = made.flatFillRadio;
    m_GradFillRadioControl = made.gradFillRadio;
    m_FlatColourControl = made.flatColour;
    m_FlatFillOpacitySliderControl = made.flatOpacitySlider;
    m_FlatFillOpacityTextControl = made.flatOpacityText;
    m_GradPrimaryColourControl = made.primaryColour;
    m_GradPrimaryOpacitySliderControl = made.primaryOpacitySlider;
    m_GradPrimaryOpacityTextControl = made.primaryOpacityText;
    m_GradSecondaryColourControl = made.secondaryColour;
    m_GradSecondaryOpacitySliderControl = made.secondaryOpacitySlider;
    m_GradSecondaryOpacityTextControl = made.secondaryOpacityText;
    m_GradTypeControl = made.gradType;
    m_GradAngleSliderControl = made.gradAngleSlider;
    m_GradAngleTextControl = made.gradAngleText;

    // The clicked signal comes from user actions and not from setCheckState, so loading a
    // selection cannot send a fill command.
    connect(m_EnableFill, &QCheckBox::clicked, this, &FillPaletteController::changeEnableFill);
    // The tag is read when the click arrives, and one handler serves both buttons.
    for (QRadioButton* button : {m_FlatFillRadioControl, m_GradFillRadioControl})
        connect(button, &QRadioButton::clicked, this, [this, button] { changeFillType(tagOf(*button)); });
    connect(m_FlatColourControl, &PWColourWell::colourChosen, this, &FillPaletteController::changeFlatFillColour);
    connect(m_GradPrimaryColourControl, &PWColourWell::colourChosen, this,
            &FillPaletteController::changePrimaryFillColour);
    connect(m_GradSecondaryColourControl, &PWColourWell::colourChosen, this,
            &FillPaletteController::changeSecondaryFillColour);
    connectSlider(*m_FlatFillOpacitySliderControl, *m_FlatFillOpacityTextControl,
                  &FillPaletteController::changeFlatFillOpacitySlider);
    connectSlider(*m_GradPrimaryOpacitySliderControl, *m_GradPrimaryOpacityTextControl,
                  &FillPaletteController::changePrimaryFillOpacitySlider);
    connectSlider(*m_GradSecondaryOpacitySliderControl, *m_GradSecondaryOpacityTextControl,
                  &FillPaletteController::changeSecondaryFillOpacitySlider);
    connectSlider(*m_GradAngleSliderControl, *m_GradAngleTextControl, &FillPaletteController::changeGradAngleSlider);
    connect(m_FlatFillOpacityTextControl, &PWNumberField::valueCommitted, this,
            &FillPaletteController::changeFlatFillOpacityText);
    connect(m_GradPrimaryOpacityTextControl, &PWNumberField::valueCommitted, this,
            &FillPaletteController::changePrimaryFillOpacityText);
    connect(m_GradSecondaryOpacityTextControl, &PWNumberField::valueCommitted, this,
            &FillPaletteController::changeSecondaryFillOpacityText);
    connect(m_GradAngleTextControl, &PWNumberField::valueCommitted, this, &FillPaletteController::changeGradAngleText);
    // The activated signal is emitted when the user picks an item, not on setCurrentIndex, so
    // loading the type sends nothing.
    connect(m_GradTypeControl, &QComboBox::activated, this, &FillPaletteController::changeGradType);
    // The explicit move is required: body is a member of a local, which a return statement does
    // not move by itself, and a unique_ptr cannot be copied.
    return std::move(made.body);
}

FillPaletteController::~FillPaletteController() = default;

// A button without the property would yield 0, which is also kFlatFill, so pass only buttons made
// by radio().
int FillPaletteController::tagOf(const QRadioButton& radio)
{
    return radio.property(kTagProperty).toInt();
}

void FillPaletteController::connectSlider(QSlider& slider, PWNumberField& field, void (FillPaletteController::*action)())
{
    // Loading moves the sliders with their signals blocked, so every change heard here is the
    // user's; the field follows the knob while it is dragged.
    onSliderCommand(slider, this, [this, action] { (this->*action)(); });
    // The field is written only while the knob is held down. A key step does not pass this test,
    // so the slider actions write the field themselves. Both widgets are captured by reference, so
    // the field must live as long as the slider can signal.
    connect(&slider, &QSlider::valueChanged, this, [&slider, &field](int value) {
        if (slider.isSliderDown())
            field.setIntValue(value);
    });
}

// Shows the selection in three steps: whether it is filled, which fill type it has, then the
// colours, opacities, gradient type and angle. Each accessor returns whether the graphics agree
// and hands the value back through its reference argument. A current context is required, since
// currentPC() is dereferenced straight away.
void FillPaletteController::loadGraphicsControlValues()
{
    const SelectionManager_IF& selection = currentPC()->getSelectionManager();
    using namespace GraphicStyleAccessor;

    bool hasFill = false;
    const bool sameHasFill = getHasFill(selection, hasFill);
    // With no fill, or with only some graphics filled, the remaining controls have nothing to
    // describe, so they are emptied and switched off.
    if (!sameHasFill || !hasFill) {
        clearControls();
        enableSubControls(false);
        // This has to follow clearControls, which unchecks the switch and would wipe out the mixed
        // state.
        if (!sameHasFill)
            m_EnableFill->setMixed();
        return;
    }
    m_EnableFill->setCheckState(Qt::Checked);

    int fillType = 0;
    const bool sameFillType = getFillType(selection, fillType);
    // No button carries the tag -1, so graphics of differing fill types show neither button on and
    // both groups disabled.
    selectFillButton(sameFillType ? fillType : -1);

    // Pairs the two accessors of a colour with the three controls that show it, so one loop loads
    // all three rows. Inside this method it hides the file's other ColourRow.
    struct ColourRow {
        bool (*colour)(const SelectionManager_IF&, ColourVal&);
        bool (*alpha)(const SelectionManager_IF&, double&);
        PWColourWell* well;
        QSlider* slider;
        PWNumberField* field;
    };
    const ColourRow rows[] = {
        {&getFlatFillColour, &getFlatFillAlpha, m_FlatColourControl, m_FlatFillOpacitySliderControl,
         m_FlatFillOpacityTextControl},
        {&getPrimaryFillColour, &getPrimaryFillAlpha, m_GradPrimaryColourControl,
         m_GradPrimaryOpacitySliderControl, m_GradPrimaryOpacityTextControl},
        {&getSecondaryFillColour, &getSecondaryFillAlpha, m_GradSecondaryColourControl,
         m_GradSecondaryOpacitySliderControl, m_GradSecondaryOpacityTextControl},
    };
    for (const ColourRow& row : rows) {
        ColourVal colour;
        // When the colours differ, the well keeps the colour it showed before.
        if (row.colour(selection, colour))
            row.well->setColour(wellColourFromEngineColour(colour));
        // Starting at 1.0 gives the slider a defined position even if the accessor writes no
        // value.
        double alpha = 1.0;
        const bool sameAlpha = row.alpha(selection, alpha);
        const auto percent = static_cast<int>(percentFromAlpha(alpha));
        // The slider is placed whether or not the opacity is shared, because a slider cannot look
        // empty. The field beside it is told whether the value is shared.
        placeSlider(*row.slider, percent);
        showIfShared(*row.field, sameAlpha, percent);
    }

    int gradType = 0;
    const bool sameGradType = getGradType(selection, gradType);
    // The code must be a valid item index. With two items, 0 and 1 are selected, while a code of 2
    // or a mixed selection gives -1, which leaves the box with no current item.
    m_GradTypeControl->setCurrentIndex(sameGradType && gradType >= 0 && gradType < m_GradTypeControl->count() ? gradType
                                                                                                              : -1);

    double radians = 0.0;
    const bool sameAngle = getGradAngle(selection, radians);
    // The style holds radians and the controls show degrees. A stored angle of 45.5 degrees
    // appears as 45.5 in the field and puts the slider at 45.
    const auto degrees = static_cast<float>(radians * kDegreesPerRadian);
    placeSlider(*m_GradAngleSliderControl, sliderDegrees(degrees));
    // An angle that is not finite is treated as not shared, so it is not shown as a number;
    // sliderDegrees has already put the knob at 0.
    showIfShared(*m_GradAngleTextControl, sameAngle && std::isfinite(degrees), degrees);
}

// Switches the two groups to suit a fill type code. Any code other than the two tags disables both
// groups, but the radio buttons stay enabled so that the user can give mixed graphics one type.
void FillPaletteController::selectFillButton(int fillType)
{
    // Each control is switched once, to what it ends as: one switched off on the way would lose
    // the keyboard a click gave it, and with it the wheel.
    const bool flat = fillType == tagOf(*m_FlatFillRadioControl);
    const bool gradient = fillType == tagOf(*m_GradFillRadioControl);
    // Both buttons are unchecked before one is checked below. This works because they are not
    // auto-exclusive: Qt refuses to uncheck the checked button of an exclusive group.
    for (QRadioButton* button : {m_FlatFillRadioControl, m_GradFillRadioControl}) {
        button->setEnabled(true);
        button->setChecked(false);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{m_FlatColourControl, m_FlatFillOpacitySliderControl,
                                                             m_FlatFillOpacityTextControl})
        control->setEnabled(flat);
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_GradPrimaryColourControl, m_GradPrimaryOpacitySliderControl, m_GradPrimaryOpacityTextControl,
             m_GradSecondaryColourControl, m_GradSecondaryOpacitySliderControl, m_GradSecondaryOpacityTextControl,
             m_GradTypeControl, m_GradAngleSliderControl, m_GradAngleTextControl})
        control->setEnabled(gradient);
    // An empty field shows its placeholder, so a disabled group gets a blank one; otherwise it
    // would claim mixed values for a fill type that is not in use.
    m_FlatFillOpacityTextControl->setPlaceholder(flat ? PWNumberField::kMixedPlaceholder : QString());
    for (PWNumberField* field :
         {m_GradPrimaryOpacityTextControl, m_GradSecondaryOpacityTextControl, m_GradAngleTextControl})
        field->setPlaceholder(gradient ? PWNumberField::kMixedPlaceholder : QString());
    if (flat)
        m_FlatFillRadioControl->setChecked(true);
    if (gradient)
        m_GradFillRadioControl->setChecked(true);
}

// Enabling turns on both the flat and the gradient group whatever the fill type is;
// selectFillButton narrows that to one. Disabling also empties the controls, so nothing of the
// last selection stays on show.
void FillPaletteController::enableGraphicsControls(bool enable)
{
    m_EnableFill->setEnabled(enable);
    enableSubControls(enable);
    if (!enable)
        clearControls();
}

// Leaves the fill switch alone, because an unfilled selection needs it enabled while everything
// else is off.
void FillPaletteController::enableSubControls(bool enable)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_FlatFillRadioControl, m_GradFillRadioControl, m_FlatColourControl, m_GradPrimaryColourControl,
             m_GradSecondaryColourControl, m_FlatFillOpacitySliderControl, m_GradPrimaryOpacitySliderControl,
             m_GradSecondaryOpacitySliderControl, m_FlatFillOpacityTextControl, m_GradPrimaryOpacityTextControl,
             m_GradSecondaryOpacityTextControl, m_GradTypeControl, m_GradAngleSliderControl, m_GradAngleTextControl})
        control->setEnabled(enable);
    // The mixed placeholder goes with the enabled state, so disabled fields stay blank.
    const QString placeholder = enable ? PWNumberField::kMixedPlaceholder : QString();
    for (PWNumberField* field : {m_FlatFillOpacityTextControl, m_GradPrimaryOpacityTextControl,
                                 m_GradSecondaryOpacityTextControl, m_GradAngleTextControl})
        field->setPlaceholder(placeholder);
}

// Resets the display without sending commands: the switch is heard only through clicked, and
// placeSlider moves the sliders without a user action being reported.
void FillPaletteController::clearControls()
{
    m_EnableFill->setCheckState(Qt::Unchecked);
    for (PWNumberField* field : {m_FlatFillOpacityTextControl, m_GradPrimaryOpacityTextControl,
                                 m_GradSecondaryOpacityTextControl, m_GradAngleTextControl})
        field->setStringValue(QString());
    for (PWColourWell* well : {m_FlatColourControl, m_GradPrimaryColourControl, m_GradSecondaryColourControl})
        well->setColour(QColor(Qt::white));
    for (QSlider* slider :
         {m_FlatFillOpacitySliderControl, m_GradPrimaryOpacitySliderControl, m_GradSecondaryOpacitySliderControl})
        placeSlider(*slider, 0);
}

// Decides from the graphics and not from the switch, whose check state the click has already
// changed.
void FillPaletteController::changeEnableFill()
{
    makePaletteBodyIfNeeded();
    // The switch is off without a selection; a click that still arrives has nothing to read.
    if (!hasSelectedGraphics())
        return;
    bool hasFill = false;
    const bool same = GraphicStyleAccessor::getHasFill(currentPC()->getSelectionManager(), hasFill);
    // If all are filled the fill is removed, and if none is, it is added. A mixed selection
    // becomes filled throughout, so a second click can then remove the fill from all.
    sendGraphicCommand<GraphicOp_SetHasFill>(same ? !hasFill : true);
}

// Shows the new type at once, then sends it. Clicking a button that is already on would switch it
// off, as the buttons are not exclusive; selectFillButton checks it again.
void FillPaletteController::changeFillType(int tag)
{
    // This slot is public and may be called before the palette has a body, when the pointers used
    // by selectFillButton would still be null.
    makePaletteBodyIfNeeded();
    selectFillButton(tag);
    sendGraphicCommand<GraphicOp_SetFillType>(tag);
}

void FillPaletteController::changeFlatFillColour()
{
    makePaletteBodyIfNeeded();
    // The colour is read back from the well and converted to the engine's form before it is sent.
    sendGraphicCommand<GraphicOp_SetFlatFillColour>(engineColourFromWellColour(m_FlatColourControl->colour()));
}

void FillPaletteController::changeFlatFillOpacitySlider()
{
    makePaletteBodyIfNeeded();
    const int percent = m_FlatFillOpacitySliderControl->value();
    // The field is set here because a key step on the slider does not reach the drag handler in
    // connectSlider.
    m_FlatFillOpacityTextControl->setIntValue(percent);
    sendOpacity<GraphicOp_SetFlatFillAlpha>(percent);
}

void FillPaletteController::changeFlatFillOpacityText()
{
    makePaletteBodyIfNeeded();
    const int percent = m_FlatFillOpacityTextControl->intValue();
    // placeSlider keeps the knob in step without setting off the slider's own action, which would
    // send a second command for the same edit.
    placeSlider(*m_FlatFillOpacitySliderControl, percent);
    sendOpacity<GraphicOp_SetFlatFillAlpha>(percent);
}

// The primary colour is the one in the row labelled Start.
void FillPaletteController::changePrimaryFillColour()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetPrimaryFillColour>(engineColourFromWellColour(m_GradPrimaryColourControl->colour()));
}

// Works like the flat opacity slider, but for the start colour: the field is updated first, then
// one command goes out.
void FillPaletteController::changePrimaryFillOpacitySlider()
{
    makePaletteBodyIfNeeded();
    const int percent = m_GradPrimaryOpacitySliderControl->value();
    m_GradPrimaryOpacityTextControl->setIntValue(percent);
    sendOpacity<GraphicOp_SetPrimaryFillAlpha>(percent);
}

void FillPaletteController::changePrimaryFillOpacityText()
{
    makePaletteBodyIfNeeded();
    const int percent = m_GradPrimaryOpacityTextControl->intValue();
    // The slider follows the typed value silently, so only the command below is sent.
    placeSlider(*m_GradPrimaryOpacitySliderControl, percent);
    sendOpacity<GraphicOp_SetPrimaryFillAlpha>(percent);
}

// The secondary colour is the one in the row labelled End.
void FillPaletteController::changeSecondaryFillColour()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetSecondaryFillColour>(engineColourFromWellColour(m_GradSecondaryColourControl->colour()));
}

// Sends the end colour's opacity. The start colour's opacity is a separate value with its own
// command.
void FillPaletteController::changeSecondaryFillOpacitySlider()
{
    makePaletteBodyIfNeeded();
    const int percent = m_GradSecondaryOpacitySliderControl->value();
    m_GradSecondaryOpacityTextControl->setIntValue(percent);
    sendOpacity<GraphicOp_SetSecondaryFillAlpha>(percent);
}

void FillPaletteController::changeSecondaryFillOpacityText()
{
    makePaletteBodyIfNeeded();
    const int percent = m_GradSecondaryOpacityTextControl->intValue();
    // As with the other opacity fields, the knob is moved without causing a command of its own.
    placeSlider(*m_GradSecondaryOpacitySliderControl, percent);
    sendOpacity<GraphicOp_SetSecondaryFillAlpha>(percent);
}

void FillPaletteController::changeGradType()
{
    makePaletteBodyIfNeeded();
    const int index = m_GradTypeControl->currentIndex();
    // An index of -1 means that no item is current, as after loading mixed gradient types, so
    // there is no code to send.
    if (index < 0)
        return;
    // The index goes out unchanged as the gradient type code, so the order in which makeBody adds
    // the items must match the GradType values.
    sendGraphicCommand<GraphicOp_SetGradType>(index);
}

// The slider has whole degrees only, so moving it replaces any fraction that the field held.
void FillPaletteController::changeGradAngleSlider()
{
    makePaletteBodyIfNeeded();
    const int degrees = m_GradAngleSliderControl->value();
    m_GradAngleTextControl->setIntValue(degrees);
    // The command takes radians: 90 degrees is sent as about 1.571.
    sendGraphicCommand<GraphicOp_SetGradAngle>(degrees * kRadiansPerDegree);
}

// Sends the angle with its fraction, although the slider can show only whole degrees. Typing
// -45.75 puts the knob at -45 and sends about -0.7985 radians.
void FillPaletteController::changeGradAngleText()
{
    makePaletteBodyIfNeeded();
    const auto degrees = static_cast<float>(m_GradAngleTextControl->floatValue());
    placeSlider(*m_GradAngleSliderControl, sliderDegrees(degrees));
    sendGraphicCommand<GraphicOp_SetGradAngle>(static_cast<double>(degrees) * kRadiansPerDegree);
}

} // namespace Q7_NS
