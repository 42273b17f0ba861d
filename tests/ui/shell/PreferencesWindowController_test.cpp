/*
 * Drives the preferences window through its controls and checks what it leaves in the settings,
 * the defaults manager and the font manager. The fixture gives a test its own temporary settings
 * file with registered defaults, and open() builds a window over them, so a second open() shows
 * what an earlier window stored. Edits are typed or chosen as a user would make them, then kept
 * with Done or dropped with Cancel, Escape or closing. The font manager and the application's look
 * outlive a single test, so the test that changes the look puts it back. The last test needs no
 * window and parses colour texts alone.
 */
#include "ui/shell/PreferencesWindowController.h"

#include "ui/shell/SettingsUserDefaults.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PW_UIColourManager.h"

#include "application/q7_user_defaults.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/q7_platform_services.h"
#include "support/qt_test_application.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Q7_NS;

namespace {

/// The engine on the installed fonts, settings of the test's own with the registered defaults.
struct Preferences : ::testing::Test {
    // Runs once, before the first fixture is built: widgets need a Qt application, and the
    // constructor below already asks the started engine for its default font.
    static void SetUpTestSuite()
    {
        pw_test::qtTestApplication();
        startPlatformEngine(DesktopServices{});
    }

    Preferences()
    {
        UserDefaultsEnvironment environment;
        environment.shortVersion = "2.1.0";
        // The font name comes from the engine, so the registered default names a font that is
        // installed on the machine running the test.
        environment.userFontName = FontManagerImpl::instance().getDefaultFont()->getNames().fontName;
        registerUserDefaults(settings, environment);
        // The manager gets the same version as the registered defaults, because the version is
        // part of a key: the welcome screen's choice is stored under
        // ShowWelcomeScreenAtStartup2.1.0.
        defaults = std::make_unique<PWUserDefaultsManager>(settings, environment.shortVersion);
    }

    std::unique_ptr<PreferencesWindowController> open()
    {
        return std::make_unique<PreferencesWindowController>(*defaults, settings);
    }

    /// Types the text over the field's contents and presses Return, as a user does.
    static void type(PWNumberField& field, const QString& text)
    {
        // Selecting first makes the typed keys replace the shown value; otherwise they would be
        // inserted into it.
        field.lineEdit().selectAll();
        QTest::keyClicks(&field.lineEdit(), text);
        QTest::keyClick(&field.lineEdit(), Qt::Key_Return);
    }

    // Stands for a user's choice in a popup. setCurrentIndex() alone does not emit activated(),
    // and it does nothing when the item is already current, so the signal is sent by hand. That
    // matters where a test chooses the mode already in force.
    static void choose(QComboBox& popup, int item)
    {
        popup.setCurrentIndex(item);
        emit popup.activated(item);
    }

    // The order of these members counts: the settings take their path from the folder, and the
    // manager is built on the settings. They go in reverse, so the folder is removed last.
    QTemporaryDir folder;
    SettingsUserDefaults settings{folder.filePath("settings.ini")};
    std::unique_ptr<PWUserDefaultsManager> defaults;
};

} // namespace

TEST_F(Preferences, LineSpacingTypedInEachModeIsStoredInItsUnits)
{
    // The popup's items are not the stored modes: item 1 (scaled) is stored as 0 and item 2
    // (exact) as 1.
    struct Case {
        int item;
        const char* typed;
        int64_t mode;
        // 1.25 is 125 percent and rounds to 130; 14.24 pt is 142.4 tenths and rounds to 142; 7.36
        // pt is 73.6 tenths and rounds to 74.
        int64_t stored;
    };
    // Scaled values are stored as percent in steps of ten, exact ones in tenths of a point.
    for (const Case& c : {Case{1, "1.25", 0, 130}, Case{2, "14.24", 1, 142}, Case{1, "1.5", 0, 150},
                          Case{2, "7.36", 1, 74}}) {
        SCOPED_TRACE(c.typed);
        auto window = open();
        // The mode is chosen before the number is typed, since changing the mode converts the
        // value already in the field.
        choose(*window->lineSpacingTypeControl(), c.item);
        type(*window->lineSpaceTextControl(), c.typed);
        QTest::mouseClick(window->doneButton(), Qt::LeftButton);
        EXPECT_EQ(settings.UserDefaultsStore_IF::integerForKey("DefaultLineSpacingMode"), c.mode);
        EXPECT_EQ(settings.UserDefaultsStore_IF::integerForKey("DefaultLineSpacingValue"), c.stored);
        // Done must also reach the running engine, not just the settings.
        EXPECT_EQ(FontManagerImpl::instance().getDefaultLineSpacingValue(), c.stored);
    }
}

