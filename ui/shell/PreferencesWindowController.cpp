/*
 * Builds the preferences dialog, fills it from the stored settings and writes the edits back on
 * Done. Size, colour and line-spacing changes pass through handlers into local members, while the
 * check box, start-up choice, autosave period and font are read from their controls at commit.
 * Font size and line spacing are coupled, because the limits of exact spacing follow the size.
 * commitChanges is the one place here that writes to the settings and the font manager.
 */
#include "ui/shell/PreferencesWindowController.h"

#include "ui/services/WindowFrameMemory.h"
#include "ui/widgets/ColourSettingText.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/widgets/UnitTables.h"

#include "application/q7_user_defaults.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/colour/q7_platform_colour.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Q7_NS {

namespace {

// The order fixes the pop-up's item numbers: entry n becomes item n + 2, and changeFontSizePopup
// maps back the same way.
constexpr std::array<int, 25> kStandardSizes = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16,
                                                18, 20, 24, 28, 32, 36, 48, 64, 72, 96, 128, 144};
// Pop-up items of the line-spacing modes.
constexpr int kAutomaticItem = 0;
// The items follow the order in which buildControls adds them, not the stored modes (scaled 0,
// exact 1, automatic 2), so loading and committing translate between the two.
constexpr int kScaledItem = 1;
constexpr int kExactItem = 2;
// The autosave field in whole minutes; a day at most, and 0 stores the shortest period.
constexpr double kMaximumAutosaveMinutes = 24 * 60;
constexpr int kShortestAutosaveSeconds = 60;
// Points; a size below 1 is committed as 12.
constexpr double kMaximumFontSize = 1638.0;

QString sizeTitle(float points) { return QString::asprintf("%.1f", double(points)); }

} // namespace

// buildControls has to run first, since the later steps dereference the controls unchecked; the
// size list must exist before loadDefaults, which renames its first item.
PreferencesWindowController::PreferencesWindowController(PWUserDefaultsManager& defaults,
                                                         UserDefaultsStore_IF& store, QWidget* parent)
    : QDialog(parent)
    , m_defaults(defaults)
    , m_store(store)
{
    setObjectName("Preferences");
    setWindowTitle(tr("Preferences"));
    WindowFrameMemory::remember(this, "Preferences");
    buildControls();
    fillAvailableFontSizePopUp();
    loadDefaults();
    setFocus();
}

PreferencesWindowController::~PreferencesWindowController() = default;

