/*
 * Builds the inspector body for the character style of the selected text, shows that style in its
 * controls and turns the user's edits into commands on the current document. The body is made on
 * first need, so methods that touch controls mostly begin by asking for it. A change of selection
 * first enables or disables the controls and then loads them from the context's style accessor; an
 * edit runs the other way, from a control's signal through a change method to a command. Loading
 * also stores size, tracking and stretch in members from which the steppers later start. The three
 * small widgets at the top add what Qt's own lack here: a two-part switch that can stand
 * unselected, a three-state button and a slider that keeps a fractional value.
 */
#include "ui/palettes/CharactersPaletteController.h"

#include "ui/palettes/PaletteControls.h"

#include "ui/palettes/PaletteColours.h"
#include "ui/services/FontMenus.h"
#include "ui/widgets/InterfaceImage.h"
#include "ui/widgets/InterfaceUtilities.h"
#include "ui/widgets/PWColourWell.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/PWTriStateSwitch.h"
#include "ui/widgets/QCPopover.h"
#include "ui/widgets/UnitTables.h"

#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_style_accessor.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

namespace Q7_NS {

using namespace PaletteControls;

// ---- PWSegmentedControl ----

PWSegmentedControl::PWSegmentedControl(const QString& first, const QString& second, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QString titles[2] = {first, second};
    for (int segment = 0; segment < 2; ++segment) {
        auto* button = new QToolButton(this);
        button->setText(titles[segment]);
        button->setCheckable(true);
        // Exclusivity is off because Qt refuses to uncheck the checked button of an exclusive
        // group, and setSelectedSegment(-1) has to uncheck both. Keeping a single segment selected
        // is therefore the work of clickSegment.
        button->setAutoExclusive(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(button);
        m_Segments[segment] = button;
        // The signal clicked comes from a click and not from setChecked, so setSelectedSegment can
        // be called while loading without any segmentClicked going out.
        connect(button, &QToolButton::clicked, this, [this, segment] { clickSegment(segment); });
    }
}

PWSegmentedControl::~PWSegmentedControl() = default;

// Gives 0 or 1 for the checked segment and -1 when neither is checked, which is how the control
// stands after clearControls.
int PWSegmentedControl::selectedSegment() const
{
    for (int segment = 0; segment < 2; ++segment)
        if (m_Segments[segment]->isChecked())
            return segment;
    return -1;
}

// Any number other than 0 and 1 unchecks both buttons; clearControls passes -1 for that.
void PWSegmentedControl::setSelectedSegment(int segment)
{
    for (int at = 0; at < 2; ++at)
        m_Segments[at]->setChecked(at == segment);
}

// By the time this runs the button has already toggled itself, so a click on the selected segment
// has just unchecked it; selecting it again here puts that right.
void PWSegmentedControl::clickSegment(int segment)
{
    if (segment < 0 || segment > 1 || !isEnabled())
        return;
    // A click selects its segment; it never leaves both unselected.
    setSelectedSegment(segment);
    // Sent after the buttons are set, because the listener changeTextSelectionMode reads
    // selectedSegment() instead of the argument. A click on the segment that was already selected
    // is reported too.
    emit segmentClicked(segment);
}

// ---- PWEffectButton ----

PWEffectButton::PWEffectButton(int tag, QWidget* parent) : QToolButton(parent), m_Tag(tag)
{
    // Being checkable makes Qt call nextCheckState on a click. The tag passed in picks both the
    // command in changeTextEffect and the image in effectImage.
    setCheckable(true);
    setAutoRaise(true);
    setIconSize(QSize(20, 20));
}

PWEffectButton::~PWEffectButton() = default;

// Any value other than kOn and kMixed is taken as kOff, so m_State always holds one of the three.
void PWEffectButton::setState(int state)
{
    m_State = state == kOn ? kOn : state == kMixed ? kMixed : kOff;
    showState();
}

// This image is drawn in the off state only; on and mixed share the alternate image, which is why
// loadEffect changes the alternate name when it goes from one to the other.
void PWEffectButton::setImageName(const QString& name)
{
    m_Image = name;
    showState();
}

void PWEffectButton::setAlternateImageName(const QString& name)
{
    m_AlternateImage = name;
    showState();
}

// Qt calls this on a click before it emits clicked, so a slot of clicked already reads the new
// state. Off and mixed both become on, and on becomes off: a click on the button of a partly bold
// selection therefore asks for bold everywhere, and a second click takes it away.
void PWEffectButton::nextCheckState()
{
    m_State = m_State == kOn ? kOff : kOn;
    showState();
}

void PWEffectButton::showState()
{
    // The three states are folded into Qt's two-valued checked flag, with mixed looking pressed.
    // Signals are held back so that drawing a state is not heard as a toggle.
    const QSignalBlocker quiet(this);
    setChecked(m_State != kOff);
    setIcon(InterfaceImage::named(m_State == kOff ? m_Image : m_AlternateImage).icon());
}

// ---- PWFloatSlider ----

PWFloatSlider::PWFloatSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

PWFloatSlider::~PWFloatSlider() = default;

// QSlider holds whole numbers only, so the limits are stored as steps of 1 / kStepsPerUnit,
// rounded to the nearest step. Set the range before a value, since setFloatValue clamps to it.
void PWFloatSlider::setFloatRange(double minimum, double maximum)
{
    setRange(static_cast<int>(std::lround(minimum * kStepsPerUnit)), static_cast<int>(std::lround(maximum * kStepsPerUnit)));
}

// Without the exact value, a number that lies between two steps would come back rounded after
// merely being shown. The test is on the position alone: a knob moved away and brought back to the
// same step gives the exact value again.
double PWFloatSlider::floatValue() const
{
    // A value set in code stands until the knob leaves the position it was given.
    return value() == m_ExactPosition ? m_Exact : static_cast<double>(value()) / kStepsPerUnit;
}

void PWFloatSlider::setFloatValue(double value)
{
    // NaN and infinity leave the slider as it is. They can arrive from loadStretch, where the
    // logarithm of a factor of zero is minus infinity, and std::lround has no defined result for
    // them.
    if (!std::isfinite(value))
        return;
    const double bounded = std::clamp(value, static_cast<double>(minimum()) / kStepsPerUnit,
                                      static_cast<double>(maximum()) / kStepsPerUnit);
    // Both members are written before setValue, because setValue emits valueChanged at once and a
    // slot reading floatValue() must already find the new number.
    m_Exact = bounded;
    m_ExactPosition = static_cast<int>(std::lround(bounded * kStepsPerUnit));
    setValue(m_ExactPosition);
}

// ---- the palette ----

namespace {

// Stands for a value that differs within the selection: as the placeholder of an empty number
// field and as the title of item 0 in the size pop-up.
constexpr const char* kMixedText = "<mult>";
constexpr const char* kMultipleFonts = "<Multiple Fonts>";
constexpr int kBodyWidth = 260;
constexpr int kSliderWidth = 48;
constexpr int kWellWidth = 52;
// The size pop-up: item 0 the current size, item 1 a separator, then the sizes.
constexpr int kFirstSizeItem = 2;
// Every load turns each stretch factor into a slider position in decades: 10 % to 1000 %.
constexpr double kStretchDecades = 1.0;

// The order has to follow the numeric order of the tags from kBoldTag to kOutlineTag, because
// effectImage uses the distance from kBoldTag as the index. A new effect needs its name at the
// matching place.
const char* const kEffectNames[] = {"bold", "italic", "underline", "strikethrough", "subscript", "superscript", "outline"};

QString effectImage(int tag, const char* variant)
{
    // A tag outside the range from italic to outline falls back to index 0, so the array is never
    // read out of bounds and bold itself takes this path. The variant is empty for off, "_d" for
    // on and "_mult" for mixed: the bold tag with "_d" gives "bold_button_char_d_20x20".
    const int index = tag >= CharactersPaletteController::kItalicTag && tag <= CharactersPaletteController::kOutlineTag
                          ? tag - CharactersPaletteController::kBoldTag
                          : 0;
    return QStringLiteral("%1_button_char%2_20x20").arg(QString::fromUtf8(kEffectNames[index]), QString::fromUtf8(variant));
}

/// A named field in the format; the palette gives it its placeholder when it enables the controls.
PWNumberField* narrowField(const char* name, const PWNumberFormatter& format, bool withStepper, QWidget* parent)
{
    PWNumberField* field = formattedField(name, format, withStepper, parent);
    // Narrow fields leave the sliders beside them room to move, yet hold a value of three whole
    // digits, its fraction and its unit.
    field->setFixedWidth(92);
    return field;
}

// Positions are whole numbers. For most sliders made here they are the shown unit itself, such as
// per cent or degrees; the font size slider uses them as places on a logarithmic scale instead.
QSlider* slider(int minimum, int maximum, QWidget* parent)
{
    auto* result = new QSlider(Qt::Horizontal, parent);
    result->setRange(minimum, maximum);
    result->setMinimumWidth(kSliderWidth);
    return result;
}

void placeFloatSlider(PWFloatSlider& slider, double value)
{
    // With the signals held back, placing the knob for a loaded value cannot be taken for a drag
    // and sent to the document as a change.
    const QSignalBlocker quiet(&slider);
    slider.setFloatValue(value);
}

// The format supplies the scale, so the position must be read back with the same field's
// formatter, as changeFontSizeSlider does; with another one, knob and value would disagree.
void placeLogSlider(QSlider& slider, const PWNumberFormatter& format, float value)
{
    const QSignalBlocker quiet(&slider);
    setLogSliderPosition(slider, format, value);
}

/// Widens the pop-up's list so that every font's name shows whole in its own face, which is
/// larger than the panel's text: the list would otherwise be as narrow as the palette and cut
/// the longer names in the middle. The width is measured in the panel's own face, bold and at
/// the items' size, with a margin for wider faces, so that opening the list never loads every
/// font of the system just to measure it.
void showWholeFontNames(QComboBox& popUp)
{
    QFont probe = popUp.font();
    probe.setBold(true);
    int widest = 0;
    for (int index = 0; index < popUp.count(); ++index) {
        // Only the font items were given a FontRole by fillFontPopUp; information lines and
        // separators have none and do not influence the probe's size, though their text is
        // measured below.
        const QVariant face = popUp.itemData(index, Qt::FontRole);
        if (face.isValid())
            probe.setPointSizeF(std::max(probe.pointSizeF(), face.value<QFont>().pointSizeF()));
    }
    const QFontMetrics metrics(probe);
    for (int index = 0; index < popUp.count(); ++index)
        widest = std::max(widest, metrics.horizontalAdvance(popUp.itemText(index)));
    // Wide faces run a little beyond the probe; the check mark and the scroll bar need room.
    const int padding = metrics.height() * 2;
    // The multiplication comes first because 7 / 6 in whole numbers would be 1 and the margin
    // would vanish. A widest name of 240 with a text height of 20 gives 240 * 7 / 6 + 40 = 320.
    popUp.view()->setMinimumWidth(widest * 7 / 6 + padding);
}

/// The menu copied into a font pop-up: font items titled by their font's display name; the
/// menu's information lines as disabled items and its separators as separators.
void fillFontPopUp(QComboBox& popUp, std::unique_ptr<QMenu> menu)
{
    // Clearing and adding items moves the current index several times; none of these moves should
    // reach a listener. The menu is owned here and gone on return, so whatever the pop-up needs is
    // copied into its items.
    const QSignalBlocker quiet(&popUp);
    popUp.clear();
    if (menu) {
        // The cast holds only for pop-ups that were given a QStandardItemModel, as makeFontRows
        // does. The model is needed because QComboBox itself has no call that disables a single
        // item.
        auto* model = static_cast<QStandardItemModel*>(popUp.model());
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                popUp.insertSeparator(popUp.count());
                continue;
            }
            // This property is what tells a font item from an information line; the action's own
            // text is not used for fonts, since changeFontPopup looks the font up by its display
            // name.
            const QVariant displayName = action->property("fontDisplayName");
            if (displayName.isValid()) {
                popUp.addItem(displayName.toString(), action->data());
                popUp.setItemData(popUp.count() - 1, action->font(), Qt::FontRole);
            } else {
                popUp.addItem(action->text(), action->data());
                // Disabled, so that the user cannot pick an information line and have its text
                // looked up as a font.
                model->item(popUp.count() - 1)->setEnabled(false);
            }
        }
    }
    // QComboBox selects the first item by itself when items are added to an empty list. Taking
    // that back leaves no font chosen until selectTitle finds the selection's font.
    popUp.setCurrentIndex(-1);
    showWholeFontNames(popUp);
}

// Gives null when no menus are installed or when they are of another type; the callers then leave
// the font pop-ups empty.
FontMenus* fontMenus()
{
    return dynamic_cast<FontMenus*>(FontPlatformSeam::installed().menus.get());
}

// A title that is not in the list gives -1 and so clears the choice, as happens for a font that is
// missing from the recent ones.
void selectTitle(QComboBox& popUp, const QString& title)
{
    selectItemQuietly(popUp, popUp.findText(title, Qt::MatchExactly));
}

/// An effect button for the selection's state of its effect: on, mixed or off, each with its image.
void loadEffect(PWEffectButton& button, TextStyleAccessor::AttributeState state, bool on)
{
    // Mixed is decided by the accessor's state alone, whatever the flag says; the flag counts only
    // for a single value. Every other case, including a state that is neither single nor mixed,
    // shows as off. A half bold selection thus gets kMixed and "bold_button_char_mult_20x20".
    if (state == TextStyleAccessor::kSingleValue && on) {
        button.setState(PWEffectButton::kOn);
        button.setAlternateImageName(effectImage(button.tag(), "_d"));
    } else if (state == TextStyleAccessor::kMixedValues) {
        button.setState(PWEffectButton::kMixed);
        button.setAlternateImageName(effectImage(button.tag(), "_mult"));
    } else {
        button.setState(PWEffectButton::kOff);
        button.setImageName(effectImage(button.tag(), ""));
    }
}

/// The report on the selection's fonts for a face about to be applied; when some or none of
/// them has it, the report's message is shown beside the button that asked.
int reportFaceAvailability(int (*report)(const std::set<const Font_IF*>&, bool, QString&),
                           const TextStyleAccessor* styles, bool state, QWidget& button)
{
    // Without an accessor the report is asked about an empty set of fonts. The popover appears
    // only for a result of 0 or 1 that comes with a message; a higher result stays silent. The
    // result goes back to changeTextEffect, which gives up on 0.
    QString message;
    const int result = report(styles ? styles->getFonts() : std::set<const Font_IF*>(), state, message);
    if (result <= 1 && !message.isEmpty())
        showAlertPopover(message, &button, PopoverEdge::Top);
    return result;
}

/// The palette's body with the grid its controls are laid out in, row by row: mode; fonts; size;
/// effects; colour and opacity; tracking; stretch; shadow; overrides.
std::unique_ptr<PWBackgroundView> makeCharactersPaletteBody()
{
    auto body = std::make_unique<PWBackgroundView>();
    auto* grid = bodyGrid(*body);
    // The fourth column holds the sliders of the rows, so the sliders take whatever width the
    // labels and fields leave over.
    grid->setColumnStretch(3, 1);
    // The height is provisional: makePaletteBody sets the real one from the size hint once the
    // rows exist.
    body->resize(kBodyWidth, 10);
    return body;
}

// Sets the object name, by which Qt can find the widget among the body's children, and hands the
// widget back in its own type so that making, naming and storing fit in one expression.
template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

} // namespace

