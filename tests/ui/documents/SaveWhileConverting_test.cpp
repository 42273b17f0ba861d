// Saving a document while one of its pictures is still being converted by Ghostscript: Save,
// the close review's Save and the autosave never hold the window until the conversion ends.
#include "ui/documents/DocumentProxy.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/documents/SaveJob.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/ImageConversionBar.h"
#include "ui/window/WindowCommands.h"

#include "application/q7_application_manager.h"
#include "core_engine/commands/q7_document_setting_commands.h"
#include "core_engine/commands/q7_insertion_selection_commands.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/layout/q7_layout_document_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/selection/q7_clipboard_graphic_collection.h"
#include "integration/images/q7_image_conversion.h"
#include "integration/q7_platform_services.h"
#include "support/commands.h"
#include "support/fake_interaction.h"
#include "ui/engine_with_timers.h"
#include "support/qt_test_application.h"
#include "ui/autosave_wait.h"
#include "ui/documents/disk_question_answerer.h"
#include "ui/scope_guards.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "ui/wait_until.h"

namespace {

using namespace Q7_NS;

// The loop never ends and no page is ever shown, so this conversion stays running until something
// cancels it. A test that pastes it must stop it, or leave that to TearDown.
const std::string kEndlessEPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n{} loop\n";
// About a second and a half of Ghostscript's time, then a picture.
const std::string kSlowEPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n0 1 40000000 { pop } for\n"
                             "0 0 72 36 rectfill showpage\n%%EOF\n";

/// What a file holds once read back: its pictures, as the file gives them.
struct SavedPictures {
    // Every child of the first layer's root, whatever it holds; pdfPictures counts a part of
    // these, so it is never the larger.
    std::size_t graphics = 0;
    std::size_t pdfPictures = 0;
};

// Opens the file as a fresh document, apart from the one in the window, and counts in the first
// layer of the first spread. Both counts stay zero when the file does not open.
SavedPictures readBack(const QString& path)
{
    // Read as the driver reads, converting at once: a picture written as PDF reads as one.
    ImageConversions::setAsynchronous(false);
    DocumentOpenReport report;
    std::unique_ptr<Document> document = openDocument(path.toStdString(), report);
    // The switch is shared by the whole program, so it goes back before the early return below. It
    // is set to true, not to what it was, so a caller is in asynchronous mode afterwards.
    ImageConversions::setAsynchronous(true);
    SavedPictures found;
    if (!document)
        return found;
    Workspace& workspace = document->getBodyPages().getSpread(0).getWorkspace();
    const DE_IF* root = workspace.getLayer(0).getDocumentRoot().asDE();
    for (auto child = root->getChildIteratorRO(); !child->isAtEnd(); child->next()) {
        ++found.graphics;
        const RenderImage_IF* image = child->current()->getImage();
        // A graphic may have no image at all, hence the null check first. An image of another
        // type, or a PDF that is not valid, adds to graphics alone: one good picture gives 1 and
        // 1, a picture without its PDF 1 and 0.
        if (image != nullptr && image->getImageType() == kPDFImage && image->isValid())
            ++found.pdfPictures;
    }
    return found;
}

// One window on a one-page document that has been saved once. The window is held by a QPointer
// because a close that follows a save can take it away during a test; the pointer then reads null
// instead of dangling.
struct SaveWhileConvertingTest : ::testing::Test {
    QTemporaryDir data;
    QTemporaryDir folder;
    ApplicationManagerImpl manager;
    QPointer<DocWindowController> window;
    QString path;

    static void SetUpTestSuite()
    {
        pw_test::startEngineWithProgramTimers();
    }

