// The copy manager over the desktop's clipboard: what another program puts there is seen as
// newer than the engine's own copy and taken in once; the engine's own writes are not.

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_element_layout_factory.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/presentation/q7_copy_manager.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/selection/q7_platform_clipboard_if.h"
#include "integration/clipboard/q7_platform_clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <string>

using namespace Q7_NS;

namespace {

// Qt allows one application object per process, so a running one is reused and otherwise one is
// made on first call. It is never deleted and lasts until the process ends.
QGuiApplication& guiApplication()
{
    if (auto* running = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return *running;
    // Qt keeps references to the argument count and array, so they must live as long as the
    // application, hence static.
    static int argc = 1;
    static char name[] = "pw_conversions_tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QGuiApplication(argc, argv);
    return *application;
}

// Counts notifications, so a test can tell one take-over from a repeated one.
class CountingObserver : public ObserverBaseImpl<CopyManagerObserver_IF> {
public:
    void clipboardContentsChanged(CopyManagerSubject_IF&) override { ++changes; }
    int changes = 0;
};

TEST(CopyManagerPasteboard, ForeignTextIsTakenInOnceAndTheEnginesOwnWritesAreNotForeign)
{
    // The clipboard belongs to the application object, which therefore has to exist first.
    guiApplication();
    std::unique_ptr<PlatformClipboard_IF> clipboard = makePlatformClipboard(PasteboardKind::kGeneral);
    ASSERT_NE(clipboard, nullptr) << "the platform's start-up installs the clipboards";
    // Ownership moves into the copy manager below; this pointer is kept to write to the same
    // clipboard later, and is good only while that manager lives.
    PlatformClipboard_IF* platformClipboard = clipboard.get();
    PasteboardCopyManager platform(std::move(clipboard));
    // Declared after the pasteboard it is given, so it is destroyed before it.
    CopyManagerBase manager;
    manager.setup(&platform);
    CountingObserver observer;
    observer.subscribe(&manager);

    // The baseline: nothing counts as newer yet, so the change seen below can come only from the
    // text set in between.
    EXPECT_FALSE(platform.isPlatformDataNewerThanQ7Data());
    QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
    EXPECT_TRUE(platform.isPlatformDataNewerThanQ7Data());
    manager.synchWithPlatform();
    // After the synchronisation the contents belong to the other program, and the observer has
    // been told once.
    EXPECT_FALSE(manager.hasOwnData());
    EXPECT_EQ(observer.changes, 1);
    ASSERT_EQ(manager.getClipboard().numContentStreams(), 1u);
    ASSERT_EQ(manager.getClipboard().getContentStreams().size(), 1u);
    // "from another program" has 20 characters, one item each, so no paragraph mark is added at
    // the end.
    EXPECT_EQ(manager.getClipboard().getContentStreams()[0]->size(), 20u);

    // Nothing new: the engine clipboard stays as it is.
    manager.synchWithPlatform();
    EXPECT_EQ(observer.changes, 1);

    // The engine's own copy, once taken as its own, is not foreign data.
    ContentStream ours;
    // Builds the stream by hand, one code point item per character, with index 0 for the style.
    for (char c : std::string("ours"))
        ours.appendItem(std::make_unique<CodePointCSItem>(c, 0, 0));
    platformClipboard->setText(ours, ours.begin(), ours.end());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ours"));
    // Marks the clipboard's present state as already known. The synchronisation that follows then
    // finds nothing newer and leaves the count at 1.
    platform.setUpdated();
    manager.synchWithPlatform();
    EXPECT_EQ(observer.changes, 1);
    observer.unsubscribeAll();
}

/// Runs xclip with the arguments, feeding it input, while this program keeps answering the X
/// server (it owns the clipboard xclip asks for); its output, or nothing after ten seconds.
std::string runXclip(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), arguments);
    // The returned text matches none of the expected outputs, so a missing xclip shows up by name
    // in the failed comparison.
    if (!xclip.waitForStarted(5000))
        return "(xclip did not start)";
    if (!input.isEmpty())
        xclip.write(input);
    // Ends xclip's standard input; without this, an xclip reading from it would wait for more.
    xclip.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    // Two short waits alternate instead of one long one. When xclip asks for data this process
    // owns, the answer is sent from the event loop, so blocking until xclip finished would leave
    // both waiting for each other.
    while (xclip.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        xclip.waitForFinished(20);
    }
    return xclip.readAllStandardOutput().toStdString();
}

