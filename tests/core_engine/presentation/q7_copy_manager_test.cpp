// Copy, cut, duplicate and paste of a window's selection: where repeated pastes land, what
// reaches the platform pasteboard, and pastes that find nothing to insert leaving the document
// and its history alone.

#include "presentation_fixture.h"

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/presentation/q7_copy_manager.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_platform_clipboard_if.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/tools/q7_tool_base.h"
#include "support/fake_application_manager.h"
#include "support/fake_render_image.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A pasteboard that keeps what the engine writes and hands out what the test announces.
class RecordingPlatformClipboard : public PlatformClipboard_IF {
public:
    // Takes over what the test announced as the counts the engine sees. These are kept apart from
    // the readable lists, so a test can announce an item that getData then does not deliver.
    void updateAvailableDataTypes() override
    {
        textCount = announcedTexts;
        imageCount = announcedImages;
    }
    // Empties the current counts only. The announced ones stay, and the next update brings them
    // back.
    void clear() override { textCount = imageCount = 0; }
    bool hasFiles() const override { return false; }
    uint64_t getTextCount() const override { return textCount; }
    uint64_t getImageCount() const override { return imageCount; }
    // Adds one entry for each call, so the size of the list tells how often text was written. Each
    // code point is narrowed to a char, which suits the plain ASCII text of these tests.
    void setText(const ContentStream_IF&, ContentItemPosition first, ContentItemPosition end) override
    {
        std::string text;
        for (auto at = first; at != end; ++at)
            text += static_cast<char>((*at)->getCodePoint());
        written.push_back(text);
    }
    void setImages(const std::vector<RenderImage_IF*>& images) override { imagesWritten += images.size(); }
    // Builds new streams and images at each call and hands their ownership to the caller. With
    // both readable lists empty it adds nothing, which is how an unreadable file looks to the
    // engine.
    void getData(ClipboardTexts& streams, ClipboardImages& images) override
    {
        for (const PWExtents& extents : readableImages)
            images.push_back(pw_test::FakeRenderImage::withExtents(extents.width, extents.height));
        for (const std::string& text : readable) {
            auto stream = std::make_unique<ContentStream>();
            for (char c : text)
                stream->appendItem(std::make_unique<CodePointCSItem>(c, 0, 0));
            streams.push_back(std::move(stream));
        }
    }

    // Set by the test, and without effect on the counts below until updateAvailableDataTypes runs.
    uint64_t announcedTexts = 0;
    uint64_t announcedImages = 0;
    uint64_t textCount = 0;
    uint64_t imageCount = 0;
    /// What getData yields: fewer items than announced when files cannot be read.
    std::vector<std::string> readable;
    std::vector<PWExtents> readableImages;
    std::vector<std::string> written;
    std::size_t imagesWritten = 0;
};

// Two counters play the part of the pasteboard's change number. A foreign change raises one,
// setUpdated brings the other level with it, and the platform's data counts as newer as long as
// they differ.
class FakePlatformCopyManager : public PlatformCopyManager_IF {
public:
    PlatformClipboard_IF& getPlatformClipboard() override { return clipboard; }
    void setUpdated() override { seen = changeCount; }
    bool isPlatformDataNewerThanQ7Data() const override { return changeCount > seen; }
    /// Another program puts something on the pasteboard.
    void foreignChange() { ++changeCount; }

    RecordingPlatformClipboard clipboard;
    int changeCount = 0;
    int seen = 0;
};


/// The pointer tool or the text tool, as far as selection is concerned.
class SelectingTool : public QuietTool {
public:
    // Starts as the pointer tool; the fixture sets the flag on its second instance to make that
    // one the text tool.
    SelectingTool() : QuietTool("Selecting Tool") {}
    bool isSelectionTool() const override { return !text; }
    bool isTextTool() const override { return text; }

    bool text = false;
};

