// The file chooser runs no loop of its own: it returns at once and answers later, and saving
// over a file that is there asks first, with Return keeping the file.

#include "ui/widgets/FileChooser.h"

#include "support/qt_test_application.h"

#include <QAbstractButton>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace Q7_NS;

namespace {

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(FileChooser, SavingOverAFileThatIsThereAsksFirstAndReturnKeepsTheFile)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString there = writeFile(folder, "news.pdf", "the page PDF");
    QWidget window;
    window.show();
    const struct {
        const char* what;
        QString proposed;
        bool asks;
    } cases[] = {
        {"a new name", folder.filePath("news-booklet.pdf"), false},
        {"a file that is there", there, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<QStringList> answer;
        QPointer<FileChooser> chooser = FileChooser::askToSave(
            &window, "Export Booklet as PDF", c.proposed, "pdf", {"PDF files (*.pdf)"},
            [&](const QStringList& files) { answer = files; });
        // Back at once, the chooser up over the window and nothing answered.
        ASSERT_FALSE(chooser.isNull());
        EXPECT_TRUE(chooser->isVisible());
        EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
        EXPECT_FALSE(answer.has_value());

        chooser->accept();
        if (c.asks) {
            ASSERT_NE(chooser->replaceQuestion(), nullptr);
            EXPECT_FALSE(answer.has_value()) << "nothing before the question is answered";
            // Return, as a reflex: the file stays and the chooser waits for another name.
            QTest::keyClick(chooser->replaceQuestion(), Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_FALSE(answer.has_value());
            ASSERT_FALSE(chooser.isNull());
            EXPECT_TRUE(chooser->isVisible());
            chooser->accept();
            ASSERT_NE(chooser->replaceQuestion(), nullptr) << "asked again";
            chooser->replaceQuestion()->findChild<QAbstractButton*>("replaceButton")->click();
        } else {
            EXPECT_EQ(chooser->replaceQuestion(), nullptr);
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, QStringList{c.proposed});
        QCoreApplication::processEvents();
        ASSERT_FALSE(chooser.isNull()) << "put away once answered, not destroyed";
        EXPECT_FALSE(chooser->isVisible());
    }
    EXPECT_EQ(readFile(there), "the page PDF") << "the chooser only answers; it writes nothing";
}

/// An answered chooser is put away rather than destroyed (its folder model's thread may wait on
/// a share that stopped answering, and destroying it would wait too): over no window, so that a
/// window that goes takes none along, and the next question takes it again as new.
TEST(FileChooser, AnAnsweredChooserIsPutAwayAndTakenAgainAsNew)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    auto window = std::make_unique<QWidget>();
    window->show();
    std::optional<QStringList> answer;
    QPointer<FileChooser> first = FileChooser::askToSave(window.get(), "Export as PDF", folder.filePath("a.pdf"), "pdf",
                                                         {"PDF files (*.pdf)"},
                                                         [&](const QStringList& files) { answer = files; });
    ASSERT_FALSE(first.isNull());
    first->accept();
    ASSERT_TRUE(answer.has_value());
    QCoreApplication::processEvents();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->parentWidget(), nullptr) << "over no window once put away";
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first.isNull()) << "the window that went took the put-away chooser along";

    QWidget other;
    other.show();
    QPointer<FileChooser> second = FileChooser::askToOpen(&other, "Open", "Documents (*.pwd)", /*several=*/false,
                                                          [](const QStringList&) {});
    EXPECT_EQ(second.data(), first.data()) << "taken again";
    EXPECT_EQ(second->parentWidget(), &other);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->windowTitle(), "Open");
    EXPECT_EQ(second->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(second->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(second->defaultSuffix().isEmpty()) << "nothing of the last question's";
    EXPECT_EQ(second->nameFilters(), QStringList{"Documents (*.pwd)"});
    second->reject();
    QCoreApplication::processEvents();
}

TEST(FileChooser, AChooserWhoseWindowGoesFirstNeverAnswers)
{
    pw_test::qtTestApplication();
    auto window = std::make_unique<QWidget>();
    window->show();
    bool answered = false;
    QPointer<FileChooser> chooser =
        FileChooser::askToOpen(window.get(), "Open", "All files (*)", /*several=*/true,
                               [&](const QStringList&) { answered = true; });
    ASSERT_FALSE(chooser.isNull());
    window.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chooser.isNull());
    EXPECT_FALSE(answered);
}