// No control exists when this begins; the members that point to controls may be used only after
// makePaletteBody has filled them.
CharactersPaletteController::CharactersPaletteController(QObject* parent)
    : AppManPaletteController(MadeOnFirstNeed{}, parent)
{
    setPaletteTitle(tr(kTitle));
    setOpenStateDefault(kOpenStateDefault);
    // Has to come after setOpenStateDefault, since the state is read under the key set there.
    restoreOpenState();
}

// Every control is made as a child of the body or of a holder within it, so the controls live as
// long as the body does and the members pointing to them do not own them. The caller takes over
// the body itself.
std::unique_ptr<PWBackgroundView> CharactersPaletteController::makePaletteBody()
{
    std::unique_ptr<PWBackgroundView> made = makeCharactersPaletteBody();
    PWBackgroundView* body = made.get();
    // The cast relies on bodyGrid having installed a grid layout on the body.
    auto* grid = static_cast<QGridLayout*>(body->layout());
    int row = 0;

    m_TextSelectionMode =
        named(new PWSegmentedControl(tr("Characters"), tr("Paragraphs"), body), "m_TextSelectionMode");
    grid->addWidget(m_TextSelectionMode, row++, 0, 1, 4);

    // The three methods share the row counter, which each moves on past its own rows. The font
    // rows must come first, because makeStyleRows reads the maximum width of the size pop-up made
    // there.
    makeFontRows(body, *grid, row);
    makeStyleRows(body, *grid, row);
    makeShadowRows(body, *grid, row);
    // Done after the last row, when the size hint covers all of them; the width stays fixed
    // whatever the rows ask for.
    body->resize(kBodyWidth, body->sizeHint().height());

    // Needs every control to exist, and so stands after the three row methods.
    connectControls();

    // From here on the calls enter makePaletteBodyIfNeeded again although the body has not been
    // returned yet, so that method must count a body in the making as made, or this would recurse.
    // They also use nearly every control, so nothing may be left unset by now.
    m_FontSizePopupControl->setCurrentIndex(0);
    fillAvailableFontsPopUp();
    fillRecentFontsPopUp();
    // Begins disabled and empty; syncPaletteBody brings in the selection's values when there is
    // one.
    enableTextControls(false);
    return made;
}

