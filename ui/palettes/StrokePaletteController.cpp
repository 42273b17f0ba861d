/*
 * Builds the stroke inspector's controls, fills them from the selected graphics and turns each
 * change the user makes into a graphic command. The body is made on first need, so the control
 * pointers are null until makePaletteBody has run, and the slots ask for the body before they
 * touch a control. Values come in through loadGraphicsControlValues, which reads the selection and
 * must not set off commands of its own; they go out through the change slots. Widths are points in
 * the controls and in the shared m_StrokeWidth, but millimetres in the engine, and opacity is a
 * percentage here and an alpha there.
 */
#include "ui/palettes/StrokePaletteController.h"

#include "ui/palettes/PaletteControls.h"

#include "ui/palettes/PaletteColours.h"
#include "ui/widgets/InterfaceImage.h"
#include "ui/widgets/PWColourWell.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/PWTriStateSwitch.h"
#include "ui/widgets/UnitTables.h"

#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/selection/q7_graphic_style_accessor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <array>

namespace Q7_NS {

using namespace PaletteControls;

namespace {

// The controls' object names, by which tests and accessibility tools find them.
constexpr const char* kEnableStroke = "m_EnableStroke";
constexpr const char* kTypeControl = "m_TypeControl";
constexpr const char* kJoinStyleControl = "m_JoinStyleControl";
constexpr const char* kEndStyleFirstControl = "m_EndStyleFirstControl";
constexpr const char* kEndStyleLastControl = "m_EndStyleLastControl";
constexpr const char* kWidthSliderControl = "m_WidthSliderControl";
constexpr const char* kWidthTextControl = "m_WidthTextControl";
constexpr const char* kColourControl = "m_ColourControl";
constexpr const char* kOpacitySliderControl = "m_OpacitySliderControl";
constexpr const char* kOpacityTextControl = "m_OpacityTextControl";

constexpr int kBodyWidth = 260;
// Fine enough that every tenth of a point of the logarithmic scale has a position.
constexpr int kWidthSliderPositions = 1000;

// The position in this list is the code sent to and read from the engine, as it is for the joins
// and ends below. Reordering or inserting an image changes what an existing code shows and what a
// choice sends.
constexpr std::array<const char*, 5> kLineStyleImages{"line-style-solid-100x8", "line-style-dot-100x8",
                                                      "line-style-dash1-100x8", "line-style-dash2-100x8",
                                                      "line-style-dash3-102x8"};
// Titles and images are paired by index, so the two lists must keep the same order and length. The
// leading spaces are part of the text that is looked up for translation.
constexpr std::array<const char*, 3> kJoinTitles{"  Miter", "  Round", "  Bevel"};
constexpr std::array<const char*, 3> kJoinImages{"line_join_mitre_26x12", "line_join_round_26x12",
                                                 "line_join_bevel_26x12"};
// Plain caps, blob and arrow share one list of codes. Both ends use the same order, so code 4 is
// the arrow on either side, drawn pointing the other way.
constexpr std::array<const char*, 5> kFirstEndImages{"left_line_end_butt_34x15", "left_line_end_square_34x15",
                                                     "left_line_end_round_34x15", "left_blob_34x16",
                                                     "left_arrow_34x16"};
constexpr std::array<const char*, 5> kLastEndImages{"right_line_end_butt_34x15", "right_line_end_square_34x15",
                                                    "right_line_end_round_34x15", "right_blob_34x16",
                                                    "right_arrow_34x16"};

// The interface works in float points and the engine in double millimetres. Widths pass through
// this pair on the way in and out, and nothing else here should mix the two units.
float pointsFromMillimetres(double millimetres) { return static_cast<float>(millimetres * kPointsPerMillimetre); }
double millimetresFromPoints(float points) { return static_cast<double>(points) * kMillimetresPerPoint; }

QComboBox* popUp(const char* name, QSize iconSize, QWidget* parent)
{
    auto* result = new QComboBox(parent);
    result->setObjectName(QString::fromUtf8(name));
    result->setIconSize(iconSize);
    return result;
}

template <std::size_t N>
void fillWithImages(QComboBox& popUp, const std::array<const char*, N>& images)
{
    // Starts from an empty list so that the first image gets index 0, the first code. The items
    // have no text; the picture alone tells them apart.
    popUp.clear();
    for (const char* image : images)
        popUp.addItem(InterfaceImage::named(QString::fromUtf8(image)).icon(), QString());
}

} // namespace

/// The palette's body and its controls, each kept as it is made.
struct StrokePaletteController::Made {
    // Owns the widgets below, which are made inside it. The other pointers only refer to them and
    // stay valid when this one is moved on.
    std::unique_ptr<PWBackgroundView> body;
    PWTriStateSwitch* enableStroke = nullptr;
    QComboBox* type = nullptr;
    QComboBox* joinStyle = nullptr;
    QComboBox* endStyleFirst = nullptr;
    QComboBox* endStyleLast = nullptr;
    QSlider* widthSlider = nullptr;
    PWNumberField* widthText = nullptr;
    PWColourWell* colour = nullptr;
    QSlider* opacitySlider = nullptr;
    PWNumberField* opacityText = nullptr;
};

/// The palette's body: the switch; line style and join; the two ends; width; colour; opacity.
StrokePaletteController::Made StrokePaletteController::makeBody()
{
    // Gathers the controls in a local result instead of setting members, because this function is
    // static; makePaletteBody copies the pointers into the controller.
    Made made;
    PaletteBody body;
    QWidget* parent = body.parent();
    made.enableStroke = body.place(body.named<PWTriStateSwitch>(kEnableStroke, tr("Stroke")), 0, 4);
    body.nextRow();
    made.type = body.labelledRow(tr("Style"), popUp(kTypeControl, QSize(100, 8), parent), 3);
    made.joinStyle = body.labelledRow(tr("Join"), popUp(kJoinStyleControl, QSize(26, 12), parent), 3);
    // The ends need two pop-ups beside one label, so the row is put together piece by piece and
    // closed with nextRow, unlike the rows made by a single call.
    body.label(tr("Ends"));
    made.endStyleFirst = body.place(popUp(kEndStyleFirstControl, QSize(34, 16), parent), 1);
    made.endStyleLast = body.place(popUp(kEndStyleLastControl, QSize(34, 16), parent), 2, 2);
    body.nextRow();
    // The assignments inside the argument list keep each control in `made` while also handing it
    // to the row. The slider runs over positions 0 to 1000, not points; the field's format
    // supplies the bounds, 0.1 to 100 points, when a position is translated to a width or back.
    body.sliderRow(tr("Width"), made.widthSlider = commandSlider(kWidthSliderControl, 0, kWidthSliderPositions, parent),
                   made.widthText = formattedField(kWidthTextControl,
                                                   numberFormat(StrokePaletteController::kLeastWidthPoints,
                                                                StrokePaletteController::kGreatestWidthPoints, 2),
                                                   true, parent),
                   tr("pt"));
    made.colour = body.labelledRow(tr("Colour"), body.named<PWColourWell>(kColourControl), 1, Qt::AlignLeft);
    body.sliderRow(tr("Opacity"), made.opacitySlider = commandSlider(kOpacitySliderControl, 0, 100, parent),
                   made.opacityText = formattedField(kOpacityTextControl, numberFormat(0, 100, 0), false, parent),
                   QStringLiteral("%"));

    made.body = body.finish(kBodyWidth);
    return made;
}

// Tells the base class to leave the body unmade. The rest of the set-up runs in this constructor's
// own body because a virtual call made from the base's constructor would not reach the overrides
// of this class.
StrokePaletteController::StrokePaletteController(QObject* parent)
    : GraphicPaletteController(MadeOnFirstNeed{}, parent)
{
    finishGraphicSetUp(tr(kTitle), kOpenStateDefault);
}

// Makes the body, takes over its control pointers, fills the pop-ups and only then connects the
// signals. Every control pointer must be set here, since the loading and enabling code uses them
// without a null check.
std::unique_ptr<PWBackgroundView> StrokePaletteController::makePaletteBody()
{
    Made made = makeBody();
    m_EnableStroke = made.enableStroke;
    m_TypeControl = made.type;
    m_JoinStyleControl = made.joinStyle;
    m_EndStyleFirstControl = made.endStyleFirst;
    m_EndStyleLastControl = made.endStyleLast;
    m_WidthSliderControl = made.widthSlider;
    m_WidthTextControl = made.widthText;
    // The stepper is part of the width field and has no entry of its own in Made, so it is fetched
    // from there.
    m_WidthStepperControl = &m_WidthTextControl->stepper();
    m_WidthStepperControl->setIncrement(kWidthStepPoints);
    m_ColourControl = made.colour;
    m_OpacitySliderControl = made.opacitySlider;
    m_OpacityTextControl = made.opacityText;

    // The item index of each pop-up is the graphic style's code.
    fillWithImages(*m_TypeControl, kLineStyleImages);
    m_TypeControl->setCurrentIndex(0);
    m_JoinStyleControl->clear();
    // Joins have a title as well as an image, so they are filled here instead of through
    // fillWithImages; the index is still the code.
    for (std::size_t i = 0; i < kJoinTitles.size(); ++i)
        m_JoinStyleControl->addItem(InterfaceImage::named(QString::fromUtf8(kJoinImages[i])).icon(),
                                    tr(kJoinTitles[i]));
    fillWithImages(*m_EndStyleFirstControl, kFirstEndImages);
    fillWithImages(*m_EndStyleLastControl, kLastEndImages);

    // Qt emits `clicked` and `activated` for the user's actions, not when code sets a state or an
    // index, so loading values into the switch and pop-ups sends no command. A slider's
    // `valueChanged` comes from code as well, so anything that moves a slider while loading has to
    // keep it quiet. `activated` also comes when the item already shown is chosen again, which
    // sends its command once more.
    connect(m_EnableStroke, &QCheckBox::clicked, this, &StrokePaletteController::changeEnableStroke);
    connect(m_TypeControl, &QComboBox::activated, this, &StrokePaletteController::changeType);
    connect(m_JoinStyleControl, &QComboBox::activated, this, &StrokePaletteController::changeJoinStyle);
    connect(m_EndStyleFirstControl, &QComboBox::activated, this, &StrokePaletteController::changeFirstEndStyle);
    connect(m_EndStyleLastControl, &QComboBox::activated, this, &StrokePaletteController::changeLastEndStyle);
    connect(m_WidthSliderControl, &QSlider::valueChanged, this, &StrokePaletteController::changeWidthSlider);
    connect(m_WidthTextControl, &PWNumberField::valueCommitted, this, &StrokePaletteController::changeWidthText);
    connect(m_WidthTextControl, &PWNumberField::stepRequested, this, &StrokePaletteController::changeWidthStepper);
    connect(m_ColourControl, &PWColourWell::colourChosen, this, &StrokePaletteController::changeColour);
    connect(m_OpacitySliderControl, &QSlider::valueChanged, this, &StrokePaletteController::changeOpacitySlider);
    connect(m_OpacityTextControl, &PWNumberField::valueCommitted, this, &StrokePaletteController::changeOpacityText);
    // The explicit move is needed because `made.body` is a member of a local, which a return
    // statement does not move by itself, and a unique_ptr cannot be copied.
    return std::move(made.body);
}

StrokePaletteController::~StrokePaletteController() = default;

// Shows the selection's stroke in the controls. With no stroke, or strokes on only some graphics,
// the details are cleared and disabled; otherwise each value is shown if the graphics share it.
// Needs a current presentation context and a body already made.
void StrokePaletteController::loadGraphicsControlValues()
{
    const SelectionManager_IF& selection = currentPC()->getSelectionManager();

    bool hasStroke = false;
    const bool strokesAgree = GraphicStyleAccessor::getHasStroke(selection, hasStroke);
    if (!strokesAgree || !hasStroke) {
        // clearControls unchecks the switch, so the mixed state has to be set after it. The switch
        // itself stays enabled in both cases, so that the user can turn the stroke on from here.
        clearControls();
        enableSubControls(false);
        if (!strokesAgree)
            m_EnableStroke->setMixed();
        return;
    }
    // Comes before the values because it also sets the placeholder the number fields show when
    // they are left empty for differing graphics.
    enableSubControls(true);
    m_EnableStroke->setCheckState(Qt::Checked);

    // The four readers share one signature, so a table pairs each with its pop-up and one loop
    // treats them alike.
    const struct {
        bool (*read)(const SelectionManager_IF&, int&);
        QComboBox* popUp;
    } popUps[] = {
        {&GraphicStyleAccessor::getStrokeType, m_TypeControl},
        {&GraphicStyleAccessor::getJoinStyle, m_JoinStyleControl},
        {&GraphicStyleAccessor::getFirstCombinedEndStyle, m_EndStyleFirstControl},
        {&GraphicStyleAccessor::getLastCombinedEndStyle, m_EndStyleLastControl},
    };
    // The five line styles accept codes 0 to 4: code 3 selects the fourth item, while code 5 or a
    // disagreement gives index -1, which shows nothing.
    for (const auto& p : popUps) {
        int code = 0;
        const bool agree = p.read(selection, code);
        // A code the pop-up has no item for shows no item, as a mixed one does.
        p.popUp->setCurrentIndex(agree && code >= 0 && code < p.popUp->count() ? code : -1);
    }

    double width = 0.0;
    const bool widthsAgree = GraphicStyleAccessor::getStrokeWidth(selection, width);
    // Set whether or not the widths agree, so that the stepper has a width to start from even when
    // the field shows none.
    m_StrokeWidth = pointsFromMillimetres(width);
    {
        // Without the blocker, moving the slider would call changeWidthSlider, and merely
        // selecting a graphic would send a width command with a value rounded to a slider
        // position. The inner scope ends the silence before the user can move the slider.
        const QSignalBlocker quiet(*m_WidthSliderControl);
        setLogSliderPosition(*m_WidthSliderControl, m_WidthTextControl->formatter(), m_StrokeWidth);
    }
    showIfShared(*m_WidthTextControl, widthsAgree, m_StrokeWidth);

    ColourVal colour;
    // When the colours differ, the well is left with the colour it already shows.
    if (GraphicStyleAccessor::getStrokeColour(selection, colour))
        m_ColourControl->setColour(wellColourFromEngineColour(colour));

    double alpha = 0.0;
    const bool alphasAgree = GraphicStyleAccessor::getStrokeAlpha(selection, alpha);
    const auto percent = static_cast<int>(percentFromAlpha(alpha));
    // The slider takes a position even when the opacities differ; the field beside it is what
    // tells shared from mixed.
    placeSlider(*m_OpacitySliderControl, percent);
    showIfShared(*m_OpacityTextControl, alphasAgree, percent);
}

// Switching off also clears the values, so nothing of the last selection stays on show. Switching
// on leaves them alone; loadGraphicsControlValues fills them in.
void StrokePaletteController::enableGraphicsControls(bool enable)
{
    m_EnableStroke->setEnabled(enable);
    enableSubControls(enable);
    if (!enable)
        clearControls();
}

// Covers everything except the switch, which must stay usable when the selected graphics have no
// stroke.
void StrokePaletteController::enableSubControls(bool enable)
{
    // The list's type is spelled out because the pointers are of different widget classes and a
    // plain braced list could not deduce a common one.
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_TypeControl, m_JoinStyleControl, m_EndStyleFirstControl, m_EndStyleLastControl, m_WidthSliderControl,
             m_WidthTextControl, m_WidthStepperControl, m_ColourControl, m_OpacitySliderControl, m_OpacityTextControl})
        control->setEnabled(enable);
    // An empty field means "mixed" just while the controls are enabled; disabled ones show no
    // placeholder, as there is no value to differ.
    const QString placeholder = enable ? PWNumberField::kMixedPlaceholder : QString();
    m_WidthTextControl->setPlaceholder(placeholder);
    m_OpacityTextControl->setPlaceholder(placeholder);
}