// A document with one window's context and a copy manager of its own, apart from the process-wide
// instance. Tests select something through the context, call the manager with that context, and
// then read the result from the document, its undo count or the recording clipboard.
class CopyManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_view = makeRecordingView(PWExtents(400, 300));
        // Both tools are registered before the context is made, so a tool id given to setTool has
        // an object behind it.
        m_app.tools[kPointerToolId] = &m_pointer;
        m_app.tools[kTextToolId] = &m_textTool;
        m_textTool.text = true;
        m_document.name = "first";
        m_context = std::make_unique<DocPresentationContext>(m_document, *m_view);
        m_context->rebuildView();
        m_context->activate(PWPosition(200, 150), 0);
        // Connects the manager to the fake platform. A manager without this step neither copies
        // nor pastes, as the last test shows.
        m_manager.setup(&m_platform);
    }
    // The context refers to the document and the view and goes first, while these and the copy
    // manager are still alive.
    void TearDown() override { m_context.reset(); }

    WorkspaceLayer& layer(Document& document, std::size_t spread = 0)
    {
        return document.getBodyPages().getSpread(spread).getWorkspace().getLayer(0);
    }
    /// A 10 mm square at (x, y) on the spread's first layer, selected.
    LE_IF* selectNewSquare(double x, double y)
    {
        // The path lies at the origin and the location moves it, so the position given here is the
        // very value that positions() reads back.
        auto element = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 10, 10)), false));
        element->setLocation(PWLocation(PWPosition(x, y), PWOrientation(0)));
        // The layer owns the element and its node. The returned pointer is borrowed and is good
        // only until the graphic is cut or deleted.
        LE_IF* node = layer(m_document).appendGraphic(std::move(element));
        // This clears the selection of the fixture's own window; other windows on the document
        // keep theirs.
        m_context->selection().clearSelection(false);
        m_context->selection().addGraphic(node, true);
        return node;
    }
    /// The positions of the layer's graphics, back to front.
    std::vector<PWPosition> positions(std::size_t spread = 0)
    {
        std::vector<PWPosition> result;
        // Walks the direct children of the layer's root, so a new graphic added on top comes last
        // in the result.
        LEGroupHost& host = layer(m_document, spread).getLayoutRoot();
        for (auto child = host.getChildIteratorRO(); !child->isAtEnd(); child->next())
            result.push_back(child->current()->getDE()->getLocation().position);
        return result;
    }
    /// A text frame on the first page whose flow holds the text; the flow.
    Flow& textFrame(const std::string& text)
    {
        // A check that ends the test needs a function returning void, and this one returns a
        // reference, so it uses the kind that goes on.
        EXPECT_TRUE(m_document.createDefaultTextFrames(true, 1, 5.0));
        Flow& flow = m_document.getBodyPages().getFlowManager().flowAt(0);
        ContentStream stream;
        for (char c : text)
            stream.appendItem(std::make_unique<CodePointCSItem>(c, 0, 0));
        // The text goes straight into the flow and not through a command, so the undo count stays
        // at zero and tests can count the steps of a paste from there.
        flow.insert(flow.begin(), stream.begin(), stream.end());
        return flow;
    }
    // The index counts flow items from zero. As the end of a range it lies one past the last item:
    // 6 to 11 in "hello world" is "world".
    FlowCursor at(Flow& flow, long index)
    {
        FlowCursor cursor(&flow);
        cursor.setIterator(flow.iteratorAt(static_cast<std::size_t>(index)));
        return cursor;
    }
    static std::string textOf(const Flow& flow)
    {
        std::string text;
        // Leaves out items with code points from 0x80 up, so comparisons see the plain letters
        // alone.
        for (auto item = flow.begin(); item != flow.end(); ++item)
            if ((*item)->getCodePoint() < 0x80)
                text += static_cast<char>((*item)->getCodePoint());
        return text;
    }
    std::size_t commandsSent() const
    {
        return static_cast<std::size_t>(std::count_if(m_app.calls.begin(), m_app.calls.end(), [](const std::string& call) {
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the recorded call begins with the name, whatever arguments follow it.
            return call.rfind("sendPCDocCommand", 0) == 0 || call.rfind("addDocCommand", 0) == 0;
        }));
    }

    // The two seams come first among the members: they are in place before the document and the
    // context are built, and are lifted after both are gone.
    PlatformTimerSeam::Scoped m_timers{makeStillTimer};
    ElementLayoutFactorySeam::Scoped m_layoutNodes{std::make_shared<PortrayalElementLayoutFactory>()};
    pw_test::FakeApplicationManager m_app;
    SelectingTool m_pointer;
    SelectingTool m_textTool;
    // Pages of 210 x 297 mm. The centre that new graphics are placed by, (105, 148.5), follows
    // from these numbers.
    Document m_document{210.0, 297.0, 3, 1, false};
    std::unique_ptr<BoundedView> m_view;
    std::unique_ptr<DocPresentationContext> m_context;
    FakePlatformCopyManager m_platform;
    CopyManagerBase m_manager;
};