TEST_F(Preferences, StoredLineSpacingIsShownAgainInTheNextWindow)
{
    // The values are in place before open(), because the window takes its first state from the
    // settings as it is built.
    settings.setObject("DefaultLineSpacingMode", 0);
    settings.setObject("DefaultLineSpacingValue", 130);
    auto window = open();
    EXPECT_EQ(window->lineSpacingTypeControl()->currentIndex(), 1);
    EXPECT_NEAR(window->currentLocalLineSpacingValue(), 1.3F, 1e-6F);
    // Reads the shown text back and compares it exactly: a float's 1.3 shown with its rounding
    // error would not equal the double 1.3.
    EXPECT_EQ(window->lineSpaceTextControl()->formatter().numberFromString(window->lineSpaceTextControl()->stringValue()),
              1.3);
}

TEST_F(Preferences, AutosaveMinutesAreStoredInSecondsWithAOneMinuteFloor)
{
    // The field takes no minus sign: "-3" is read as 3.
    for (const auto& [typed, seconds] : {std::pair{"0", 60}, {"5", 300}, {"-3", 180}}) {
        SCOPED_TRACE(typed);
        auto window = open();
        // The spy is connected before Done, or it would miss the signal.
        QSignalSpy applied(window.get(), &PreferencesWindowController::autosavePeriodChanged);
        type(*window->autoSavePeriod(), typed);
        window->done();
        EXPECT_EQ(settings.UserDefaultsStore_IF::integerForKey("AutosaveDelay"), seconds);
        // Stops here on any other count, since reading the first signal's argument from an empty
        // list would be out of range.
        ASSERT_EQ(applied.count(), 1);
        EXPECT_EQ(applied.at(0).at(0).toInt(), seconds);
    }
}

TEST_F(Preferences, FontSizeBelowOnePointIsCommittedAsTwelve)
{
    auto window = open();
    type(*window->fontSizeTextControl(), "0.5");
    // The typed size stays visible as the popup's first item while the window is open; the
    // replacement by 12 shows in what Done stores.
    EXPECT_EQ(window->fontSizePopupControl()->itemText(0), "0.5");
    window->done();
    EXPECT_DOUBLE_EQ(settings.UserDefaultsStore_IF::doubleForKey("DefaultFontSize"), 12.0);
    // The font manager holds the size in millimetres: 12 pt times 25.4 / 72 is about 4.233.
    EXPECT_NEAR(FontManagerImpl::instance().getDefaultFontSize(), 12.0 * 25.4 / 72.0, 1e-9);
}

TEST_F(Preferences, SwitchingModesConvertsTheValueThroughSingleSpacing)
{
    auto window = open();
    choose(*window->fontSizePopupControl(), 9); // 10 pt: items 2.. are 3, 4, ... 10
    EXPECT_FLOAT_EQ(window->fontSizeInPoints(), 10.0F);
    choose(*window->lineSpacingTypeControl(), 1);
    type(*window->lineSpaceTextControl(), "1.5");
    choose(*window->lineSpacingTypeControl(), 2);
    // Single spacing for 10 pt is 12 pt here, so a scale of 1.5 becomes 18 pt. Going back to
    // scaled below divides by the same 12 and gives 1.5 again.
    EXPECT_NEAR(window->currentLocalLineSpacingValue(), 18.0F, 1e-4F);
    // The exact range follows the size: scaled 0.5 to 5 times 12 pt of single spacing.
    EXPECT_NEAR(*window->lineSpaceTextControl()->formatter().maximum(), 60.0, 1e-4);
    choose(*window->lineSpacingTypeControl(), 1);
    EXPECT_NEAR(window->currentLocalLineSpacingValue(), 1.5F, 1e-6F);
    // Choosing the mode already in force starts it afresh.
    choose(*window->lineSpacingTypeControl(), 1);
    EXPECT_FLOAT_EQ(window->currentLocalLineSpacingValue(), 1.0F);
    // The first choice converts 1.0 to 12 pt; the second starts exact spacing afresh, which is
    // single spacing, again 12 pt.
    choose(*window->lineSpacingTypeControl(), 2);
    choose(*window->lineSpacingTypeControl(), 2);
    EXPECT_NEAR(window->currentLocalLineSpacingValue(), 12.0F, 1e-4F);
}

TEST_F(Preferences, AutomaticSpacingDisablesTheFieldAndIsStoredAsModeTwo)
{
    // Starts from exact spacing of 14.2 pt, so that the field is enabled and choosing automatic
    // has something to change.
    settings.setObject("DefaultLineSpacingMode", 1);
    settings.setObject("DefaultLineSpacingValue", 142);
    auto window = open();
    EXPECT_TRUE(window->lineSpaceTextControl()->isEnabled());
    choose(*window->lineSpacingTypeControl(), 0);
    EXPECT_FALSE(window->lineSpaceTextControl()->isEnabled());
    EXPECT_EQ(window->lineSpaceTextControl()->stringValue(), "auto");
    window->done();
    EXPECT_EQ(settings.UserDefaultsStore_IF::integerForKey("DefaultLineSpacingMode"), 2);
}

