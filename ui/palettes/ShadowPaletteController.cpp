/*
 * Shows the drop shadow of the selected graphics in a checkbox, a colour well and pairs of slider
 * and number field, and turns each edit into a graphic command. Data runs two ways:
 * loadGraphicsControlValues reads the selection through GraphicStyleAccessor and converts engine
 * units into the ones shown, while the change slots read a control, or for the checkbox the
 * selection itself, convert back and send. The control pointers are null until makePaletteBody has
 * run, so each slot calls makePaletteBodyIfNeeded first. The loading and enabling methods make no
 * such call and need the body to be there already.
 */
#include "ui/palettes/ShadowPaletteController.h"

#include "ui/palettes/PaletteControls.h"

#include "ui/palettes/PaletteColours.h"
#include "ui/widgets/PWColourWell.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWTriStateSwitch.h"

#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/selection/q7_graphic_style_accessor.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include <algorithm>

namespace Q7_NS {

using namespace PaletteControls;

namespace {

// The controls' object names, by which tests and accessibility tools find them.
constexpr const char* kHasShadowControl = "m_HasShadowControl";
constexpr const char* kShadowColourControl = "m_ShadowColourControl";
constexpr const char* kShadowAngleTextControl = "m_ShadowAngleTextControl";
constexpr const char* kShadowAngleSliderControl = "m_ShadowAngleSliderControl";
constexpr const char* kShadowOffsetTextControl = "m_ShadowOffsetTextControl";
constexpr const char* kShadowOffsetSliderControl = "m_ShadowOffsetSliderControl";
constexpr const char* kShadowBlurTextControl = "m_ShadowBlurTextControl";
constexpr const char* kShadowBlurSliderControl = "m_ShadowBlurSliderControl";
constexpr const char* kShadowOpacityTextControl = "m_ShadowOpacityTextControl";
constexpr const char* kShadowOpacitySliderControl = "m_ShadowOpacitySliderControl";

constexpr int kBodyWidth = 260;

} // namespace

/// The palette's body and its controls, each kept as it is made.
struct ShadowPaletteController::Made {
    // Sole owner in this struct; the plain pointers below delete nothing and are only good for as
    // long as the widgets in the body live.
    std::unique_ptr<PWBackgroundView> body;
    PWTriStateSwitch* hasShadowControl = nullptr;
    PWColourWell* shadowColourControl = nullptr;
    PWNumberField* shadowAngleTextControl = nullptr;
    QSlider* shadowAngleSliderControl = nullptr;
    PWNumberField* shadowOffsetTextControl = nullptr;
    QSlider* shadowOffsetSliderControl = nullptr;
    PWNumberField* shadowBlurTextControl = nullptr;
    QSlider* shadowBlurSliderControl = nullptr;
    PWNumberField* shadowOpacityTextControl = nullptr;
    QSlider* shadowOpacitySliderControl = nullptr;
};

/// The palette's body: the switch and colour; then angle, offset, blur and opacity, each a
/// slider beside its field.
ShadowPaletteController::Made ShadowPaletteController::makeBody()
{
    Made made;
    PaletteBody body;
    made.hasShadowControl = body.place(body.named<PWTriStateSwitch>(kHasShadowControl, tr("Shadow")), 0, 2);
    made.shadowColourControl = body.place(body.named<PWColourWell>(kShadowColourControl), 2, 2, Qt::AlignLeft);
    body.nextRow();

    // One entry per slider row. The pointers to members say which fields of Made receive the new
    // slider and number field, so one loop can build every row and a further row needs only an
    // entry here and its two members.
    const struct {
        QString label;
        const char* slider;
        QSlider* Made::*sliderKept;
        int sliderMaximum;
        const char* field;
        PWNumberField* Made::*fieldKept;
        double fieldMinimum;
        double fieldMaximum;
        int fractionDigits;
        QString unit;
    } rows[] = {
        // A stored angle may lie outside one turn; the field shows it as it is.
        {tr("Angle"), kShadowAngleSliderControl, &Made::shadowAngleSliderControl,
         ShadowPaletteController::kGreatestAngle, kShadowAngleTextControl, &Made::shadowAngleTextControl, -360, 360, 0, QStringLiteral("°")},
        {tr("Offset"), kShadowOffsetSliderControl, &Made::shadowOffsetSliderControl,
         ShadowPaletteController::kGreatestOffset, kShadowOffsetTextControl, &Made::shadowOffsetTextControl, 0, ShadowPaletteController::kGreatestOffset, 2, tr("pt")},
        {tr("Blur"), kShadowBlurSliderControl, &Made::shadowBlurSliderControl,
         ShadowPaletteController::kGreatestBlur, kShadowBlurTextControl, &Made::shadowBlurTextControl, 0, ShadowPaletteController::kGreatestBlur, 0, QString()},
        {tr("Opacity"), kShadowOpacitySliderControl, &Made::shadowOpacitySliderControl, 100,
         kShadowOpacityTextControl, &Made::shadowOpacityTextControl, 0, 100,
         0, QStringLiteral("%")},
    };
    // Each assignment stores the new widget in Made and at the same time yields the pointer that
    // sliderRow takes. Every slider starts at 0, whereas the field has its own minimum, which is
    // -360 for the angle.
    for (const auto& r : rows)
        body.sliderRow(r.label, made.*r.sliderKept = commandSlider(r.slider, 0, r.sliderMaximum, body.parent()),
                       made.*r.fieldKept = formattedField(r.field, numberFormat(r.fieldMinimum, r.fieldMaximum, r.fractionDigits),
                                                          false, body.parent()),
                       r.unit);

    made.body = body.finish(kBodyWidth);
    return made;
}

ShadowPaletteController::ShadowPaletteController(QObject* parent)
    : GraphicPaletteController(MadeOnFirstNeed{}, parent)
{
    // No control is created in this constructor; the member pointers keep their null defaults
    // until makePaletteBody fills them.
    finishGraphicSetUp(tr(kTitle), kOpenStateDefault);
}

std::unique_ptr<PWBackgroundView> ShadowPaletteController::makePaletteBody()
{
    Made made = makeBody();
    // The members must be filled before the connections below, which use them as senders, and
    // before any slot or load reads them.
    m_HasShadowControl = made.hasShadowControl;
    m_ShadowColourControl = made.shadowColourControl;
    m_ShadowAngleTextControl = made.shadowAngleTextControl;
    m_ShadowAngleSliderControl = made.shadowAngleSliderControl;
    m_ShadowOffsetTextControl = made.shadowOffsetTextControl;
    m_ShadowOffsetSliderControl = made.shadowOffsetSliderControl;
    m_ShadowBlurTextControl = made.shadowBlurTextControl;
    m_ShadowBlurSliderControl = made.shadowBlurSliderControl;
    m_ShadowOpacityTextControl = made.shadowOpacityTextControl;
    m_ShadowOpacitySliderControl = made.shadowOpacitySliderControl;

    using C = ShadowPaletteController;
    // The clicked signal comes from a user's click and not from setCheckState, so showing the
    // selection's state in the checkbox does not send a command back.
    connect(m_HasShadowControl, &QCheckBox::clicked, this, &C::changeHasShadowButton);
    connect(m_ShadowColourControl, &PWColourWell::colourChosen, this, &C::changeShadowColour);
    // Unlike clicked, valueChanged is also emitted when code gives a slider a new value. This
    // class moves its sliders through placeSlider alone; keep to that when adding code that shows
    // values.
    connect(m_ShadowAngleSliderControl, &QSlider::valueChanged, this, &C::changeShadowAngleSlider);
    connect(m_ShadowAngleTextControl, &PWNumberField::valueCommitted, this, &C::changeShadowAngleText);
    connect(m_ShadowOffsetTextControl, &PWNumberField::valueCommitted, this, &C::changeShadowOffsetText);
    connect(m_ShadowOffsetSliderControl, &QSlider::valueChanged, this, &C::changeShadowOffsetSlider);
    connect(m_ShadowBlurTextControl, &PWNumberField::valueCommitted, this, &C::changeShadowBlurText);
    connect(m_ShadowBlurSliderControl, &QSlider::valueChanged, this, &C::changeShadowBlurSlider);
    connect(m_ShadowOpacityTextControl, &PWNumberField::valueCommitted, this, &C::changeShadowOpacityText);
    connect(m_ShadowOpacitySliderControl, &QSlider::valueChanged, this, &C::changeShadowOpacitySlider);
    // The move is required: made.body is a member of a local object, which a plain return would
    // try to copy, and a unique_ptr cannot be copied.
    return std::move(made.body);
}

ShadowPaletteController::~ShadowPaletteController() = default;

// Fills the controls from the selection. Each accessor returns whether it found one shared value;
// sliders are placed either way, while the fields are also told whether the value is shared. Needs
// a current presentation context, since currentPC() is dereferenced unchecked.
void ShadowPaletteController::loadGraphicsControlValues()
{
    const SelectionManager_IF& selection = currentPC()->getSelectionManager();

    bool hasShadow = false;
    const bool flagsAgree = GraphicStyleAccessor::getHasShadow(selection, hasShadow);
    // Without a shadow common to the whole selection there are no details to show. The checkbox
    // itself is not disabled here, so the user can still switch the shadow on.
    if (!flagsAgree || !hasShadow) {
        clearControls();
        enableShadowSubControls(false);
        // Must follow clearControls, which unchecks the box and would wipe out the mixed state.
        if (!flagsAgree)
            m_HasShadowControl->setMixed();
        return;
    }
    enableShadowSubControls(true);
    m_HasShadowControl->setCheckState(Qt::Checked);

    ColourVal colour;
    // The well is set only when the accessor reports a colour; otherwise it keeps the one it had.
    if (GraphicStyleAccessor::getShadowColour(selection, colour))
        m_ShadowColourControl->setColour(wellColourFromEngineColour(colour));

    // Starts at zero so that the slider has a defined position even if the accessor leaves the
    // variable alone; the values below do the same.
    double radians = 0.0;
    const bool anglesAgree = GraphicStyleAccessor::getShadowAngle(selection, radians);
    // The step through float comes before the truncation for a reason: 45 degrees kept in radians
    // may come back as 44.99999999999999, which an int cast alone would cut to 44, while the
    // nearest float is exactly 45.
    const int degrees = static_cast<int>(static_cast<float>(radians * kDegreesPerRadian));
    // A QSlider keeps its value within its range, here 0 to 359, so a stored angle of -30 puts the
    // handle at 0 while the field can still show -30.
    placeSlider(*m_ShadowAngleSliderControl, degrees);
    showIfShared(*m_ShadowAngleTextControl, anglesAgree, degrees);

    double millimetres = 0.0;
    const bool offsetsAgree = GraphicStyleAccessor::getShadowOffset(selection, millimetres);
    const float points = static_cast<float>(millimetres * kPointsPerMillimetre);
    // Truncated, not rounded: an offset of 12.75 points puts the slider at 12.
    placeSlider(*m_ShadowOffsetSliderControl, static_cast<int>(points));
    // A fraction of a point shows in the field; the slider takes whole points.
    showIfShared(*m_ShadowOffsetTextControl, offsetsAgree, points);

    double blur = 0.0;
    const bool blursAgree = GraphicStyleAccessor::getShadowBlur(selection, blur);
    // Blur has no unit conversion, but it is cut to a whole number for slider and field alike, so
    // a stored 7.5 shows as 7.
    const int wholeBlur = static_cast<int>(static_cast<float>(blur));
    placeSlider(*m_ShadowBlurSliderControl, wholeBlur);
    showIfShared(*m_ShadowBlurTextControl, blursAgree, wholeBlur);

    double alpha = 0.0;
    const bool alphasAgree = GraphicStyleAccessor::getShadowAlpha(selection, alpha);
    const auto percent = static_cast<int>(percentFromAlpha(alpha));
    placeSlider(*m_ShadowOpacitySliderControl, percent);
    showIfShared(*m_ShadowOpacityTextControl, alphasAgree, percent);
}

// Enabling switches on the detail controls whether or not there is a shadow;
// loadGraphicsControlValues is what switches them off again for a selection without a common one.
// Disabling also wipes the values, so nothing of the former selection stays on view.
void ShadowPaletteController::enableGraphicsControls(bool enable)
{
    m_HasShadowControl->setEnabled(enable);
    enableShadowSubControls(enable);
    if (!enable)
        clearControls();
}

void ShadowPaletteController::enableShadowSubControls(bool enable)
{
    // An enabled field left empty shows the mixed mark; a disabled one must stay blank, as it has
    // no differing values to report.
    const QString placeholder = enable ? PWNumberField::kMixedPlaceholder : QString();
    m_ShadowColourControl->setEnabled(enable);
    for (const auto& [field, slider] :
         {std::pair{m_ShadowAngleTextControl, m_ShadowAngleSliderControl},
          std::pair{m_ShadowOffsetTextControl, m_ShadowOffsetSliderControl},
          std::pair{m_ShadowBlurTextControl, m_ShadowBlurSliderControl},
          std::pair{m_ShadowOpacityTextControl, m_ShadowOpacitySliderControl}}) {
        field->setPlaceholder(placeholder);
        field->setEnabled(enable);
        slider->setEnabled(enable);
    }
}

// Puts the controls into their neutral state without sending a command of its own. Enabled states
// and placeholders are left to enableShadowSubControls.
void ShadowPaletteController::clearControls()
{
    m_HasShadowControl->setCheckState(Qt::Unchecked);
    m_ShadowColourControl->setColour(QColor(Qt::white));
    for (QSlider* slider : {m_ShadowAngleSliderControl, m_ShadowOffsetSliderControl, m_ShadowBlurSliderControl,
                            m_ShadowOpacitySliderControl})
        placeSlider(*slider, 0);
    for (PWNumberField* field : {m_ShadowAngleTextControl, m_ShadowOffsetTextControl, m_ShadowBlurTextControl,
                                 m_ShadowOpacityTextControl})
        field->setStringValue(QString());
}

void ShadowPaletteController::changeHasShadowButton()
{
    makePaletteBodyIfNeeded();
    if (!hasSelectedGraphics())
        return;
    // The new state comes from the selection and not from the checkbox, which has already changed
    // by the time clicked arrives and may have been mixed before.
    bool hasShadow = false;
    const bool agree = GraphicStyleAccessor::getHasShadow(currentPC()->getSelectionManager(), hasShadow);
    // A shared state is inverted and a mixed one becomes on: if two of three graphics have a
    // shadow, the command gives true for all; if all three have one, it gives false.
    sendGraphicCommand<GraphicOp_SetHasShadow>(agree ? !hasShadow : true);
}

void ShadowPaletteController::changeShadowColour()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetShadowColour>(engineColourFromWellColour(m_ShadowColourControl->colour()));
}