void PreferencesWindowController::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_ShowWelcomeScreenCheckbox = new QCheckBox(tr("Show the welcome screen at start-up"), this);
    form->addRow(QString(), m_ShowWelcomeScreenCheckbox);

    m_ShowChooserOrNewDoc = new QButtonGroup(this);
    auto* startup = new QVBoxLayout;
    // Each number is both the button's id in the group and the start-up action stored for it.
    const std::pair<int, QString> cells[] = {
        {1, tr("Show the task chooser")}, {2, tr("Create a new document")}, {0, tr("Do nothing")}};
    for (const auto& [tag, title] : cells) {
        auto* radio = new QRadioButton(title, this);
        m_ShowChooserOrNewDoc->addButton(radio, tag);
        startup->addWidget(radio);
    }
    form->addRow(tr("At start-up:"), startup);

    m_AutoSavePeriod = new PWNumberField(this);
    PWNumberFormatter minutes;
    minutes.setMinimum(0.0);
    minutes.setMaximum(kMaximumAutosaveMinutes);
    minutes.setPositiveSuffix(tr(" min"));
    minutes.setLenient(true);
    m_AutoSavePeriod->setFormatter(minutes);
    m_AutoSavePeriod->setHasStepper(false);
    form->addRow(tr("Save every:"), m_AutoSavePeriod);

    auto* fontRow = new QHBoxLayout;
    m_FontPopupControl = new QComboBox(this);
    for (const auto& font : FontManagerImpl::instance().getFonts())
        m_FontPopupControl->addItem(QString::fromStdString(font->getNames().displayName));
    m_FontPopupLauncherButton = new QPushButton(this);
    m_FontPopupControl->hide();
    fontRow->addWidget(m_FontPopupLauncherButton, 1);
    fontRow->addWidget(m_FontPopupControl, 1);
    form->addRow(tr("Font:"), fontRow);
    connect(m_FontPopupLauncherButton, &QPushButton::clicked, this, [this] {
        m_FontPopupControl->show();
        m_FontPopupControl->showPopup();
    });
    // activated is emitted for a user's choice, not for setCurrentIndex, so loading the defaults
    // does not run the pop-up handlers.
    connect(m_FontPopupControl, &QComboBox::activated, this, [this] { changeFontPopup(); });

    auto* sizeRow = new QHBoxLayout;
    m_FontSizeTextControl = new PWNumberField(this);
    PWNumberFormatter points;
    points.setMinimum(0.0);
    points.setMaximum(kMaximumFontSize);
    points.setMaximumFractionDigits(1);
    points.setPositiveSuffix(tr(" pt"));
    points.setLenient(true);
    m_FontSizeTextControl->setFormatter(points);
    m_FontSizeStepperControl = &m_FontSizeTextControl->stepper();
    m_FontSizePopupControl = new QComboBox(this);
    sizeRow->addWidget(m_FontSizeTextControl);
    sizeRow->addWidget(m_FontSizePopupControl);
    form->addRow(tr("Size:"), sizeRow);
    connect(m_FontSizeTextControl, &PWNumberField::valueCommitted, this, &PreferencesWindowController::changeFontSizeText);
    connect(m_FontSizeTextControl, &PWNumberField::stepRequested, this, &PreferencesWindowController::changeFontSizeStepper);
    connect(m_FontSizePopupControl, &QComboBox::activated, this, &PreferencesWindowController::changeFontSizePopup);

    m_TextColourControl = new QPushButton(this);
    m_TextColourControl->setAccessibleName(tr("Text colour"));
    form->addRow(tr("Colour:"), m_TextColourControl);
    connect(m_TextColourControl, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(m_TextColour, this, tr("Text Colour"));
        if (chosen.isValid())
            setTextColour(chosen);
    });

    auto* spacingRow = new QHBoxLayout;
    m_LineSpacingTypeControl = new QComboBox(this);
    m_LineSpacingTypeControl->addItems({tr("Automatic"), tr("Scaled"), tr("Exact")});
    m_LineSpaceTextControl = new PWNumberField(this);
    m_LineSpaceStepperControl = &m_LineSpaceTextControl->stepper();
    // Multiples of single line spacing. Exact spacing gets no limits here because its own are
    // derived from these and the font size.
    m_ScaledLineSpacingFormatter.setMinimum(0.5);
    m_ScaledLineSpacingFormatter.setMaximum(5.0);
    m_ScaledLineSpacingFormatter.setMinimumFractionDigits(1);
    m_ScaledLineSpacingFormatter.setMaximumFractionDigits(2);
    m_ScaledLineSpacingFormatter.setPositiveSuffix(tr(" x"));
    m_ScaledLineSpacingFormatter.setLenient(true);
    m_ExactLineSpacingFormatter.setMaximumFractionDigits(2);
    m_ExactLineSpacingFormatter.setPositiveSuffix(tr(" pt"));
    m_ExactLineSpacingFormatter.setLenient(true);
    spacingRow->addWidget(m_LineSpacingTypeControl);
    spacingRow->addWidget(m_LineSpaceTextControl);
    form->addRow(tr("Line spacing:"), spacingRow);
    connect(m_LineSpacingTypeControl, &QComboBox::activated, this, &PreferencesWindowController::changeLineSpacePopup);
    connect(m_LineSpaceTextControl, &PWNumberField::valueCommitted, this, &PreferencesWindowController::changeLineSpaceText);
    connect(m_LineSpaceTextControl, &PWNumberField::stepRequested, this, &PreferencesWindowController::changeLineSpaceStepper);

    m_BottomBarBackground = new QFrame(this);
    m_BottomBarBackground->setAutoFillBackground(true);
    AppearanceFollower::setPaletteColour(*m_BottomBarBackground, QPalette::Window,
                                         &PW_UIColourManager::quaternaryLabelColour);
    auto* buttons = new QHBoxLayout(m_BottomBarBackground);
    m_CancelButton = new QPushButton(tr("Cancel"), m_BottomBarBackground);
    m_DoneButton = new QPushButton(tr("Done"), m_BottomBarBackground);
    m_DoneButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(m_CancelButton);
    buttons->addWidget(m_DoneButton);
    layout->addWidget(m_BottomBarBackground);
    // The lambda selects the done() without arguments, which commits; QDialog's done(int) would
    // only close the window.
    connect(m_DoneButton, &QPushButton::clicked, this, [this] { done(); });
    connect(m_CancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Item 0 gets its real text from showFontSize. The separator counts as an item too, which is why
// the standard sizes begin at index 2.
void PreferencesWindowController::fillAvailableFontSizePopUp()
{
    m_FontSizePopupControl->clear();
    m_FontSizePopupControl->addItem(QStringLiteral("placeholder"));
    m_FontSizePopupControl->insertSeparator(1);
    for (int size : kStandardSizes)
        m_FontSizePopupControl->addItem(QString::asprintf("%d", size));
    m_FontSizePopupControl->setCurrentIndex(0);
}

void PreferencesWindowController::loadDefaults()
{
    m_ShowWelcomeScreenCheckbox->setChecked(m_defaults.showWelcomeScreenAtStartup());
    // A stored action without a matching button leaves the group unchecked, and commitChanges then
    // leaves that setting alone.
    if (QAbstractButton* cell = m_ShowChooserOrNewDoc->button(int(m_defaults.startupAction())))
        cell->setChecked(true);
    // Stored in seconds, shown in whole minutes: 300 gives 5, 90 gives 1 and 59 gives 0. Clamping
    // in 64 bits comes before the narrowing to int.
    m_AutoSavePeriod->setIntValue(int(std::clamp<int64_t>(m_store.integerForKey("AutosaveDelay") / 60, 0,
                                                          int64_t(kMaximumAutosaveMinutes))));

    const QString display = QString::fromStdString(FontManagerImpl::instance().getDefaultFont()->getNames().displayName);
    const int item = m_FontPopupControl->findText(display);
    if (item >= 0)
        m_FontPopupControl->setCurrentIndex(item);
    m_FontPopupLauncherButton->setText(display);

    const double size = m_store.doubleForKey("DefaultFontSize");
    // NaN and infinity become 12, because clamp cannot bring a NaN into range.
    setLocalFontSizeInPoints(std::isfinite(size) ? float(std::clamp(size, 0.0, kMaximumFontSize)) : 12.0F);
    showFontSize();
    m_FontSizeTextControl->setFloatValue(m_FontSizeInPoints);

    const QColor colour = colourFromSettingText(QString::fromStdString(m_store.objectForKey("DefaultTextColour").toString()));
    setTextColour(colour.isValid() ? colour : QColor(Qt::black));
    // Has to follow the font size, since exact spacing is clamped to limits computed from
    // m_SingleLineSpacingInPoints.
    loadLineSpacingDefaults();
}

void PreferencesWindowController::loadLineSpacingDefaults()
{
    const int64_t mode = m_store.integerForKey("DefaultLineSpacingMode");
    // An unknown mode becomes automatic. The result later indexes itemOfMode, so it must stay
    // within 0 to 2.
    m_CurrentLocalLineSpacingType = mode == kScaled || mode == kExact ? int32_t(mode) : kAutomatic;
    const int64_t stored = m_store.integerForKey("DefaultLineSpacingValue");
    // Reverses the stored scale: exact 144 becomes 14.4 points and scaled 150 becomes 1.5.
    // Automatic ignores the stored number.
    if (m_CurrentLocalLineSpacingType == kExact)
        m_CurrentLocalLineSpacingValue = float(stored) * 0.1F;
    else if (m_CurrentLocalLineSpacingType == kScaled)
        m_CurrentLocalLineSpacingValue = float(stored) * 0.01F;
    else
        m_CurrentLocalLineSpacingValue = 1.0F;
    setupLineSpacingControlsFromLocalValues();
}

// Only the two numbers change here; the size handlers then call
// setupLineSpacingControlsFromLocalValues to renew the exact limits and the shown value.
void PreferencesWindowController::setLocalFontSizeInPoints(float points)
{
    m_FontSizeInPoints = points;
    m_SingleLineSpacingInPoints = points * 1.2F;
}

// Rounds the magnitude to tenths, halves away from zero, and restores the sign at the end. Exact
// 14.4 gives 144; scaled 1.5 gives 15, then 150. The current mode decides the factor, so it must
// be set before the call.
int16_t PreferencesWindowController::convertLocalLineSpacingToQ7(float value) const
{
    const double y = double(value) * 10.0;
    double whole = std::floor(std::fabs(y) + 0.5);
    if (m_CurrentLocalLineSpacingType == kScaled)
        whole *= 10.0;
    // Bounded to the stored type rather than wrapped.
    whole = std::min(whole, double(std::numeric_limits<int16_t>::max()));
    // The limit can be reached: at 1638 points exact spacing may go up to 9828, or 98280 tenths,
    // which is returned as 32767.
    return int16_t(y < 0.0 ? -whole : whole);
}

// Changes the local colour and its button; nothing is stored until commitChanges. The label is
// black on a light colour and white on a dark one.
void PreferencesWindowController::setTextColour(const QColor& colour)
{
    m_TextColour = colour;
    m_TextColourControl->setText(colour.name());
    m_TextColourControl->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                                           .arg(colour.name(), colour.lightnessF() > 0.5 ? "black" : "white"));
}

