/*
 * Drives real document windows through menu tags, buttons and simulated mouse and keyboard input,
 * then looks for the outcome in the widgets, in the window's presentation context and in the
 * settings. A choice travels from a command or button to the window's bars, which may slide for a
 * while, and the shown flag, the stored setting and the closing notification follow once the slide
 * is over. The slide duration, the table of arrangement panels and the colour panel are shared by
 * the whole process, so tests that change them put them back or leave them hidden. The arrangement
 * tests that work on plain rectangles need no window and check the arithmetic alone.
 */
#include "ui/window/WindowRealEstate.h"

#include "../fresh_settings.h"

#include "ui/palettes/PaletteManager.h"
#include "ui/services/ShellNotifications.h"
#include "ui/services/UnitChooser.h"
#include "ui/shell/UserDefaultsViewStore.h"
#include "ui/widgets/PWColourPanel.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/RulerViewHolder.h"
#include "ui/window/SlidingBar.h"
#include "ui/window/WindowArrangements.h"
#include "ui/window/WindowBars.h"
#include "ui/window/WindowCommands.h"
#include "ui/window/WindowMenus.h"
#include "ui/window/WindowNotifications.h"

#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/foundation/q7_seam.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/commands/q7_tool_ids.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_view_defaults.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "support/fake_screen_resolution.h"
#include "support/qt_test_application.h"

#include <QAction>
#include <QGuiApplication>
#include <QStyleHints>
#include <QLabel>
#include <QRegion>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>
#include "ui/wait_until.h"

using namespace Q7_NS;

namespace {

// The members are built in the order they are declared and torn down in reverse, and that order
// matters: the manager exists before it is installed, and the settings exist before the view
// defaults that are handed their manager. All of them are in place before SetUp runs, so a window
// made in a test body finds them.
class WindowRealEstateTest : public ::testing::Test {
protected:
    // The Qt application object comes first because no widget can be made without one.
    void SetUp() override
    {
        pw_test::qtTestApplication();
        m_manager->adoptEngineRegistries();
        // The bars arrive at once but for the tests of their slides.
        SlidingBar::setSlideDuration(0);
    }
    // The duration is static and would outlast the test. An empty value takes the override away,
    // which is also how the slide tests ask for the ordinary duration.
    void TearDown() override { SlidingBar::setSlideDuration(std::nullopt); }

    /// A shown, active window on a new one-page document.
    std::unique_ptr<DocWindowController> show()
    {
        auto window = std::make_unique<DocWindowController>(std::make_unique<Document>(210.0, 297.0, 1, 1, false),
                                                            "fixture.pwd");
        // The caller's unique_ptr owns the window. Were it also deleted on close, the tests that
        // call close() and then let the pointer go would delete it twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(900, 700);
        window->show();
        window->activateWindow();
        // A fatal assertion needs a function that returns void, so a window that fails to become
        // active is reported here and the test still goes on with it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // Reads the display options from the context that drawing uses, not from the settings, so a
    // test can tell a choice that took effect from one that was merely stored.
    static uint64_t options(DocWindowController& window)
    {
        return window.getDocPresentationContext()->getPortrayContext(0).options;
    }

    ScreenResolutionSeam::Scoped m_screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    std::shared_ptr<ApplicationManagerImpl> m_manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped m_installed{m_manager};
    pw_test::FreshSettings m_settings;
    // Windows start from the settings, as in the program.
    ViewDefaultsSeam::Scoped m_viewDefaults{std::make_shared<UserDefaultsViewStore>(m_settings.manager)};
};

// The shifts are the display bits that tags 106, 107 and 111 map to in the tag table further down:
// 11, 3 and 9. If that mapping moves, these must move with it.
constexpr uint64_t kGridBit = uint64_t{1} << 11;
constexpr uint64_t kOutlinesBit = uint64_t{1} << 3;
constexpr uint64_t kBaselinesBit = uint64_t{1} << 9;

} // namespace

// The first window makes the choices and is closed, and a second one is made from the same
// settings. What the second shows can therefore have come only through the settings, not from
// anything the first window held.
TEST_F(WindowRealEstateTest, ViewChoicesAreKeptInTheSettingsAndTheNextWindowStartsFromThem)
{
    std::unique_ptr<DocWindowController> first = show();
    // The starting state has to be known because tags 106 and 107 toggle: the grid must begin off
    // and the outlines on for the same kind of command to give opposite results below.
    ASSERT_FALSE(options(*first) & kGridBit);
    ASSERT_TRUE(options(*first) & kOutlinesBit);
    // In order: grid on, outlines off, baselines on, edit mode 2 and image quality 6. The last two
    // set a value and do not toggle one.
    for (int tag : {106, 107, 111, 136, 155})
        first->commands().perform(tag);
    EXPECT_TRUE(m_settings.manager.showGrid());
    EXPECT_FALSE(m_settings.manager.showShapeOutlines());
    EXPECT_EQ(m_settings.manager.viewEditMode(), 2);
    EXPECT_EQ(m_settings.manager.imageDisplayQuality(), 6);
    // The getters above could answer from a value held in memory or from a default. Looking for
    // the key in the store shows that it was really written.
    for (const char* key : {"ShowGrid", "ShowShapeOutlines", "ViewEditMode", "ImageDisplayQuality"})
        EXPECT_EQ(m_settings.store.stored.count(key), 1u) << key << " is written to the settings file";
    EXPECT_TRUE(options(*first) & kBaselinesBit) << "the baselines show";
    // The baselines bit is set in this window, yet no key is written for it. The second window
    // checks the other half: it starts with the bit clear.
    EXPECT_EQ(m_settings.store.stored.count("ShowBaselines"), 0u);
    WindowRealEstate& estate = first->realEstate();
    EXPECT_TRUE(estate.outlineViewButton()->isChecked());
    EXPECT_FALSE(estate.normalViewButton()->isChecked());
    EXPECT_FALSE(estate.previewButton()->isChecked());
    first->close();

    std::unique_ptr<DocWindowController> second = show();
    DocPresentationContext& context = *second->getDocPresentationContext();
    EXPECT_EQ(context.getEditMode(), 2);
    EXPECT_TRUE(options(*second) & kGridBit);
    EXPECT_FALSE(options(*second) & kOutlinesBit);
    EXPECT_FALSE(options(*second) & kBaselinesBit) << "the text's debugging views are not kept";
    EXPECT_EQ(context.getPortrayContext(0).imageDisplayQuality, 6);
    EXPECT_TRUE(second->realEstate().outlineViewButton()->isChecked());

    // Preview: stored as 1, only its button pressed.
    second->realEstate().previewButton()->click();
    EXPECT_EQ(m_settings.manager.viewEditMode(), 1);
    EXPECT_EQ(context.getEditMode(), 1);
    EXPECT_TRUE(second->realEstate().previewButton()->isChecked());
    EXPECT_FALSE(second->realEstate().outlineViewButton()->isChecked());
    second->close();
}

// With the slide duration at zero the bars are gone by the time a command returns, so the checks
// can follow each toggle without waiting.
TEST_F(WindowRealEstateTest, SideBarAndInformationBarToggleAreKeptAndHideAllOnlyHides)
{
    std::unique_ptr<DocWindowController> window = show();
    WindowRealEstate& estate = window->realEstate();
    ASSERT_TRUE(estate.sideBar()->isVisible());
    ASSERT_TRUE(window->bars().infoBar()->isVisible());
    EXPECT_TRUE(estate.sidebarToggleButton()->isChecked());

    window->commands().perform(101);
    EXPECT_FALSE(estate.sideBar()->isVisible());
    EXPECT_FALSE(estate.sidebarToggleButton()->isChecked());
    EXPECT_FALSE(m_settings.manager.showSidebar());
    // The tick on a menu item is brought up to date by validation, so this has to run before the
    // action's checked state is read.
    window->menus().validateAll();
    EXPECT_FALSE(window->menus().action(101)->isChecked());

    estate.infoBarToggleButton()->click();
    EXPECT_FALSE(window->bars().infoBar()->isVisible());
    EXPECT_FALSE(m_settings.manager.showKeyModifiers());
    window->close();

    std::unique_ptr<DocWindowController> next = show();
    EXPECT_FALSE(next->realEstate().sideBar()->isVisible()) << "the next window opens as the last was left";
    EXPECT_FALSE(next->bars().infoBar()->isVisible());
    // The bar starts hidden here, so the pair of calls shows it and hides it again. The setting
    // has to follow both times to end up false.
    next->realEstate().toggleLeftSidebarDisplay();
    next->realEstate().toggleLeftSidebarDisplay();
    EXPECT_FALSE(m_settings.manager.showSidebar()) << "twice is as it was";

    // With the side bar and information bar already hidden, hiding all shows neither again.
    ASSERT_TRUE(next->organiser().rulersVisible());
    // Rulers and tool bar are still showing while the side bar and information bar are not. A hide
    // built from plain toggles would bring the latter two back, and this mix would reveal it.
    next->realEstate().hideAllRealEstate();
    EXPECT_FALSE(next->organiser().rulersVisible());
    EXPECT_FALSE(next->realEstate().sideBar()->isVisible());
    EXPECT_FALSE(next->bars().infoBar()->isVisible());
    EXPECT_FALSE(next->bars().toolBar()->isVisible());
    EXPECT_FALSE(next->bars().toolkit()->isVisible());
    EXPECT_FALSE(next->realEstate().rulersToggleButton()->isChecked());
    // After everything is hidden, a single bar can still be brought back by its own menu item.
    next->menus().documentAction("tool-bar")->trigger();
    EXPECT_TRUE(next->bars().toolBar()->isVisible());
    next->close();
}

namespace {

/// The window notifications posted while it lives, by name, with what each was about.
class PostedNotifications {
public:
    // Listens from construction on, so a test makes one of these just before the step it wants to
    // watch. Notifications posted while the windows were being opened are then not in the list.
    PostedNotifications()
    {
        m_connection = QObject::connect(&ShellNotifications::instance(), &ShellNotifications::posted,
                                        [this](const QString& name, QObject* object) {
                                            // Other notifications pass through the same signal.
                                            // Leaving them out lets the tests compare the list
                                            // exactly, order included.
                                            if (name.contains(QLatin1String("ResizeAnimation")) ||
                                                name.contains(QLatin1String("VisibilityChange")))
                                                posted.emplace_back(name, object);
                                        });
    }
    // The connection was made without a receiver object, so Qt would not end it by itself, and the
    // lambda would go on writing through a dangling pointer.
    ~PostedNotifications() { QObject::disconnect(m_connection); }
    // A copy would share the connection while the lambda still filled the first object, and
    // destroying either one would silence both.
    PostedNotifications(const PostedNotifications&) = delete;
    PostedNotifications& operator=(const PostedNotifications&) = delete;