// The base step ends in processPCChange, which here only handles the lack of a context. The
// selection has to be loaded separately, or a body made while text is selected would stay empty
// until the next change of selection.
void CharactersPaletteController::syncPaletteBody()
{
    AppManPaletteController::syncPaletteBody();
    receivePCSelectionChanged();
}

void CharactersPaletteController::makeFontRows(QWidget* body, QGridLayout& grid, int& row)
{
    // Each launcher lies over its pop-up and shows the chosen font's name; a click opens the
    // pop-up beneath it.
    const auto fontRow = [&](const QString& label, QComboBox*& popUp, QPushButton*& launcher, const char* popUpName,
                             const char* launcherName) {
        auto* holder = new QWidget(body);
        auto* stack = new QStackedLayout(holder);
        // StackAll keeps both widgets visible at once; making the launcher current raises it above
        // the pop-up, which then serves only to open its list in the right place.
        stack->setStackingMode(QStackedLayout::StackAll);
        popUp = named(new QComboBox(holder), popUpName);
        // Gives the pop-up the model type to which fillFontPopUp casts.
        popUp->setModel(new QStandardItemModel(popUp));
        launcher = named(new QPushButton(holder), launcherName);
        launcher->setStyleSheet(QStringLiteral("text-align: left; padding-left: 6px;"));
        stack->addWidget(popUp);
        stack->addWidget(launcher);
        stack->setCurrentWidget(launcher);
        QComboBox* target = popUp;
        connect(launcher, &QPushButton::clicked, target, [target] { target->showPopup(); });
        // The signal activated reports a choice by the user, even of the item already current, and
        // is not sent when code sets the index. Loading a font title therefore sends no font
        // command. Both pop-ups share the one slot, which is told the sender.
        connect(popUp, &QComboBox::activated, this, [this, target] { changeFontPopup(*target); });
        grid.addWidget(new QLabel(label, body), row, 0);
        grid.addWidget(holder, row++, 1, 1, 3);
    };
    fontRow(tr("Font"), m_FontPopupControl, m_FontPopupLauncherButton, "m_FontPopupControl", "m_FontPopupLauncherButton");
    fontRow(tr("Recent"), m_FontRecentsPopupControl, m_FontRecentsPopupLauncherButton, "m_FontRecentsPopupControl",
            "m_FontRecentsPopupLauncherButton");

    // Sizes in points: at least a tenth (a field value below one point is taken as 12 pt).
    m_FontSizeTextControl = narrowField("m_FontSizeTextControl", numberFormat(0.1, 1296.0, 1, tr(" pt")), true, body);
    // The stepper belongs to the field; the member is a shortcut for enabling it and for reading
    // it in changeFontSizeStepper.
    m_FontSizeStepperControl = &m_FontSizeTextControl->stepper();
    m_FontSizePopupControl = named(new QComboBox(body), "m_FontSizePopupControl");
    m_FontSizePopupControl->setMaximumWidth(60);
    // Item 0 begins empty and is retitled by each load with the selection's size. Together with
    // the separator it makes the list of sizes begin at kFirstSizeItem, on which
    // changeFontSizePopup relies.
    m_FontSizePopupControl->addItem(QString());
    m_FontSizePopupControl->insertSeparator(1);
    for (uint32_t size : FontManagerImpl::instance().getStandardSizes())
        m_FontSizePopupControl->addItem(QString::number(size));
    // 0 to 1000 are positions and not points: they are converted through the logarithmic helpers
    // with the size field's format, which gives small sizes a finer travel than large ones.
    m_FontSizeSliderControl = named(slider(0, 1000, body), "m_FontSizeSliderControl");
    grid.addWidget(new QLabel(tr("Size"), body), row, 0);
    grid.addWidget(m_FontSizeTextControl, row, 1);
    grid.addWidget(m_FontSizePopupControl, row, 2);
    grid.addWidget(m_FontSizeSliderControl, row++, 3);
}

