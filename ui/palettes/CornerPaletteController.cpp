/*
 * Shows the corner decoration of the selected graphics and turns a control change into a command
 * sent through sendGraphicCommand. Values travel two ways: loadGraphicsControlValues reads the
 * selection through GraphicStyleAccessor into the controls and the m_CurrentCached members, and
 * the change handlers combine a control's new state with those cached units, size and angle bits.
 * The handlers therefore need the caches to match the present selection. The controls are created
 * on first need, so the public handlers call makePaletteBodyIfNeeded before they touch one. Exact
 * sizes are kept in millimetres and only converted to the working unit for the text field.
 */
#include "ui/palettes/CornerPaletteController.h"

#include "ui/palettes/PaletteControls.h"

#include "ui/widgets/InterfaceImage.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/PWTriStateSwitch.h"
#include "ui/widgets/UnitTables.h"

#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/selection/q7_graphic_style_accessor.h"
#include "core_engine/shapes/q7_corner_settings.h"
#include "core_engine/shapes/q7_filleter_set.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace Q7_NS {

using namespace PaletteControls;

namespace {

// The controls' object names, by which tests and accessibility tools find them.
constexpr const char* kEnableCorners = "m_EnableCorners";
// The index is the fillet type that a click sends, so this order, that of kCornerImages and that
// of the names in typeName must change together.
constexpr std::array<const char*, 8> kCornerButtons = {
    "m_RadiusCornerButton", "m_ScoopCornerButton", "m_ChamferCornerButton", "m_NotchCornerButton",
    "m_TwistCornerButton",  "m_EarCornerButton",   "m_KnotCornerButton",    "m_SwirlCornerButton",
};
constexpr std::array<const char*, 8> kCornerImages = {
    "corner-radius", "corner-scoop", "corner-chamfer", "corner-notch",
    "corner-twist",  "corner-ear",   "corner-knot",    "corner-swirl",
};
constexpr const char* kRoundCornerName = "m_RoundCornerName";
constexpr const char* kStraightCornerName = "m_StraightCornerName";
constexpr const char* kLoopCornerName = "m_LoopCornerName";
constexpr const char* kSmoothSlider = "m_SmoothSlider";
constexpr const char* kUnitTypeChooser = "m_UnitTypeChooser";
// Loading passes the document's size unit straight in as an index here, so the order has to follow
// the values of PWCornerPercent and PWCornerExact.
constexpr std::array<const char*, 2> kUnitSegments = {"m_UnitTypeChooserPercent", "m_UnitTypeChooserExact"};
constexpr const char* kFilletSizeText = "m_FilletSizeText";
constexpr const char* kFilletSizeSlider = "m_FilletSizeSlider";
constexpr const char* kEnableMatchAllToSmallest = "m_EnableMatchAllToSmallest";
// The index is the bit number in the angle range mask: the obtuse button at index 2 stands for
// mask 4. The images and the tips in makeBody use the same order.
constexpr std::array<const char*, 6> kAngleButtons = {
    "m_AcuteAngleButton",           "m_90AngleButton",  "m_ObtuseAngleButton",
    "m_ReflexLessThan270AngleButton", "m_270AngleButton", "m_ReflexGreaterThan270AngleButton",
};
constexpr std::array<const char*, 6> kAngleImages = {
    "angle-acute", "angle-90", "angle-obtuse", "angle-reflex-below-270", "angle-270", "angle-reflex-above-270",
};

constexpr int kBodyWidth = 260;
// Smoothing is a percentage of the corners a cut makes.
constexpr int kSmoothingMaximum = 100;
// The per cent field takes the largest size any corner type allows; the display lowers it to
// the current type's own largest.
constexpr double kPercentFieldMaximum = 1000.0;
// A slider value this close to its start stands for no size at all.
constexpr float kZeroSliderValue = 1e-6F;

// Returns the untranslated source text; the macro only marks it for the translation tools, so
// callers pass the result through tr(). The at() call throws for a type outside 0 to 7, which is
// why setFilletTypeSelected replaces unknown types before it asks.
const char* typeName(int type)
{
    static constexpr std::array<const char*, 8> names = {
        QT_TRANSLATE_NOOP("Q7_NS::CornerPaletteController", "Radius"),
        QT_TRANSLATE_NOOP("Q7_NS::CornerPaletteController", "Scoop"),
        QT_TRANSLATE_NOOP("Q7_NS::CornerPaletteController", "Chamfer"),
        QT_TRANSLATE_NOOP("Q7_NS::CornerPaletteController", "Notch"),
        QT_TRANSLATE_NOOP("Q7_NS::CornerPaletteController", "Twist"),
        QT_TRANSLATE_NOOP("Q7_NS::CornerPaletteController", "Ear"),
        QT_TRANSLATE_NOOP("Q7_NS::CornerPaletteController", "Knot"),
        QT_TRANSLATE_NOOP("Q7_NS::CornerPaletteController", "Swirl"),
    };
    return names.at(static_cast<std::size_t>(type));
}

// Being checkable, the button has already flipped its state when clicked is emitted;
// angleSelectorButtonClicked depends on that.
QToolButton* toggleButton(const char* name, const char* image, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setIcon(InterfaceImage::named(QString::fromUtf8(image)).icon());
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tip);
    return button;
}

