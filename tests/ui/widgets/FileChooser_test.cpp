// The program's file chooser runs in a program of its own: the call returns at once with its
// window held (keys go nowhere there, a touch brings the chooser forward, other windows go on),
// the answer comes once from the chooser program, which was asked the whole question; a chooser
// whose window goes is ended unanswered; one that cannot be shown is told, answered as cancelled.

#include "ui/widgets/FileChooser.h"

#include "support/qt_test_application.h"
#include "ui/wait_until.h"

#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>

using namespace Q7_NS;

namespace {

/// The chooser program of later questions for as long as it lives; the program's own after.
class ChooserProgram {
public:
    explicit ChooserProgram(const QStringList& probeArguments, const QString& program = QStringLiteral(PW_CHOOSER_PROBE))
    {
        FileChooser::setChooserProgram(program, probeArguments + QStringList{"--"});
    }
    ~ChooserProgram() { FileChooser::setChooserProgram(QString()); }
    ChooserProgram(const ChooserProgram&) = delete;
    ChooserProgram& operator=(const ChooserProgram&) = delete;
};

/// What the probe noted: the question's arguments, then "< line" for each line it was told.
QStringList noted(const QString& record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/// Whether the process has ended and been taken from the kernel (a zombie still answers).
bool processGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

/// A window on the screen with a field that takes what is typed into it.
struct TypingWindow {
    TypingWindow()
    {
        window = std::make_unique<QWidget>();
        field = new QLineEdit(window.get());
        (new QVBoxLayout(window.get()))->addWidget(field);
        window->show();
        field->setFocus();
    }
    void type(char key) { QTest::keyClick(window->windowHandle(), key); }

    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
};

QWidget* shownAlertOver(const QWidget* window)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String("fileChooserAlert") && top->parentWidget() == window)
            return top;
    return nullptr;
}

} // namespace

TEST(FileChooser, TheAnswerComesOnceFromTheChooserProgramWhichWasAskedTheWholeQuestion)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString record = folder.filePath("record");
    const QString chosen = folder.filePath("news-booklet.pdf");
    const ChooserProgram program({"--record=" + record, "--choose=" + chosen});
    QWidget window;
    window.show();
    int answers = 0;
    QStringList answer;
    QPointer<FileChooser> chooser =
        FileChooser::askToSave(&window, "Export Booklet as PDF", folder.filePath("news.pdf"), "pdf",
                               {"PDF files (*.pdf)"}, [&](const QStringList& files) {
                                   ++answers;
                                   answer = files;
                               });
    // Back at once, the window held by a dialog that is never on the screen.
    ASSERT_FALSE(chooser.isNull());
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(chooser->testAttribute(Qt::WA_DontShowOnScreen));
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    EXPECT_EQ(QGuiApplication::modalWindow(), chooser->windowHandle());
    const pid_t pid = chooser->processId();
    ASSERT_GT(pid, 0);

    PW_WAIT_UNTIL(answers == 1, 30000);
    EXPECT_EQ(answer, QStringList{chosen});
    PW_WAIT_UNTIL(chooser.isNull(), 5000);
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "the window is given back";
    QTest::qWait(100);
    EXPECT_EQ(answers, 1);
    PW_WAIT_UNTIL(processGone(pid), 10000);

    const std::optional<FileChooserQuestion> asked = FileChooserQuestion::fromArguments(noted(record));
    ASSERT_TRUE(asked.has_value()) << noted(record).join(' ').toStdString();
    EXPECT_EQ(asked->kind, FileChooserQuestion::Kind::Save);
    EXPECT_EQ(asked->title, "Export Booklet as PDF");
    EXPECT_EQ(asked->folder, folder.path());
    EXPECT_EQ(asked->name, "news.pdf");
    EXPECT_EQ(asked->suffix, "pdf");
    EXPECT_EQ(asked->nameFilters, QStringList{"PDF files (*.pdf)"});
    QPalette look;
    QDataStream lookRead(asked->look);
    lookRead >> look;
    EXPECT_EQ(look, QGuiApplication::palette()) << "the chooser is shown in the program's look";
}

TEST(FileChooser, WhileTheChooserIsUpOnlyItsWindowIsHeldAndATouchBringsItForward)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString record = folder.filePath("record");
    const ChooserProgram program({"--record=" + record, "--wait"});
    TypingWindow asking;
    TypingWindow other;
    bool answered = false;
    QPointer<FileChooser> chooser = FileChooser::askToOpen(asking.window.get(), "Open", "Documents (*.pwd)",
                                                           /*several=*/false, [&](const QStringList&) { answered = true; });
    ASSERT_FALSE(chooser.isNull());
    const pid_t pid = chooser->processId();
    PW_WAIT_UNTIL(chooser->chooserShown(), 30000);

    asking.type('a');
    other.type('b');
    EXPECT_EQ(asking.field->text(), "") << "a key went to the window under the chooser";
    EXPECT_EQ(other.field->text(), "b") << "another window stopped with the chooser";

    other.window->windowHandle()->requestActivate();
    QTest::qWait(50);
    asking.window->windowHandle()->requestActivate();
    PW_WAIT_UNTIL(noted(record).contains("< forward"), 10000);

    // The window goes first: the chooser is ended and never answers.
    asking.window.reset();
    QTest::qWait(50);
    EXPECT_TRUE(chooser.isNull());
    PW_WAIT_UNTIL(processGone(pid), 10000);
    EXPECT_FALSE(answered);
}