void CharactersPaletteController::makeStyleRows(QWidget* body, QGridLayout& grid, int& row)
{
    auto* effects = new QWidget(body);
    auto* effectRow = new QHBoxLayout(effects);
    effectRow->setContentsMargins(0, 0, 0, 0);
    effectRow->setSpacing(2);
    // Makes one button with its images for off and on and connects it. The slot gets the button
    // itself, so one method serves all effects by tag.
    const auto effect = [&](int tag, const char* name) {
        auto* button = named(new PWEffectButton(tag, effects), name);
        button->setImageName(effectImage(tag, ""));
        button->setAlternateImageName(effectImage(tag, "_d"));
        effectRow->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, button] { changeTextEffect(*button); });
        return button;
    };
    m_BoldButton = effect(kBoldTag, "m_BoldButton");
    m_ItalicButton = effect(kItalicTag, "m_ItalicButton");
    m_UnderlineButton = effect(kUnderlineTag, "m_UnderlineButton");
    m_StrikethroughButton = effect(kStrikethroughTag, "m_StrikethroughButton");
    // The order of these calls sets only the order on screen, where superscript comes before
    // subscript; the tags and kEffectNames are not affected by it.
    m_SuperscriptButton = effect(kSuperscriptTag, "m_SuperscriptButton");
    m_SubscriptButton = effect(kSubscriptTag, "m_SubscriptButton");
    m_OutlineButton = effect(kOutlineTag, "m_OutlineButton");
    effectRow->addStretch();
    grid.addWidget(effects, row++, 0, 1, 4);

    m_TextColourControl = named(new PWColourWell(body), "m_TextColourControl");
    m_TextColourControl->setMaximumWidth(kWellWidth);
    m_OpacityTextControl = narrowField("m_OpacityTextControl", numberFormat(0.0, 100.0, 0, tr(" %")), false, body);
    // The opacity stands in the size pop-up's column: as wide as the pop-up, which is room for
    // "100 %", so that the column does not push the grid past the palette's width.
    m_OpacityTextControl->setFixedWidth(m_FontSizePopupControl->maximumWidth());
    m_OpacitySliderControl = named(slider(0, 100, body), "m_OpacitySliderControl");
    grid.addWidget(new QLabel(tr("Colour"), body), row, 0);
    grid.addWidget(m_TextColourControl, row, 1);
    grid.addWidget(m_OpacityTextControl, row, 2);
    grid.addWidget(m_OpacitySliderControl, row++, 3);

    // The field reaches to 500 while the slider stops at 200, for finer movement over the common
    // values. A tracking of 350 shows as 350 in the field with the knob at its right end, and
    // dragging the knob can only give values from -100 to 200.
    m_TrackingTextControl = narrowField("m_TrackingTextControl", numberFormat(-100.0, 500.0, 1, tr(" %")), true, body);
    m_TrackingStepperControl = &m_TrackingTextControl->stepper();
    m_TrackingSliderControl = named(slider(-100, 200, body), "m_TrackingSliderControl");
    grid.addWidget(new QLabel(tr("Tracking"), body), row, 0);
    grid.addWidget(m_TrackingTextControl, row, 1, 1, 2);
    grid.addWidget(m_TrackingSliderControl, row++, 3);

    // Field and slider show the same stretch on different scales: the field in per cent, the
    // slider as a power of ten. Position -1 is 10 %, 0 is 100 % and 1 is 1000 %, so halving and
    // doubling lie equally far from the middle.
    const auto stretchRow = [&](const QString& label, PWNumberField*& field, PWStepper*& stepper, PWFloatSlider*& bar,
                                const char* fieldName, const char* sliderName) {
        field = narrowField(fieldName, numberFormat(10.0, 1000.0, 1, tr(" %")), true, body);
        stepper = &field->stepper();
        bar = named(new PWFloatSlider(body), sliderName);
        bar->setFloatRange(-kStretchDecades, kStretchDecades);
        bar->setMinimumWidth(kSliderWidth);
        grid.addWidget(new QLabel(label, body), row, 0);
        grid.addWidget(field, row, 1, 1, 2);
        grid.addWidget(bar, row++, 3);
    };
    stretchRow(tr("Width"), m_HStretchTextControl, m_HStretchStepperControl, m_HStretchSliderControl,
               "m_HStretchTextControl", "m_HStretchSliderControl");
    stretchRow(tr("Height"), m_VStretchTextControl, m_VStretchStepperControl, m_VStretchSliderControl,
               "m_VStretchTextControl", "m_VStretchSliderControl");
}

void CharactersPaletteController::makeShadowRows(QWidget* body, QGridLayout& grid, int& row)
{
    // The controls work in degrees, points, a plain number for the blur and per cent. The style
    // keeps the angle in radians, the offset in millimetres and the opacity as a fraction, so
    // loadTextControlValues and the change methods convert in opposite directions and must be
    // altered together.
    m_HasShadowControl = named(new PWTriStateSwitch(tr("Shadow"), body), "m_HasShadowControl");
    m_ShadowColourControl = named(new PWColourWell(body), "m_ShadowColourControl");
    m_ShadowColourControl->setMaximumWidth(kWellWidth);
    grid.addWidget(m_HasShadowControl, row, 0, 1, 2);
    grid.addWidget(m_ShadowColourControl, row++, 2);
    // The sliders move in whole units, while the offset and blur fields also take one decimal; a
    // fraction can be entered only by typing.
    const auto shadowRow = [&](const QString& label, PWNumberField* field, QSlider* bar) {
        grid.addWidget(new QLabel(label, body), row, 0);
        grid.addWidget(field, row, 1, 1, 2);
        grid.addWidget(bar, row++, 3);
    };
    m_ShadowAngleTextControl = narrowField("m_ShadowAngleTextControl", numberFormat(0.0, 360.0, 0, tr(" \u00B0")), false, body);
    m_ShadowAngleSliderControl = named(slider(0, 360, body), "m_ShadowAngleSliderControl");
    shadowRow(tr("Angle"), m_ShadowAngleTextControl, m_ShadowAngleSliderControl);
    m_ShadowOffsetTextControl = narrowField("m_ShadowOffsetTextControl", numberFormat(0.0, 100.0, 1, tr(" pt")), false, body);
    m_ShadowOffsetSliderControl = named(slider(0, 100, body), "m_ShadowOffsetSliderControl");
    shadowRow(tr("Offset"), m_ShadowOffsetTextControl, m_ShadowOffsetSliderControl);
    m_ShadowBlurTextControl = narrowField("m_ShadowBlurTextControl", numberFormat(0.0, 100.0, 1, QString()), false, body);
    m_ShadowBlurSliderControl = named(slider(0, 100, body), "m_ShadowBlurSliderControl");
    shadowRow(tr("Blur"), m_ShadowBlurTextControl, m_ShadowBlurSliderControl);
    m_ShadowOpacityTextControl = narrowField("m_ShadowOpacityTextControl", numberFormat(0.0, 100.0, 0, tr(" %")), false, body);
    m_ShadowOpacitySliderControl = named(slider(0, 100, body), "m_ShadowOpacitySliderControl");
    shadowRow(tr("Opacity"), m_ShadowOpacityTextControl, m_ShadowOpacitySliderControl);

    m_RemoveOverridesButton = named(new QPushButton(tr("Remove Overrides"), body), "m_RemoveOverridesButton");
    grid.addWidget(m_RemoveOverridesButton, row++, 0, 1, 4);
}

// To be run once for each body, since a second run would connect the controls twice and send every
// command twice. Number fields have two paths: valueCommitted for a typed value and, where there
// is a stepper, stepRequested for a step from the stored value.
void CharactersPaletteController::connectControls()
{
    connect(m_TextSelectionMode, &PWSegmentedControl::segmentClicked, this,
            &CharactersPaletteController::changeTextSelectionMode);
    connect(m_FontSizeTextControl, &PWNumberField::valueCommitted, this, &CharactersPaletteController::changeFontSizeText);
    connect(m_FontSizeTextControl, &PWNumberField::stepRequested, this, &CharactersPaletteController::changeFontSizeStepper);
    connect(m_FontSizePopupControl, &QComboBox::activated, this, &CharactersPaletteController::changeFontSizePopup);
    onSliderCommand(*m_FontSizeSliderControl, this, [this] { changeFontSizeSlider(); });
    connect(m_TextColourControl, &PWColourWell::colourChosen, this, &CharactersPaletteController::changeTextColour);
    connect(m_OpacityTextControl, &PWNumberField::valueCommitted, this, &CharactersPaletteController::changeOpacityText);
    onSliderCommand(*m_OpacitySliderControl, this, [this] { changeOpacitySlider(); });
    connect(m_TrackingTextControl, &PWNumberField::valueCommitted, this, &CharactersPaletteController::changeTrackingText);
    connect(m_TrackingTextControl, &PWNumberField::stepRequested, this, &CharactersPaletteController::changeTrackingStepper);
    onSliderCommand(*m_TrackingSliderControl, this, [this] { changeTrackingSlider(); });
    connect(m_HStretchTextControl, &PWNumberField::valueCommitted, this, &CharactersPaletteController::changeHStretchText);
    connect(m_HStretchTextControl, &PWNumberField::stepRequested, this, &CharactersPaletteController::changeHStretchStepper);
    onSliderCommand(*m_HStretchSliderControl, this, [this] { changeHStretchSlider(); });
    connect(m_VStretchTextControl, &PWNumberField::valueCommitted, this, &CharactersPaletteController::changeVStretchText);
    connect(m_VStretchTextControl, &PWNumberField::stepRequested, this, &CharactersPaletteController::changeVStretchStepper);
    onSliderCommand(*m_VStretchSliderControl, this, [this] { changeVStretchSlider(); });
    // The slot does not use the box's new check state; changeHasShadowButton works the wanted
    // state out from the style.
    connect(m_HasShadowControl, &QCheckBox::clicked, this, &CharactersPaletteController::changeHasShadowButton);
    connect(m_ShadowColourControl, &PWColourWell::colourChosen, this, &CharactersPaletteController::changeShadowColour);
    connect(m_ShadowAngleTextControl, &PWNumberField::valueCommitted, this,
            &CharactersPaletteController::changeShadowAngleText);
    onSliderCommand(*m_ShadowAngleSliderControl, this, [this] { changeShadowAngleSlider(); });
    connect(m_ShadowOffsetTextControl, &PWNumberField::valueCommitted, this,
            &CharactersPaletteController::changeShadowOffsetText);
    onSliderCommand(*m_ShadowOffsetSliderControl, this, [this] { changeShadowOffsetSlider(); });
    connect(m_ShadowBlurTextControl, &PWNumberField::valueCommitted, this, &CharactersPaletteController::changeShadowBlurText);
    onSliderCommand(*m_ShadowBlurSliderControl, this, [this] { changeShadowBlurSlider(); });
    connect(m_ShadowOpacityTextControl, &PWNumberField::valueCommitted, this,
            &CharactersPaletteController::changeShadowOpacityText);
    onSliderCommand(*m_ShadowOpacitySliderControl, this, [this] { changeShadowOpacitySlider(); });
    connect(m_RemoveOverridesButton, &QPushButton::clicked, this, &CharactersPaletteController::changeRemoveOverrides);
}