// Made without text: the group labels get theirs from setFilletTypeSelected or clearControls,
// because the text depends on the chosen type.
QLabel* label(const char* name, QWidget* parent)
{
    auto* result = new QLabel(parent);
    result->setObjectName(QString::fromUtf8(name));
    result->setAlignment(Qt::AlignHCenter);
    return result;
}

QSlider* slider(const char* name, int maximum, QWidget* parent)
{
    auto* result = new QSlider(Qt::Horizontal, parent);
    result->setObjectName(QString::fromUtf8(name));
    result->setRange(0, maximum);
    return result;
}

// The limit belongs to the type, so it has to be fetched again whenever the type changes. It
// bounds both the displayed size and the slider scale in per cent mode.
double maxPercentSize(int type)
{
    return static_cast<double>(PWFilleterSet::instance().getFilleter(type).maxPercentSize());
}

} // namespace

/// The palette's body and its controls, each kept as it is made.
struct CornerPaletteController::Made {
    // The only owning member. The raw pointers beside it refer to widgets made under the body's
    // parent widget and must not be deleted through this struct.
    std::unique_ptr<PWBackgroundView> body;
    PWTriStateSwitch* enableCorners = nullptr;
    QLabel* roundCornerName = nullptr;
    QLabel* straightCornerName = nullptr;
    QLabel* loopCornerName = nullptr;
    QSlider* smoothSlider = nullptr;
    QWidget* unitTypeChooser = nullptr;
    PWNumberField* filletSizeText = nullptr;
    QSlider* filletSizeSlider = nullptr;
    PWTriStateSwitch* enableMatchAllToSmallest = nullptr;
    std::array<QToolButton*, 8> cornerButtons{};
    std::array<QToolButton*, 2> unitSegments{};
    std::array<QToolButton*, 6> angleButtons{};
};