// A chooser once put away and taken again showed the last question's folder and name: Open after
// a Save As in another window opened on that document's file.
TEST(FileChooser, OpenStartsWhereFilesWereLastOpenedNeverWhereTheLastSaveWent)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    QWidget window;
    window.show();
    const auto ask = [&](const QString& record, const QString& chosen, bool saving) {
        const ChooserProgram program(chosen.isEmpty() ? QStringList{"--record=" + record}
                                                      : QStringList{"--record=" + record, "--choose=" + chosen});
        bool answered = false;
        const auto answer = [&](const QStringList&) { answered = true; };
        if (saving)
            FileChooser::askToSave(&window, "Save As", folder.filePath("saved/A.pwd"), "pwd", {}, answer);
        else
            FileChooser::askToOpen(&window, "Open", "Documents (*.pwd)", /*several=*/false, answer);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
        const std::optional<FileChooserQuestion> asked = FileChooserQuestion::fromArguments(noted(record));
        return asked.value_or(FileChooserQuestion());
    };
    ask(folder.filePath("first"), folder.filePath("opened/One.pwd"), false);
    const FileChooserQuestion save = ask(folder.filePath("save"), folder.filePath("saved/A-booklet.pdf"), true);
    EXPECT_EQ(save.folder, folder.filePath("saved"));
    EXPECT_EQ(save.name, "A.pwd");
    const FileChooserQuestion open = ask(folder.filePath("open"), QString(), false);
    EXPECT_EQ(open.kind, FileChooserQuestion::Kind::Open);
    EXPECT_EQ(open.folder, folder.filePath("opened"));
    EXPECT_EQ(open.name, "") << "nothing of the save's";
}

TEST(FileChooser, AChooserThatCannotBeShownIsToldAndAnsweredAsCancelled)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const struct {
        const char* what;
        QString program;
        QStringList arguments;
        bool killed;
        bool told;
    } cases[] = {
        {"its program missing", folder.filePath("pw_file_chooser"), {}, false, true},
        {"its program crashing", PW_CHOOSER_PROBE, {"--crash"}, false, true},
        {"its program ending unanswered", PW_CHOOSER_PROBE, {"--end-unanswered", "--choose=/x"}, false, false},
        // As the desktop ends a program that stopped answering.
        {"its program ended from outside", PW_CHOOSER_PROBE, {"--wait"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChooserProgram program(c.arguments, c.program);
        QWidget window;
        window.show();
        int answers = 0;
        QStringList answer{"unanswered"};
        QPointer<FileChooser> chooser =
            FileChooser::askToSave(&window, "Save As", folder.filePath("A.pwd"), "pwd", {}, [&](const QStringList& files) {
                ++answers;
                answer = files;
            });
        ASSERT_FALSE(chooser.isNull()) << "the caller holds the chooser it was given";
        if (c.killed) {
            PW_WAIT_UNTIL(chooser->chooserShown(), 30000);
            kill(chooser->processId(), SIGTERM);
        }
        PW_WAIT_UNTIL(answers == 1, 30000);
        EXPECT_EQ(answer, QStringList());
        QWidget* alert = shownAlertOver(&window);
        EXPECT_EQ(alert != nullptr, c.told);
        delete alert;
        PW_WAIT_UNTIL(chooser.isNull(), 5000);
    }
}

TEST(FileChooser, TheChooserProgramPutsTheQuestionUpAndEndsWithItsWindow)
{
    pw_test::qtTestApplication();
    FileChooser::setChooserProgram(QString());
    auto window = std::make_unique<QWidget>();
    window->show();
    bool answered = false;
    QPointer<FileChooser> chooser = FileChooser::askToOpen(window.get(), "Open", "Documents (*.pwd);;All files (*)",
                                                           /*several=*/true, [&](const QStringList&) { answered = true; });
    ASSERT_FALSE(chooser.isNull());
    const pid_t pid = chooser->processId();
    ASSERT_GT(pid, 0) << "the chooser program was not started";
    PW_WAIT_UNTIL(chooser->chooserShown(), 60000);
    EXPECT_EQ(chooser->question().nameFilters, (QStringList{"Documents (*.pwd)", "All files (*)"}));
    window.reset();
    PW_WAIT_UNTIL(processGone(pid), 10000);
    EXPECT_TRUE(chooser.isNull());
    EXPECT_FALSE(answered);
}
