#include "ui/shell/TaskChooserController.h"
#include "ui/shell/WelcomePanelController.h"

#include "ui/shell/HelpPages.h"
#include "ui/widgets/DialogKeyboard.h"

#include "application/memory_defaults_store.h"
#include "application/q7_user_defaults.h"
#include "support/qt_test_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include "ui/wait_until.h"

using namespace Q7_NS;

namespace {

using MemoryStore = test::MemoryDefaultsStore;

struct StartupWindows : ::testing::Test {
    StartupWindows()
    {
        pw_test::qtTestApplication();
        UserDefaultsEnvironment environment;
        environment.shortVersion = "3.0.1";
        registerUserDefaults(store, environment);
        defaults = std::make_unique<PWUserDefaultsManager>(store, environment.shortVersion);
    }

    /// Clicks the alert's button of that title as soon as the alert is up.
    static void answerAlertWith(const QString& title)
    {
        QTimer::singleShot(0, [title] {
            auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(alert, nullptr);
            for (QAbstractButton* button : alert->buttons()) {
                if (button->text() == title)
                    button->click();
            }
        });
    }

    MemoryStore store;
    std::unique_ptr<PWUserDefaultsManager> defaults;
    std::vector<QUrl> opened;
};

} // namespace

TEST_F(StartupWindows, TurningTheChooserOffAsksWhatToDoAndStoresTheAnswer)
{
    TaskChooserController chooser(*defaults, {});
    chooser.show();
    ASSERT_TRUE(chooser.showAtStartupCheckbox->isChecked());
    for (const auto& [answer, action] : {std::pair{"Do Nothing", 0}, {"Create a New Document", 2}}) {
        SCOPED_TRACE(answer);
        answerAlertWith(answer);
        QTest::mouseClick(chooser.showAtStartupCheckbox, Qt::LeftButton);
        EXPECT_EQ(store.objectForKey("StartupAction").toInteger(), action);
        EXPECT_FALSE(chooser.showAtStartupCheckbox->isChecked());
        QTest::mouseClick(chooser.showAtStartupCheckbox, Qt::LeftButton);
        EXPECT_EQ(store.objectForKey("StartupAction").toInteger(), 1);
        EXPECT_TRUE(chooser.showAtStartupCheckbox->isChecked());
    }
}

TEST_F(StartupWindows, ChooserEndsWithTheStatusOfTheChoice)
{
    TaskChooserController chooser(*defaults, {});
    chooser.show();
    chooser.newDocument();
    EXPECT_TRUE(chooser.shouldCreateNewDocument());
    EXPECT_FALSE(chooser.isVisible());
    chooser.show();
    EXPECT_EQ(chooser.exitStatus(), TaskChooserController::kDone);
    chooser.openDocumemt();
    EXPECT_TRUE(chooser.shouldOpenExistingDocument());
    chooser.show();
    chooser.close();
    EXPECT_EQ(chooser.exitStatus(), TaskChooserController::kDone);
    EXPECT_EQ(chooser.result(), QDialog::Rejected);
}