TEST_F(CopyManagerTest, RepeatedPastesOnThePageOfTheCopyStepAwayFromIt)
{
    selectNewSquare(20, 30);
    m_manager.copy(*m_context);
    ASSERT_TRUE(m_manager.canPaste(*m_context));
    for (int i = 0; i < 3; ++i)
        m_manager.paste(*m_context);
    // Paste n lands at (20 + 5n, 30 - 5n), so the third is at (35, 15). On the page of the copy
    // even the first paste steps aside, since the original lies at the copied place.
    EXPECT_EQ(positions(), (std::vector<PWPosition>{{20, 30}, {25, 25}, {30, 20}, {35, 15}}));
    EXPECT_EQ(m_document.getUndoCount(), 3u) << "each paste is one undo step";
    EXPECT_EQ(m_context->selection().numSelectedGraphics(), 1u) << "the pasted copy is selected";
}

TEST_F(CopyManagerTest, AWindowLetsGoOfGraphicsThatAnotherWindowCutsOrDeletes)
{
    // A second window on the same document, with both squares selected.
    std::unique_ptr<BoundedView> otherView = makeRecordingView(PWExtents(400, 300));
    // Declared after its view, so the context is destroyed before the view it refers to.
    DocPresentationContext other(m_document, *otherView);
    other.rebuildView();
    // Making the second square clears the first from the fixture's window, which leaves only the
    // one to be cut selected there. The other window gets both by hand below.
    LE_IF* kept = selectNewSquare(80, 80);
    LE_IF* cut = selectNewSquare(20, 30);
    other.selection().addGraphic(kept, false);
    other.selection().addGraphic(cut, true);
    ASSERT_EQ(other.selection().numSelectedGraphics(), 2u);

    m_manager.cut(*m_context);
    EXPECT_EQ(other.selection().getSelectedGraphics(), std::vector<LE_IF*>{kept})
        << "the cut graphic's node is gone with it";
    // Undo brings the graphic back without selecting it in the other window; deleting everything
    // through this window empties the other's selection as well.
    ASSERT_NE(m_document.undo(), nullptr);
    // This pointer is still good because its graphic was not part of the first cut; the node of
    // the cut one must not be used again, even after the undo.
    m_context->selection().clearSelection(false);
    m_context->selection().addGraphic(kept, true);
    m_manager.cut(*m_context);
    EXPECT_EQ(other.selection().numSelectedGraphics(), 0u);
    // Made current again, the other window works over what is there now.
    other.activate(PWPosition(200, 150), 0);
    // Working out the bounds goes through the selected nodes, so a node left over from the cuts
    // would be read here. With an empty selection the bounds are invalid.
    EXPECT_EQ(other.selection().getGraphicSelectionBounds().valid, false);
}

TEST_F(CopyManagerTest, EachPageKeepsItsOwnCountAndTheExtraPasteKeepsTheCopiedPlace)
{
    selectNewSquare(20, 30);
    m_manager.copy(*m_context);
    m_context->setCurrentPage(1); // page 1 is spread 1 of this single-sided document
    m_manager.paste(*m_context);
    m_manager.paste(*m_context);
    // Back on the page of the copy, which has had no paste yet. Its first one lands at (25, 25),
    // untouched by the two made on the other page.
    m_context->setCurrentPage(0);
    m_manager.paste(*m_context);
    m_manager.pasteGraphicsExtra(*m_context);
    m_manager.pasteGraphicsExtra(*m_context);
    // Another page: first at the copied place, then stepping; back on the copy's page its own
    // count goes on; the extra paste lands on the copied place every time.
    EXPECT_EQ(positions(1), (std::vector<PWPosition>{{20, 30}, {25, 25}}));
    EXPECT_EQ(positions(0), (std::vector<PWPosition>{{20, 30}, {25, 25}, {20, 30}, {20, 30}}));
    // Two pages were pasted on and two counts are kept; the extra pastes add no entry of their
    // own.
    EXPECT_EQ(m_manager.getPasteCounts().size(), 2u);
}