// Puts every control into its empty state. m_StrokeWidth keeps its last value, but both callers
// also disable the stepper that works from it.
void StrokePaletteController::clearControls()
{
    m_EnableStroke->setCheckState(Qt::Unchecked);
    for (QComboBox* popUp : {m_TypeControl, m_JoinStyleControl, m_EndStyleFirstControl, m_EndStyleLastControl})
        popUp->setCurrentIndex(-1);
    placeSlider(*m_WidthSliderControl, m_WidthSliderControl->minimum());
    m_WidthTextControl->setStringValue(QString());
    m_OpacityTextControl->setStringValue(QString());
    m_ColourControl->setColour(QColor(Qt::white));
    placeSlider(*m_OpacitySliderControl, m_OpacitySliderControl->minimum());
}

// Decides from the selection, not from the switch, whose own state the click has already changed.
// If all the graphics have a stroke it is removed, if none has it is added, and if they differ all
// of them get one.
void StrokePaletteController::changeEnableStroke()
{
    // The slots are public and can be called before the palette has been opened; this makes the
    // controls they read. The other slots begin the same way.
    makePaletteBodyIfNeeded();
    // Checked before the selection is read, since the new state is worked out from the selected
    // graphics.
    if (!hasSelectedGraphics())
        return;
    bool hasStroke = false;
    const bool agree = GraphicStyleAccessor::getHasStroke(currentPC()->getSelectionManager(), hasStroke);
    sendGraphicCommand<GraphicOp_SetHasStroke>(agree ? !hasStroke : true);
}