void ShadowPaletteController::changeShadowAngleSlider()
{
    makePaletteBodyIfNeeded();
    // The slider and the field both end in sendAngle, so the conversion to radians stands in one
    // place; offset and opacity are arranged alike.
    sendAngle(m_ShadowAngleSliderControl->value());
}

void ShadowPaletteController::changeShadowAngleText()
{
    makePaletteBodyIfNeeded();
    sendAngle(m_ShadowAngleTextControl->intValue());
}

void ShadowPaletteController::changeShadowOffsetText()
{
    makePaletteBodyIfNeeded();
    sendOffset(m_ShadowOffsetTextControl->intValue());
}

void ShadowPaletteController::changeShadowOffsetSlider()
{
    makePaletteBodyIfNeeded();
    sendOffset(m_ShadowOffsetSliderControl->value());
}

void ShadowPaletteController::changeShadowBlurText()
{
    makePaletteBodyIfNeeded();
    // Blur goes to the engine in the units shown, so it needs only the change of type and no
    // shared send method.
    sendGraphicCommand<GraphicOp_SetShadowBlur>(static_cast<double>(m_ShadowBlurTextControl->intValue()));
}

void ShadowPaletteController::changeShadowBlurSlider()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetShadowBlur>(static_cast<double>(m_ShadowBlurSliderControl->value()));
}

void ShadowPaletteController::changeShadowOpacityText()
{
    makePaletteBodyIfNeeded();
    sendOpacity(m_ShadowOpacityTextControl->intValue());
}

void ShadowPaletteController::changeShadowOpacitySlider()
{
    makePaletteBodyIfNeeded();
    sendOpacity(m_ShadowOpacitySliderControl->value());
}

void ShadowPaletteController::sendAngle(int degrees)
{
    // The engine takes radians: 90 degrees is sent as about 1.5708.
    sendGraphicCommand<GraphicOp_SetShadowAngle>(degrees * kRadiansPerDegree);
}

void ShadowPaletteController::sendOffset(int points)
{
    // The engine keeps the offset in millimetres; this reverses the conversion to points made when
    // loading.
    sendGraphicCommand<GraphicOp_SetShadowOffset>(points * kMillimetresPerPoint);
}

void ShadowPaletteController::sendOpacity(int percent)
{
    // The lower bound has to come before the cast: -1 turned into uint32_t would become 4294967295
    // per cent, whereas here it becomes 0.
    sendGraphicCommand<GraphicOp_SetShadowAlpha>(alphaFromPercent(static_cast<uint32_t>(std::max(percent, 0))));
}

} // namespace Q7_NS