/// The palette's body: the switch; the eight types in their three groups under their labels;
/// smoothing; size units, size and match; the six angle ranges.
CornerPaletteController::Made CornerPaletteController::makeBody()
{
    Made made;
    PaletteBody body(2, 4);
    QGridLayout* grid = &body.grid();
    QWidget* parent = body.parent();
    int row = 0;

    made.enableCorners = new PWTriStateSwitch(tr("Decorate Corners"), parent);
    made.enableCorners->setObjectName(QString::fromUtf8(kEnableCorners));
    grid->addWidget(made.enableCorners, row++, 0, 1, 8);

    // The grid has eight columns, one for each type button, and the labels span their groups:
    // columns 0 and 1 for Radius and Scoop, 2 and 3 for Chamfer and Notch, 4 to 7 for the four
    // loops.
    grid->addWidget(made.roundCornerName = label(kRoundCornerName, parent), row, 0, 1, 2);
    grid->addWidget(made.straightCornerName = label(kStraightCornerName, parent), row, 2, 1, 2);
    grid->addWidget(made.loopCornerName = label(kLoopCornerName, parent), row, 4, 1, 4);
    ++row;
    for (int type = 0; type < 8; ++type) {
        const auto i = static_cast<std::size_t>(type);
        grid->addWidget(made.cornerButtons[i] = toggleButton(kCornerButtons[i], kCornerImages[i], tr(typeName(type)), parent),
                        row, type, Qt::AlignHCenter);
    }
    ++row;

    grid->addWidget(new QLabel(tr("Smoothing"), parent), row, 0, 1, 3);
    grid->addWidget(made.smoothSlider = slider(kSmoothSlider, kSmoothingMaximum, parent), row++, 3, 1, 5);

    grid->addWidget(new QLabel(tr("Size"), parent), row, 0, 1, 3);
    // Both segments are children of this widget, so enabling or disabling it is enough to switch
    // them together.
    auto* chooser = made.unitTypeChooser = new QWidget(parent);
    chooser->setObjectName(QString::fromUtf8(kUnitTypeChooser));
    auto* segments = new QHBoxLayout(chooser);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    const std::array<QString, 2> titles = {tr("Per Cent"),
                                           tr("Exact")};
    for (std::size_t segment = 0; segment < kUnitSegments.size(); ++segment) {
        auto* button = made.unitSegments[segment] = new QToolButton(chooser);
        button->setObjectName(QString::fromUtf8(kUnitSegments[segment]));
        button->setText(titles[segment]);
        // There is no button group here, so Qt does not make the two segments exclusive;
        // selectUnitSegment does it after a click.
        button->setCheckable(true);
        segments->addWidget(button);
    }
    grid->addWidget(chooser, row++, 3, 1, 5);

    auto* size = made.filletSizeText = new PWNumberField(parent);
    size->setObjectName(QString::fromUtf8(kFilletSizeText));
    size->setHasStepper(true);
    // Starts blank; enableSubControls puts in the mixed placeholder once there is something that
    // can be mixed.
    size->setPlaceholder(QString());
    grid->addWidget(size, row, 0, 1, 4);
    grid->addWidget(made.filletSizeSlider = slider(kFilletSizeSlider, kSizeSliderSteps, parent), row++, 4, 1, 4);

    auto* match = made.enableMatchAllToSmallest = new PWTriStateSwitch(tr("Match All to Smallest"), parent);
    match->setObjectName(QString::fromUtf8(kEnableMatchAllToSmallest));
    grid->addWidget(match, row++, 0, 1, 8);

    grid->addWidget(new QLabel(tr("Apply to Angles"), parent), row++, 0, 1, 8);
    const std::array<QString, 6> angleTips = {
        tr("Acute"),          tr("90°"),
        tr("Obtuse"),         tr("Reflex below 270°"),
        tr("270°"),           tr("Reflex above 270°"),
    };
    for (std::size_t bit = 0; bit < kAngleButtons.size(); ++bit)
        grid->addWidget(made.angleButtons[bit] = toggleButton(kAngleButtons[bit], kAngleImages[bit], angleTips[bit], parent), row,
                        static_cast<int>(bit), Qt::AlignHCenter);

    made.body = body.finish(kBodyWidth);
    return made;
}

CornerPaletteController::CornerPaletteController(QObject* parent)
    : GraphicPaletteController(MadeOnFirstNeed{}, parent)
{
    // Called here and not left to the base constructor, where a virtual call would not yet reach
    // this class's overrides.
    finishGraphicSetUp(tr(kTitle), kOpenStateDefault);
}