// The manager keeps its own clipboard beside the platform's. A range fills both with text, while a
// caret replaces the manager's content with two styles and leaves the platform's list as it was.
TEST_F(CopyManagerTest, ACopyOfTextPutsItOnThePasteboardAndACaretCopiesOnlyTheStyles)
{
    Flow& flow = textFrame("hello world");
    m_context->setTool(kTextToolId);
    m_context->selection().setTextRangeSelection(at(flow, 6), at(flow, 11), true, SelectionManager_IF::kCharacterMode);
    EXPECT_TRUE(m_manager.canCut(*m_context));
    m_manager.copy(*m_context);
    EXPECT_EQ(m_platform.clipboard.written, std::vector<std::string>{"world"});
    EXPECT_EQ(m_manager.getClipboard().numContentStreams(), 1u);
    EXPECT_TRUE(m_manager.hasOwnData());

    m_context->selection().setTextSelection(at(flow, 3), true);
    // A caret has styles to copy but no text to take away or repeat, so copying is offered while
    // cutting and duplicating are not.
    EXPECT_TRUE(m_manager.canCopy(*m_context));
    EXPECT_FALSE(m_manager.canCut(*m_context));
    EXPECT_FALSE(m_manager.canDuplicate(*m_context));
    m_manager.copy(*m_context);
    // The word copied before is gone, so a later paste cannot bring it back in place of the
    // styles.
    EXPECT_EQ(m_manager.getClipboard().numContentStreams(), 0u);
    EXPECT_EQ(m_manager.getClipboard().hasCharStyle(), 1);
    EXPECT_EQ(m_manager.getClipboard().hasParaStyle(), 1);
    EXPECT_EQ(m_platform.clipboard.written.size(), 1u) << "a caret writes no text";
}

// The paste removes the range and inserts the new text. Both belong to one command, so a single
// undo has to restore the old word as well as take out the new one.
TEST_F(CopyManagerTest, PastedTextReplacesTheSelectedRangeAsOneUndoStep)
{
    Flow& flow = textFrame("hello world");
    m_context->setTool(kTextToolId);
    m_context->selection().setTextRangeSelection(at(flow, 0), at(flow, 5), true, SelectionManager_IF::kCharacterMode);
    m_manager.copy(*m_context);
    m_context->selection().setTextRangeSelection(at(flow, 6), at(flow, 11), true, SelectionManager_IF::kCharacterMode);
    m_manager.paste(*m_context);
    EXPECT_EQ(textOf(flow), "hello hello");
    EXPECT_EQ(m_document.getUndoCount(), 1u);
    m_document.undo();
    EXPECT_EQ(textOf(flow), "hello world");
}

TEST_F(CopyManagerTest, TextPastedWithoutATextSelectionGoesIntoANewUnselectedFrame)
{
    Flow& flow = textFrame("hello world");
    m_context->setTool(kTextToolId);
    m_context->selection().setTextRangeSelection(at(flow, 0), at(flow, 5), true, SelectionManager_IF::kCharacterMode);
    m_manager.copy(*m_context);
    // Without a range or a caret the paste has no place in a flow, and makes a frame with a flow
    // of its own.
    m_context->selection().clearSelection(true);
    m_manager.paste(*m_context);
    FlowManager& flows = m_document.getBodyPages().getFlowManager();
    // The flow at index 0 is the one the text was copied from; the new frame's flow follows at
    // index 1.
    ASSERT_EQ(flows.size(), 2u);
    EXPECT_EQ(textOf(flows.flowAt(1)), "hello");
    EXPECT_EQ(positions().size(), 2u);
    EXPECT_EQ(m_context->selection().numSelectedGraphics(), 0u) << "the new frame is left for typing";
    EXPECT_EQ(m_context->getToolId(), 1);
    EXPECT_EQ(m_document.getUndoCount(), 1u);
}

TEST_F(CopyManagerTest, APasteThatReadsNothingKeepsTheSelectedTextAndTheHistory)
{
    Flow& flow = textFrame("hello world");
    m_context->setTool(kTextToolId);
    m_context->selection().setTextRangeSelection(at(flow, 6), at(flow, 11), true, SelectionManager_IF::kCharacterMode);
    // Another program announces a text file that then cannot be read.
    m_platform.clipboard.announcedTexts = 1;
    m_platform.foreignChange();
    // The foreign change has made the platform's data newer, so the manager gives up its own data
    // and goes by the announced counts.
    m_manager.synchWithPlatform();
    EXPECT_FALSE(m_manager.hasOwnData());
    // The answer rests on what was announced, not on what can be read, so a paste may be offered
    // and still find nothing.
    ASSERT_TRUE(m_manager.canPaste(*m_context));
    // The paste learns that there is no text only when it reads. It must read before it removes
    // the range, or the selected word would be lost with nothing in its place.
    m_manager.paste(*m_context);
    EXPECT_EQ(textOf(flow), "hello world");
    EXPECT_EQ(m_document.getUndoCount(), 0u);
    EXPECT_EQ(commandsSent(), 0u);
    EXPECT_TRUE(m_context->selection().hasTextRange());

    // Readable foreign text goes in, replacing the range.
    m_platform.clipboard.readable = {"there"};
    m_platform.foreignChange();
    m_manager.synchWithPlatform();
    m_manager.paste(*m_context);
    EXPECT_EQ(textOf(flow), "hello there");
    EXPECT_EQ(m_document.getUndoCount(), 1u);
}

