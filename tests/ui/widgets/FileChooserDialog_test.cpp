// The chooser program's dialog: a path typed whole and Return choose that file, whatever folder
// the dialog shows; saving over a file that is there asks first, Return keeping the file; the
// question reaches the chooser program whole; and a folder that does not answer gives way to
// the documents folder.

#include "ui/widgets/FileChooserDialog.h"

#include "support/qt_test_application.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

using namespace Q7_NS;

namespace {

QString writeFile(const QString& path, const QByteArray& bytes = "bytes")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

FileChooserQuestion asking(FileChooserQuestion::Kind kind, const QString& title, const QStringList& filters,
                           const QString& name = QString())
{
    FileChooserQuestion question;
    question.kind = kind;
    question.title = title;
    question.nameFilters = filters;
    question.name = name;
    return question;
}

/// The files the dialog answered with once it finished; none while it is up.
std::shared_ptr<std::optional<QStringList>> answerOf(FileChooserDialog& dialog)
{
    auto answer = std::make_shared<std::optional<QStringList>>();
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&dialog, answer](int result) {
        *answer = result == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    });
    return answer;
}

/// Types into the dialog's window as a person does: key by key, each key's work (the list
/// following the name, the completion list) done before the next.
void typeInto(QWidget& dialog, const QString& text)
{
    for (const QChar c : text) {
        QTest::keyClick(dialog.windowHandle(), c.toLatin1());
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(FileChooserDialog, APathTypedWholeAndReturnChooseThatFileWhateverFolderIsShown)
{
    pw_test::qtTestApplication();
    QTemporaryDir top;
    // A checkout's long work folder, with what a check leaves in it.
    const QString work = top.filePath("a-very-long-folder-name-for-the-chooser-check/c/build/tests/e2e/window_commands");
    const QString elsewhere = top.filePath("elsewhere");
    for (const char* name : {"picture.png", "saved.png", "undone.png", "export-dialog.png", "exported.pdf", "pagewick.log"})
        writeFile(work + QLatin1Char('/') + QLatin1String(name));
    writeFile(elsewhere + QStringLiteral("/s.png"));
    const QString picture = work + QStringLiteral("/picture.png");
    const struct {
        const char* what;
        FileChooserQuestion::Kind kind;
        QString shown;
        QString typed;
        bool pasted;
    } cases[] = {
        // The file's own folder shown: the folder was opened, the name field emptied.
        {"an image in the folder shown", FileChooserQuestion::Kind::Open, work, picture, false},
        {"an image in another folder", FileChooserQuestion::Kind::Open, elsewhere, picture, false},
        {"an image pasted, in the folder shown", FileChooserQuestion::Kind::Open, work, picture, true},
        {"several files asked, one typed", FileChooserQuestion::Kind::OpenSeveral, work, picture, false},
        {"a new file saved in the folder shown", FileChooserQuestion::Kind::Save, work,
         work + QStringLiteral("/booklet.pdf"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileChooserDialog dialog(asking(c.kind, "Choose Image", {"Images (*.png *.pdf)"}), c.shown);
        const auto answer = answerOf(dialog);
        dialog.open();
        // Typed into its name field, which has the keyboard, as a person types.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        if (c.pasted) {
            QGuiApplication::clipboard()->setText(c.typed);
            QTest::keyClick(dialog.windowHandle(), Qt::Key_V, Qt::ControlModifier);
            QCoreApplication::processEvents();
        } else {
            typeInto(dialog, c.typed);
        }
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(answer->value_or(QStringList{"still up, showing " + dialog.directory().path()}), QStringList{c.typed});
    }
}

TEST(FileChooserDialog, SavingOverAFileThatIsThereAsksFirstAndReturnKeepsTheFile)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString there = writeFile(folder.filePath("news.pdf"), "the page PDF");
    const struct {
        const char* what;
        QString name;
        bool asks;
    } cases[] = {
        {"a new name", "news-booklet.pdf", false},
        {"a file that is there", "news.pdf", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileChooserDialog dialog(asking(FileChooserQuestion::Kind::Save, "Export Booklet as PDF", {"PDF files (*.pdf)"}, c.name),
                                 folder.path());
        const auto answer = answerOf(dialog);
        dialog.open();
        dialog.accept();
        if (c.asks) {
            ASSERT_NE(dialog.replaceQuestion(), nullptr);
            EXPECT_FALSE(answer->has_value()) << "nothing before the question is answered";
            // Return, as a reflex: the file stays and the dialog waits for another name.
            QTest::keyClick(dialog.replaceQuestion(), Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_FALSE(answer->has_value());
            EXPECT_TRUE(dialog.isVisible());
            dialog.accept();
            ASSERT_NE(dialog.replaceQuestion(), nullptr) << "asked again";
            dialog.replaceQuestion()->findChild<QAbstractButton*>("replaceButton")->click();
        } else {
            EXPECT_EQ(dialog.replaceQuestion(), nullptr);
        }
        ASSERT_TRUE(answer->has_value());
        EXPECT_EQ(**answer, QStringList{folder.filePath(c.name)});
    }
    EXPECT_EQ(readFile(there), "the page PDF") << "the dialog only answers; it writes nothing";
}

TEST(FileChooserQuestion, TheQuestionCrossesTheCommandLineWholeAndNothingElseIsTakenForOne)
{
    FileChooserQuestion question;
    question.kind = FileChooserQuestion::Kind::OpenSeveral;
    question.title = "Choose --title=Image";
    question.folder = "/home/u/a folder=with signs";
    question.name = "--name=x.pdf";
    question.suffix = "pdf";
    question.nameFilters = {"Images (*.png *.jpg)", "All files (*)"};
    question.look = QByteArray("\x00\x01palette\xff", 10);
    question.overWindow = 0x2a0000bULL;
    question.overRect = QRect(-40, 30, 800, 600);
    const std::optional<FileChooserQuestion> back = FileChooserQuestion::fromArguments(question.arguments());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->kind, question.kind);
    EXPECT_EQ(back->title, question.title);
    EXPECT_EQ(back->folder, question.folder);
    EXPECT_EQ(back->name, question.name);
    EXPECT_EQ(back->suffix, question.suffix);
    EXPECT_EQ(back->nameFilters, question.nameFilters);
    EXPECT_EQ(back->look, question.look);
    EXPECT_EQ(back->overWindow, question.overWindow);
    EXPECT_EQ(back->overRect, question.overRect);

    const struct {
        const char* what;
        QStringList arguments;
    } refused[] = {
        {"no kind", {"--title=Open"}},
        {"an unknown option", {"--open", "--colour=red"}},
        {"a bare word", {"--open", "picture.png"}},
        {"a window that is no number", {"--open", "--over=x11"}},
        {"a place of three numbers", {"--open", "--over-rect=1,2,3"}},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(FileChooserQuestion::fromArguments(r.arguments).has_value()) << r.what;
}

TEST(FileChooserDialog, AFolderThatDoesNotAnswerGivesWayToTheDocumentsFolder)
{
    pw_test::qtTestApplication();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fallBack = documents.isEmpty() ? QDir::homePath() : documents;
    // The stopped share's look is let go at the end; it gives up by itself after 10 s, so that a
    // chooser that waited for it shows the stopped folder and fails rather than hanging the run.
    auto release = std::make_shared<std::promise<void>>();
    const std::shared_future<void> released = release->get_future().share();
    const auto look = [released](const QString& path) {
        if (path.endsWith(QLatin1String("/stopped")))
            released.wait_for(std::chrono::seconds(10));
        return !path.endsWith(QLatin1String("/missing"));
    };
    const struct {
        const char* what;
        QString proposed;
        QString opened;
    } cases[] = {
        {"a folder that answers", "/share/answers", "/share/answers"},
        {"a share that stopped", "/share/stopped", fallBack},
        {"a folder that is not there", "/share/missing", fallBack},
        {"no folder proposed", QString(), fallBack},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileChooserDialog::startFolder(c.proposed, std::chrono::milliseconds(200), look), c.opened) << c.what;
    release->set_value();
}