// Reselecting item 0 makes the closed pop-up show the current size even when it is not a standard
// one, such as 13.5.
void PreferencesWindowController::showFontSize()
{
    m_FontSizePopupControl->setItemText(0, sizeTitle(m_FontSizeInPoints));
    m_FontSizePopupControl->setCurrentIndex(0);
}

// Brings the pop-up, field, stepper and limits into line with the local mode and value. It may
// alter the value itself by clamping it.
void PreferencesWindowController::setupLineSpacingControlsFromLocalValues()
{
    static constexpr int itemOfMode[] = {kScaledItem, kExactItem, kAutomaticItem};
    m_LineSpacingTypeControl->setCurrentIndex(itemOfMode[m_CurrentLocalLineSpacingType]);
    if (m_CurrentLocalLineSpacingType == kAutomatic) {
        m_LineSpaceTextControl->setFormatter(m_ExactLineSpacingFormatter);
        m_LineSpaceTextControl->setStringValue(tr("auto"));
        m_LineSpaceTextControl->setEnabled(false);
        m_LineSpaceStepperControl->setEnabled(false);
        return;
    }
    if (m_CurrentLocalLineSpacingType == kExact) {
        // The scaled limits turned into points: at size 12 single spacing is 14.4, so exact
        // spacing runs from 7.2 to 72. Both limits are dereferenced unchecked, relying on
        // buildControls having set them.
        m_ExactLineSpacingFormatter.setMaximum(*m_ScaledLineSpacingFormatter.maximum() * m_SingleLineSpacingInPoints);
        m_ExactLineSpacingFormatter.setMinimum(*m_ScaledLineSpacingFormatter.minimum() * m_SingleLineSpacingInPoints);
        m_LineSpaceTextControl->setFormatter(m_ExactLineSpacingFormatter);
    } else {
        m_LineSpaceTextControl->setFormatter(m_ScaledLineSpacingFormatter);
    }
    // Clamps with the formatter just installed, so a larger font can raise the value: exact 14.4
    // at size 12 becomes 21.6 at size 36, half of the 43.2 single spacing.
    m_CurrentLocalLineSpacingValue = float(m_LineSpaceTextControl->formatter().clamped(m_CurrentLocalLineSpacingValue));
    m_LineSpaceTextControl->setFloatValue(m_CurrentLocalLineSpacingValue);
    m_LineSpaceTextControl->setEnabled(true);
    m_LineSpaceStepperControl->setEnabled(true);
    m_LineSpaceStepperControl->setIncrement(1.0);
    m_LineSpaceTextControl->update();
}