// Builds the controls, keeps their pointers, connects them and then prepares the formats.
// Ownership of the body goes to the caller, while the members stay plain pointers into it.
std::unique_ptr<PWBackgroundView> CornerPaletteController::makePaletteBody()
{
    Made made = makeBody();
    m_EnableCorners = made.enableCorners;
    m_CornerButtons = made.cornerButtons;
    m_RoundCornerName = made.roundCornerName;
    m_StraightCornerName = made.straightCornerName;
    m_LoopCornerName = made.loopCornerName;
    m_SmoothSlider = made.smoothSlider;
    m_UnitTypeChooser = made.unitTypeChooser;
    m_UnitSegments = made.unitSegments;
    m_FilletSizeText = made.filletSizeText;
    // The stepper is part of the field, so this pointer is good for as long as the field is.
    m_FilletSizeStepper = &m_FilletSizeText->stepper();
    m_FilletSizeSlider = made.filletSizeSlider;
    m_EnableMatchAllToSmallest = made.enableMatchAllToSmallest;
    m_AngleButtons = made.angleButtons;

    // Set once, since per cent does not depend on the working unit; setupFormatters rebuilds only
    // the exact format.
    m_PercentSizeFormatter = numberFormat(0.0, kPercentFieldMaximum, 1, QStringLiteral(" %"));

    // The clicked signal is emitted for the user's clicks and not for setChecked or setCheckState,
    // so loading values into the buttons sends no commands.
    connect(m_EnableCorners, &QCheckBox::clicked, this, &CornerPaletteController::changeEnableFillets);
    for (std::size_t i = 0; i < m_CornerButtons.size(); ++i)
        connect(m_CornerButtons[i], &QToolButton::clicked, this,
                [this, type = static_cast<int>(i)] { filletButtonClicked(type); });
    for (std::size_t i = 0; i < m_UnitSegments.size(); ++i)
        connect(m_UnitSegments[i], &QToolButton::clicked, this, [this, segment = static_cast<int>(i)] {
            // Must come before the handler, which asks for the first checked segment. With Per
            // Cent selected, a click on Exact leaves both checked for a moment, and the handler
            // would read 0 instead of 1.
            selectUnitSegment(segment);
            changeSizeUnitsSegControl();
        });
    connect(m_FilletSizeText, &PWNumberField::valueCommitted, this, &CornerPaletteController::changeSizeTextControl);
    connect(m_FilletSizeText, &PWNumberField::stepRequested, this, &CornerPaletteController::changeSizeStepper);
    // A drag is one change, sent when the knob is let go; keys and clicks beside the knob send
    // each step. Loading moves the sliders with their signals blocked.
    for (QSlider* slider : {m_SmoothSlider, m_FilletSizeSlider}) {
        // Picks the handler while the loop still knows which slider it has; the lambda below keeps
        // the member pointer by value.
        const auto change = slider == m_SmoothSlider ? &CornerPaletteController::changeFilletSmoothSlider
                                                     : &CornerPaletteController::changeSizeSlider;
        onSliderCommand(*slider, this, [this, change] { (this->*change)(); });
    }
    connect(m_EnableMatchAllToSmallest, &QCheckBox::clicked, this,
            &CornerPaletteController::changeMatchAllToSmallestButton);
    for (std::size_t i = 0; i < m_AngleButtons.size(); ++i)
        connect(m_AngleButtons[i], &QToolButton::clicked, this,
                [this, bit = static_cast<int>(i)] { angleSelectorButtonClicked(bit); });

    // The units come first because setupFormatters reads them.
    m_CurrentCachedUnits = currentWorkingUnits();
    setupFormatters();
    // A member of a local object is not moved implicitly on return, and a unique_ptr cannot be
    // copied, so the move has to be written out.
    return std::move(made.body);
}

CornerPaletteController::~CornerPaletteController() = default;

// Reads everything again instead of patching single controls, so the cached size, units and angle
// bits stay in step with what is shown.
void CornerPaletteController::receivePCSelectionShapeChanged()
{
    reloadSelectedGraphics();
}

// The order matters: the format is built from the new units, and the reload then gives that format
// to the field and converts the size. The stored sizes are in millimetres and do not change.
void CornerPaletteController::receiveUnitChange()
{
    m_CurrentCachedUnits = currentWorkingUnits();
    setupFormatters();
    reloadSelectedGraphics();
}

// Only prepares the exact format, with bounds given in millimetres. The field receives it in
// loadGraphicsControlValues, and only when the size units are exact.
void CornerPaletteController::setupFormatters()
{
    setupUnitNumberFormatter(m_ExactSizeFormatter, static_cast<unsigned>(m_CurrentCachedUnits),
                             static_cast<float>(kMaximumExactSize), 0.0F);
}

// Returns the first checked segment, or -1 when the selection mixes units and none is checked. The
// body is made first because the segment pointers are null until then.
int CornerPaletteController::selectedUnitSegment() const
{
    makePaletteBodyIfNeeded();
    for (std::size_t segment = 0; segment < m_UnitSegments.size(); ++segment)
        if (m_UnitSegments[segment]->isChecked())
            return static_cast<int>(segment);
    return -1;
}

// An index that matches no segment, such as -1 for mixed units, unchecks both.
void CornerPaletteController::selectUnitSegment(int segment)
{
    for (std::size_t i = 0; i < m_UnitSegments.size(); ++i)
        m_UnitSegments[i]->setChecked(static_cast<int>(i) == segment);
}

void CornerPaletteController::setSizeSliderPosition(double size, double upperBound)
{
    // Blocks the slider's signals until the function returns; otherwise moving the knob to show a
    // value could be taken for a change by the user and sent back as a command.
    const QSignalBlocker quiet(*m_FilletSizeSlider);
    setLogSliderPositionInRange(*m_FilletSizeSlider, static_cast<float>(size), static_cast<float>(upperBound), 0.0F);
}