CharactersPaletteController::~CharactersPaletteController() = default;

// ---- the selection ----

DocPresentationContext* CharactersPaletteController::textContext() const
{
    // Null both without a context and when the context is of another kind, so callers need a
    // single test.
    return hasCurrentPC() ? dynamic_cast<DocPresentationContext*>(currentPC()) : nullptr;
}

// The accessor is reached through the context, which can change at any time; ask for it anew at
// each use instead of keeping the pointer.
TextStyleAccessor* CharactersPaletteController::summary() const
{
    DocPresentationContext* context = textContext();
    return context ? &context->getTextStyleAccessor() : nullptr;
}

// A bare insertion point counts too: one cursor of either kind is enough. Whether characters are
// actually selected is asked with hasNonEmptyTextRange.
bool CharactersPaletteController::hasTextSelection() const
{
    if (!hasCurrentPC())
        return false;
    const SelectionManager_IF& selection = currentPC()->getSelectionManager();
    return selection.getTextCursor() != nullptr || selection.getSecondTextCursor() != nullptr;
}

bool CharactersPaletteController::hasNonEmptyTextRange() const
{
    if (!hasCurrentPC())
        return false;
    const SelectionManager_IF& selection = currentPC()->getSelectionManager();
    const FlowCursor* first = selection.getTextCursor();
    const FlowCursor* second = selection.getSecondTextCursor();
    // Two cursors at the same place are an insertion point and give false, as does a first cursor
    // alone. A second cursor without a first counts as a range.
    return second != nullptr && (first == nullptr || !(*first == *second));
}

// Handles only the loss of the context. With a context there is nothing to do yet, since the
// values are loaded by receivePCSelectionChanged.
void CharactersPaletteController::processPCChange()
{
    if (!hasCurrentPC())
        enableTextControls(false);
}

void CharactersPaletteController::receivePCSelectionChanged()
{
    // Without a context processPCChange has already emptied the controls.
    if (!hasCurrentPC())
        return;
    // Only a document window's context carries a text selection with its style summary.
    if (!hasTextSelection() || textContext() == nullptr) {
        enableTextControls(false);
        return;
    }
    // The order matters: enabling switches the shadow's controls on along with the rest, and
    // loading then switches them off again if the text has no shadow or a mixed one. The other way
    // round they would end up enabled for a shadow that is not there.
    enableTextControls(true);
    loadTextControlValues();
}

// ---- enabling, clearing and loading ----

void CharactersPaletteController::enableTextControls(bool on)
{
    makePaletteBodyIfNeeded();
    // Two conditions give three states. With on false, the controls are disabled and emptied. With
    // on true but only an insertion point, they stay disabled yet are loaded with the style at
    // that point. With a range of text, they can also be used.
    const bool e = on && hasNonEmptyTextRange();
    const QString placeholder = on ? tr(kMixedText) : QString();

    for (QWidget* control : std::initializer_list<QWidget*>{
             m_TextSelectionMode, m_FontPopupControl, m_FontRecentsPopupControl, m_FontPopupLauncherButton,
             m_FontRecentsPopupLauncherButton, m_FontSizePopupControl, m_FontSizeTextControl, m_FontSizeStepperControl,
             m_FontSizeSliderControl})
        control->setEnabled(e);
    m_FontSizeTextControl->setPlaceholder(placeholder);
    for (PWEffectButton* button : {m_BoldButton, m_ItalicButton, m_UnderlineButton, m_StrikethroughButton,
                                   m_SuperscriptButton, m_SubscriptButton, m_OutlineButton}) {
        button->setEnabled(e);
        // For disabled controls the button falls back to its plain off look. When there is an
        // insertion point, the load that follows sets the state again, so an effect can show there
        // on a disabled button.
        if (!e) {
            button->setImageName(effectImage(button->tag(), ""));
            button->setState(PWEffectButton::kOff);
        }
    }

    for (QWidget* control : std::initializer_list<QWidget*>{
             m_TextColourControl, m_OpacityTextControl, m_OpacitySliderControl, m_TrackingTextControl,
             m_TrackingSliderControl, m_TrackingStepperControl, m_HStretchTextControl, m_HStretchSliderControl,
             m_HStretchStepperControl, m_VStretchTextControl, m_VStretchSliderControl, m_VStretchStepperControl,
             m_HasShadowControl})
        control->setEnabled(e);
    for (PWNumberField* field : {m_OpacityTextControl, m_TrackingTextControl, m_HStretchTextControl, m_VStretchTextControl})
        field->setPlaceholder(placeholder);
    // Only a first setting: loadTextControlValues narrows it once it knows the shadow's state.
    enableShadowSubControls(e);

    const TextStyleAccessor* styles = summary();
    // Whether there are overrides is asked here and not during loading, so the button follows
    // changes only when this method runs.
    m_RemoveOverridesButton->setEnabled(e && styles != nullptr && styles->hasOverrides());

    // Values are cleared only when there is no text selection; an insertion point keeps its
    // controls ready for the load.
    if (!on)
        clearControls();
}

// Leaves the shadow switch itself alone, because the user needs it to turn a shadow on while the
// controls below it are disabled. The placeholder goes with the enabling, so that a missing shadow
// shows empty fields and not a mixed value.
void CharactersPaletteController::enableShadowSubControls(bool enable)
{
    makePaletteBodyIfNeeded();
    m_ShadowColourControl->setEnabled(enable);
    const QString placeholder = enable ? tr(kMixedText) : QString();
    for (PWNumberField* field :
         {m_ShadowAngleTextControl, m_ShadowOffsetTextControl, m_ShadowBlurTextControl, m_ShadowOpacityTextControl}) {
        field->setEnabled(enable);
        field->setPlaceholder(placeholder);
    }
    for (QSlider* bar : {m_ShadowAngleSliderControl, m_ShadowOffsetSliderControl, m_ShadowBlurSliderControl,
                         m_ShadowOpacitySliderControl})
        bar->setEnabled(enable);
}