    // Keeps the order of posting and any repeats, so a slide that began twice would show up as a
    // longer list.
    std::vector<QString> names() const
    {
        std::vector<QString> result;
        for (const auto& [name, object] : posted)
            result.push_back(name);
        return result;
    }

    // The object pointers are not owned and are only compared with a known address. They must not
    // be followed, since the window they came from may be gone while the list lives on.
    std::vector<std::pair<QString, QObject*>> posted;

private:
    QMetaObject::Connection m_connection;
};

const QString kBegin = PWNotificationBeginResizeAnimation;
const QString kEnd = PWNotificationEndResizeAnimation;

} // namespace

// Renders the side bar to an image and reads pixels at its right edge: the last column must have
// the separator colour and the one before it must not, which together fix the line's width at one
// pixel.
TEST_F(WindowRealEstateTest, SideBarEndsInAOnePixelSeparatorAgainstTheDocument)
{
    std::unique_ptr<DocWindowController> window = show();
    QWidget& bar = *window->realEstate().sideBar();
    const QImage picture = bar.grab().toImage();
    // The pixel positions below count image pixels, so the image must be exactly as wide as the
    // bar. A display scale other than one would make it larger and stop the test here.
    ASSERT_EQ(picture.width(), WindowRealEstate::kSideBarWidth);
    const QColor separator = PW_UIColourManager::primarySeparatorColour();
    // Near the top, in the middle and near the bottom, so a line that runs down just part of the
    // bar is noticed.
    for (int y : {2, picture.height() / 2, picture.height() - 3}) {
        EXPECT_EQ(picture.pixelColor(picture.width() - 1, y).rgb(), separator.rgb()) << "row " << y;
        EXPECT_NE(picture.pixelColor(picture.width() - 2, y).rgb(), separator.rgb()) << "one pixel wide, row " << y;
    }
    window->close();
}

TEST_F(WindowRealEstateTest, SideBarSlidesOutWithEveryViewStillAndArrivesBesideAWiderView)
{
    // SetUp made slides instant. This brings back the ordinary duration, without which there would
    // be no time between start and arrival to look at.
    SlidingBar::setSlideDuration(std::nullopt);
    std::unique_ptr<DocWindowController> window = show();
    // A second window is open because a slide in one window must hold the views of the others
    // still as well.
    std::unique_ptr<DocWindowController> other = show();
    // Opening the second window made it the active one, so the first is brought forward again
    // before its bar is moved.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    WindowRealEstate& estate = window->realEstate();
    SlidingBar& holder = *estate.sideBarHolder();
    QWidget& view = *window->organiser().docViewHolder();
    const int viewWidth = view.width();
    ASSERT_EQ(holder.width(), WindowRealEstate::kSideBarWidth);
    std::vector<int> widths;
    // Notes the holder's width at each resize event. Qt sets the new geometry before it sends the
    // event, so width() already gives the new value here.
    struct WidthRecorder : QObject {
        std::vector<int>* widths;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Resize)
                widths->push_back(static_cast<QWidget*>(watched)->width());
            // Returning false passes the event on, so the holder handles its resizing as it would
            // without the recorder.
            return false;
        }
    } recorder;
    recorder.widths = &widths;
    // Installed after the width check, so the list begins with the slide and not with the resizing
    // done while the window was laid out.
    holder.installEventFilter(&recorder);
    PostedNotifications notes;

    window->commands().perform(101);
    EXPECT_TRUE(holder.isSliding());
    EXPECT_TRUE(estate.sidebarShown()) << "the flag changes once the bar has arrived";
    EXPECT_TRUE(m_settings.manager.showSidebar());
    EXPECT_EQ(notes.names(), std::vector<QString>{kBegin});
    EXPECT_FALSE(window->getDocPresentationContext()->screenUpdatesEnabled()) << "the view keeps still";
    EXPECT_FALSE(other->getDocPresentationContext()->screenUpdatesEnabled()) << "so do the other windows' views";
    PW_WAIT_UNTIL(!holder.isSliding(), 5000);

    EXPECT_FALSE(estate.sidebarShown());
    EXPECT_FALSE(m_settings.manager.showSidebar());
    EXPECT_FALSE(estate.sidebarToggleButton()->isChecked());
    EXPECT_FALSE(estate.sideBar()->isVisible());
    EXPECT_EQ(holder.extent(), 0);
    // The order is part of the contract: the visibility change is posted between begin and end, so
    // a listener hears it before the resizing is declared over.
    EXPECT_EQ(notes.names(), (std::vector<QString>{kBegin, PWNotificationSidebarVisibilityChange, kEnd}));
    for (const auto& [name, object] : notes.posted)
        EXPECT_EQ(object, &estate) << name.toStdString();
    EXPECT_TRUE(window->getDocPresentationContext()->screenUpdatesEnabled());
    EXPECT_TRUE(other->getDocPresentationContext()->screenUpdatesEnabled());
    // The slide being over does not mean that the layout has already given the freed width to the
    // view, so this waits for it instead of checking once.
    PW_WAIT_EQ(view.width(), viewWidth + WindowRealEstate::kSideBarWidth, 5000);
    // It slid: narrower at every step, through widths between full and none.
    ASSERT_FALSE(widths.empty());
    // Read backwards, the widths must not fall, which means they never grow during the slide.
    // Widths of 200, 90, 0 read backwards as 0, 90, 200 and pass; 200, 90, 120 would not.
    EXPECT_TRUE(std::is_sorted(widths.rbegin(), widths.rend()));
    // A bar that jumped straight from full width to nothing would also pass the order check, so at
    // least one width in between is asked for.
    EXPECT_TRUE(std::any_of(widths.begin(), widths.end(),
                            [](int w) { return w > 0 && w < WindowRealEstate::kSideBarWidth; }));
    holder.removeEventFilter(&recorder);
    other->close();
    window->close();
}