/// Waits, answering the X server, until the pasteboard has seen a change beyond `seen`.
bool waitForChange(const PasteboardCopyManager& platform)
{
    QElapsedTimer clock;
    clock.start();
    while (!platform.isPlatformDataNewerThanQ7Data() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Asked again rather than judged by the clock, so a change that arrives in the last round
    // still counts.
    return platform.isPlatformDataNewerThanQ7Data();
}

// On a real X server (ctest runs it under xvfb-run with the xcb platform): xclip, standing
// for any other program, reads what the engine copied and gives text and pictures back.
TEST(CopyManagerOverX, AnotherProgramReadsTheCopiedTextAndGivesTextAndImagesBack)
{
    // True for an unset variable as well as an empty one.
    if (qEnvironmentVariableIsEmpty("PW_X_CLIPBOARD_TEST"))
        GTEST_SKIP() << "runs only on an X server (label e2e)";
    guiApplication();
    std::unique_ptr<PlatformClipboard_IF> clipboard = makePlatformClipboard(PasteboardKind::kGeneral);
    ASSERT_NE(clipboard, nullptr);
    PlatformClipboard_IF* platformClipboard = clipboard.get();
    PasteboardCopyManager platform(std::move(clipboard));
    CopyManagerBase manager;
    manager.setup(&platform);

    ContentStream copied;
    for (char c : std::string("copied in the program"))
        copied.appendItem(std::make_unique<CodePointCSItem>(c, 0, 0));
    platformClipboard->setText(copied, copied.begin(), copied.end());
    platform.setUpdated();
    // Reading works only because the helper runs the event loop while xclip waits for the text.
    EXPECT_EQ(runXclip({"-selection", "clipboard", "-o"}), "copied in the program");

    // xclip stays in the background to serve the selection after the started process ends, so the
    // text can still be fetched afterwards.
    runXclip({"-selection", "clipboard", "-i"}, "typed elsewhere");
    // News of a new owner arrives as an event, some time after xclip has returned, so it has to be
    // waited for.
    ASSERT_TRUE(waitForChange(platform)) << "the change by another program was not seen";
    manager.synchWithPlatform();
    ASSERT_EQ(manager.getClipboard().getContentStreams().size(), 1u);
    std::string pasted;
    // Narrowing each code point to a char is enough here because the expected text is ASCII.
    for (auto item = manager.getClipboard().getContentStreams()[0]->begin();
         item != manager.getClipboard().getContentStreams()[0]->end(); ++item)
        pasted += static_cast<char>((*item)->getCodePoint());
    EXPECT_EQ(pasted, "typed elsewhere");

    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("red.png"));
    // Width and height differ, so the check for 40 below would notice if they were swapped.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    // The picture is passed by file name, so nothing goes through standard input, and the type
    // tells xclip what to offer the bytes as.
    runXclip({"-selection", "clipboard", "-t", "image/png", "-i", png});
    ASSERT_TRUE(waitForChange(platform));
    manager.synchWithPlatform();
    EXPECT_EQ(manager.getClipboard().numImages(), 1u);
    ASSERT_EQ(manager.getClipboard().getImages().size(), 1u);
    EXPECT_EQ(manager.getClipboard().getImages()[0]->getDataWidth(), 40u);
}

TEST(CopyManagerOverX, CopiedGraphicsReachAnotherProgramAsPNGAndPDFAndAreNotTakenBackAsForeign)
{
    if (qEnvironmentVariableIsEmpty("PW_X_CLIPBOARD_TEST"))
        GTEST_SKIP() << "runs only on an X server (label e2e)";
    guiApplication();
    // Installed before the document is built and, being declared first, removed only after the
    // document is destroyed.
    ElementLayoutFactorySeam::Scoped layoutNodes{std::make_shared<PortrayalElementLayoutFactory>()};
    Document document(210.0, 297.0, 1, 1, false);
    // A rectangle from (20, 30) to (60, 50) on the first spread's first layer. The document owns
    // the graphic; the test only borrows the returned node.
    LE_IF* node = document.getBodyPages().getSpread(0).getWorkspace().getLayer(0).appendGraphic(
        makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(PWBounds(PWPosition(20, 30), PWPosition(60, 50))), false)));
    std::unique_ptr<PlatformClipboard_IF> clipboard = makePlatformClipboard(PasteboardKind::kGeneral);
    ASSERT_NE(clipboard, nullptr);
    PlatformClipboard_IF* platformClipboard = clipboard.get();
    PasteboardCopyManager platform(std::move(clipboard));

    // Another program owns the clipboard first, and its change is waited for and marked as known.
    // A late notice of it can then not be mistaken for the result of the copy below.
    runXclip({"-selection", "clipboard", "-i"}, "held before the copy");
    ASSERT_TRUE(waitForChange(platform));
    platform.setUpdated();
    // No setUpdated follows, unlike in the text tests: the pasteboard has to recognise this write
    // as its own by itself.
    platformClipboard->setGraphicsPicture({node});
    // TARGETS is the X selection request that lists the types the owner offers.
    const std::string targets = runXclip({"-selection", "clipboard", "-o", "-t", "TARGETS"});
    EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
    EXPECT_NE(targets.find("application/pdf"), std::string::npos) << targets;
    // Only the leading signature is compared, which shows that real data of each type is delivered
    // and not just announced.
    EXPECT_EQ(runXclip({"-selection", "clipboard", "-o", "-t", "image/png"}).substr(0, 4), "\x89PNG");
    EXPECT_EQ(runXclip({"-selection", "clipboard", "-o", "-t", "application/pdf"}).substr(0, 5), "%PDF-");
    // The program's own copy is no news from another program, whenever the X server says so.
    QElapsedTimer clock;
    clock.start();
    // Ownership events may come after the write, so an immediate check could pass too early; half
    // a second of event handling gives them time to arrive.
    while (clock.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(platform.isPlatformDataNewerThanQ7Data());
}

} // namespace