void CharactersPaletteController::clearShadowSubControls()
{
    makePaletteBodyIfNeeded();
    // The switch is cleared as well, so a caller that wants it mixed must call setMixed after this
    // method, as loadTextControlValues does.
    m_HasShadowControl->setCheckState(Qt::Unchecked);
    m_ShadowColourControl->setColour(Qt::white);
    for (QSlider* bar : {m_ShadowAngleSliderControl, m_ShadowOffsetSliderControl, m_ShadowBlurSliderControl,
                         m_ShadowOpacitySliderControl})
        placeSliderRounded(*bar, 0.0);
    for (PWNumberField* field :
         {m_ShadowAngleTextControl, m_ShadowOffsetTextControl, m_ShadowBlurTextControl, m_ShadowOpacityTextControl})
        field->setStringValue(QString());
}

void CharactersPaletteController::clearControls()
{
    makePaletteBodyIfNeeded();
    // -1 selects neither segment, since without a text selection neither mode applies.
    m_TextSelectionMode->setSelectedSegment(-1);
    for (QComboBox* popUp : {m_FontPopupControl, m_FontRecentsPopupControl, m_FontSizePopupControl})
        selectItemQuietly(*popUp, -1);
    m_FontPopupLauncherButton->setText(QString());
    m_FontRecentsPopupLauncherButton->setText(QString());
    for (PWNumberField* field :
         {m_FontSizeTextControl, m_OpacityTextControl, m_TrackingTextControl, m_HStretchTextControl, m_VStretchTextControl})
        field->setStringValue(QString());
    // The knobs go to the left end, not to a neutral value: tracking stands at -100, not 0. The
    // minimum is in the slider's own whole steps, which is right for the two stretch sliders as
    // well. The stored size, tracking and stretch keep their last values.
    for (QSlider* bar : std::initializer_list<QSlider*>{m_FontSizeSliderControl, m_OpacitySliderControl,
                                                         m_TrackingSliderControl, m_HStretchSliderControl,
                                                         m_VStretchSliderControl})
        placeSliderRounded(*bar, bar->minimum());
    m_TextColourControl->setColour(Qt::white);
    clearShadowSubControls();
}

// Called while the body is made, unlike the recent fonts, which are filled again at every load.
void CharactersPaletteController::fillAvailableFontsPopUp()
{
    makePaletteBodyIfNeeded();
    FontMenus* menus = fontMenus();
    fillFontPopUp(*m_FontPopupControl, menus ? menus->fontMenu() : nullptr);
}

// Refilling drops the current choice, so a title has to be selected after this call and not before
// it.
void CharactersPaletteController::fillRecentFontsPopUp()
{
    makePaletteBodyIfNeeded();
    FontMenus* menus = fontMenus();
    fillFontPopUp(*m_FontRecentsPopupControl, menus ? menus->recentFontMenu() : nullptr);
}

// Both launchers get the same title, as they cover the pop-ups and are what the user sees. The
// body must exist already; this method does not ask for it.
void CharactersPaletteController::showFontTitle(const QString& title)
{
    m_FontPopupLauncherButton->setText(title);
    m_FontRecentsPopupLauncherButton->setText(title);
}

void CharactersPaletteController::loadTextControlValues()
{
    makePaletteBodyIfNeeded();
    TextStyleAccessor* styles = summary();
    // An accessor that cannot give a summary is treated like a missing selection: everything is
    // disabled and emptied.
    if (styles == nullptr || !styles->isValid()) {
        enableTextControls(false);
        return;
    }
    const auto single = [styles](uint16_t attribute) {
        return styles->getAttributeState(attribute) == TextStyleAccessor::kSingleValue;
    };
    // Where an attribute is mixed, the style still holds some value for it. The sliders are placed
    // by that value, while the fields are told through the accessor's state not to present it as
    // shared.
    const CSItemStyle& style = styles->getItemStyle();

    // An insertion point always shows the character mode, whatever mode the selection manager is
    // in.
    if (!hasNonEmptyTextRange())
        m_TextSelectionMode->setSelectedSegment(0);
    else
        m_TextSelectionMode->setSelectedSegment(
            currentPC()->getSelectionManager().getTextSelectionMode() == SelectionManager_IF::kParagraphMode ? 1 : 0);

    // Brings in fonts used since the last load. It has to precede selectTitle below, because the
    // refill leaves the pop-up without a choice.
    fillRecentFontsPopUp();

    // A single value can still come without a font, and the pointer is used on the next line; that
    // case is shown with the same title as several fonts.
    if (single(TextStyleAccessor::kFontFace) && style.font.font != nullptr) {
        const QString name = QString::fromStdString(style.font.font->getNames().displayName);
        selectTitle(*m_FontPopupControl, name);
        selectTitle(*m_FontRecentsPopupControl, name);
        showFontTitle(name);
    } else {
        for (QComboBox* popUp : {m_FontPopupControl, m_FontRecentsPopupControl})
            selectItemQuietly(*popUp, -1);
        showFontTitle(tr(kMultipleFonts));
    }

    // The style keeps the size in millimetres: about 4.233 mm gives 12 pt. The member is stored
    // for mixed sizes too and is then the size from which the stepper starts.
    m_FontSizeInPoints = static_cast<float>(style.font.base_size * kPointsPerMillimetre);
    placeLogSlider(*m_FontSizeSliderControl, m_FontSizeTextControl->formatter(), m_FontSizeInPoints);
    {
        const QSignalBlocker quiet(m_FontSizePopupControl);
        if (single(TextStyleAccessor::kFontSize)) {
            m_FontSizeTextControl->setFloatValue(m_FontSizeInPoints);
            m_FontSizePopupControl->setItemText(0, QString::asprintf("%.1f", static_cast<double>(m_FontSizeInPoints)));
        } else {
            m_FontSizeTextControl->setStringValue(QString());
            m_FontSizePopupControl->setItemText(0, tr(kMixedText));
        }
        // Returns the pop-up to item 0, so that it shows the selection's actual size instead of
        // the list item picked last.
        m_FontSizePopupControl->setCurrentIndex(0);
    }

    const Font_IF* font = style.font.font;
    const auto effect = [styles](PWEffectButton& button, uint16_t attribute, bool on) {
        loadEffect(button, styles->getAttributeState(attribute), on);
    };
    // Bold and italic are properties of the font face and not flags of the style, so without a
    // font both are off. The other effects come from the style itself.
    effect(*m_BoldButton, TextStyleAccessor::kBold, font != nullptr && font->isBold());
    effect(*m_ItalicButton, TextStyleAccessor::kItalic, font != nullptr && font->isItalic());
    effect(*m_UnderlineButton, TextStyleAccessor::kUnderline, style.underline);
    effect(*m_StrikethroughButton, TextStyleAccessor::kStrikethrough, style.strikethrough);
    effect(*m_SuperscriptButton, TextStyleAccessor::kSuperscript, style.font.sub_super_script == MarkupFont::Superscript);
    effect(*m_SubscriptButton, TextStyleAccessor::kSubscript, style.font.sub_super_script == MarkupFont::Subscript);
    effect(*m_OutlineButton, TextStyleAccessor::kOutline, style.outline);

    m_TextColourControl->setColour(wellColourFromEngineColour(style.colour));

    // The style holds a fraction and the controls show per cent: 0.5 becomes 50.
    m_OverallOpacity = static_cast<float>(style.overall_alpha * 100.0);
    placeSliderRounded(*m_OpacitySliderControl, m_OverallOpacity);
    showIfShared(*m_OpacityTextControl, single(TextStyleAccessor::kOpacity), m_OverallOpacity);

    m_Tracking = static_cast<float>(style.tracking);
    placeSliderRounded(*m_TrackingSliderControl, m_Tracking);
    showIfShared(*m_TrackingTextControl, single(TextStyleAccessor::kTracking), m_Tracking);

    // The slider takes the decimal logarithm of the factor and the field the factor in per cent: a
    // factor of 2 puts the knob at about 0.301 and shows 200, a factor of 0.5 puts it at about
    // -0.301 and shows 50.
    const auto loadStretch = [&](double factor, uint16_t attribute, PWFloatSlider& bar, PWNumberField& field,
                                 float& stored) {
        placeFloatSlider(bar, static_cast<float>(std::log10(factor)));
        stored = static_cast<float>(factor * 100.0);
        showIfShared(field, single(attribute), stored);
    };
    loadStretch(style.font.width_stretch, TextStyleAccessor::kHorizontalStretch, *m_HStretchSliderControl,
                *m_HStretchTextControl, m_HStretch);
    loadStretch(style.font.height_stretch, TextStyleAccessor::kVerticalStretch, *m_VStretchSliderControl,
                *m_VStretchTextControl, m_VStretch);

    // Three cases. In the mixed case the switch is set last, because clearing unchecks it. In both
    // this case and the one without a shadow, the details are emptied and disabled.
    if (!single(TextStyleAccessor::kShadow)) {
        clearShadowSubControls();
        m_HasShadowControl->setMixed();
        enableShadowSubControls(false);
    } else if (!style.has_shadow) {
        clearShadowSubControls();
        enableShadowSubControls(false);
    } else {
        // Nothing is enabled here, because enableTextControls has already done so if there is a
        // range; for an insertion point the values are shown in disabled controls.
        m_HasShadowControl->setCheckState(Qt::Checked);
        m_ShadowColourControl->setColour(wellColourFromEngineColour(style.shadow_colour));
        const auto show = [&](PWNumberField& field, uint16_t attribute, double value) {
            showIfShared(field, single(attribute), value);
        };
        const double angle = style.shadow_angle * kRadiansToDegrees;
        placeSliderRounded(*m_ShadowAngleSliderControl, angle);
        show(*m_ShadowAngleTextControl, TextStyleAccessor::kShadowAngle, angle);
        const double offset = style.shadow_offset * kPointsPerMillimetre;
        placeSliderRounded(*m_ShadowOffsetSliderControl, offset);
        show(*m_ShadowOffsetTextControl, TextStyleAccessor::kShadowOffset, offset);
        // The slider gets the blur without its fraction, the field the full number: 2.7 puts the
        // knob at 2 and shows 2.7.
        placeSliderRounded(*m_ShadowBlurSliderControl, std::trunc(style.shadow_blur));
        show(*m_ShadowBlurTextControl, TextStyleAccessor::kShadowBlur, static_cast<float>(style.shadow_blur));
        // The fraction of a per cent is dropped for the slider and the field alike: 0.456 shows as
        // 45.
        const double alpha = std::trunc(style.shadow_alpha * 100.0);
        placeSliderRounded(*m_ShadowOpacitySliderControl, alpha);
        show(*m_ShadowOpacityTextControl, TextStyleAccessor::kShadowOpacity, alpha);
    }
}

