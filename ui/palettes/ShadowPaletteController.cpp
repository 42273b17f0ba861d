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

// The body is built once with these object names; the controller finds its controls by them,
// as it would take the outlets of a window layout.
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

/// The palette's body: the switch and colour; then angle, offset, blur and opacity, each a
/// slider beside its field.
std::unique_ptr<PWBackgroundView> makeShadowPaletteBody()
{
    auto body = std::make_unique<PWBackgroundView>();
    auto* grid = bodyGrid(*body);
    QWidget* parent = body.get();
    int row = 0;

    auto* shadow = new PWTriStateSwitch(ShadowPaletteController::tr("Shadow"), parent);
    shadow->setObjectName(QString::fromUtf8(kHasShadowControl));
    grid->addWidget(shadow, row, 0, 1, 2);
    auto* well = new PWColourWell(parent);
    well->setObjectName(QString::fromUtf8(kShadowColourControl));
    grid->addWidget(well, row++, 2, 1, 2, Qt::AlignLeft);

    const struct {
        QString label;
        const char* slider;
        int sliderMaximum;
        const char* field;
        double fieldMinimum;
        double fieldMaximum;
        int fractionDigits;
        QString unit;
    } rows[] = {
        // A stored angle may lie outside one turn; the field shows it as it is.
        {ShadowPaletteController::tr("Angle"), kShadowAngleSliderControl, ShadowPaletteController::kGreatestAngle,
         kShadowAngleTextControl, -360, 360, 0, QStringLiteral("°")},
        {ShadowPaletteController::tr("Offset"), kShadowOffsetSliderControl, ShadowPaletteController::kGreatestOffset,
         kShadowOffsetTextControl, 0, ShadowPaletteController::kGreatestOffset, 2, ShadowPaletteController::tr("pt")},
        {ShadowPaletteController::tr("Blur"), kShadowBlurSliderControl, ShadowPaletteController::kGreatestBlur,
         kShadowBlurTextControl, 0, ShadowPaletteController::kGreatestBlur, 0, QString()},
        {ShadowPaletteController::tr("Opacity"), kShadowOpacitySliderControl, 100, kShadowOpacityTextControl, 0, 100,
         0, QStringLiteral("%")},
    };
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(r.label, parent), row, 0, Qt::AlignRight);
        grid->addWidget(commandSlider(r.slider, 0, r.sliderMaximum, parent), row, 1);
        grid->addWidget(formattedField(r.field, numberFormat(r.fieldMinimum, r.fieldMaximum, r.fractionDigits), false, parent), row, 2);
        grid->addWidget(new QLabel(r.unit, parent), row++, 3);
    }

    body->resize(kBodyWidth, body->sizeHint().height());
    return body;
}

} // namespace

ShadowPaletteController::ShadowPaletteController(QObject* parent)
    : GraphicPaletteController(makeShadowPaletteBody(), parent)
{
    PWBackgroundView* body = paletteContents();
    m_HasShadowControl = outlet<PWTriStateSwitch>(body, kHasShadowControl);
    m_ShadowColourControl = outlet<PWColourWell>(body, kShadowColourControl);
    m_ShadowAngleTextControl = outlet<PWNumberField>(body, kShadowAngleTextControl);
    m_ShadowAngleSliderControl = outlet<QSlider>(body, kShadowAngleSliderControl);
    m_ShadowOffsetTextControl = outlet<PWNumberField>(body, kShadowOffsetTextControl);
    m_ShadowOffsetSliderControl = outlet<QSlider>(body, kShadowOffsetSliderControl);
    m_ShadowBlurTextControl = outlet<PWNumberField>(body, kShadowBlurTextControl);
    m_ShadowBlurSliderControl = outlet<QSlider>(body, kShadowBlurSliderControl);
    m_ShadowOpacityTextControl = outlet<PWNumberField>(body, kShadowOpacityTextControl);
    m_ShadowOpacitySliderControl = outlet<QSlider>(body, kShadowOpacitySliderControl);

    using C = ShadowPaletteController;
    connect(m_HasShadowControl, &QCheckBox::clicked, this, &C::changeHasShadowButton);
    connect(m_ShadowColourControl, &PWColourWell::colourChosen, this, &C::changeShadowColour);
    connect(m_ShadowAngleSliderControl, &QSlider::valueChanged, this, &C::changeShadowAngleSlider);
    connect(m_ShadowAngleTextControl, &PWNumberField::valueCommitted, this, &C::changeShadowAngleText);
    connect(m_ShadowOffsetTextControl, &PWNumberField::valueCommitted, this, &C::changeShadowOffsetText);
    connect(m_ShadowOffsetSliderControl, &QSlider::valueChanged, this, &C::changeShadowOffsetSlider);
    connect(m_ShadowBlurTextControl, &PWNumberField::valueCommitted, this, &C::changeShadowBlurText);
    connect(m_ShadowBlurSliderControl, &QSlider::valueChanged, this, &C::changeShadowBlurSlider);
    connect(m_ShadowOpacityTextControl, &PWNumberField::valueCommitted, this, &C::changeShadowOpacityText);
    connect(m_ShadowOpacitySliderControl, &QSlider::valueChanged, this, &C::changeShadowOpacitySlider);

    setPaletteTitle(tr(kTitle));
    setOpenStateDefault(kOpenStateDefault);
    enableGraphicsControls(false);
    restoreOpenState();
    // The base took the current context before the controls existed.
    processPCChange();
}