void StrokePaletteController::changeType()
{
    makePaletteBodyIfNeeded();
    // The index is sent as the style's code. With no item shown it is -1, which is no code, so
    // nothing is sent; the join and end slots below follow the same rule.
    if (const int index = m_TypeControl->currentIndex(); index >= 0)
        sendGraphicCommand<GraphicOp_SetStrokeType>(index);
}

void StrokePaletteController::changeJoinStyle()
{
    makePaletteBodyIfNeeded();
    if (const int index = m_JoinStyleControl->currentIndex(); index >= 0)
        sendGraphicCommand<GraphicOp_SetJoinStyle>(index);
}

void StrokePaletteController::changeFirstEndStyle()
{
    makePaletteBodyIfNeeded();
    // One code carries the whole end, whether a plain cap, a blob or an arrow, so a single command
    // is enough for each end.
    if (const int index = m_EndStyleFirstControl->currentIndex(); index >= 0)
        sendGraphicCommand<GraphicOp_SetFirstCombinedEndStyle>(index);
}

void StrokePaletteController::changeLastEndStyle()
{
    makePaletteBodyIfNeeded();
    if (const int index = m_EndStyleLastControl->currentIndex(); index >= 0)
        sendGraphicCommand<GraphicOp_SetLastCombinedEndStyle>(index);
}