// ---- actions ----

template <class Styler, class Value>
void CharactersPaletteController::sendCharacterChange(const Value& value)
{
    // The cast brings each sender's number into the type the styler holds, so that the int from
    // the size pop-up and the float from the slider can both go to the same font size styler.
    sendToCurrentDocument(std::make_unique<SelectionCMD_ModifyText<Styler>>(static_cast<typename Styler::Value>(value)));
}

void CharactersPaletteController::changeFontPopup(QComboBox& sender)
{
    makePaletteBodyIfNeeded();
    // Serves both font pop-ups. The font is found by the item's title, which must therefore be
    // exactly the display name under which the font manager knows it.
    const QString title = sender.currentText();
    Font_IF* font = FontManagerImpl::instance().getFontByDisplayName(title.toStdString());
    // An unknown name is reported with its text and no command is sent, so the selection keeps its
    // font.
    if (font == nullptr) {
        tellUser(tr("Unable to locate Pagewick font from desktop font. Please report this problem.").toStdString(),
                 tr("Bad Display Name: \u2018%1\u2019").arg(title).toStdString());
        return;
    }
    sendCharacterChange<CSItemStylerFontFace>(font);
}

void CharactersPaletteController::changeFontSizeText()
{
    makePaletteBodyIfNeeded();
    double points = m_FontSizeTextControl->floatValue();
    // The test is negated on purpose: NaN fails every comparison and so also becomes 12, which a
    // plain test for less than 1 would let through.
    if (!(points >= 1.0))
        points = 12.0;
    sendCharacterChange<CSItemStylerFontSizer>(static_cast<float>(points));
}

void CharactersPaletteController::changeFontSizeStepper()
{
    makePaletteBodyIfNeeded();
    // The helper is given the size that the last load stored, together with the field and its
    // stepper; the command then sends what the member holds afterwards.
    setStepperFloatValue(m_FontSizeInPoints, *m_FontSizeTextControl, *m_FontSizeStepperControl);
    sendCharacterChange<CSItemStylerFontSizer>(m_FontSizeInPoints);
}

void CharactersPaletteController::changeFontSizePopup()
{
    makePaletteBodyIfNeeded();
    const int index = m_FontSizePopupControl->currentIndex();
    // Item 0 only shows the current size, and the index is -1 after clearing; neither is a size to
    // apply.
    if (index < kFirstSizeItem)
        return;
    // The title's leading whole number, as a size menu item gives it; 0 when there is none.
    bool ok = false;
    const double read = m_FontSizePopupControl->itemText(index).trimmed().toDouble(&ok);
    // The bounds are tested before the cast, since casting a double that does not fit an int is
    // undefined. A text that is no number gives 0 and is dropped below.
    const int points = ok && std::isfinite(read) && std::abs(read) < 1e9 ? static_cast<int>(read) : 0;
    if (points <= 0)
        return;
    sendCharacterChange<CSItemStylerFontSizer>(points);
}

void CharactersPaletteController::changeFontSizeSlider()
{
    makePaletteBodyIfNeeded();
    // The member takes the unrounded size while the command gets whole points: a knob position
    // worth 13.4 pt sends 13.
    m_FontSizeInPoints = logSliderValue(*m_FontSizeSliderControl, m_FontSizeTextControl->formatter());
    sendCharacterChange<CSItemStylerFontSizer>(std::round(m_FontSizeInPoints));
}

void CharactersPaletteController::changeTextEffect(PWEffectButton& sender)
{
    makePaletteBodyIfNeeded();
    if (!hasNonEmptyTextRange())
        return;
    // The click has already moved the button on, so this is the state the user wants and not that
    // of the text. A mixed button has become on by now.
    const int state = sender.state();
    const bool v = state == PWEffectButton::kOn || state == PWEffectButton::kMixed;
    switch (sender.tag()) {
    case kUnderlineTag:
        sendCharacterChange<CSItemStylerSetTextUnderlineState>(v);
        return;
    case kStrikethroughTag:
        sendCharacterChange<CSItemStylerSetTextStrikethroughState>(v);
        return;
    case kSubscriptTag:
        sendCharacterChange<CSItemStylerSetTextSubscriptState>(v);
        return;
    case kSuperscriptTag:
        sendCharacterChange<CSItemStylerSetTextSuperscriptState>(v);
        return;
    case kOutlineTag:
        sendCharacterChange<CSItemStylerSetTextOutlineState>(v);
        return;
    case kItalicTag:
        // When no selected font has an italic face, no command goes out. The load then puts the
        // button back, because the click has already changed its look.
        if (checkItalicAvailability(v) == 0) {
            loadTextControlValues();
            return;
        }
        sendToCurrentDocument(std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetFontItalicState>>(v));
        return;
    // Bold, and also any tag not named above, just as effectImage falls back to bold.
    default:
        if (checkBoldAvailability(v) == 0) {
            loadTextControlValues();
            return;
        }
        sendToCurrentDocument(std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetFontBoldState>>(v));
        return;
    }
}