ShadowPaletteController::~ShadowPaletteController() = default;

void ShadowPaletteController::receivePCSelectionStyleChanged()
{
    reloadSelectedGraphics();
}

void ShadowPaletteController::loadGraphicsControlValues()
{
    const SelectionManager_IF& selection = currentPC()->getSelectionManager();

    bool hasShadow = false;
    const bool flagsAgree = GraphicStyleAccessor::getHasShadow(selection, hasShadow);
    if (!flagsAgree || !hasShadow) {
        clearControls();
        enableShadowSubControls(false);
        if (!flagsAgree)
            m_HasShadowControl->setMixed();
        return;
    }
    enableShadowSubControls(true);
    m_HasShadowControl->setCheckState(Qt::Checked);

    ColourVal colour;
    if (GraphicStyleAccessor::getShadowColour(selection, colour))
        m_ShadowColourControl->setColour(wellColourFromEngineColour(colour));

    double radians = 0.0;
    const bool anglesAgree = GraphicStyleAccessor::getShadowAngle(selection, radians);
    const int degrees = static_cast<int>(static_cast<float>(radians * kDegreesPerRadian));
    placeSlider(*m_ShadowAngleSliderControl, degrees);
    showIfShared(*m_ShadowAngleTextControl, anglesAgree, degrees);

    double millimetres = 0.0;
    const bool offsetsAgree = GraphicStyleAccessor::getShadowOffset(selection, millimetres);
    const float points = static_cast<float>(millimetres * kPointsPerMillimetre);
    placeSlider(*m_ShadowOffsetSliderControl, static_cast<int>(points));
    // A fraction of a point shows in the field; the slider takes whole points.
    showIfShared(*m_ShadowOffsetTextControl, offsetsAgree, points);

    double blur = 0.0;
    const bool blursAgree = GraphicStyleAccessor::getShadowBlur(selection, blur);
    const int wholeBlur = static_cast<int>(static_cast<float>(blur));
    placeSlider(*m_ShadowBlurSliderControl, wholeBlur);
    showIfShared(*m_ShadowBlurTextControl, blursAgree, wholeBlur);

    double alpha = 0.0;
    const bool alphasAgree = GraphicStyleAccessor::getShadowAlpha(selection, alpha);
    const auto percent = static_cast<int>(percentFromAlpha(alpha));
    placeSlider(*m_ShadowOpacitySliderControl, percent);
    showIfShared(*m_ShadowOpacityTextControl, alphasAgree, percent);
}

void ShadowPaletteController::enableGraphicsControls(bool enable)
{
    m_HasShadowControl->setEnabled(enable);
    enableShadowSubControls(enable);
    if (!enable)
        clearControls();
}

void ShadowPaletteController::enableShadowSubControls(bool enable)
{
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
    if (!hasSelectedGraphics())
        return;
    bool hasShadow = false;
    const bool agree = GraphicStyleAccessor::getHasShadow(currentPC()->getSelectionManager(), hasShadow);
    sendGraphicCommand<GraphicOp_SetHasShadow>(agree ? !hasShadow : true);
}

void ShadowPaletteController::changeShadowColour()
{
    sendGraphicCommand<GraphicOp_SetShadowColour>(engineColourFromWellColour(m_ShadowColourControl->colour()));
}

void ShadowPaletteController::changeShadowAngleSlider()
{
    sendAngle(m_ShadowAngleSliderControl->value());
}

void ShadowPaletteController::changeShadowAngleText()
{
    sendAngle(m_ShadowAngleTextControl->intValue());
}

void ShadowPaletteController::changeShadowOffsetText()
{
    sendOffset(m_ShadowOffsetTextControl->intValue());
}

void ShadowPaletteController::changeShadowOffsetSlider()
{
    sendOffset(m_ShadowOffsetSliderControl->value());
}

void ShadowPaletteController::changeShadowBlurText()
{
    sendGraphicCommand<GraphicOp_SetShadowBlur>(static_cast<double>(m_ShadowBlurTextControl->intValue()));
}

void ShadowPaletteController::changeShadowBlurSlider()
{
    sendGraphicCommand<GraphicOp_SetShadowBlur>(static_cast<double>(m_ShadowBlurSliderControl->value()));
}

void ShadowPaletteController::changeShadowOpacityText()
{
    sendOpacity(m_ShadowOpacityTextControl->intValue());
}

void ShadowPaletteController::changeShadowOpacitySlider()
{
    sendOpacity(m_ShadowOpacitySliderControl->value());
}

void ShadowPaletteController::sendAngle(int degrees)
{
    sendGraphicCommand<GraphicOp_SetShadowAngle>(degrees * kRadiansPerDegree);
}

void ShadowPaletteController::sendOffset(int points)
{
    sendGraphicCommand<GraphicOp_SetShadowOffset>(points * kMillimetresPerPoint);
}

void ShadowPaletteController::sendOpacity(int percent)
{
    sendGraphicCommand<GraphicOp_SetShadowAlpha>(alphaFromPercent(static_cast<uint32_t>(std::max(percent, 0))));
}

} // namespace Q7_NS