TEST_F(StartupWindows, SelectedRecentDocumentsOpenInRowOrder)
{
    TaskChooserController chooser(*defaults, [this](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const QList<QUrl> recent = {QUrl::fromLocalFile("/docs/a/One.pwd"), QUrl::fromLocalFile("/docs/b/Two.pwd"),
                                QUrl::fromLocalFile("/docs/c/Three.pwd"), QUrl::fromLocalFile("/docs/d/Four.pwd")};
    chooser.loadRecentFiles(recent);
    chooser.show();
    chooser.openRecentDocument();
    QTableWidget& table = *chooser.recentFilesTableView();
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.item(1, 0)->text(), "Two.pwd");
    EXPECT_EQ(table.item(1, 1)->text(), "/docs/b");
    table.clearSelection();
    EXPECT_FALSE(chooser.recentFilesOpenButton()->isEnabled());
    table.selectionModel()->select(table.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.selectionModel()->select(table.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.selectionModel()->select(table.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(chooser.recentFilesOpenButton()->isEnabled());
    QTest::mouseClick(chooser.recentFilesOpenButton(), Qt::LeftButton);
    PW_WAIT_EQ(opened.size(), std::size_t(3), 2000);
    EXPECT_EQ(opened, (std::vector<QUrl>{recent[0], recent[2], recent[3]}));
    EXPECT_EQ(chooser.exitStatus(), TaskChooserController::kRecentDocumentsOpened);
    EXPECT_FALSE(chooser.isVisible());
}

TEST_F(StartupWindows, OpenRecentOpensWithTheNewestDocumentChosenAndReturnOpensIt)
{
    TaskChooserController chooser(*defaults, [this](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // The list comes newest first.
    const QList<QUrl> recent = {QUrl::fromLocalFile("/docs/a/Newest.pwd"), QUrl::fromLocalFile("/docs/b/Older.pwd"),
                                QUrl::fromLocalFile("/docs/c/Oldest.pwd")};
    chooser.loadRecentFiles(recent);
    chooser.show();
    chooser.openRecentDocument();
    QTableWidget& table = *chooser.recentFilesTableView();
    ASSERT_EQ(table.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table.selectionModel()->selectedRows().front().row(), 0);
    EXPECT_EQ(table.currentRow(), 0);
    EXPECT_TRUE(chooser.recentFilesOpenButton()->isEnabled());
    PW_WAIT_UNTIL(chooser.recentFilesWindow()->isActiveWindow(), 2000);
    EXPECT_TRUE(table.hasFocus()) << "the keys go to the list";
    // Return straight away, as the key comes from the window system to the focused list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    PW_WAIT_EQ(opened.size(), std::size_t(1), 2000);
    QTest::qWait(50); // a second open would come in these turns
    EXPECT_EQ(opened, (std::vector<QUrl>{recent[0]}));
    EXPECT_EQ(chooser.exitStatus(), TaskChooserController::kRecentDocumentsOpened);
}

TEST_F(StartupWindows, ReturnInOpenRecentOverTheRunningChooserOpensTheNewestDocument)
{
    // As the program runs it: the chooser application-modal, every dialog taking the keyboard
    // as it shows. The chooser, blocked by its own sheet, once took the keyboard back from it,
    // and the Return typed then went to a window that takes no keys.
    DialogKeyboard::install();
    TaskChooserController chooser(*defaults, [this](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const QList<QUrl> recent = {QUrl::fromLocalFile("/docs/a/Newest.pwd"), QUrl::fromLocalFile("/docs/b/Older.pwd")};
    chooser.loadRecentFiles(recent);
    chooser.setWindowModality(Qt::ApplicationModal);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
    chooser.openRecentDocument();
    PW_WAIT_UNTIL(chooser.recentFilesWindow()->isActiveWindow(), 2000);
    // Time for the chooser's claims on the keyboard, which come every few hundred ms.
    int moves = 0;
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [&moves] { ++moves; });
    QTest::qWait(1000);
    QObject::disconnect(watch);
    EXPECT_EQ(moves, 0) << "the keyboard stayed with the list";
    ASSERT_NE(QGuiApplication::focusWindow(), nullptr);
    // The key as the window system hands it on: to the window that has the keyboard.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    PW_WAIT_EQ(opened.size(), std::size_t(1), 2000);
    EXPECT_EQ(opened, (std::vector<QUrl>{recent[0]}));
}

TEST_F(StartupWindows, ReturnInTheRecentDocumentsOpensTheRowItStandsOnOnce)
{
    TaskChooserController chooser(*defaults, [this](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const QList<QUrl> recent = {QUrl::fromLocalFile("/docs/a/One.pwd"), QUrl::fromLocalFile("/docs/b/Two.pwd")};
    chooser.loadRecentFiles(recent);
    chooser.show();
    chooser.openRecentDocument();
    QTableWidget& table = *chooser.recentFilesTableView();
    table.setFocus();
    PW_WAIT_UNTIL(table.hasFocus(), 2000);
    // The user took the choice away with Ctrl and a click, and stands on the first row.
    table.clearSelection();
    table.setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(table.selectedItems().isEmpty());
    QTest::keyClick(&table, Qt::Key_Return);
    PW_WAIT_EQ(opened.size(), std::size_t(1), 2000);
    QTest::qWait(50); // a second open would come in these turns
    EXPECT_EQ(opened, (std::vector<QUrl>{recent[0]}));
    EXPECT_EQ(chooser.exitStatus(), TaskChooserController::kRecentDocumentsOpened);
}

TEST_F(StartupWindows, WelcomeHotAreasTurnPagesAndOpenTheVideosPage)
{
    std::vector<QUrl> pages;
    HelpPages help({}, [&pages](const QUrl& url) {
        pages.push_back(url);
        return true;
    });
    WelcomePanelController panel(*defaults, &help);
    WelcomeInfoView& view = *panel.welcomeInfoView();
    ASSERT_EQ(view.width(), 2400);
    const int h = view.height();
    // Points in y-up picture coordinates, as the areas are given.
    auto at = [h](double x, double y) { return QPoint(int(x), int(h - y)); };
    EXPECT_EQ(panel.leadingConstraint(), -800);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(1350 + 5, 30 + 5)); // area 1
    EXPECT_EQ(panel.leadingConstraint(), -1600);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(1640 + 30, 40)); // area 4
    EXPECT_EQ(panel.leadingConstraint(), -800);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(860 + 100, 50)); // area 2
    EXPECT_EQ(panel.leadingConstraint(), 0);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(400, 400)); // no area
    EXPECT_EQ(panel.leadingConstraint(), 0);
    EXPECT_TRUE(pages.empty());
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(1200, 270)); // area 3
    ASSERT_EQ(pages.size(), 1U);
    EXPECT_EQ(pages[0].toString().toStdString(), help.table().entryForTag(3001));
    // Ending the panel puts it back on the middle page at once.
    panel.show();
    panel.accept();
    EXPECT_EQ(panel.leadingConstraint(), -800);
    EXPECT_EQ(view.pos().x(), -800);
}

TEST_F(StartupWindows, WelcomeSwitchIsKeptPerVersion)
{
    WelcomePanelController panel(*defaults, nullptr);
    panel.show();
    ASSERT_TRUE(panel.showAtStartupCheckbox->isChecked());
    QTest::mouseClick(panel.showAtStartupCheckbox, Qt::LeftButton);
    EXPECT_FALSE(store.objectForKey("ShowWelcomeScreenAtStartup3.0.1").toBool());
    EXPECT_FALSE(PWUserDefaultsManager(store, std::string("3.0.1")).showWelcomeScreenAtStartup());
    // A new version registers its own switch, on by default.
    UserDefaultsEnvironment next;
    next.shortVersion = "3.1.0";
    registerUserDefaults(store, next);
    EXPECT_TRUE(PWUserDefaultsManager(store, next.shortVersion).showWelcomeScreenAtStartup());
}

// Shown and left alone, the panel has the event loop wait: a timer of its own run on every turn of
// the loop kept a core busy for as long as the panel showed, behind the documents or not.
TEST_F(StartupWindows, AWelcomePanelLeftAloneLetsTheEventLoopWait)
{
    struct TimerEvents : QObject {
        int count = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            count += event->type() == QEvent::Timer;
            return QObject::eventFilter(watched, event);
        }
    } timers;
    WelcomePanelController panel(*defaults, nullptr);
    panel.show();
    qApp->installEventFilter(&timers);
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    qApp->removeEventFilter(&timers);
    // The frame the window manager draws is looked for every 20 ms until it is seen (never, on
    // this platform): some 25 times in the half second, where a timer on every turn runs
    // thousands of times.
    EXPECT_LT(timers.count, 100);
}

// A start looks at the panel's place twice: when it shows, not framed yet, and once the window
// manager has framed it. The inspector may or may not be framed at either moment. Whatever the
// order, the place the first start settles on (and stores) is the place the next start keeps:
// a room guessed for unknown borders once moved the panel a few pixels on every start.
TEST(WelcomePanelPlace, AStartKeepsThePlaceThePreviousStartGaveItWhateverWasFramedWhen)
{
    const QRect available(0, 0, 1280, 1024);
    const QMargins borders(1, 20, 1, 1);
    const QRect inspectorInside(980, 20, 300, 999);
    const QRect inspectorFrame = inspectorInside.marginsAdded(borders);
    const auto inspector = [&](bool framed) { return framed ? inspectorFrame : inspectorInside; };
    // One start from the panel's inside; returns where its inside ends.
    const auto start = [&](QRect inside, bool framedAtShow, bool framedOnceFramed) {
        // Shown: the panel's frame is its inside; move() places that.
        inside = WelcomePanelController::besideInspector(inside, inside, inspector(framedAtShow), inspectorInside,
                                                         available);
        // Framed: move() places the frame.
        const QRect frame = inside.marginsAdded(borders);
        return WelcomePanelController::besideInspector(frame, inside, inspector(framedOnceFramed), inspectorInside,
                                                       available)
            .marginsRemoved(borders);
    };
    const QRect centred(240, 239, 800, 546);
    for (int first = 0; first < 4; ++first) {
        const QRect settled = start(centred, (first & 1) != 0, (first & 2) != 0);
        SCOPED_TRACE("first start " + std::to_string(first));
        EXPECT_FALSE(settled.marginsAdded(borders).intersects(inspectorFrame));
        for (int next = 0; next < 4; ++next)
            EXPECT_EQ(start(settled, (next & 1) != 0, (next & 2) != 0), settled) << "next start " << next;
    }
    // Clear of the inspector already: left where it is.
    const QRect clear(100, 239, 800, 546);
    EXPECT_EQ(start(clear, false, true), clear);
}