// Takes the rulers through three passes: out to the end, in but turned back halfway, and in to the
// end. The settings are read after each one to show that they hold the state the slide ended in.
TEST_F(WindowRealEstateTest, RulersSlideOutCountingAsShownUntilTheyAreGoneAndTurnRoundWhenToggledAgain)
{
    SlidingBar::setSlideDuration(std::nullopt);
    // The window keeps the rulers' state in the settings store.
    const UserDefaultsSeam::Scoped installed({unowned<UserDefaultsStore_IF>(m_settings.store), std::string("1.0")});
    // Declared after the settings seam, the window is destroyed before the seam is taken away, so
    // it has the test's store for as long as it lives.
    std::unique_ptr<DocWindowController> window = show();
    DocViewOrganiser& organiser = window->organiser();
    ASSERT_TRUE(organiser.rulersVisible());
    PostedNotifications notes;

    window->commands().perform(103);
    EXPECT_TRUE(organiser.rulersSliding());
    EXPECT_TRUE(organiser.rulersVisible()) << "visible until they are gone";
    EXPECT_TRUE(organiser.unitChooser()->isVisible());
    EXPECT_FALSE(window->getDocPresentationContext()->screenUpdatesEnabled());
    PW_WAIT_UNTIL(!organiser.rulersSliding(), 5000);
    EXPECT_FALSE(organiser.rulersVisible());
    EXPECT_FALSE(organiser.HRulerViewHolder()->isVisible());
    EXPECT_FALSE(organiser.unitChooser()->isVisible());
    EXPECT_FALSE(window->realEstate().rulersToggleButton()->isChecked());
    EXPECT_TRUE(window->getDocPresentationContext()->screenUpdatesEnabled());
    EXPECT_FALSE(m_settings.store.boolForKey("ShowRulers"));
    // Unlike the side bar, the rulers post no visibility change between begin and end, and the
    // sender is the organiser, not the real estate object.
    EXPECT_EQ(notes.names(), (std::vector<QString>{kBegin, kEnd}));
    for (const auto& [name, object] : notes.posted)
        EXPECT_EQ(object, &organiser) << name.toStdString();

    // In again, and out again before they are in: they end hidden, after one slide.
    notes.posted.clear();
    // Rulers count as visible from the moment they start to come in, just as they did until they
    // had gone out.
    window->commands().perform(103);
    ASSERT_TRUE(organiser.rulersSliding());
    EXPECT_TRUE(organiser.rulersVisible());
    window->commands().perform(103);
    PW_WAIT_UNTIL(!organiser.rulersSliding(), 5000);
    EXPECT_FALSE(organiser.rulersVisible());
    EXPECT_FALSE(m_settings.store.boolForKey("ShowRulers"));
    // The turn in the middle neither ends the first slide nor begins another, so two commands give
    // one begin and one end.
    EXPECT_EQ(notes.names(), (std::vector<QString>{kBegin, kEnd}));
    EXPECT_FALSE(organiser.HRulerViewHolder()->isVisible());

    window->commands().perform(103);
    PW_WAIT_UNTIL(!organiser.rulersSliding(), 5000);
    EXPECT_TRUE(organiser.rulersVisible());
    // Full thickness is checked on both rulers because a reversed slide could leave one of them
    // stuck partway.
    EXPECT_EQ(organiser.HRulerViewHolder()->height(), RulerViewHolder::kThickness);
    EXPECT_EQ(organiser.VRulerViewHolder()->width(), RulerViewHolder::kThickness);
    EXPECT_TRUE(m_settings.store.boolForKey("ShowRulers"));
    window->close();
}