TEST_F(Preferences, CancelEscapeAndClosingDiscardTheEdits)
{
    // The three ways are 0 for the Cancel button, 1 for Escape and 2 for closing the window.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        auto window = open();
        window->showWelcomeScreenCheckbox()->setChecked(false);
        window->showChooserOrNewDoc()->button(2)->setChecked(true);
        type(*window->autoSavePeriod(), "9");
        window->show();
        if (way == 0)
            QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else
            window->close();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), QDialog::Rejected);
        // These are the registered values, unchanged by the edits: 9 minutes, had they been
        // stored, would read 540 seconds instead of 300.
        EXPECT_TRUE(defaults->showWelcomeScreenAtStartup());
        EXPECT_EQ(defaults->startupAction(), 1);
        EXPECT_EQ(settings.UserDefaultsStore_IF::integerForKey("AutosaveDelay"), 300);
    }
}

TEST_F(Preferences, DoneStoresStartupChoicesAndTheTextColour)
{
    auto window = open();
    EXPECT_EQ(window->showChooserOrNewDoc()->checkedId(), 1);
    window->showWelcomeScreenCheckbox()->setChecked(false);
    window->showChooserOrNewDoc()->button(2)->setChecked(true);
    window->setTextColour(QColor(255, 0, 0));
    window->done();
    EXPECT_FALSE(defaults->showWelcomeScreenAtStartup());
    EXPECT_FALSE(settings.boolForKey("ShowWelcomeScreenAtStartup2.1.0"));
    EXPECT_EQ(defaults->startupAction(), 2);
    EXPECT_EQ(colourFromSettingText(QString::fromStdString(settings.objectForKey("DefaultTextColour").toString())),
              QColor(255, 0, 0));
    // A new window must read the colour back from the settings; the first one would show it from
    // its own state.
    EXPECT_EQ(open()->textColour(), QColor(255, 0, 0));
}

TEST_F(Preferences, UnselectedChoicesStandOutOfTheWindowInBothLooks)
{
    // The destructor puts the light look back even when an ASSERT leaves the test early, so later
    // tests do not run in the dark one.
    struct Restore {
        ~Restore() { PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light); }
    } restore;
    for (const auto look : {PW_UIColourManager::Appearance::Light, PW_UIColourManager::Appearance::Dark}) {
        const bool dark = look == PW_UIColourManager::Appearance::Dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        PW_UIColourManager::applyAppearance(look);
        auto window = open();
        window->show();
        const QImage shown = window->grab().toImage();
        // With PW_TEST_PICTURES naming a folder, the pictures are kept there for a person to look
        // at; the checks do not depend on it.
        if (const QByteArray folder = qgetenv("PW_TEST_PICTURES"); !folder.isEmpty())
            shown.save(QString::fromLocal8Bit(folder) + (dark ? "/preferences-dark.png" : "/preferences-light.png"));
        const int background = window->palette().color(QPalette::Window).lightness();
        int unselected = 0;
        for (QAbstractButton* choice : window->showChooserOrNewDoc()->buttons()) {
            auto* radio = qobject_cast<QRadioButton*>(choice);
            ASSERT_NE(radio, nullptr);
            if (radio->isChecked())
                continue;
            ++unselected;
            // The style gives the circle's place in the button's coordinates; mapTo() moves it
            // into the window's, where the grabbed picture's pixels are counted.
            QStyleOptionButton option;
            option.initFrom(radio);
            const QRect indicator = radio->style()
                                        ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio)
                                        .translated(radio->mapTo(window.get(), QPoint()));
            // The circle's rim, the most distinct of its pixels, sets it apart from the window.
            int contrast = 0;
            // bottom() and right() of a QRect are the last row and column inside it, hence the
            // inclusive ends.
            for (int y = indicator.top(); y <= indicator.bottom(); ++y)
                for (int x = indicator.left(); x <= indicator.right(); ++x)
                    contrast = std::max(contrast, std::abs(shown.pixelColor(x, y).lightness() - background));
            EXPECT_GE(contrast, 60) << radio->text().toStdString() << ": the circle barely shows on the window";
        }
        // Keeps the loop from passing without having measured anything: of three choices one is
        // checked, which leaves two.
        EXPECT_EQ(unselected, 2);
        window->close();
    }
}

TEST(PreferencesColours, SettingTextsOfBothSpacesAreReadAndBadOnesRefused)
{
    EXPECT_EQ(colourFromSettingText("NSCalibratedWhiteColorSpace 0 1"), QColor(0, 0, 0));
    EXPECT_EQ(colourFromSettingText("NSCalibratedRGBColorSpace 0.5 0 0.5 1").rgb(), QColor::fromRgbF(0.5, 0, 0.5).rgb());
    // A text is refused when numbers are too few, when one is not a finite number or when the
    // space is unknown; the result is an invalid QColor, not a black one.
    for (const char* bad : {"", "NSCalibratedRGBColorSpace 1 0", "NSCalibratedRGBColorSpace 1 x 0 1",
                            "Mystery 1 1 1 1", "NSCalibratedRGBColorSpace nan 0 0 1"})
        EXPECT_FALSE(colourFromSettingText(bad).isValid()) << bad;
}
