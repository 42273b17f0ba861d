// The export and print dialogs of a document's windows: one of each per document, whichever of
// its windows asks, the second request bringing the first forward; and a close of the document
// held by a dialog of one of its windows, which comes to the front while the windows' titles say
// what the close waits for. The export choosers run in a program of their own, a probe here.

#include "ui/documents/DocumentProxy.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/PrintDialog.h"
#include "ui/widgets/FileChooser.h"
#include "ui/window/WindowCommands.h"

#include "../wait_until.h"
#include "ui/document_windows.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace Q7_NS;

/// The export choosers' program while it lives: a probe that waits, noting what it is told.
class WaitingChooser {
public:
    WaitingChooser()
    {
        FileChooser::setChooserProgram(PW_CHOOSER_PROBE, {"--wait", "--record=" + m_folder.filePath("told"), "--"});
    }
    ~WaitingChooser() { FileChooser::setChooserProgram(QString()); }
    WaitingChooser(const WaitingChooser&) = delete;
    WaitingChooser& operator=(const WaitingChooser&) = delete;

    /// How often a chooser was told to come to the front.
    int broughtForward() const
    {
        QFile told(m_folder.filePath("told"));
        return told.open(QIODevice::ReadOnly) ? static_cast<int>(told.readAll().count("< forward")) : 0;
    }

private:
    QTemporaryDir m_folder;
};

class WindowDialogsTest : public pw_test::DocumentWindowsTest {
protected:
    /// A window on a new one-page document, and a second window on the same document.
    std::pair<DocWindowController*, DocWindowController*> twoWindows()
    {
        DocWindowController* first = shown(new DocWindowController(newDocument()), QSize(700, 600));
        DocWindowController* second = first->addWindow();
        windows.append(second);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(second));
        return {first, second};
    }

    /// The visible modal dialogs of that title over any window of the program.
    static QList<QDialog*> dialogsTitled(const QString& title)
    {
        QList<QDialog*> found;
        for (QWidget* each : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(each);
            if (dialog != nullptr && dialog->isVisible() && dialog->windowTitle() == title)
                found.append(dialog);
        }
        return found;
    }

    static QString title(DocWindowController& window) { return window.windowHandle()->title(); }
};

} // namespace

TEST_F(WindowDialogsTest, ADocumentHasOneOfEachExportAndPrintDialogAndASecondRequestBringsItForward)
{
    auto [first, second] = twoWindows();
    const QString exportTitle = QStringLiteral("Export as PDF");
    const WaitingChooser chooser;

    second->commands().exportPDF(DocumentFileCommands_IF::kPDFPages);
    ASSERT_EQ(dialogsTitled(exportTitle).size(), 1);
    QDialog* exporting = dialogsTitled(exportTitle).front();
    EXPECT_EQ(exporting->parentWidget(), second);
    EXPECT_FALSE(title(*second).contains(QStringLiteral("Waiting for"))) << "no close waits for it";
    workIn(*first);
    const int forward = chooser.broughtForward();

    // Asked again from the other window: the one chooser comes to the front.
    first->commands().exportPDF(DocumentFileCommands_IF::kPDFPages);
    EXPECT_EQ(dialogsTitled(exportTitle).size(), 1);
    PW_WAIT_UNTIL(chooser.broughtForward() > forward, 5000);

    // Another form of export, and printing, are dialogs of their own, one each.
    first->commands().exportPDF(DocumentFileCommands_IF::kPDFBooklet);
    ASSERT_EQ(dialogsTitled(QStringLiteral("Export Booklet as PDF")).size(), 1);
    EXPECT_EQ(dialogsTitled(QStringLiteral("Export Booklet as PDF")).front()->parentWidget(), first);
    dialogsTitled(QStringLiteral("Export Booklet as PDF")).front()->reject();
    first->commands().print();
    second->commands().print();
    ASSERT_EQ(dialogsTitled(PrintDialog::title()).size(), 1);
    EXPECT_EQ(dialogsTitled(PrintDialog::title()).front()->parentWidget(), first);
    dialogsTitled(PrintDialog::title()).front()->reject();

    // Another document has dialogs of its own.
    DocWindowController* other = shown(new DocWindowController(newDocument()), QSize(500, 400));
    other->commands().exportPDF(DocumentFileCommands_IF::kPDFPages);
    EXPECT_EQ(dialogsTitled(exportTitle).size(), 2);
    for (QDialog* each : dialogsTitled(exportTitle))
        each->reject();

    // Once answered, the next request opens a dialog again, over the window that asked.
    QCoreApplication::processEvents();
    first->commands().exportPDF(DocumentFileCommands_IF::kPDFPages);
    ASSERT_EQ(dialogsTitled(exportTitle).size(), 1);
    EXPECT_EQ(dialogsTitled(exportTitle).front()->parentWidget(), first);
    dialogsTitled(exportTitle).front()->reject();
}

TEST_F(WindowDialogsTest, ACloseHeldByADialogBringsItForwardAndTheTitlesSayWhatItWaitsFor)
{
    auto [first, second] = twoWindows();
    QPointer<DocWindowController> firstWindow(first);
    QPointer<DocWindowController> secondWindow(second);
    const WaitingChooser chooser;
    second->commands().exportPDF(DocumentFileCommands_IF::kPDFPages);
    ASSERT_EQ(dialogsTitled(QStringLiteral("Export as PDF")).size(), 1);
    QPointer<QDialog> exporting = dialogsTitled(QStringLiteral("Export as PDF")).front();
    workIn(*first);
    int forward = chooser.broughtForward();

    // What Quit asks of each document, from the window in front.
    pw_test::Heard<DocumentClose::Outcome> outcome;
    first->closeDocument(outcome.done());
    PW_WAIT_UNTIL(chooser.broughtForward() > forward, 5000);
    const QString waiting = QStringLiteral("Waiting for \u201cExport as PDF\u201d");
    EXPECT_TRUE(title(*first).contains(waiting)) << title(*first).toStdString();
    EXPECT_TRUE(title(*second).contains(waiting)) << title(*second).toStdString();
    QTest::qWait(100);
    EXPECT_FALSE(outcome.any()) << "closed under the dialog";

    // Asked again meanwhile (Ctrl+Q once more), the chooser is what comes forward.
    workIn(*first);
    forward = chooser.broughtForward();
    first->raiseCloseQuestion();
    PW_WAIT_UNTIL(chooser.broughtForward() > forward, 5000);

    // Answered, the dialog lets the close go on: the document has no changes, its windows go.
    exporting->reject();
    PW_WAIT_UNTIL(outcome.any(), 2000);
    EXPECT_EQ(outcome.heard(), std::vector<DocumentClose::Outcome>{DocumentClose::Outcome::Closed});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstWindow.isNull() || !firstWindow->isVisible());
    EXPECT_TRUE(secondWindow.isNull() || !secondWindow->isVisible());
}