    void SetUp() override
    {
        PW_REQUIRE_TOOL("gs");
        // Set before the first save below, since the journal of saves follows the data folder.
        // Each test has a new folder, so nothing carries over from the one before.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        // Without this a pasted picture would be converted at once and no save would have anything
        // to wait for.
        ImageConversions::setAsynchronous(true);
        NewDocumentSettings settings;
        settings.pageCount = 1;
        QString error;
        std::unique_ptr<DocumentProxy> proxy = DocumentProxy::createNew(settings, manager, error);
        ASSERT_TRUE(proxy) << error.toStdString();
        path = folder.filePath("Pictures.pwd");
        // Puts the file on disk before any picture is pasted, so the tests have a file to replace,
        // change or compare with.
        ASSERT_TRUE(proxy->save(path));
        // The window takes the proxy over; from here the document is reached through the window.
        window = new DocWindowController(std::move(proxy));
        window->resize(700, 600);
        window->show();
        // The strip counts as visible only while its window is shown, so stripSays could not
        // succeed before this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    /// Save from the window, waited for without a loop of the test's own: whether it wrote.
    bool saveAndWait()
    {
        // Shared with the callback, because the save may end after the wait below has timed out
        // and this function has returned. The optional tells a save still under way (empty) from
        // one that ended without writing (false).
        auto written = std::make_shared<std::optional<bool>>();
        // A save that returns false without having called back is taken as refused, which spares
        // the 30-second wait. If it has called back already, its answer is used.
        if (!window->commands().save(QString(), [written](bool ok) { *written = ok; }) && !written->has_value())
            return false;
        EXPECT_TRUE(QTest::qWaitFor([written] { return written->has_value(); }, 30000)) << "the save ended";
        // Empty after a timeout, which counts as not written.
        return written->value_or(false);
    }

    void TearDown() override
    {
        // A test that failed early can leave the endless picture converting, and that never
        // finishes by itself. It is stopped before the window is closed.
        for (const std::shared_ptr<ImageConversion>& conversion : ImageConversions::running())
            conversion->cancel();
        pw_test::closeForGood(window);
        ImageConversions::setAsynchronous(false);
    }

    // These helpers go through the window without a check, so a test must not call them once a
    // close may have gone through.
    Document& document() { return window->document(); }
    ImageConversionBar& strip() { return *window->conversionBar(); }
    bool stripSays(const QString& words) { return strip().isVisible() && strip().message()->text() == words; }

    /// Pastes the picture of the PostScript as a new graphic, as the window's paste does;
    /// returns its conversion.
    std::shared_ptr<ImageConversion> paste(const std::string& eps)
    {
        std::unique_ptr<RenderImage_IF> image =
            makeVectorImage(ImageConversion::Kind::EPS, std::vector<uint8_t>(eps.begin(), eps.end()));
        // Taken before the image is moved into its graphic. The cast to a reference throws if the
        // image is not a converting one, so a paste that has nothing to wait for cannot pass
        // unnoticed.
        std::shared_ptr<ImageConversion> conversion = dynamic_cast<ConvertingImage&>(*image).conversion();
        auto graphics = std::make_unique<ClipboardGraphics>();
        graphics->addGraphic(makeImageDE(std::move(image), PWExtents(100, 100)));
        // Goes through the document's commands, so the paste is a step in the history; the cancel
        // test relies on the undo count returning to what it was before this step.
        document().executeCommand(SelectionCMD_AppendGraphicCollection::createDocCMD(
            std::make_unique<ClipboardGraphicCollection>(std::move(graphics)), &document(), false, 0));
        return conversion;
    }
};

/// Counts the turns of the event loop while `during` runs, and runs `whileWaiting` once, from
/// the loop, as soon as the strip says the save waits.
struct LoopWatch {
    // One turn for each tick of the 10 ms timer: more than 5 turns means the loop ran for some 60
    // ms or longer. A save that blocked the loop would leave this near zero.
    int turns = 0;
    bool waitShown = false;
    QTimer ticks;