// Updates only the launcher's text and hides the list; the font manager keeps its default until
// commitChanges looks up the selected name.
void PreferencesWindowController::changeFontPopup()
{
    const Font_IF* font = FontManagerImpl::instance().getFontByDisplayName(m_FontPopupControl->currentText().toStdString());
    if (font)
        m_FontPopupLauncherButton->setText(QString::fromStdString(font->getNames().displayName));
    m_FontPopupControl->hide();
    m_FontPopupLauncherButton->setFocus();
}

void PreferencesWindowController::changeFontSizePopup(int index)
{
    // Items 0 and 1 are the current size and the separator, so they change nothing; item 2 is 3
    // points and item 11 is 12.
    if (index < 2 || index - 2 >= int(kStandardSizes.size()))
        return;
    setLocalFontSizeInPoints(float(kStandardSizes[std::size_t(index - 2)]));
    setupLineSpacingControlsFromLocalValues();
    showFontSize();
    m_FontSizeTextControl->setFloatValue(m_FontSizeInPoints);
}

void PreferencesWindowController::changeFontSizeText(double value)
{
    setLocalFontSizeInPoints(float(value));
    setupLineSpacingControlsFromLocalValues();
    showFontSize();
}

void PreferencesWindowController::changeFontSizeStepper()
{
    // Steps a local copy, then goes through changeFontSizeText so that the spacing limits and the
    // pop-up follow.
    float size = m_FontSizeInPoints;
    setStepperFloatValue(size, *m_FontSizeTextControl, *m_FontSizeStepperControl);
    changeFontSizeText(size);
}

