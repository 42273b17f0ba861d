// The start without a document: what each start-up action leaves on the screen, and the
// program's window without a document that "Do Nothing" leaves.
#include "ui/services/Program_IF.h"
#include "ui/shell/ProgramWindow.h"
#include "ui/shell/StartupWindows.h"
#include "ui/shell/TaskChooserController.h"

#include "application/memory_defaults_store.h"
#include "application/q7_user_defaults.h"
#include "support/qt_test_application.h"

#include <QAction>
#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

struct StartWithoutDocument : ::testing::Test {
    // The Qt application comes first because the tests on this fixture build windows. The
    // registered defaults then lie under whatever value a test stores itself.
    StartWithoutDocument()
    {
        pw_test::qtTestApplication();
        UserDefaultsEnvironment environment;
        environment.shortVersion = "3.0.1";
        registerUserDefaults(store, environment);
    }

    test::MemoryDefaultsStore store;
};

} // namespace

TEST_F(StartWithoutDocument, EveryStartUpActionLeavesAWindowToWorkFrom)
{
    struct Case {
        const char* what;
        // Either a number or text, since a settings file can hand the action back as text: "0"
        // must act like the number 0.
        PropertyValue stored;
        bool documentMade; // by the new document's sheet
        // The names of the actions in the order they are called, so a cancelled sheet must show
        // the new document first and the program window after it.
        std::vector<std::string> done;
    };
    // Text that is no number leads to the task chooser. "0x1" must not be read as far as the x and
    // taken for 0, which would leave the program window instead.
    const Case cases[] = {
        {"do nothing", int64_t(0), false, {"program window"}},
        {"do nothing, as read from the file", std::string("0"), false, {"program window"}},
        {"the task chooser", int64_t(1), false, {"task chooser"}},
        {"a new document", int64_t(2), true, {"new document"}},
        {"a new document whose sheet was cancelled", int64_t(2), false, {"new document", "program window"}},
        {"text", std::string("abc"), false, {"task chooser"}},
        {"nothing at all", std::string(""), false, {"task chooser"}},
        {"a hexadecimal number", std::string("0x1"), false, {"task chooser"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.stored["StartupAction"] = c.stored;
        // A new manager for each case, built once the case's value is in the store, so that
        // nothing read for an earlier case is carried over.
        PWUserDefaultsManager fresh(store, std::string("3.0.1"));
        std::vector<std::string> done;
        // Ties two of the actions together: newDocument sets it and anyDocumentOpen reports it,
        // which is how the start-up learns that a sheet was cancelled.
        bool documentOpen = false;
        StartupWindows::Actions actions;
        actions.newDocument = [&] {
            done.push_back("new document");
            documentOpen = c.documentMade;
        };
        actions.taskChooser = [&] { done.push_back("task chooser"); };
        actions.programWindow = [&] { done.push_back("program window"); };
        actions.anyDocumentOpen = [&] { return documentOpen; };
        StartupWindows::followStartupAction(fresh, actions);
        EXPECT_EQ(done, c.done);
    }
}

namespace {

/// The program as its window without a document asks it: counts the requests, and makes a
/// document when told to.
class CountingProgram : public Program_IF {
public:
    // With makesDocument false this acts like a cancelled sheet: the request is counted, yet no
    // document is open afterwards.
    void newDocument() override
    {
        ++newDocuments;
        documentOpen = makesDocument;
    }
    void openDocument() override { ++opens; }
    void showOpenedDocument(std::unique_ptr<DocumentProxy>) override {}
    // A reference must be returned and this program has no list to give, so a call ends the test
    // run at once.
    RecentDocuments& recentDocuments() override { std::abort(); }
    void clearRecentDocuments() override {}
    bool openRecentDocument(const QString&) override { return false; }
    void keepRecentDocumentsIn(QMenu&) override { ++recentMenus; }
    bool anyDocumentEdited() const override { return false; }
    bool anyDocumentOpen() const override { return documentOpen; }
    void saveAllDocuments() override {}
    bool closeAllDocuments() override { return true; }
    bool quit() override
    {
        // Counted before the answer is given, so a refused quit can be told from one that was
        // never asked for.
        ++quits;
        return quitAllowed;
    }
    bool taskChooserPanel() override { return false; }
    void preferencesPanel() override {}
    void welcomeInfoPanel() override {}
    void viewOptionsPanel() override {}
    void aboutPanel() override {}
    bool openHelpPageForTag(int) override { return false; }
    void setAppearanceForTag(int) override {}
    bool appearanceTicked(int) const override { return false; }

    int newDocuments = 0;
    int opens = 0;
    int quits = 0;
    int recentMenus = 0;
    bool makesDocument = false;
    bool documentOpen = false;
    bool quitAllowed = true;
};

} // namespace

TEST_F(StartWithoutDocument, TheProgramWindowMakesOrOpensDocumentsAndClosingItEndsTheProgram)
{
    CountingProgram program;
    // The window deletes itself once closed, so the test holds it by a QPointer, which turns null
    // at that moment, and does not delete it.
    QPointer<ProgramWindow> window = new ProgramWindow(program);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(program.recentMenus, 1) << "File > Open Recent lists the recent documents";

    // A sheet cancelled or a file not opened leaves the window as it was.
    window->newAction()->trigger();
    QTest::mouseClick(window->openButton(), Qt::LeftButton);
    EXPECT_EQ(program.newDocuments, 1);
    EXPECT_EQ(program.opens, 1);
    EXPECT_TRUE(window->isVisible());

    // Closed by the user, it ends the program, unless the program stays (a quit refused).
    program.quitAllowed = false;
    // close() returns false when the window refuses to go, as it must when quit() answers false.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(program.quits, 1);
    program.quitAllowed = true;
    EXPECT_TRUE(window->close());
    EXPECT_EQ(program.quits, 2);
    // A deferred deletion waits for an event loop, and none runs here, so the pending deletions
    // are sent by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    // A document made from it takes its place, and the program goes on.
    window = new ProgramWindow(program);
    window->show();
    program.makesDocument = true;
    QTest::mouseClick(window->newButton(), Qt::LeftButton);
    // The counts go on from the first window: one new document and two quits were already
    // recorded, so this click may add to newDocuments alone.
    EXPECT_EQ(program.newDocuments, 2);
    EXPECT_EQ(program.quits, 2) << "no quit when a document took its place";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

namespace {

/// The counting program, registered as the running one while it lives.
class RunningProgram : public CountingProgram {
public:
    // The chooser below is built without being handed the program, so a quit from it has to find
    // the program through the registered instance. The destructor clears it again, so that no
    // pointer to a dead program stays behind.
    RunningProgram() { setInstance(this); }
    ~RunningProgram() override { setInstance(nullptr); }
};

} // namespace

TEST_F(StartWithoutDocument, CtrlQInTheTaskChooserOrItsRecentSheetEndsTheChooserAndQuitsTheProgram)
{
    PWUserDefaultsManager defaults(store, "3.0.1");
    for (const bool inSheet : {false, true}) {
        SCOPED_TRACE(inSheet ? "in the recent documents" : "in the chooser");
        // Made anew on each pass so that quits starts at zero, and declared before the chooser so
        // that it outlives it.
        RunningProgram program;
        TaskChooserController chooser(defaults, {});
        chooser.loadRecentFiles({QUrl::fromLocalFile("/docs/One.pwd")});
        // Ctrl+Q pressed once the chooser runs, as the program runs it: modally.
        QTimer::singleShot(0, [&chooser, inSheet] {
            QWidget* window = &chooser;
            if (inSheet) {
                chooser.openRecentDocument();
                window = chooser.recentFilesWindow();
            }
            // Qt has a focus widget only in the active window, so the key is sent after the window
            // has become active; failing that, the window itself gets it.
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window))
                ADD_FAILURE() << "the window never became active";
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Q,
                            Qt::ControlModifier);
            // Ends a chooser the key left running, so that the test goes on to say so.
            QTimer::singleShot(2000, &chooser, [&chooser] { chooser.done(QDialog::Accepted); });
        });
        // Blocks in its own event loop, in which the timer set above fires and presses the key.
        chooser.exec();
        // The fallback timer ends the chooser with Accepted, so Rejected shows that the key ended
        // it and not the two seconds running out.
        EXPECT_EQ(chooser.result(), QDialog::Rejected) << "Ctrl+Q ended the chooser";
        EXPECT_EQ(chooser.exitStatus(), TaskChooserController::kDone);
        EXPECT_FALSE(chooser.recentFilesWindow()->isVisible());
        // The quit may be counted after exec() has returned, so events are processed for up to two
        // seconds until it arrives.
        EXPECT_TRUE(QTest::qWaitFor([&program] { return program.quits == 1; }, 2000))
            << "the program was asked to quit " << program.quits << " times";
    }
}