    // The callback is copied into the timer's connection, but what it captures by reference must
    // outlive the watch. Tests therefore declare those variables first, and the watch, with its
    // timer, is destroyed before them.
    LoopWatch(SaveWhileConvertingTest& test, std::function<void()> whileWaiting = {})
    {
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [this, &test, whileWaiting] {
            ++turns;
            // The window is checked first because ticks can go on after it has closed. The label
            // is the one for a single picture, so a test with two converting would not match it.
            if (!waitShown && test.window && test.stripSays(SaveJob::pictureWaitLabel(1))) {
                // Set before the callback runs: should the callback turn the event loop, another
                // tick must not start it a second time.
                waitShown = true;
                if (whileWaiting)
                    whileWaiting();
            }
        });
        ticks.start();
    }
};

/// Counts the key presses that reach a widget.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(QObject* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A key click sends a press and a release; counting presses alone makes one click count as
        // 1.
        if (event->type() == QEvent::KeyPress)
            ++count;
        // Passes the event on, so the view still handles the key as it would without the counter.
        return false;
    }
};

} // namespace

TEST_F(SaveWhileConvertingTest, TheSaveWaitsWithTheWindowAnsweringAndWritesTheConvertedPicture)
{
    const std::shared_ptr<ImageConversion> conversion = paste(kSlowEPS);
    // The rest proves nothing if the conversion has already ended, so the test stops here in that
    // case.
    ASSERT_EQ(conversion->state(), ImageConversion::State::Running);
    KeyCounter keys(window->organiser().docViewHolder());
    // The close asked for below may destroy the window and its strip once the save has written, so
    // the strip is watched through a pointer that turns null.
    const QPointer<ImageConversionBar> waitStrip = &strip();
    // Read after the paste, so the one step expected on top of it is the author change alone.
    const std::size_t stepsBefore = document().getUndoCount();
    std::size_t stepsAfterKey = 0;
    // Starts as the wrong answer: if the callback never runs, the check below fails instead of
    // passing by default.
    bool closedMeanwhile = true;
    LoopWatch watch(*this, [&] {
        // The user goes on working: nothing stands between the keys and the view, and a change
        // made now (here the document's author, set as its info field sets it) is an ordinary
        // step of the document, made before the file is written.
        QTest::keyClick(window->organiser().docViewHolder(), Qt::Key_Right);
        document().executeCommand(std::make_unique<DocCMD_SetDocumentAuthor>("set while the save waited"));
        stepsAfterKey = document().getUndoCount();
        // Refused while the save is under way, yet remembered: the last check of the test waits
        // for the window to go without a second call to close.
        closedMeanwhile = window->close();
    });
    EXPECT_TRUE(saveAndWait());
    EXPECT_EQ(conversion->state(), ImageConversion::State::Finished);
    EXPECT_TRUE(watch.waitShown) << "the strip said the save waited";
    EXPECT_GT(watch.turns, 5) << "the window's events went on while the save waited";
    EXPECT_EQ(keys.count, 1) << "a key for the view reached it while the save waited";
    EXPECT_EQ(stepsAfterKey, stepsBefore + 1) << "the change made while the save waited is a step of its own";
    EXPECT_FALSE(closedMeanwhile) << "the window stays until its save has written";
    EXPECT_TRUE(waitStrip.isNull() || !waitStrip->isVisible());
    const SavedPictures saved = readBack(path);
    EXPECT_EQ(saved.graphics, 1u);
    EXPECT_EQ(saved.pdfPictures, 1u) << "the file holds the converted picture, not its placeholder";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("set while the save waited")) << "the file holds the change made while it waited";
    // The change was made before the document was written: nothing is left unsaved, so the
    // close asked for meanwhile goes on without a question.
    EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull() || !window->isVisible(); }, 10000))
        << "the close asked for meanwhile follows the save, asking nothing: the file holds the change";
}