// Checks three ways a slide can be cut short: a second toggle, hiding everything, and closing the
// window. In each the bar's target decides the outcome, not the place it had reached.
TEST_F(WindowRealEstateTest, ABarToggledAgainWhileItSlidesTurnsRoundAndAWindowClosedMeanwhileKeepsTheChoice)
{
    // Long enough that the bar is still on its way when the next step comes, and still well inside
    // the five seconds that the waits below allow.
    SlidingBar::setSlideDuration(2000);
    std::unique_ptr<DocWindowController> window = show();
    WindowRealEstate& estate = window->realEstate();
    PostedNotifications notes;
    // Side bar and information bar go through the same steps. A case holds what differs between
    // them: how to toggle, which holder moves, how to ask whether it is shown, and which
    // notification it posts.
    struct Case {
        const char* name;
        std::function<void()> toggle;
        SlidingBar* holder;
        std::function<bool()> shown;
        QString visibility;
    };
    const Case cases[] = {
        {"side bar", [&] { estate.toggleLeftSidebarDisplay(); }, estate.sideBarHolder(),
         [&] { return estate.sidebarShown(); }, PWNotificationSidebarVisibilityChange},
        {"information bar", [&] { estate.toggleInfoBarDisplay(); }, estate.infoBarHolder(),
         [&] { return estate.infoBarShown(); }, PWNotificationKeyModifierPanelVisibilityChange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.posted.clear();
        // Taken while the bar is at rest and fully out, as the size it has to come back to.
        const int full = c.holder->fullExtent();
        c.toggle();
        ASSERT_TRUE(c.holder->isSliding());
        c.toggle();
        // The target is where the bar is heading, and it flips at once on the second toggle
        // although the slide is still running.
        EXPECT_TRUE(c.holder->target()) << "on its way back";
        PW_WAIT_UNTIL(!c.holder->isSliding(), 5000);
        EXPECT_TRUE(c.shown()) << "shown, where it is";
        EXPECT_EQ(c.holder->extent(), full);
        EXPECT_TRUE(c.holder->content().isVisible());
        // The visibility change is posted even though the bar ends up where it began, so listeners
        // cannot take it as proof that the state is a new one.
        EXPECT_EQ(notes.names(), (std::vector<QString>{kBegin, c.visibility, kEnd})) << "one slide";
    }
    EXPECT_TRUE(m_settings.manager.showSidebar());
    EXPECT_TRUE(m_settings.manager.showKeyModifiers());

    // Hiding all sends back a bar on its way in.
    SlidingBar::setSlideDuration(0);
    // Hides the information bar instantly. The long duration is then set again, so the next toggle
    // starts a slow slide inwards that hiding everything can interrupt.
    estate.toggleInfoBarDisplay();
    SlidingBar::setSlideDuration(2000);
    estate.toggleInfoBarDisplay();
    ASSERT_TRUE(estate.infoBarHolder()->target());
    estate.hideAllRealEstate();
    EXPECT_FALSE(estate.infoBarHolder()->target());
    EXPECT_FALSE(estate.sideBarHolder()->target());

    // Closed before the bars arrive: the choice is kept and the slides are over for everyone.
    notes.posted.clear();
    window->close();
    // The references and lambdas above point into this window and are dead from here on. What
    // follows reads only the settings and the recorded names.
    window.reset();
    // The flag and the setting normally change when a bar arrives. These bars never arrived, so
    // closing has to store where they were heading.
    EXPECT_FALSE(m_settings.manager.showSidebar());
    EXPECT_FALSE(m_settings.manager.showKeyModifiers());
    // The list was cleared after the slides had begun, so it holds their endings. A missing end
    // would leave listeners waiting for a slide whose window no longer exists.
    const std::vector<QString> names = notes.names();
    // The information bar had not moved yet: sent back, it was at rest at once.
    EXPECT_EQ(std::count(names.begin(), names.end(), kEnd), 2) << "the side bar's and the rulers'";
}

// Follows one setting through its whole round: a command in one window changes it, a notification
// goes out, and both open windows show the new state in their menu and their context.
TEST_F(WindowRealEstateTest, SpeedBoostIsOneSettingTickedInEveryWindowAndGivenToEveryContext)
{
    // Without a poster the settings have no way to tell the windows of a change, so this comes
    // before any window is made.
    m_settings.manager.setNotificationPoster(ShellNotifications::poster());
    std::vector<QString> posted;
    // Serves as the connection's context. It is declared after the vector and so destroyed before
    // it, which ends the connection while the vector still exists.
    QObject receiver;
    QObject::connect(&ShellNotifications::instance(), &ShellNotifications::posted, &receiver,
                     [&posted](const QString& name) { posted.push_back(name); });
    std::unique_ptr<DocWindowController> first = show();
    std::unique_ptr<DocWindowController> second = show();
    // The lambda returns nothing, so the fatal check for a missing menu item can be used in it.
    // Such a failure leaves the lambda only, and the test goes on.
    auto expectEverywhere = [&](bool on) {
        for (DocWindowController* window : {first.get(), second.get()}) {
            window->menus().validateAll();
            QAction* item = window->menus().action(125);
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->isEnabled());
            EXPECT_TRUE(item->isCheckable());
            EXPECT_EQ(item->isChecked(), on);
            EXPECT_EQ(window->getDocPresentationContext()->speedBoost(), on);
        }
    };
    // On in the registered settings: both windows start boosted.
    expectEverywhere(true);

    first->commands().perform(125);
    EXPECT_FALSE(m_settings.manager.enableSpeedBoost());
    EXPECT_EQ(m_settings.store.stored.count("EnableSpeedBoost"), 1u) << "written to the settings file";
    // One change gives one notification however many windows are listening. Two would mean that a
    // window answered by setting the value again.
    EXPECT_EQ(std::count(posted.begin(), posted.end(), QString(PWNotificationSpeedBoostStateChange)), 1);
    expectEverywhere(false);

    // A window opened now starts without it.
    std::unique_ptr<DocWindowController> third = show();
    EXPECT_FALSE(third->getDocPresentationContext()->speedBoost());
    third->close();

    // Chosen from the other window's menu, it comes back in both.
    second->menus().action(125)->trigger();
    EXPECT_TRUE(m_settings.manager.enableSpeedBoost());
    expectEverywhere(true);
    first->close();
    second->close();
}

// Changes page kind and tool by different routes, a button, a command and a direct call on the
// context, and expects the top bar to follow each of them.
TEST_F(WindowRealEstateTest, TopBarShowsMasterOrBodyAndTheToolLockPanelFollowsDrawingTools)
{
    std::unique_ptr<DocWindowController> window = show();
    WindowRealEstate& estate = window->realEstate();
    EXPECT_TRUE(estate.bodyPageButton()->isChecked());
    estate.masterPageButton()->click();
    // Comparing the address of the page manager shows that the context really switched to the
    // master pages, and that more than the button's look changed.
    EXPECT_EQ(window->getDocPresentationContext()->getPageManager(), &window->document().getMasterPages());
    EXPECT_TRUE(estate.masterPageButton()->isChecked());
    EXPECT_FALSE(estate.bodyPageButton()->isChecked());
    window->commands().perform(131);
    EXPECT_TRUE(estate.bodyPageButton()->isChecked());

    EXPECT_FALSE(estate.lockToolPanel()->isVisible());
    window->getDocPresentationContext()->setTool(502);
    EXPECT_TRUE(estate.lockToolPanel()->isVisible()) << "a star is drawn";
    window->commands().perform(4080);
    EXPECT_FALSE(estate.lockToolPanel()->isVisible());
    window->close();
}