// Later steps use the results of earlier ones: the type decides whether smoothing applies and sets
// the per cent limit, and the units choose the field's format and the slider's upper bound. The
// caches filled on the way are what the size and angle handlers work from.
void CornerPaletteController::loadGraphicsControlValues()
{
    const SelectionManager_IF& selection = currentPC()->getSelectionManager();
    namespace Accessor = GraphicStyleAccessor;

    bool hasFillets = false;
    const bool filletsAgree = Accessor::getHasFillets(selection, hasFillets);
    // Both a selection without decoration and one that is only partly decorated end here, before
    // any cache is touched.
    if (!filletsAgree || !hasFillets) {
        clearControls();
        enableSubControls(false);
        // Has to follow clearControls, which unchecks the switch and would wipe out the mixed
        // state.
        if (!filletsAgree)
            m_EnableCorners->setMixed();
        return;
    }
    m_EnableCorners->setCheckState(Qt::Checked);

    // The accessor's result is not checked, so for differing types the palette shows whatever it
    // left in this variable, starting from the radius.
    int type = PWCornerRadius;
    Accessor::getFilletType(selection, type);
    setFilletTypeSelected(type);

    // Only the two straight types take smoothing. For the others the slider is off and stands at
    // 0.
    const bool smoothable = type == PWCornerChamfer || type == PWCornerNotch;
    m_SmoothSlider->setEnabled(smoothable);
    int smoothing = 0;
    if (smoothable)
        Accessor::getSmoothing(selection, smoothing);
    placeSlider(*m_SmoothSlider, smoothable ? smoothing : 0);

    int units = PWCornerPercent;
    const bool unitsAgree = Accessor::getSizeUnits(selection, units);
    // Kept even when the graphics disagree: no segment is checked then, but the format, the slider
    // scale and the size handlers still need one unit to work in.
    m_CurrentCachedSizeUnits = units;
    selectUnitSegment(unitsAgree ? units : -1);
    // Narrows what enableSubControls allowed, as matching is offered for exact sizes only.
    m_EnableMatchAllToSmallest->setEnabled(m_CurrentCachedSizeUnits == PWCornerExact);

    double size = 0.0;
    const bool sizesAgree = Accessor::getFilletSize(selection, size);
    m_CurrentCachedSize = size;
    m_CurrentCachedMaxPercentSize = maxPercentSize(type);

    const bool exact = m_CurrentCachedSizeUnits == PWCornerExact;
    double shown = 0.0;
    if (exact) {
        m_FilletSizeText->setFormatter(m_ExactSizeFormatter);
        // The cache stays in millimetres and only the shown number is converted: in a unit of 10
        // mm, a cached 25 shows as 2.5.
        shown = millimetresToUnits(m_CurrentCachedSize, static_cast<unsigned>(m_CurrentCachedUnits));
    } else {
        m_FilletSizeText->setFormatter(m_PercentSizeFormatter);
        // Limits the cached and shown size only; the graphics keep theirs until a command is sent.
        // If a type allows 100 and the graphic holds 150, the field shows 100 and the arrows step
        // from there.
        if (m_CurrentCachedSize > m_CurrentCachedMaxPercentSize)
            m_CurrentCachedSize = m_CurrentCachedMaxPercentSize;
        shown = m_CurrentCachedSize;
    }
    // Equal numbers in different units are not equal sizes, so both must agree before a number is
    // shown.
    showIfShared(*m_FilletSizeText, unitsAgree && sizesAgree, shown);

    // The logarithmic scale has no place for zero, so a size of nothing goes straight to position
    // 0. changeSizeSlider makes the same exception on the way back.
    if (std::fabs(static_cast<float>(shown)) < kZeroSliderValue)
        placeSlider(*m_FilletSizeSlider, static_cast<int>(shown));
    else
        setSizeSliderPosition(m_CurrentCachedSize, exact ? kMaximumExactSize : m_CurrentCachedMaxPercentSize);

    bool match = false;
    if (Accessor::getMatchSmallest(selection, match))
        m_EnableMatchAllToSmallest->setCheckState(match ? Qt::Checked : Qt::Unchecked);
    else
        m_EnableMatchAllToSmallest->setMixed();

    // Starts from no ranges, so if the accessor writes nothing, all six buttons end up unchecked.
    int ranges = 0;
    Accessor::getFilletAngleRange(selection, ranges);
    m_CurrentCachedApplyToAngleRange = static_cast<uint32_t>(ranges);
    // Bit n of the mask is button n: a mask of 5 has bits 0 and 2 set and checks Acute and Obtuse.
    for (std::size_t bit = 0; bit < m_AngleButtons.size(); ++bit)
        m_AngleButtons[bit]->setChecked((m_CurrentCachedApplyToAngleRange & (1U << bit)) != 0);
}