void StrokePaletteController::changeWidthSlider()
{
    makePaletteBodyIfNeeded();
    // The position has no meaning as a width until it is mapped through the field's format, the
    // same one used to place the slider when loading.
    const float points = logSliderValue(*m_WidthSliderControl, m_WidthTextControl->formatter());
    sendGraphicCommand<GraphicOp_SetStrokeWidth>(millimetresFromPoints(points));
}

void StrokePaletteController::changeWidthText()
{
    makePaletteBodyIfNeeded();
    // Remembered as well as sent, so that the next step starts from the typed width: after typing
    // 3, a step up of 0.5 leads to 3.5.
    m_StrokeWidth = static_cast<float>(m_WidthTextControl->floatValue());
    sendGraphicCommand<GraphicOp_SetStrokeWidth>(millimetresFromPoints(m_StrokeWidth));
}

void StrokePaletteController::changeWidthStepper()
{
    makePaletteBodyIfNeeded();
    // Steps from m_StrokeWidth instead of the field's text, which may be empty while the widths
    // differ. The resulting width is then sent to the whole selection, so differing graphics end
    // up with the same one.
    setStepperFloatValue(m_StrokeWidth, *m_WidthTextControl, *m_WidthStepperControl);
    sendGraphicCommand<GraphicOp_SetStrokeWidth>(millimetresFromPoints(m_StrokeWidth));
}

void StrokePaletteController::changeColour()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetStrokeColour>(engineColourFromWellColour(m_ColourControl->colour()));
}

void StrokePaletteController::changeOpacitySlider()
{
    makePaletteBodyIfNeeded();
    sendOpacity(m_OpacitySliderControl->value());
}

void StrokePaletteController::changeOpacityText()
{
    makePaletteBodyIfNeeded();
    sendOpacity(m_OpacityTextControl->intValue());
}

// Shared by the opacity slider and field. Negative values are raised to 0 before the cast, because
// -1 as an unsigned 32-bit number would be 4294967295. The upper end is not limited here; the
// slider's range and the field's format set it at 100.
void StrokePaletteController::sendOpacity(int percent)
{
    sendGraphicCommand<GraphicOp_SetStrokeAlpha>(alphaFromPercent(static_cast<uint32_t>(std::max(percent, 0))));
}

} // namespace Q7_NS