TEST_F(CopyManagerTest, NewGraphicsFromNothingReadableSendNoCommandAndLeaveTheDocumentUnedited)
{
    m_platform.clipboard.announcedImages = 2;
    m_platform.foreignChange();
    m_manager.synchWithPlatform();
    ASSERT_TRUE(m_manager.canPasteImages(*m_context));
    // Clears the mark just before the paste, so that the check below speaks of the paste alone.
    m_document.clearModified();
    m_manager.paste(*m_context);
    EXPECT_EQ(commandsSent(), 0u);
    EXPECT_EQ(m_document.getUndoCount(), 0u);
    EXPECT_FALSE(m_document.isModified());
    EXPECT_TRUE(positions().empty());
}

TEST_F(CopyManagerTest, ImagesFromAnotherProgramBecomeNewGraphicsCascadingFromThePageCentre)
{
    m_platform.clipboard.announcedImages = 2;
    // One image that fits on the page and one larger than it, to show both the placing and the
    // fitting.
    m_platform.clipboard.readableImages = {PWExtents(100, 50), PWExtents(400, 400)};
    m_platform.foreignChange();
    m_manager.synchWithPlatform();
    m_manager.paste(*m_context);
    EXPECT_EQ(m_document.getUndoCount(), 1u) << "both images in one step";
    const std::vector<PWPosition> placed = positions();
    ASSERT_EQ(placed.size(), 2u);
    // The first is centred on the 210 x 297 page; the next lies one step further on.
    LEGroupHost& host = layer(m_document).getLayoutRoot();
    auto child = host.getChildIteratorRO();
    const PWBounds first = child->current()->getDE()->getBounds();
    // The location is the lower left corner, so half the frame's size is added to reach its
    // centre: 210 / 2 = 105 across and 297 / 2 = 148.5 up.
    EXPECT_NEAR(placed[0].x + first.extents.width / 2, 105.0, 1e-9);
    EXPECT_NEAR(placed[0].y + first.extents.height / 2, 148.5, 1e-9);
    // The step is taken from the first image's corner, whatever the size of the second.
    EXPECT_EQ(placed[1], PWPosition(placed[0].x + 5, placed[0].y - 5));
    // A square bitmap larger than the page is fitted into 80 % of the page's width.
    child->next();
    const PWBounds second = child->current()->getDE()->getBounds();
    // 0.8 * 210 = 168, and the height follows so that the image stays square.
    EXPECT_NEAR(second.extents.width, 168.0, 1e-4);
    EXPECT_NEAR(second.extents.height, 168.0, 1e-4);
}

TEST_F(CopyManagerTest, CopiedShapesPasteAsNewGraphicsCascadingFromThePageCentre)
{
    selectNewSquare(20, 30);
    m_manager.copyShapes(*m_context);
    // The copy holds shapes and not whole graphics, so a paste has to build new graphics around
    // them and does not use the place of the original.
    EXPECT_EQ(m_manager.getClipboard().numGraphics(), 0u);
    m_context->selection().clearSelection(true);
    m_manager.paste(*m_context);
    // Cleared again so that the second paste also starts with nothing selected and makes another
    // graphic.
    m_context->selection().clearSelection(true);
    m_manager.paste(*m_context);
    // The page is 210 x 297 at the origin: a 10 mm square centred on it, then one step on.
    EXPECT_EQ(positions(), (std::vector<PWPosition>{{20, 30}, {100, 143.5}, {105, 138.5}}));
}