void PreferencesWindowController::changeLineSpacePopup(int index)
{
    // Kept because the conversion depends on the mode being left. At size 12, scaled 1.5 becomes
    // exact 21.6 points and converts back to 1.5; from automatic, the start is 14.4 points or 1.0.
    // Choosing the current mode again also returns to single spacing.
    const int32_t previous = m_CurrentLocalLineSpacingType;
    if (index == kExactItem) {
        m_CurrentLocalLineSpacingValue = previous == kScaled ? m_CurrentLocalLineSpacingValue * m_SingleLineSpacingInPoints
                                                             : m_SingleLineSpacingInPoints;
        m_CurrentLocalLineSpacingType = kExact;
    } else if (index == kScaledItem) {
        m_CurrentLocalLineSpacingValue = previous == kExact ? m_CurrentLocalLineSpacingValue / m_SingleLineSpacingInPoints
                                                            : 1.0F;
        m_CurrentLocalLineSpacingType = kScaled;
    } else {
        m_CurrentLocalLineSpacingValue = 1.0F;
        m_CurrentLocalLineSpacingType = kAutomatic;
    }
    setupLineSpacingControlsFromLocalValues();
}

void PreferencesWindowController::changeLineSpaceText(double value)
{
    m_CurrentLocalLineSpacingValue = float(value);
}

void PreferencesWindowController::changeLineSpaceStepper()
{
    // The stepper is read and set back to zero before any early return, so steps made at a limit
    // do not pile up. One step is 1 point in exact mode and 0.1 in scaled mode.
    const double step = m_LineSpaceStepperControl->floatValue();
    const double delta = m_CurrentLocalLineSpacingType == kExact ? step : step * 0.1;
    m_LineSpaceStepperControl->setValue(0.0);
    const PWNumberFormatter& formatter = m_LineSpaceTextControl->formatter();
    if (m_CurrentLocalLineSpacingType == kAutomatic)
        return;
    // At a limit, a step further out is ignored; an overshooting step is cut by the clamp below,
    // so scaled 4.95 plus 0.1 ends at 5.
    if ((delta < 0.0 && formatter.minimum() && m_CurrentLocalLineSpacingValue <= *formatter.minimum())
        || (delta > 0.0 && formatter.maximum() && m_CurrentLocalLineSpacingValue >= *formatter.maximum()))
        return;
    m_CurrentLocalLineSpacingValue = float(formatter.clamped(m_CurrentLocalLineSpacingValue + delta));
    m_LineSpaceTextControl->setFloatValue(m_CurrentLocalLineSpacingValue);
}