// The label of the chosen type's group takes the type's name and the other two show their group
// names: for Notch they read Rounds, Notch and Loops.
void CornerPaletteController::setFilletTypeSelected(int type)
{
    for (QToolButton* button : m_CornerButtons)
        button->setChecked(false);
    // An unknown type shows as the radius, the type the filleters fall back on.
    const bool known = type >= PWCornerRadius && type <= PWCornerSwirl;
    const int chosen = known ? type : PWCornerRadius;
    const bool round = chosen == PWCornerRadius || chosen == PWCornerScoop;
    const bool straight = chosen == PWCornerChamfer || chosen == PWCornerNotch;
    m_RoundCornerName->setText(round ? tr(typeName(chosen)) : tr("Rounds"));
    m_StraightCornerName->setText(straight ? tr(typeName(chosen)) : tr("Straights"));
    // The loops are whatever is neither round nor straight, so this test needs no list of its own.
    m_LoopCornerName->setText(!round && !straight ? tr(typeName(chosen)) : tr("Loops"));
    m_CornerButtons[static_cast<std::size_t>(chosen)]->setChecked(true);
}

// Enabling leaves the values to loadGraphicsControlValues; disabling also clears them, so nothing
// of the last selection stays on show.
void CornerPaletteController::enableGraphicsControls(bool enable)
{
    m_EnableCorners->setEnabled(enable);
    enableSubControls(enable);
    if (!enable)
        clearControls();
}

void CornerPaletteController::enableSubControls(bool enable)
{
    for (QToolButton* button : m_CornerButtons)
        button->setEnabled(enable);
    // Whether smoothing applies depends on the type; loading decides it when enabling.
    if (!enable)
        m_SmoothSlider->setEnabled(false);
    m_UnitTypeChooser->setEnabled(enable);
    m_FilletSizeText->setEnabled(enable);
    // An enabled field without a number means differing sizes and shows the mixed sign, while a
    // disabled one stays blank.
    m_FilletSizeText->setPlaceholder(enable ? PWNumberField::kMixedPlaceholder : QString());
    m_FilletSizeSlider->setEnabled(enable);
    m_EnableMatchAllToSmallest->setEnabled(enable);
    for (QToolButton* button : m_AngleButtons)
        button->setEnabled(enable);
}

// Leaves the caches alone and sends no commands, since none of these setters emits clicked.
void CornerPaletteController::clearControls()
{
    m_EnableCorners->setCheckState(Qt::Unchecked);
    for (QToolButton* button : m_CornerButtons)
        button->setChecked(false);
    m_RoundCornerName->setText(tr("Rounds"));
    m_StraightCornerName->setText(tr("Straights"));
    m_LoopCornerName->setText(tr("Loops"));
    placeSlider(*m_SmoothSlider, m_SmoothSlider->minimum());
    placeSlider(*m_FilletSizeSlider, m_FilletSizeSlider->minimum());
    m_EnableMatchAllToSmallest->setCheckState(Qt::Unchecked);
    for (QToolButton* button : m_AngleButtons)
        button->setChecked(false);
}

// Asks the selection instead of the switch, whose own state after a click on a mixed mark says
// little. If all graphics agree, their state is inverted; if they differ, all get decorated
// corners.
void CornerPaletteController::changeEnableFillets()
{
    makePaletteBodyIfNeeded();
    if (!hasSelectedGraphics())
        return;
    bool common = false;
    const bool agree = GraphicStyleAccessor::getHasFillets(currentPC()->getSelectionManager(), common);
    sendGraphicCommand<GraphicOp_SetHasFillets>(agree ? !common : true);
}

// Does not recheck the type buttons itself; setFilletTypeSelected does that when the values are
// next loaded.
void CornerPaletteController::filletButtonClicked(int type)
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetFilletType>(type);
}