TEST_F(CopyManagerTest, DuplicateAndDragDuplicationReplaceTheClipboard)
{
    LE_IF* first = selectNewSquare(20, 30);
    m_manager.copy(*m_context);
    selectNewSquare(60, 30);
    // Works on the selection and not on the earlier copy: the square at (60, 30) goes to the
    // clipboard and its duplicate lands one step on, at (65, 25).
    m_manager.duplicate(*m_context);
    EXPECT_EQ(positions(), (std::vector<PWPosition>{{20, 30}, {60, 30}, {65, 25}}));
    ASSERT_EQ(m_manager.getClipboard().getGraphics().size(), 1u);
    // The clipboard keeps the place of the source, not that of the duplicate.
    EXPECT_EQ(m_manager.getClipboard().getGraphics().graphics()[0]->getLocation().position, PWPosition(60, 30));

    m_context->selection().clearSelection(false);
    m_context->selection().addGraphic(first, true);
    // Ownership of the command passes to the caller. The clipboard has already changed by the time
    // it is returned.
    std::unique_ptr<DocCMD_IF> drag = m_manager.duplicateSelectionForDrag(*m_context);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(m_manager.getClipboard().getGraphics().graphics()[0]->getLocation().position, PWPosition(20, 30));
}

TEST_F(CopyManagerTest, APlainPasteOfStylesAppliesTheParagraphStyleOnly)
{
    Flow& flow = textFrame("hello world");
    m_context->setTool(kTextToolId);
    m_context->selection().setTextSelection(at(flow, 3), true);
    m_manager.copy(*m_context); // a caret copies both styles and no text
    m_context->selection().setTextRangeSelection(at(flow, 0), at(flow, 5), true, SelectionManager_IF::kCharacterMode);
    ASSERT_TRUE(m_manager.canPasteCharStyle(*m_context));
    // Each paste is one step in the document's history, sent through the window that asked.
    const auto lastStep = [this] {
        DocCMD_IF* step = m_document.undo();
        const std::string name = step != nullptr ? step->getName() : std::string("none");
        m_document.redo();
        return name;
    };
    const std::size_t steps = m_document.getUndoCount();
    // Both styles are on the clipboard and the range could take either, yet the plain paste makes
    // one step, for the paragraphs. The character style needs the separate call further down.
    m_manager.paste(*m_context);
    ASSERT_EQ(m_document.getUndoCount(), steps + 1);
    EXPECT_EQ(lastStep(), "DocCMD_StyleCSParas");
    m_manager.pasteCharStyle(*m_context);
    ASSERT_EQ(m_document.getUndoCount(), steps + 2);
    EXPECT_EQ(lastStep(), "DocCMD_StyleSingleCSItems");
    EXPECT_EQ(commandsSent(), 0u) << "nothing went through the window in front";
    EXPECT_EQ(textOf(flow), "hello world");
}

/// Counts the clipboard notices a context passes on to its window.
class ClipboardNoticeCounter : public ObserverBaseImpl<DocPresentationContextObserver_IF> {
public:
    void receiveClipboardDataChanged(DocPresentationContextSubject_IF&) override { ++notices; }
    int notices = 0;
};

TEST_F(CopyManagerTest, EveryContextPassesTheProcessClipboardsChangesToItsWindow)
{
    ClipboardNoticeCounter window;
    window.subscribe(m_context.get());
    // Contexts listen to the process-wide manager, so the notice is sent from there; the fixture's
    // own manager would not show this path.
    CopyManagerBase::instance().notifyClipboardChanged();
    EXPECT_EQ(window.notices, 1);
    // The context goes before its observer does. The notice after it must reach neither the
    // destroyed context nor, through it, the window, so the count stays at 1.
    m_context.reset();
    CopyManagerBase::instance().notifyClipboardChanged(); // a closed window hears nothing
    EXPECT_EQ(window.notices, 1);
}

TEST_F(CopyManagerTest, WithoutThePlatformNothingIsCopiedOrPasted)
{
    // A manager on which setup is not called. The fixture's own manager has its platform and is
    // left out of this test.
    CopyManagerBase unset;
    selectNewSquare(20, 30);
    EXPECT_FALSE(unset.canCopy(*m_context));
    unset.copy(*m_context);
    unset.paste(*m_context);
    EXPECT_EQ(unset.getClipboard().numGraphics(), 0u);
    // Only the square made above is there, so the paste added nothing to the document.
    EXPECT_EQ(positions().size(), 1u);
}

} // namespace
} // namespace Q7_NS::test