// Only 0 stops the change. With a result of 1 the message may appear beside the button, and the
// command is still sent.
int CharactersPaletteController::checkBoldAvailability(bool state)
{
    makePaletteBodyIfNeeded();
    return reportFaceAvailability(reportUnavailableBoldFonts, summary(), state, *m_BoldButton);
}

int CharactersPaletteController::checkItalicAvailability(bool state)
{
    makePaletteBodyIfNeeded();
    return reportFaceAvailability(reportUnavailableItalicFonts, summary(), state, *m_ItalicButton);
}

void CharactersPaletteController::changeTextColour()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerTextColourer>(engineColourFromWellColour(m_TextColourControl->colour()));
}

// Turns per cent into the fraction the style keeps: 75 becomes 0.75. Loading multiplies by 100 in
// return.
void CharactersPaletteController::changeOpacityText()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerSetOpacity>(m_OpacityTextControl->floatValue() * 0.01);
}

void CharactersPaletteController::changeOpacitySlider()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerSetOpacity>(static_cast<double>(m_OpacitySliderControl->value()) * 0.01);
}

// Tracking goes out as shown, without conversion, because loading does not convert it either.
void CharactersPaletteController::changeTrackingText()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerSetTracking>(m_TrackingTextControl->floatValue());
}

void CharactersPaletteController::changeTrackingSlider()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerSetTracking>(static_cast<double>(m_TrackingSliderControl->value()));
}

// Steps from the tracking stored by the last load, which is unrounded even though the slider shows
// a whole number.
void CharactersPaletteController::changeTrackingStepper()
{
    makePaletteBodyIfNeeded();
    setStepperFloatValue(m_Tracking, *m_TrackingTextControl, *m_TrackingStepperControl);
    sendCharacterChange<CSItemStylerSetTracking>(m_Tracking);
}

void CharactersPaletteController::changeHStretchSlider()
{
    makePaletteBodyIfNeeded();
    // Undoes the logarithm used in loading: position 0.301 gives a factor of about 2, sent as 200.
    // The styler is given per cent here although the style itself holds a factor, so the same unit
    // is used by the field and the stepper.
    const auto factor = static_cast<float>(std::pow(10.0, m_HStretchSliderControl->floatValue()));
    sendCharacterChange<CSItemStylerSetCharWidth>(factor * 100.0F);
}

void CharactersPaletteController::changeHStretchText()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerSetCharWidth>(m_HStretchTextControl->floatValue());
}

void CharactersPaletteController::changeHStretchStepper()
{
    makePaletteBodyIfNeeded();
    setStepperFloatValue(m_HStretch, *m_HStretchTextControl, *m_HStretchStepperControl);
    sendCharacterChange<CSItemStylerSetCharWidth>(m_HStretch);
}

void CharactersPaletteController::changeVStretchSlider()
{
    makePaletteBodyIfNeeded();
    // The same conversion as for the width: the left end, -1, sends 10 and the right end, 1, sends
    // 1000.
    const auto factor = static_cast<float>(std::pow(10.0, m_VStretchSliderControl->floatValue()));
    sendCharacterChange<CSItemStylerSetCharHeight>(factor * 100.0F);
}

void CharactersPaletteController::changeVStretchText()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerSetCharHeight>(m_VStretchTextControl->floatValue());
}

void CharactersPaletteController::changeVStretchStepper()
{
    makePaletteBodyIfNeeded();
    setStepperFloatValue(m_VStretch, *m_VStretchTextControl, *m_VStretchStepperControl);
    sendCharacterChange<CSItemStylerSetCharHeight>(m_VStretch);
}

void CharactersPaletteController::changeHasShadowButton()
{
    makePaletteBodyIfNeeded();
    const TextStyleAccessor* styles = summary();
    // The new state is the opposite of the style's and is not read from the switch, which the
    // click has already changed. A mixed shadow turns on for the whole selection, and so does a
    // selection without a style summary.
    bool on = true;
    if (styles != nullptr && styles->getAttributeState(TextStyleAccessor::kShadow) == TextStyleAccessor::kSingleValue)
        on = !styles->getItemStyle().has_shadow;
    sendCharacterChange<CSItemStylerSetTextShadowState>(on);
}

void CharactersPaletteController::changeShadowColour()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerTextShadowColourer>(engineColourFromWellColour(m_ShadowColourControl->colour()));
}

// The style takes radians: 90 degrees go out as about 1.571.
void CharactersPaletteController::changeShadowAngleSlider()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerTextShadowAngle>(
        static_cast<float>(m_ShadowAngleSliderControl->value() * kDegreesToRadians));
}

void CharactersPaletteController::changeShadowAngleText()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerTextShadowAngle>(
        static_cast<float>(m_ShadowAngleTextControl->floatValue() * kDegreesToRadians));
}

void CharactersPaletteController::changeShadowOffsetText()
{
    makePaletteBodyIfNeeded();
    // Points become the millimetres the style keeps: 10 pt are sent as about 3.53 mm.
    sendCharacterChange<CSItemStylerTextShadowOffset>(m_ShadowOffsetTextControl->floatValue() * kMillimetresPerPoint);
}

void CharactersPaletteController::changeShadowOffsetSlider()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerTextShadowOffset>(static_cast<double>(m_ShadowOffsetSliderControl->value()) *
                                                      kMillimetresPerPoint);
}

// The blur has no unit and is sent as entered.
void CharactersPaletteController::changeShadowBlurText()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerTextShadowBlur>(m_ShadowBlurTextControl->floatValue());
}

void CharactersPaletteController::changeShadowBlurSlider()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerTextShadowBlur>(static_cast<double>(m_ShadowBlurSliderControl->value()));
}

// As with the text's own opacity, 40 per cent goes out as 0.4; this one affects the shadow alone.
void CharactersPaletteController::changeShadowOpacityText()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerTextShadowAlpha>(m_ShadowOpacityTextControl->floatValue() * 0.01);
}

void CharactersPaletteController::changeShadowOpacitySlider()
{
    makePaletteBodyIfNeeded();
    sendCharacterChange<CSItemStylerTextShadowAlpha>(static_cast<double>(m_ShadowOpacitySliderControl->value()) * 0.01);
}

// The button is enabled only for a range whose summary reports overrides, so no test is repeated
// here.
void CharactersPaletteController::changeRemoveOverrides()
{
    makePaletteBodyIfNeeded();
    sendToCurrentDocument(std::make_unique<SelectionCMD_RemoveCSItemStyles>());
}

// Acts on the selection manager directly instead of sending a command, because it changes what is
// selected and not the document's text or style.
void CharactersPaletteController::changeTextSelectionMode()
{
    makePaletteBodyIfNeeded();
    DocPresentationContext* context = textContext();
    if (context == nullptr)
        return;
    SelectionManager& selection = context->selection();
    const bool range = hasNonEmptyTextRange();
    const int mode = selection.getTextSelectionMode();
    // The control has set its new segment before sending its signal, so this is the mode asked
    // for. Each branch acts only when there is a range and the mode really differs; clicking the
    // segment of the current mode leaves the selection untouched.
    if (m_TextSelectionMode->selectedSegment() == 0) {
        if (range && mode == SelectionManager_IF::kParagraphMode)
            selection.reselectTextRange(true, SelectionManager_IF::kCharacterMode);
    } else if (range && mode != SelectionManager_IF::kParagraphMode) {
        selection.selectWholeParagraphs(true);
    }
    // Needed because the selection was changed without a command; it also runs when nothing had to
    // change.
    context->performRedraw();
}

} // namespace Q7_NS