void PreferencesWindowController::done()
{
    // Ends editing: a number still being typed is committed by its field losing the focus.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    setFocus();
    // Runs before accept, so the settings are already written when accepted() is emitted. accept
    // closes through done(int) and does not re-enter this method.
    commitChanges();
    accept();
}

void PreferencesWindowController::cancel()
{
    // Nothing has to be undone, because the edits live only in this window's controls and members.
    reject();
}

void PreferencesWindowController::commitChanges()
{
    m_defaults.setShowWelcomeScreenAtStartup(m_ShowWelcomeScreenCheckbox->isChecked());
    if (const int tag = m_ShowChooserOrNewDoc->checkedId(); tag >= 0)
        m_defaults.setStartupAction(tag);

    const int minutes = std::max(0, m_AutoSavePeriod->intValue());
    const int seconds = minutes == 0 ? kShortestAutosaveSeconds : minutes * 60;
    m_store.setObject("AutosaveDelay", seconds);
    // Sent on each commit, even for an unchanged period, and after the store has the value.
    emit autosavePeriodChanged(seconds);

    FontManagerImpl& fonts = FontManagerImpl::instance();
    if (const Font_IF* font = fonts.getFontByDisplayName(m_FontPopupControl->currentText().toStdString())) {
        // The store keeps the fontName, not the display name in the list, and only once the font
        // manager has accepted it.
        const std::string name = font->getNames().fontName;
        if (fonts.setDefaultFont(name))
            m_store.setObject("DefaultFontName", name);
    }

    // The negated comparison also catches NaN.
    if (!(m_FontSizeInPoints >= 1.0F))
        setLocalFontSizeInPoints(12.0F);
    m_store.setObject("DefaultFontSize", double(m_FontSizeInPoints));
    // The store keeps points, while the font manager is given millimetres: 12 points is about
    // 4.23.
    fonts.setDefaultFontSize(double(m_FontSizeInPoints) * 25.4 / 72.0);

    const QColor colour = m_TextColour.toRgb();
    m_store.setObject("DefaultTextColour", colourSettingText(colour).toStdString());
    const PlatformColourValue platformColour = PlatformColourValue::make(
        PlatformColourSpace::forId("NSCalibratedRGBColorSpace"), {colour.redF(), colour.greenF(), colour.blueF()});
    fonts.setDefaultTextColour(ColourManagerBody::instance().colourFromPlatformColour(&platformColour));

    const int item = m_LineSpacingTypeControl->currentIndex();
    const int32_t mode = item == kScaledItem ? kScaled : item == kExactItem ? kExact : kAutomatic;
    // Set before the conversion, which reads it. In automatic mode the value 1.0 is stored as 10,
    // and loadLineSpacingDefaults ignores that number.
    m_CurrentLocalLineSpacingType = mode;
    const int16_t value = convertLocalLineSpacingToQ7(m_CurrentLocalLineSpacingValue);
    m_store.setObject("DefaultLineSpacingMode", mode);
    m_store.setObject("DefaultLineSpacingValue", int(value));
    fonts.setDefaultLineSpacingMode(mode);
    fonts.setDefaultLineSpacingValue(value);

    // Comes after the font manager has received its new defaults; synchronize is last so that it
    // follows every setObject above.
    ContentStyleManagerImpl::instance().resetDefaultStyles();
    m_store.synchronize();
}

} // namespace Q7_NS