TEST_F(SaveWhileConvertingTest, CancelOrEscapeStopsTheConversionAndTheSaveGoesOnWithoutThePicture)
{
    struct Case {
        const char* how;
        std::function<void(SaveWhileConvertingTest&)> stop;
    };
    const Case cases[] = {
        {"the strip's Cancel", [](SaveWhileConvertingTest& test) {
             QTest::mouseClick(test.strip().cancelButton(), Qt::LeftButton);
         }},
        {"Escape in the view", [](SaveWhileConvertingTest& test) {
             QTest::keyClick(test.window->organiser().docViewHolder(), Qt::Key_Escape);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Read before the paste, unlike in the test above: the paste adds a step and cancelling
        // takes it out again, so the count must come back to this. It is read anew in each pass,
        // as both cases use the same document.
        const std::size_t steps = document().getUndoCount();
        // Never finishes, so the save can go on only if the stop under test really ends the
        // conversion.
        const std::shared_ptr<ImageConversion> conversion = paste(kEndlessEPS);
        LoopWatch watch(*this, [this, &c] { c.stop(*this); });
        // A cancelled picture does not fail the save; it still reports that it wrote.
        EXPECT_TRUE(saveAndWait());
        EXPECT_TRUE(watch.waitShown);
        EXPECT_EQ(conversion->state(), ImageConversion::State::Cancelled);
        EXPECT_EQ(document().getUndoCount(), steps) << "the picture went back out through the history";
        EXPECT_FALSE(strip().isVisible());
        EXPECT_EQ(readBack(path).graphics, 0u) << "the save went on without the picture";
    }
}

TEST_F(SaveWhileConvertingTest, TheCloseReviewsSaveWaitsWhileTheWindowStaysAndASecondSaveJoinsIt)
{
    int reviews = 0;
    // Stands in for the question to the user, always answering Save, and counts how often it is
    // asked.
    window->setSaveReviewer([&reviews](const QString&) {
        ++reviews;
        return SaveReview::Answer::Save;
    });
    const std::shared_ptr<ImageConversion> conversion = paste(kSlowEPS);
    pw_test::SaveHeard secondSave;
    bool shownMeanwhile = false;
    bool closedAgain = true;
    LoopWatch watch(*this, [&] {
        // Called while the close's save waits. It is accepted, and its callback must be heard
        // exactly once, with true, when that one save ends.
        EXPECT_TRUE(window->commands().save(QString(), secondSave.done()));
        shownMeanwhile = window->isVisible();
        closedAgain = window->close();
    });
    // The paste left the document edited, so this asks the reviewer, starts the save and returns
    // false. The window then closes from the event loop once the save has written.
    EXPECT_FALSE(window->close()) << "the close waits for its save";
    EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull() || !window->isVisible(); }, 30000));
    EXPECT_TRUE(watch.waitShown);
    EXPECT_EQ(secondSave.heard(), std::vector<bool>{true}) << "the second save was the one that waited, ended once";
    EXPECT_TRUE(shownMeanwhile);
    EXPECT_FALSE(closedAgain);
    EXPECT_EQ(reviews, 1) << "one question, however often the window was closed";
    EXPECT_EQ(conversion->state(), ImageConversion::State::Finished);
    const SavedPictures saved = readBack(path);
    EXPECT_EQ(saved.pdfPictures, 1u);
}

TEST_F(SaveWhileConvertingTest, TheAutosaveSkipsATurnWhileAPictureConvertsAndCatchesUpAfter)
{
    DocumentProxy& proxy = *window->proxy();
    // An edit of its own, which outlives the picture's taking back.
    document().title = "edited";
    // The title is assigned directly, not by a command, so the document has to be marked as
    // modified by hand. There is no history step for it either, so cancelling the picture leaves
    // it in place.
    document().setModified();
    const std::shared_ptr<ImageConversion> conversion = paste(kEndlessEPS);
    EXPECT_FALSE(pw_test::autosaveAndWait(proxy));
    EXPECT_EQ(conversion->state(), ImageConversion::State::Running) << "the autosave did not wait for it";
    EXPECT_TRUE(proxy.autosavePath().isEmpty());
    EXPECT_TRUE(QDir(DocumentProxy::autosaveFolder()).entryList(QDir::Files).isEmpty());

    // Takes the endless picture out as the user would, which frees the next autosave to write.
    strip().cancelConversions();
    ASSERT_EQ(conversion->state(), ImageConversion::State::Cancelled);
    EXPECT_TRUE(pw_test::autosaveAndWait(proxy)) << "the next turn writes";
    EXPECT_TRUE(QFile::exists(proxy.autosavePath()));
}