// The slider's whole number from 0 to 100 is the percentage itself and needs no conversion.
void CornerPaletteController::changeFilletSmoothSlider()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetFilletSmoothing>(m_SmoothSlider->value());
}

// Sends the unit alone and converts no size here. Anything but segment 0 counts as exact.
void CornerPaletteController::changeSizeUnitsSegControl()
{
    makePaletteBodyIfNeeded();
    sendGraphicCommand<GraphicOp_SetSizeUnits>(selectedUnitSegment() != 0 ? PWCornerExact : PWCornerPercent);
}

void CornerPaletteController::changeSizeTextControl()
{
    makePaletteBodyIfNeeded();
    auto value = static_cast<float>(m_FilletSizeText->floatValue());
    // The lower limit is applied before the conversion, and zero is the same in either unit.
    if (value < 0.0F)
        value = 0.0F;
    // The field holds the working unit while the command takes millimetres; a percentage goes
    // through unchanged.
    if (m_CurrentCachedSizeUnits == PWCornerExact)
        value = static_cast<float>(unitsToMillimetres(value, static_cast<unsigned>(m_CurrentCachedUnits)));
    sendGraphicCommand<GraphicOp_SetFilletSize>(value);
}

// Steps from the cached size and not from the text. An exact size is converted first, so that the
// step is taken in the unit the user sees, and comes back in millimetres.
void CornerPaletteController::changeSizeStepper()
{
    makePaletteBodyIfNeeded();
    float size = 0.0F;
    if (m_CurrentCachedSizeUnits == PWCornerExact) {
        const unsigned units = static_cast<unsigned>(m_CurrentCachedUnits);
        const auto shown = static_cast<float>(millimetresToUnits(m_CurrentCachedSize, units));
        size = stepUnitValueToMillimetres(m_ExactSizeFormatter, *m_FilletSizeStepper, units, shown);
    } else {
        // The fraction is dropped before stepping, so 12.7 per cent steps from 12. The helper then
        // changes this variable in place.
        auto whole = static_cast<int>(m_CurrentCachedSize);
        setStepperIntValue(whole, *m_FilletSizeText, *m_FilletSizeStepper);
        size = static_cast<float>(whole);
    }
    sendGraphicCommand<GraphicOp_SetFilletSize>(size);
}

// The reverse of setSizeSliderPosition. Both must use the same upper bound, or the knob would jump
// when the values are loaded again.
void CornerPaletteController::changeSizeSlider()
{
    makePaletteBodyIfNeeded();
    const auto position = static_cast<float>(m_FilletSizeSlider->value());
    float size = position;
    // The slider moves in whole positions, so only position 0 falls below the limit, and it sends
    // a size of 0.
    if (std::fabs(position) >= kZeroSliderValue) {
        const double upper =
            m_CurrentCachedSizeUnits == PWCornerExact ? kMaximumExactSize : m_CurrentCachedMaxPercentSize;
        size = logSliderValueInRange(*m_FilletSizeSlider, static_cast<float>(upper), 0.0F);
    }
    sendGraphicCommand<GraphicOp_SetFilletSize>(size);
}

void CornerPaletteController::changeMatchAllToSmallestButton()
{
    makePaletteBodyIfNeeded();
    // Read after the click has changed the switch; a mixed state counts as on.
    sendGraphicCommand<GraphicOp_SetMatchSmallest>(m_EnableMatchAllToSmallest->checkState() != Qt::Unchecked);
}

void CornerPaletteController::angleSelectorButtonClicked(int bit)
{
    makePaletteBodyIfNeeded();
    // This is a public slot, and a bit outside the array would break both the shift and the
    // lookup.
    if (bit < 0 || bit >= static_cast<int>(m_AngleButtons.size()))
        return;
    const uint32_t mask = 1U << bit;
    // Changes one bit of the cached mask and keeps the others. From mask 5, switching 90° on adds
    // bit 1 and sends 7, while switching Acute off removes bit 0 and sends 4.
    const uint32_t ranges = m_AngleButtons[static_cast<std::size_t>(bit)]->isChecked()
                                ? m_CurrentCachedApplyToAngleRange | mask
                                : m_CurrentCachedApplyToAngleRange & ~mask;
    sendGraphicCommand<GraphicOp_SetFilletAngleRange>(ranges);
}

} // namespace Q7_NS