// Goes through the real input path, with mouse and key events sent to the view, because the notice
// depends on which tool is left current and on there being no text selection when the key arrives.
TEST_F(WindowRealEstateTest, TypingAfterATextToolDragThatMadeNoFrameSaysHowToMakeOneAndChangesNothing)
{
    std::unique_ptr<DocWindowController> window = show();
    DocPresentationContext& context = *window->getDocPresentationContext();
    Document& document = *context.getDocument();
    ToolInfoBar& bar = *window->bars().infoBar();
    auto* view = window->findChild<DocViewHolder*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(bar.isVisible());
    // Clears whatever making the document may have marked, so that the check at the end speaks for
    // the typing alone.
    document.clearModified();
    // Undo count, change count and modified flag are watched together, since a change could reach
    // one of them without the others.
    const std::size_t undo = document.getUndoCount();
    const uint64_t changes = document.changeCount();

    // A plain drag with the text tool over the empty page makes no frame (that takes Ctrl): the
    // pointer tool takes it, and the typing after it has no text to go into.
    context.setTool(kTextToolId);
    const QPoint from = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    // Small steps, as a hand would make them. The eighth lands at (96, 72) from the start, the
    // very point where the button is released, so the release adds no movement of its own.
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(view, from + QPoint(12 * step, 9 * step));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(96, 72));
    // The rest of the test depends on this. Were the text tool still current, or a text selection
    // present, the typing would be a different case with a different outcome.
    ASSERT_EQ(context.getToolId(), kPointerToolId);
    ASSERT_EQ(context.selection().getTextSelection(), nullptr);
    QTest::keyClicks(view, QStringLiteral("Hello"));
    QLabel& message = *bar.contextualMessage();
    EXPECT_EQ(message.text(), ToolInfoBar::noTextToTypeIntoNotice());
    EXPECT_TRUE(message.text().contains(QStringLiteral("Text Box tool")));
    EXPECT_TRUE(message.text().contains(QStringLiteral("Ctrl-drag with the Text tool")));
    EXPECT_FALSE(message.text().contains(QLatin1Char('\n'))) << "one line";
    EXPECT_TRUE(message.isVisible());
    // The label gets its width when the bar is next laid out, so this waits until it is at least
    // as wide as its text needs.
    PW_WAIT_UNTIL(message.width() >= message.sizeHint().width(), 2000) << "the notice is shown whole";
    EXPECT_TRUE(bar.rect().contains(message.geometry()));
    EXPECT_EQ(document.getUndoCount(), undo);
    EXPECT_EQ(document.changeCount(), changes);
    EXPECT_FALSE(document.isModified());

    // Return, and a capital typed with Shift, are refused alike; the notice stays.
    QTest::keyClick(view, Qt::Key_Return);
    // Shift also sends a key event of its own. Neither that nor the capital may replace the notice
    // or touch the document.
    QTest::keyClick(view, Qt::Key_H, Qt::ShiftModifier);
    EXPECT_EQ(message.text(), ToolInfoBar::noTextToTypeIntoNotice());
    EXPECT_EQ(document.changeCount(), changes);
    // Another tool offers other actions: the notice goes.
    context.setTool(kTextBoxToolId);
    EXPECT_NE(message.text(), ToolInfoBar::noTextToTypeIntoNotice());
    window->close();
}

// The counterpart of the test before it: here the page does have text, so the notice must point to
// that text and not explain how to make a frame.
TEST_F(WindowRealEstateTest, TypingAfterAClickThatClearedTheSelectionSaysToClickInTheText)
{
    std::unique_ptr<DocWindowController> window = show();
    DocPresentationContext& context = *window->getDocPresentationContext();
    QLabel& message = *window->bars().infoBar()->contextualMessage();
    auto* view = window->findChild<DocViewHolder*>();
    ASSERT_NE(view, nullptr);
    // Turns a point on the spread into device coordinates by adding the spread's place in the
    // world first. Without that the points would be off by wherever the spread lies.
    const auto device = [&context](const PWPosition& spreadPoint) {
        return context.getBoundedView().worldToDevice(context.getSpreadLocation().position + spreadPoint);
    };
    // A text box drawn on the page and typed into; the text tool is current after it.
    context.setTool(kTextBoxToolId);
    // The drag runs from (20, 200) to (120, 240). Its last step, the fifth, gives 20 + 100 and 200
    // + 40, the same point at which the button goes up.
    context.mouseDown(device(PWPosition(20, 200)), 0, 1);
    for (int step = 0; step <= 5; ++step)
        context.mouseDragged(device(PWPosition(20 + 20 * step, 200 + 8 * step)), PWPosition(), 0);
    context.mouseUp(device(PWPosition(120, 240)), 0, 1);
    ASSERT_EQ(context.getToolId(), kTextToolId);
    QTest::keyClicks(view, QStringLiteral("Hello world"));
    const TextSelection* typed = context.selection().getTextSelection();
    ASSERT_NE(typed, nullptr);
    // Keeps hold of the flow itself, because the selection it is reached through is cleared
    // further down while the story is still needed at the end.
    Flow& story = *typed->getFirstCursor().getFlow();
    // "Hello world" has eleven characters, and the flow counts one item more. The same extra item
    // explains the 13 after one further letter.
    ASSERT_EQ(story.size(), 12u);

    // A double click on "world" selects it; a quick click on the selection clears it.
    FlowCursor letter(&story);
    // The word "world" takes up positions 6 to 10 of the text, so eight steps land well inside it
    // and leave some room for the click on either side.
    for (int i = 0; i < 8; ++i)
        letter.next();
    PWLocation at;
    leLocationToGlobal(*letter.getLayoutItem(), at);
    // The letter's location goes from spread to device to widget coordinates and is rounded to a
    // whole pixel. The small shift moves the point off the exact location of the item.
    const QPoint word = view->widgetPoint(device(at.position + PWPosition(0.0, 1.0))).toPoint();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, word);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, word);
    ASSERT_TRUE(context.selection().hasTextRange());
    // Waits until the double-click time has run out, so the next click counts as a single one and
    // not as a continuation of the two before it.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, word);
    ASSERT_EQ(context.selection().getTextSelection(), nullptr);
    ASSERT_EQ(context.getToolId(), kTextToolId);

    const uint64_t changes = context.getDocument()->changeCount();
    QTest::keyClicks(view, QStringLiteral("Z"));
    EXPECT_EQ(message.text(), ToolInfoBar::placeTheCaretNotice()) << "the text is there: a click in it is all it takes";
    EXPECT_EQ(context.getDocument()->changeCount(), changes);

    // The click in the text places the caret, and what is typed goes in.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    // The same pixel that cleared the selection before. With nothing selected, a click there
    // places the caret.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, word);
    ASSERT_NE(context.selection().getTextSelection(), nullptr);
    QTest::keyClicks(view, QStringLiteral("Z"));
    // One letter went in, from 12 items to 13, so the Z that was refused earlier was not kept and
    // added late.
    EXPECT_EQ(story.size(), 13u);
    window->close();
}