TEST_F(SaveWhileConvertingTest, AFileChangedOnDiskWhileTheSaveWaitsIsAskedAboutBeforeTheWrite)
{
    pw_test::DiskQuestionAnswerer alerts({QStringLiteral("Cancel")});
    const std::shared_ptr<ImageConversion> conversion = paste(kSlowEPS);
    QByteArray theirs;
    LoopWatch watch(*this, [&] {
        // Another program writes the file while the save waits for the picture.
        QFile file(path);
        // Appending changes the file's size and bytes, while a line break after the end of the XML
        // leaves it well formed.
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("\n");
        file.close();
        // Read back after the close, which flushes the new line, so this is the exact content that
        // must survive the cancelled save.
        theirs = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        EXPECT_TRUE(alerts.asked.empty()) << "nothing is asked before the wait ends";
    });
    EXPECT_FALSE(saveAndWait()) << "answered Cancel";
    EXPECT_TRUE(watch.waitShown);
    EXPECT_EQ(conversion->state(), ImageConversion::State::Finished);
    ASSERT_EQ(alerts.asked.size(), 1u) << "asked once the wait had ended, of the file as it was then";
    EXPECT_EQ(alerts.asked[0].title, "The File Was Changed by Another Program");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), theirs) << "the other program's file is untouched";
    // Cancel wrote nothing, so the pasted picture is still an unsaved change.
    EXPECT_TRUE(window->proxy()->isDocumentEdited());
}

TEST_F(SaveWhileConvertingTest, ADragBegunWhileTheSaveWaitsForThePictureIsWrittenAtItsDrop)
{
    const std::shared_ptr<ImageConversion> conversion = paste(kSlowEPS);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    bool buttonHeld = false;
    // The probe belongs to SaveJob as a whole and refers to a local variable. The guard on the
    // next line is declared after that variable, so it removes the probe first, even when an
    // assertion ends the test early.
    SaveJob::setPointerProbe([&buttonHeld] { return buttonHeld; });
    const pw_test::AtScopeEnd realButtons([] { SaveJob::setPointerProbe({}); });
    // The button goes down while the save waits for the picture, and stays down past its end.
    LoopWatch watch(*this, [&buttonHeld] { buttonHeld = true; });
    pw_test::SaveHeard written;
    // Not saveAndWait, which would sit out its 30 seconds: this save cannot end until the test
    // lets go of the button.
    ASSERT_TRUE(window->commands().save(QString(), written.done()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return conversion->state() == ImageConversion::State::Finished; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return window->proxy()->saveJob().state() == SaveJob::State::WaitingForDrop; }, 10000))
        << "the save goes on to wait for the drop";
    // Gives the event loop time in which a save that ignored the button would have written.
    QTest::qWait(200);
    EXPECT_TRUE(watch.waitShown);
    EXPECT_FALSE(written.any()) << "nothing is written while the button is held";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    EXPECT_TRUE(window->windowTitle().contains("Saving after the drag")) << window->windowTitle().toStdString();
    // Nothing tells the job of the release; it has to find out by asking the probe again.
    buttonHeld = false;
    EXPECT_TRUE(QTest::qWaitFor([&written] { return written.any(); }, 10000));
    EXPECT_EQ(written.heard(), std::vector<bool>{true});
    EXPECT_EQ(readBack(path).pdfPictures, 1u);
}
