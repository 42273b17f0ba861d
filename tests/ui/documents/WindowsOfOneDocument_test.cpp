#include "ui/documents/DocumentProxy.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/WindowCommands.h"

#include "application/q7_application_manager.h"
#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "integration/q7_platform_services.h"
#include "ui/engine_with_timers.h"
#include "support/qt_test_application.h"
#include "ui/autosave_wait.h"
#include "ui/document_windows.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

#include <memory>

namespace {

using namespace Q7_NS;

/// Two or more windows on one new document, as Window > New Window makes them.
struct WindowsOfOneDocumentTest : pw_test::DocumentWindowsTest {
    static void SetUpTestSuite()
    {
        pw_test::startEngineWithProgramTimers();
    }

    /// The first window on a new one-page document holding a rectangle; the document is clean.
    DocWindowController* firstWindow()
    {
        std::unique_ptr<DocumentProxy> proxy = newDocument();
        Document& document = *proxy->getQ7Document();
        addRectangle(document, PWPosition(40.0, 40.0), 80.0, 60.0);
        document.clearModified();
        return shown(new DocWindowController(std::move(proxy)), QSize(700, 600));
    }

    static std::size_t graphicCount(Document& document) { return layer(document).getLayoutRoot().getChildCount(); }
    /// What the window's view shows once what was asked of it has been drawn.
    static QImage view(DocWindowController& window)
    {
        QCoreApplication::processEvents();
        window.getDocPresentationContext()->performRedraw();
        QCoreApplication::processEvents();
        window.getDocPresentationContext()->performRedraw();
        return window.organiser().docViewHolder()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QString title(DocWindowController& window) { return window.windowHandle()->title(); }

    /// Counts the save questions asked by any of the windows and answers them.
    void answerReviews(SaveReview::Answer answer, int& asked)
    {
        for (const QPointer<DocWindowController>& window : windows) {
            if (window)
                window->setSaveReviewer([answer, &asked](const QString&) {
                    ++asked;
                    return answer;
                });
        }
    }
};

TEST_F(WindowsOfOneDocumentTest, AnEditOrAnUndoInOneWindowShowsInTheOtherAndAllShareOneDocument)
{
    DocWindowController* first = firstWindow();
    DocWindowController* second = first->addWindow();
    ASSERT_NE(second, nullptr);
    windows.append(second);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    EXPECT_EQ(&second->document(), &first->document());
    EXPECT_NE(second->getDocPresentationContext(), first->getDocPresentationContext());
    EXPECT_EQ(first->controllerNumber(), 1);
    EXPECT_EQ(second->controllerNumber(), 2);
    EXPECT_TRUE(title(*second).contains(": View 2 @ ")) << title(*second).toStdString();

    // Each window has its own zoom: zooming the second leaves the first as it was.
    const double firstZoom = first->getDocPresentationContext()->getZoom();
    second->getDocPresentationContext()->setZoom(firstZoom * 2.0);
    EXPECT_DOUBLE_EQ(first->getDocPresentationContext()->getZoom(), firstZoom);
    second->getDocPresentationContext()->setZoom(firstZoom);

    const QImage firstBefore = view(*first);
    const QImage secondBefore = view(*second);
    Document& document = first->document();
    ASSERT_EQ(graphicCount(document), 1u);

    // The second window still has the rectangle selected when the first deletes it.
    LE_IF& rectangle = childAt(layer(document).getLayoutRoot(), 0);
    workIn(*first);
    second->getDocPresentationContext()->selection().addGraphic(&rectangle, true);
    first->getDocPresentationContext()->selection().addGraphic(&rectangle, true);
    first->commands().perform(WindowTag::DeleteSelection);
    ASSERT_EQ(graphicCount(document), 0u);
    EXPECT_EQ(second->getDocPresentationContext()->selection().numSelectedGraphics(), 0u)
        << "the other window keeps no deleted graphic selected";
    EXPECT_NE(view(*second), secondBefore) << "the other window shows the deletion";
    EXPECT_TRUE(second->isWindowModified());
    EXPECT_TRUE(first->isWindowModified());

    // Undone from the other window: both show the document as it was.
    workIn(*second);
    second->commands().perform(WindowTag::Undo);
    ASSERT_EQ(graphicCount(document), 1u);
    // The undo selects what it brought back in the window it was done in; without the
    // selections both views are as they were.
    first->getDocPresentationContext()->selection().clearSelection(true);
    second->getDocPresentationContext()->selection().clearSelection(true);
    EXPECT_EQ(view(*first), firstBefore);
    EXPECT_EQ(view(*second), secondBefore);

    // A save from one window is the document's: the other's title loses its star too.
    first->commands().perform(WindowTag::Redo);
    EXPECT_TRUE(second->isWindowModified());
    const QString path = folder.filePath("shared.pwd");
    ASSERT_TRUE(first->proxy()->save(path));
    EXPECT_FALSE(second->isWindowModified());
    EXPECT_TRUE(title(*second).startsWith("shared.pwd: View 2")) << title(*second).toStdString();
    EXPECT_EQ(second->docSizeOnDiskLabel()->text(), first->docSizeOnDiskLabel()->text());
}

TEST_F(WindowsOfOneDocumentTest, OnlyTheLastWindowOfAnEditedDocumentAsksAndItsAnswerHolds)
{
    struct Case {
        SaveReview::Answer answer;
        bool lastCloses;
    };
    for (const Case& c : {Case{SaveReview::Answer::Cancel, false}, Case{SaveReview::Answer::DontSave, true}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        DocWindowController* first = firstWindow();
        DocWindowController* second = first->addWindow();
        ASSERT_NE(second, nullptr);
        windows.append(second);
        std::shared_ptr<DocumentProxy> proxy = first->sharedProxy();
        std::weak_ptr<DocumentProxy> alive = proxy;
        Document& document = *proxy->getQ7Document();
        document.title = "edited";
        document.setModified();
        ASSERT_TRUE(pw_test::autosaveAndWait(*proxy));
        const QString autosave = proxy->autosavePath();
        proxy.reset();

        int asked = 0;
        answerReviews(c.answer, asked);
        QPointer<DocWindowController> firstAlive = first;
        EXPECT_TRUE(first->close()) << "another window still shows the document";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(firstAlive.isNull());
        EXPECT_EQ(asked, 0);
        ASSERT_FALSE(alive.expired()) << "the document stays with its other window";
        EXPECT_TRUE(QFile::exists(autosave)) << "the edits stay protected";
        EXPECT_EQ(second->document().title, "edited");

        QPointer<DocWindowController> secondAlive = second;
        EXPECT_EQ(second->close(), c.lastCloses);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(secondAlive.isNull(), c.lastCloses);
        EXPECT_EQ(alive.expired(), c.lastCloses) << "the document goes with its last window";
        // The autosave's removal runs on the disk's worker, which its document handed on.
        pw_test::documentsDiskSettled();
        EXPECT_EQ(QFile::exists(autosave), !c.lastCloses);
    }
}

TEST_F(WindowsOfOneDocumentTest, ClosingTheDocumentAsksOnceForAllItsWindows)
{
    struct Case {
        SaveReview::Answer answer;
        bool closed;
    };
    for (const Case& c : {Case{SaveReview::Answer::Cancel, false}, Case{SaveReview::Answer::DontSave, true}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        DocWindowController* first = firstWindow();
        QList<QPointer<DocWindowController>> all{first};
        for (int i = 0; i < 2; ++i) {
            all.append(first->addWindow());
            windows.append(all.back());
        }
        first->document().setModified();
        int asked = 0;
        answerReviews(c.answer, asked);
        pw_test::Heard<DocumentClose::Outcome> decided;
        all[1]->closeDocument(decided.done());
        EXPECT_EQ(decided.heard(), std::vector<DocumentClose::Outcome>{c.closed ? DocumentClose::Outcome::Closed
                                                                                : DocumentClose::Outcome::Kept})
            << "answered at once, decided at once";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(asked, 1);
        for (const QPointer<DocWindowController>& window : all)
            EXPECT_EQ(window.isNull(), c.closed);
    }
}

TEST_F(WindowsOfOneDocumentTest, ADocumentHasAtMostFourWindowsAndAFreedNumberIsTakenAgain)
{
    DocWindowController* first = firstWindow();
    QList<DocWindowController*> made{first};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(first->commands().validate(WindowTag::NewWindow).enabled);
        first->commands().perform(WindowTag::NewWindow);
        ASSERT_EQ(first->proxy()->windowControllers().size(), i + 2);
        made.append(qobject_cast<DocWindowController*>(first->proxy()->windowControllers().back()));
        windows.append(made.back());
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(made[i]->controllerNumber(), i + 1);
    for (DocWindowController* window : made)
        EXPECT_FALSE(window->commands().validate(WindowTag::NewWindow).enabled);
    EXPECT_EQ(made[2]->addWindow(), nullptr) << "a fifth is refused";
    EXPECT_EQ(first->proxy()->windowControllers().size(), 4);

    // With the second closed, a new window takes its number: no two titles alike.
    ASSERT_TRUE(made[1]->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made[3]->commands().validate(WindowTag::NewWindow).enabled);
    DocWindowController* again = made[3]->addWindow();
    ASSERT_NE(again, nullptr);
    windows.append(again);
    EXPECT_EQ(again->controllerNumber(), 2);
    EXPECT_TRUE(title(*again).contains(": View 2 @ ")) << title(*again).toStdString();
}

} // namespace