// Writes the numbers out in full and does not take them from the code, so renumbering a tag, a
// mode or a bit fails here before it changes the meaning of settings already stored.
TEST(WindowRealEstateTags, EachViewTagSetsTheValueTheSettingsKeep)
{
    // The settings file keeps these numbers; a row of the wrong name would change them.
    const struct {
        int tag;
        // Zero is given both by tags that set no edit mode, such as 106, and by 132, so the result
        // alone does not say whether a tag concerns the edit mode.
        int editMode;
        int imageQuality;
        // Here -1 stands for no bit, since 0 would be a valid bit number.
        int displayBit;
    } cases[] = {
        {106, 0, 0, 11}, {107, 0, 0, 3},  {108, 0, 0, 5},  {109, 0, 0, 4},  {110, 0, 0, 6},
        {111, 0, 0, 9},  {112, 0, 0, 10}, {113, 0, 0, 12}, {114, 0, 0, 13}, {132, 0, 0, -1},
        {133, 1, 0, -1}, {136, 2, 0, -1}, {150, 0, 0, -1}, {154, 0, 5, -1}, {155, 0, 6, -1},
        {4080, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(WindowRealEstate::editModeOfTag(c.tag), c.editMode);
        EXPECT_EQ(WindowRealEstate::imageQualityOfTag(c.tag), c.imageQuality);
        EXPECT_EQ(WindowRealEstate::displayOptionBitOfTag(c.tag), c.displayBit);
    }
}

// Tags 111 and 112 map to display bits 9 and 10. The titles are checked after validation, as a
// user would see them.
TEST_F(WindowRealEstateTest, DisplayOptionsNineAndTenAreTitledByWhatTheyShow)
{
    std::unique_ptr<DocWindowController> window = show();
    window->menus().validateAll();
    EXPECT_EQ(window->menus().action(111)->text(), "Text Baselines");
    EXPECT_EQ(window->menus().action(112)->text(), "Glyph Ink Boxes");
    window->close();
}

// The frames count y upwards from the bottom, so a colour panel at y 0 stands at the foot of its
// column. Neighbours are one point apart: the inspectors start at 1920 - 300 = 1620, and the
// document is 1619 wide and ends at 1618. Above a colour panel of 432 the inspectors start at 433
// and have 1080 - 433 = 647 left.
TEST(WindowArrangements, FramesBesideTheInspectorsColoursAndGalleryOnA1920By1080Screen)
{
    const QRect screen(0, 0, 1920, 1080);
    // The colour panel is taller than 0.4 of the screen: 432 points are left to it.
    const struct {
        // In 1204 the colour panel stands below the gallery, where 1201 and 1203 have it below the
        // inspectors. In 1205 the gallery takes a third of the screen, 640 of 1920.
        int tag;
        QRect document;
        std::optional<QRect> inspectors, colours, gallery;
    } cases[] = {
        {1200, {0, 0, 1619, 1080}, QRect(1620, 0, 300, 1080), std::nullopt, std::nullopt},
        {1201, {0, 0, 1619, 1080}, QRect(1620, 433, 300, 647), QRect(1620, 0, 300, 432), std::nullopt},
        {1202, {0, 0, 1318, 1080}, QRect(1620, 0, 300, 1080), std::nullopt, QRect(1319, 0, 300, 1080)},
        {1203, {0, 0, 1318, 1080}, QRect(1620, 433, 300, 647), QRect(1620, 0, 300, 432), QRect(1319, 0, 300, 1080)},
        {1204, {0, 0, 1318, 1080}, QRect(1620, 0, 300, 1080), QRect(1319, 0, 300, 432), QRect(1319, 433, 300, 647)},
        {1205, {0, 0, 1279, 1080}, std::nullopt, std::nullopt, QRect(1280, 0, 640, 1080)},
    };
    for (const auto& c : cases) {
        const std::optional<ArrangementFrames> frames = WindowArrangements::frames(c.tag, screen, 300, 500);
        ASSERT_TRUE(frames) << c.tag;
        EXPECT_EQ(frames->document, c.document) << c.tag;
        EXPECT_EQ(frames->inspectors, c.inspectors) << c.tag;
        EXPECT_EQ(frames->colourPanel, c.colours) << c.tag;
        EXPECT_EQ(frames->gallery, c.gallery) << c.tag;
    }
    // Numbers just outside 1200 to 1205 give an empty result, so callers must check it before
    // reading a frame.
    EXPECT_FALSE(WindowArrangements::frames(1199, screen, 300, 500));
    EXPECT_FALSE(WindowArrangements::frames(1206, screen, 300, 500));
    // A colour panel within the limit keeps its height.
    EXPECT_EQ(WindowArrangements::frames(1201, screen, 300, 300)->inspectors, QRect(1620, 301, 300, 779));
    const std::optional<ArrangementFrames> narrow = WindowArrangements::frames(1205, QRect(0, 23, 1440, 877), 300, 0);
    // A third of 1440 is 480, and one point is left free, so the document gets 1440 - 480 - 1 =
    // 959.
    EXPECT_EQ(narrow->gallery->width(), 480);
    EXPECT_EQ(narrow->document.width(), 959);
    // The colour panel stands at the bottom of its column on a screen whose y grows downwards.
    EXPECT_EQ(WindowArrangements::toScreen(QRect(1620, 0, 300, 432), screen), QRect(1620, 648, 300, 432));
    // The flip happens within the area, not from zero. The rectangle starts 10 above the area's
    // lower edge, which lies at 30 + 800 = 830, so on the screen it ends at 820 and, being 200
    // high, begins at 620.
    EXPECT_EQ(WindowArrangements::toScreen(QRect(10, 40, 100, 200), QRect(0, 30, 1000, 800)),
              QRect(10, 620, 100, 200));
}

// Here the rectangles are in screen coordinates, with y growing downwards. Apart from the exact
// frame, the cases in the table must keep two rules: the panel covers none of the window's bars,
// and it lies wholly on the screen.
TEST(WindowArrangements, TheColourPanelOpensBesideTheInspectorClearOfTheDocumentWindowsBars)
{
    const QRect screen(0, 0, 1920, 1080);
    const QRect inspectors(1620, 0, 300, 1080);
    const QSize panel(520, 500); // taller than 0.4 of the screen: 432 points are left to it
    // The bars of a window are all of its frame outside its view: menus, tool bar and top bar
    // above, information bar and foot row below.
    const auto bars = [](const QRect& frame, const QRect& view) { return QRegion(frame).subtracted(view); };
    // In the first case a panel beside the inspector would reach from 648 to 1079 and cross the
    // foot row, which starts at 1020. In the fourth the view ends at that same 1020, so the panel
    // starts at 1020 - 432 = 588. Without an inspector the left edge is 1920 - 520 = 1400.
    const struct {
        const char* what;
        std::optional<QRect> inspectors;
        QRect document, view;
        QRect expected;
    } cases[] = {
        // The window fills the rest of the screen: beside the inspector the panel would cover
        // the foot row, so it stands at the foot of the inspector's column, as arranged.
        {"window beside the inspector", inspectors, {0, 0, 1619, 1080}, {0, 140, 1619, 880}, {1620, 648, 300, 432}},
        // A smaller window leaves room beside the inspector.
        {"small window", inspectors, {0, 0, 900, 700}, {0, 140, 900, 500}, {1319, 648, 300, 432}},
        // Without the inspector the panel takes its own width at the screen's right edge.
        {"no inspector", std::nullopt, {0, 0, 1200, 1080}, {0, 140, 1200, 880}, {1400, 648, 520, 432}},
        // A window under the whole right edge: the panel stands over its view, above the foot bars.
        {"window over the column", inspectors, {0, 0, 1920, 1080}, {0, 140, 1920, 880}, {1620, 588, 300, 432}},
        // A view lower than the panel: the panel is as tall as the view.
        {"short view", std::nullopt, {1000, 600, 920, 480}, {1000, 740, 920, 200}, {1400, 740, 520, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect frame = WindowArrangements::colourPanelFrame(screen, panel, c.inspectors, c.document, c.view);
        EXPECT_EQ(frame, c.expected);
        EXPECT_FALSE(bars(c.document, c.view).intersects(frame)) << "the panel covers the window's bars";
        EXPECT_TRUE(screen.contains(frame));
    }
    // An inspector whose frame reaches a point past the screen's edge, a window's frame right
    // beside it: the panel keeps to the inspector's column, off the window's frame.
    EXPECT_EQ(WindowArrangements::colourPanelFrame(screen, panel, QRect(1619, 0, 302, 1080), {0, 0, 1619, 1080},
                                                   {0, 140, 1618, 880}),
              QRect(1619, 648, 302, 432));
    // Within 0.4 of the screen the panel keeps its height.
    EXPECT_EQ(WindowArrangements::colourPanelFrame(screen, QSize(520, 300), inspectors, {0, 0, 1619, 1080},
                                                   {0, 140, 1619, 880}),
              QRect(1620, 780, 300, 300));
}

// Applies the six arrangements to real windows from two opposite starting states. What was visible
// before, or how tall the colour panel was, must not leak into the result.
TEST_F(WindowRealEstateTest, EveryArrangementIsOfferedAndPlacesThePanelsWhicheverShowedBefore)
{
    std::unique_ptr<DocWindowController> window = show();
    window->menus().validateAll();
    for (int tag = 1200; tag <= 1205; ++tag)
        EXPECT_TRUE(window->menus().action(tag)->isEnabled()) << tag;

    // The program's colour panel; the inspectors and the gallery stand-ins that keep nothing in
    // the settings (the suite's shared settings manager may outlive the store it was made on).
    PWColourPanel& colours = PWColourPanel::sharedInstance();
    QWidget inspectors(nullptr, Qt::Tool);
    QWidget gallery(nullptr, Qt::Tool);
    WindowArrangements::Panels& panels = WindowArrangements::panels();
    // Keeps a copy of the shared table and puts it back on any way out, including a failed
    // assertion. Declared after the two widgets, it runs before they are destroyed, so the lambdas
    // that refer to them are gone first.
    struct Restore {
        WindowArrangements::Panels& panels;
        WindowArrangements::Panels kept = panels;
        ~Restore() { panels = kept; }
    } restore{panels};
    panels.inspectors = [&inspectors] { return &inspectors; };
    panels.showInspectors = [&inspectors](bool show) { inspectors.setVisible(show); };
    panels.gallery = [&gallery] { return &gallery; };
    panels.showGallery = [&gallery](bool show) { gallery.setVisible(show); };

    const QRect area = window->screen()->availableGeometry();
    // Cut to whole points as an integer: a height of 1080 gives 432.
    const int limit = static_cast<int>(0.4 * area.height());
    // As wide as the user left the inspectors: the columns take that width.
    inspectors.resize(area.width() / 4, 300);
    // Shown once, each panel's frame includes its decorations from now on.
    for (QWidget* panel : {&inspectors, &gallery, &colours.window()}) {
        // The window system adds its decorations when a window first appears. Until then
        // frameGeometry() could be smaller than the frame that the arrangement has to place.
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    }
    const struct {
        int tag;
        bool inspectors, colours, gallery;
    } arrangements[] = {
        {1200, true, false, false}, {1201, true, true, false}, {1202, true, false, true},
        {1203, true, true, true},   {1204, true, true, true},  {1205, false, false, true},
    };
    // From nothing shown with a short colour panel, and from everything shown with one taller
    // than the screen allows it.
    for (const bool shownBefore : {false, true}) {
        for (const auto& a : arrangements) {
            SCOPED_TRACE(testing::Message() << a.tag << (shownBefore ? " from all shown" : " from none shown"));
            inspectors.setVisible(shownBefore);
            gallery.setVisible(shownBefore);
            if (shownBefore)
                colours.orderFront();
            else
                colours.orderOut();
            // The tall case asks for the full screen height and must be cut to the limit. The
            // short case takes three quarters of the limit, 324 of 432, which leaves room for
            // decorations.
            colours.window().resize(colours.window().width(), shownBefore ? area.height() : limit * 3 / 4);
            // Read before the command runs, since the arrangement may shorten the panel and the
            // expected frame depends on the height it had before.
            const int colourHeight = colours.window().frameGeometry().height();
            window->commands().perform(a.tag);

            EXPECT_EQ(inspectors.isVisible(), a.inspectors);
            EXPECT_EQ(colours.isVisible(), a.colours);
            EXPECT_EQ(gallery.isVisible(), a.gallery);
            // Showing the panels can take the focus away, and activation comes back through the
            // window system, so it is waited for.
            EXPECT_TRUE(QTest::qWaitFor([&window] { return window->isActiveWindow(); }, 5000))
                << "the document window is worked in again";
            const int inspectorWidth = inspectors.frameGeometry().width();
            // The result is used without a check because the tags in the table lie within the
            // offered range.
            const ArrangementFrames expected =
                *WindowArrangements::frames(a.tag, area, inspectorWidth, std::min(colourHeight, limit));
            EXPECT_EQ(window->frameGeometry(), WindowArrangements::toScreen(expected.document, area));
            EXPECT_EQ(window->frameGeometry().left(), area.left());
            EXPECT_EQ(window->frameGeometry().height(), area.height());
            if (a.inspectors) {
                EXPECT_EQ(inspectors.frameGeometry(), WindowArrangements::toScreen(*expected.inspectors, area));
            }
            if (a.gallery) {
                EXPECT_EQ(gallery.frameGeometry(), WindowArrangements::toScreen(*expected.gallery, area));
            }
            // What follows concerns the column that holds the colour panel, so arrangements
            // without it are done here.
            if (!a.colours)
                continue;
            const QRect panel = colours.window().frameGeometry();
            EXPECT_EQ(panel, WindowArrangements::toScreen(*expected.colourPanel, area));
            // At the foot of its column, no taller than 0.4 of the screen, as wide as the inspectors.
            EXPECT_EQ(panel.height(), std::min(colourHeight, limit));
            EXPECT_EQ(panel.bottom(), area.bottom());
            EXPECT_EQ(panel.width(), inspectorWidth);
            // The column's other panel fills the rest of it, one point above.
            const QRect above = a.tag == 1204 ? gallery.frameGeometry() : inspectors.frameGeometry();
            EXPECT_EQ(above.top(), area.top());
            // QRect's bottom() is the last row inside the rectangle. A neighbour that ends at row
            // 646 and a panel that starts at 648 leave row 647 empty, hence the 2.
            EXPECT_EQ(above.bottom() + 2, panel.top());
            EXPECT_EQ(above.left(), panel.left());
        }
    }
    // The shared panel outlives this test, so it is left hidden for the next one.
    colours.orderOut();
    window->close();
}

// The last argument is the least height the inspector may keep. A panel starting at 648 leaves 0
// to 646, a height of 647. One starting at 150 would leave 149, less than 200, so there is no
// result, and the same goes for a panel that misses the inspector or covers its top.
TEST(WindowArrangements, TheInspectorEndsAPointAboveAColourPanelOverItsLowerPart)
{
    const QRect inspectors(1620, 0, 300, 1080);
    const struct {
        const char* what;
        QRect panel;
        std::optional<QRect> expected;
    } cases[] = {
        {"at the foot of the column", {1620, 648, 300, 432}, QRect(1620, 0, 300, 647)},
        {"over part of the column's width", {1700, 700, 300, 380}, QRect(1620, 0, 300, 699)},
        {"beside the inspector", {1319, 648, 300, 432}, std::nullopt},
        {"over the inspector's top", {1620, 0, 300, 432}, std::nullopt},
        {"leaving it too short", {1620, 150, 300, 432}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowArrangements::inspectorsAbove(inspectors, c.panel, 200), c.expected);
    }
}

// Follows one pair of panels through show, hide, show again, and hide after a move. The
// inspector's earlier frame is given back only if nobody has moved it in the meantime.
TEST_F(WindowRealEstateTest, ShowColoursMakesRoomBelowTheInspectorOnTheScreenAndHidingGivesItBack)
{
    std::unique_ptr<DocWindowController> window = show();
    PWColourPanel& colours = PWColourPanel::sharedInstance();
    colours.orderOut();
    QWidget inspectors(nullptr, Qt::Tool);
    // Leaves plenty of room on an ordinary screen: with the panel taking 0.4 of the height, the
    // remainder is far more than 200, so the inspector can be shortened.
    inspectors.setMinimumHeight(200);
    WindowArrangements::Panels& panels = WindowArrangements::panels();
    // The shared table is put back before the inspector widget is destroyed, because this object
    // is declared later.
    struct Restore {
        WindowArrangements::Panels& panels;
        WindowArrangements::Panels kept = panels;
        ~Restore() { panels = kept; }
    } restore{panels};
    panels.inspectors = [&inspectors] { return &inspectors; };
    panels.showInspectors = [&inspectors](bool show) { inspectors.setVisible(show); };
    // View > Show Colours in the window.
    const auto showColours = [&window] { WindowArrangements::toggleColourPanel(*window, window->organiser()); };

    // The inspector at the screen's right edge at its full height, the document window filling
    // the rest: the colour panel has no room beside the inspector and goes into its column.
    const QRect area = window->screen()->availableGeometry();
    // QRect's right() is the last column inside, so one is added before the width is taken off: on
    // an area from 0 to 1919 the inspector starts at 1620. The window below takes 301 less than
    // the full width, which leaves one free column between them.
    inspectors.setGeometry(area.right() + 1 - 300, area.top(), 300, area.height());
    inspectors.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&inspectors));
    const QRect column = inspectors.frameGeometry();
    window->setGeometry(area.left(), area.top(), area.width() - 301, area.height());
    // Shown before, the panel opens where it was last: there at the column's foot, reaching off
    // the screen, as a panel left by a taller screen would.
    colours.orderFront();
    colours.orderOut();
    const int height = static_cast<int>(0.4 * area.height());
    // Moves the panel 40 points too low. On an area 1080 high it would run from 688 to 1120, so
    // opening it has to bring it back up as well as shorten the inspector.
    colours.window().setGeometry(column.left(), area.bottom() + 1 - height + 40, 300, height);
    showColours();
    ASSERT_TRUE(colours.isVisible());
    const QRect panel = colours.window().frameGeometry();
    EXPECT_TRUE(area.contains(panel)) << "the panel lies wholly on the screen";
    const QRect shortened = inspectors.frameGeometry();
    EXPECT_FALSE(shortened.intersects(panel)) << "none of the inspector lies under the panel";
    EXPECT_EQ(shortened.top(), column.top());
    EXPECT_EQ(shortened.bottom() + 2, panel.top()) << "the inspector ends a point above the panel";
    EXPECT_EQ(shortened.left(), column.left());

    // Hidden again, the panel gives the inspector its height back; moved by the user meanwhile,
    // the inspector keeps what the user gave it.
    showColours();
    EXPECT_FALSE(colours.isVisible());
    EXPECT_EQ(inspectors.frameGeometry(), column);
    showColours();
    // The second showing must give the same frame as the first. An inspector shortened from its
    // already shortened height would end up smaller.
    EXPECT_EQ(inspectors.frameGeometry(), shortened);
    inspectors.move(column.left() - 50, column.top());
    const QRect moved = inspectors.frameGeometry();
    // Hides the panel directly and not through the menu's toggle, so giving back the height, or
    // declining to, cannot depend on that one route.
    colours.orderOut();
    EXPECT_EQ(inspectors.frameGeometry(), moved);
    window->close();
}
