// The page structure commands: what each one changes, that undo gives back the very spreads and
// the very file, that redo puts back the same spread objects, and that a change the document
// does not allow changes nothing either way.

#include "core_engine/commands/q7_page_commands.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "support/fake_application_manager.h"
#include "support/geometry.h"
#include "support/recording_context.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// Counts the layouts asked of the real text layout, per flow.
class CountingLayout : public TextLayout_IF {
public:
    // Shares ownership of the wrapped layout, so it stays alive for as long as this object
    // forwards to it.
    explicit CountingLayout(std::shared_ptr<TextLayout_IF> real) : m_real(std::move(real)) {}
    void reflowFlow(Flow& flow) override
    {
        // Full and partial layouts count alike, one per call, and are then passed on, so the
        // document gets a real layout and not a stub's.
        ++passes[&flow];
        m_real->reflowFlow(flow);
    }
    void reflowFrom(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to) override
    {
        ++passes[&flow];
        m_real->reflowFrom(flow, from, to);
    }
    // This and the remaining overrides only pass the call on. They are not layouts, so they leave
    // the counts alone.
    void appendFlowContainers(LE_IF& node, Flow& flow) override { m_real->appendFlowContainers(node, flow); }
    Flow* flow(const LEFlowContainer_IF& container) override { return m_real->flow(container); }
    void showOverflowMarker(LEFlowContainer_IF& container, bool show) override
    {
        m_real->showOverflowMarker(container, show);
    }
    void setOverflowStop(LEFlowContainer_IF& container, ContentPosition stop) override
    {
        m_real->setOverflowStop(container, stop);
    }
    bool isOnMasterSpread(const LEFlowContainer_IF& container) override { return m_real->isOnMasterSpread(container); }
    long pageNumberOf(const LEFlowContainer_IF& container) override { return m_real->pageNumberOf(container); }

    // Keyed by the flow's address. Reading a flow that was never laid out through operator[] adds
    // it with 0, so a missing layout fails as 0 against 1.
    std::map<Flow*, int> passes;

private:
    std::shared_ptr<TextLayout_IF> m_real;
};

/// What the document tells its observers about page changes, with the change record as it
/// stood when the page count changed.
class PageObserver : public DocumentObserverImpl {
public:
    void receivePageCountChange(Document& document) override
    {
        // Read inside the callback because the record describes the latest change; by the time the
        // test looks at the log, a later command could have replaced it.
        const PWLastChangeInfo& record = document.getLastChange();
        // Indexes are converted to signed 64-bit before printing, so that kNotFound comes out the
        // same way as in the expected strings.
        log.push_back("pages op " + std::to_string(record.currentOperation()) + " source " +
                      std::to_string(static_cast<int64_t>(record.sourceIndexForOperation())) + " destination " +
                      std::to_string(static_cast<int64_t>(record.destinationIndexForOperation())) + " quantity " +
                      std::to_string(record.quantityForOperation()));
    }
    // Logged without details; tests rely on how many of these entries there are.
    void receivePageNumberingChange(Document&) override { log.push_back("numbering"); }
    std::vector<std::string> log;
};

// Holds the document under test together with the observer and context it reports to. A test calls
// make() first, and may call it again to start over with a fresh document; the observer's log
// carries on across such calls.
class PageCommands : public ::testing::Test {
protected:
    // The observer is taken off while the document still exists, and the manager lets go of the
    // context before the members are destroyed. The check covers a test that never called make().
    ~PageCommands() override
    {
        if (document)
            document->detach(&observer);
        manager.currentPC = nullptr;
    }

    /// A document whose spread i holds one rectangle at x = 10 + i, with frames when asked:
    /// then every spread also holds a text frame, all in one flow, in spread order.
    void make(uint64_t pages, bool facing, bool frames = false)
    {
        document = std::make_unique<Document>(210.0, 297.0, pages, 1, facing);
        PageManager& body = document->getBodyPages();
        Flow* flow = frames ? &body.getFlowManager().createFlow() : nullptr;
        // Counts spreads, not pages: five facing pages make three spreads of 1, 2 and 2 pages, and
        // so three rectangles at x 10, 11 and 12.
        for (std::size_t i = 0; i < body.getSpreadCount(); ++i) {
            WorkspaceLayer& layer = body.getSpread(i).getWorkspace().getLayer(0);
            auto rectangle = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 5, 5)), false));
            // The x position serves as the spread's label: layout() prints it, which shows where
            // each original spread has gone.
            rectangle->setLocation(PWLocation(PWPosition(10.0 + static_cast<double>(i), 20.0), PWOrientation(0.0)));
            layer.appendGraphic(std::move(rectangle));
            if (flow) {
                auto frame = makeDefaultTextDE();
                frame->setLocation(PWLocation(PWPosition(20, 40), PWOrientation(0.0)));
                frame->setShape(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 60, 30)), false));
                // Must come before the frame is moved into the layer, as the local pointer is
                // empty afterwards. Going through the spreads in order gives the flow its frames
                // in that order.
                frame->getBoundedLayoutContainer()->appendToFlow(*flow, body.getFlowManager());
                layer.appendGraphic(std::move(frame));
            }
        }
        if (flow) {
            ContentStream text;
            appendTextRunItems(text, decodeUTF8("words that flow from frame to frame across the pages"), {});
            // Ends the text with a paragraph separator in the default paragraph style, so the flow
            // holds a complete paragraph.
            text.appendParagraphSeparator(
                static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));
            flow->appendItems(text.begin(), text.end());
            // Done once, after every frame and all the text are in place, so that the layout
            // starts afresh over the whole chain of frames.
            flow->resetLayout();
            flow->relayout();
        }
        // Attached last, so that building the document leaves no entries in the log the tests
        // compare.
        document->attach(&observer);
        context.document = document.get();
        context.pageManager = &body;
        manager.currentPC = &context;
    }

    PageManager& body() { return document->getBodyPages(); }
    // The addresses stand for identity: equal lists mean the same spread objects in the same
    // order, which an equal copy would not satisfy.
    std::vector<const Spread*> spreads()
    {
        std::vector<const Spread*> list;
        for (std::size_t i = 0; i < body().getSpreadCount(); ++i)
            list.push_back(&body().getSpread(i));
        return list;
    }
    /// Per spread: its page count and the x of each graphic of its first layer, in stacking
    /// order ("-" for a frame in a flow).
    std::string layout()
    {
        std::string text;
        for (std::size_t i = 0; i < body().getSpreadCount(); ++i) {
            Spread& spread = body().getSpread(i);
            // Two single pages with frames read "1:10,-, 1:11,-,", and an empty spread reads just
            // "1:". Only the first spread goes without a leading space.
            text += (text.empty() ? "" : " ") + std::to_string(spread.getPageCount()) + ":";
            DE_IF& root = *spread.getWorkspace().getLayer(0).getDocumentRoot().asDE();
            for (auto it = root.getChildIterator(); !it->isAtEnd(); it->next()) {
                DE_IF* graphic = it->current();
                // A frame prints as "-" only while it belongs to a flow. One that had lost its
                // flow would print its x, 20, and the comparison would fail.
                const LayoutContainer_IF* frame = graphic->getBoundedLayoutContainer();
                text += frame && frame->flow() ? "-"
                                               : std::to_string(static_cast<int>(graphic->getLocation().position.x));
                text += ",";
            }
        }
        return text;
    }
    // The whole document as it would be saved. Comparing it before a command and after its undo
    // catches leftovers that the page and graphic checks do not look at.
    std::string written() const
    {
        std::ostringstream out;
        document->writeToStream(out);
        return out.str();
    }
    // Runs the command through the document's history. The result is null when the command is
    // refused; otherwise it points to a command the document owns.
    DocCMD_IF* send(std::unique_ptr<DocCMD_IF> command) { return document->executeCommand(std::move(command)); }

    pw_test::FakeApplicationManager manager;
    pw_test::RecordingPresentationContext context;
    PageObserver observer;
    std::unique_ptr<Document> document;
};

TEST_F(PageCommands, InsertingThreeOneSpreadPagesAtTwoUndoesAndRedoesWithTheSameSpreads)
{
    make(4, false);
    const std::vector<const Spread*> before = spreads();
    const std::string file = written();
    // The document command takes its master flag first, then quantity and position; the wrapper is
    // given the position and flag again for itself.
    ASSERT_NE(send(std::make_unique<SelectionCMD_InsertPages>(SelectionCMD_InsertPages::createDocCMD(0, 3, 2), 2, 0)),
              nullptr);
    const std::vector<const Spread*> after = spreads();
    ASSERT_EQ(after.size(), 7u);
    // The three new spreads are empty, so nothing follows their colons. The old third spread, x
    // 12, now stands at index 5.
    EXPECT_EQ(layout(), "1:10, 1:11, 1: 1: 1: 1:12, 1:13,");
    EXPECT_EQ(body().getPageCount(), 7u);
    // Page numbers here count from 0: the page that was number 2 moves by the three inserted ones
    // to 5.
    EXPECT_EQ(body().getSpread(5).pageAt(0).pageNumber, 5) << "the pages after the insertion are renumbered";

    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(spreads(), before);
    EXPECT_EQ(written(), file);
    ASSERT_NE(document->redo(), nullptr);
    EXPECT_EQ(spreads(), after) << "redo puts back the very spreads, in the order of the first execute";
    // The last entry comes from the redo, so a redo reports itself as an insertion just like the
    // first run. Inserted pages come from no earlier place, hence no source index.
    EXPECT_EQ(observer.log.back(), "pages op 1 source " + std::to_string(PWLastChangeInfo::kNotFound) +
                                       " destination 2 quantity 3");
}

TEST_F(PageCommands, UndoingAnInsertionTakesOutOnlyTheSpreadsItPutIn)
{
    struct Case {
        const char* name;
        std::unique_ptr<DocCMD_IF> command;
        const char* layoutAfter;
    };
    // These commands can be built before the document exists because they take nothing but
    // numbers; each one is moved out when its case runs.
    Case cases[] = {
        // With facing pages a page insertion puts in nothing; its undo must not take the
        // document's own spreads out.
        {"pages into facing pages", std::make_unique<DocCMD_InsertPages>(0, 2, 1), "1:10, 2:11, 2:12,"},
        {"spreads into facing pages", std::make_unique<DocCMD_InsertSpreads>(0, 2, 1, 2), "1:10, 2: 2: 2:11, 2:12,"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(5, true);
        const std::vector<const Spread*> before = spreads();
        const std::string file = written();
        // The page insertion is accepted and recorded although it puts in nothing here, so its
        // undo really does run and has to know that there is nothing to take out.
        ASSERT_NE(send(std::move(c.command)), nullptr);
        EXPECT_EQ(layout(), c.layoutAfter);
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_EQ(spreads(), before);
        EXPECT_EQ(written(), file);
        ASSERT_NE(document->redo(), nullptr);
        EXPECT_EQ(layout(), c.layoutAfter);
    }
}

TEST_F(PageCommands, DeletingASpreadTakesItsGraphicsOutOfTheirFlowAndUndoPutsThemBack)
{
    make(3, false, true);
    Flow& flow = body().getFlowManager().flowAt(0);
    const std::vector<const Spread*> before = spreads();
    // Still valid after the deletion because the command keeps the removed spread alive. The same
    // root is read again after the undo.
    DE_IF& root = *body().getSpread(1).getWorkspace().getLayer(0).getDocumentRoot().asDE();
    std::vector<DE_IF*> graphics;
    for (auto it = root.getChildIterator(); !it->isAtEnd(); it->next())
        graphics.push_back(it->current());
    const std::string file = written();

    ASSERT_NE(send(std::make_unique<SelectionCMD_DeleteBodySpread>(
                  SelectionCMD_DeleteBodySpread::createDocCMD(*document, 1), 1)),
              nullptr);
    EXPECT_EQ(layout(), "1:10,-, 1:12,-,");
    EXPECT_EQ(flow.lcInfos().size(), 2u) << "the deleted spread's frame left the flow";
    // The spread that was third is now second, and its page number has dropped from 2 to 1.
    EXPECT_EQ(body().getSpread(1).pageAt(0).pageNumber, 1);

    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(spreads(), before);
    std::vector<DE_IF*> back;
    for (auto it = root.getChildIterator(); !it->isAtEnd(); it->next())
        back.push_back(it->current());
    EXPECT_EQ(back, graphics) << "the same graphics, in the same stacking order";
    ASSERT_EQ(flow.lcInfos().size(), 3u);
    // The middle position matters: a frame simply added to the end of the flow would be third, and
    // the text would run through the pages out of order.
    EXPECT_EQ(flow.lcInfos()[1].layoutContainer(), graphics[1]->getBoundedLayoutContainer());
    EXPECT_EQ(written(), file);
}

TEST_F(PageCommands, TheOnlyBodySpreadIsNeverDeleted)
{
    make(1, false);
    const std::string file = written();
    // Building the command does not fail; it comes out invalid, and sending it is what gets
    // refused.
    auto command = std::make_unique<DocCMD_DeleteBodySpread>(*document, 0);
    EXPECT_FALSE(command->isValid());
    EXPECT_EQ(send(std::move(command)), nullptr);
    EXPECT_EQ(send(std::make_unique<SelectionCMD_DeleteBodySpread>(
                  SelectionCMD_DeleteBodySpread::createDocCMD(*document, 0), 0)),
              nullptr)
        << "its selection wrapper is refused too";
    // Even run directly, it leaves the spread in place, and its undo changes nothing.
    DocCMD_DeleteBodySpread direct(*document, 0);
    // Running it directly skips the validity check made on sending, so execute has to refuse by
    // itself, and undo must notice that nothing was taken out.
    direct.execute(*document);
    direct.undo(*document);
    EXPECT_EQ(body().getSpreadCount(), 1u);
    EXPECT_EQ(document->getUndoCount(), 0u);
    EXPECT_EQ(written(), file);
    EXPECT_EQ(deleteBodySpreads(*document, 0, 1), nullptr);

    make(3, false);
    // Judged as a whole before anything is removed: taken one by one, the first two deletions
    // would each be allowed, leaving one spread instead of three.
    EXPECT_EQ(deleteBodySpreads(*document, 0, 3), nullptr) << "all spreads at once are refused too";
    EXPECT_EQ(body().getSpreadCount(), 3u);
    // With three spreads the last index is 2. An index outside the document throws on
    // construction, unlike the deletion of the only spread, which just gives an invalid command.
    EXPECT_THROW(DocCMD_DeleteBodySpread(*document, 3), Q7RangeError);
}

TEST_F(PageCommands, MovingASpreadRecordsAMoveBothWays)
{
    make(5, false);
    ASSERT_NE(send(std::make_unique<SelectionCMD_MoveSpread>(SelectionCMD_MoveSpread::createDocCMD(0, 3, 1), 3, 1, 0)),
              nullptr);
    // The target is the index the spread ends up at: 13 goes from index 3 to index 1, while 11 and
    // 12 each move one place back.
    EXPECT_EQ(layout(), "1:10, 1:13, 1:11, 1:12, 1:14,");
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(layout(), "1:10, 1:11, 1:12, 1:13, 1:14,");
    // Undo is reported as a move too, with source and destination swapped, so observers can follow
    // it without knowing it was an undo.
    EXPECT_EQ(observer.log, (std::vector<std::string>{"pages op 3 source 3 destination 1 quantity 1",
                                                      "pages op 3 source 1 destination 3 quantity 1"}));
    // Master flag 1 does nothing at all.
    observer.log.clear();
    // Sending still succeeds: the command is valid but changes nothing, and so it must not notify
    // anyone either.
    ASSERT_NE(send(std::make_unique<DocCMD_MoveSpread>(1, 0, 2)), nullptr);
    EXPECT_TRUE(observer.log.empty());
}

TEST_F(PageCommands, DuplicatingASpreadCopiesItsGraphicsWithNewFlowsAndRedoesWithTheSameSpread)
{
    struct Case {
        unsigned long from, to;
        const char* layout;
    };
    const Case cases[] = {
        {3, 4, "1:10,-, 1:11,-, 1:12,-, 1:13,-, 1:13,-, 1:14,-,"},
        // The insertion shifts the source one place on.
        {3, 1, "1:10,-, 1:13,-, 1:11,-, 1:12,-, 1:13,-, 1:14,-,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        make(5, false, true);
        const std::string file = written();
        const std::size_t flows = body().getFlowManager().size();
        // The target index refers to the result. Copying 3 to 4 puts the copy right after its
        // source; copying 3 to 1 puts it at index 1 and leaves the source at 4.
        ASSERT_NE(send(std::make_unique<SelectionCMD_CopySpread>(SelectionCMD_CopySpread::createDocCMD(0, c.from, c.to),
                                                                 c.from, c.to, 0)),
                  nullptr);
        EXPECT_EQ(layout(), c.layout);
        // Had the copy joined the original flow, it would have become one more frame of the
        // running text, and the words would have moved between the pages.
        EXPECT_EQ(body().getFlowManager().size(), flows + 1) << "the copied frame has a flow of its own";
        DE_IF& copy = *body().getSpread(c.to).getWorkspace().getLayer(0).getDocumentRoot().asDE();
        // Kept across the undo to compare with the spread after the redo: a redo that copied
        // afresh would give another object here, and later history steps could hold stale spreads.
        const Spread* copied = &body().getSpread(c.to);
        ASSERT_EQ(copy.getChildCount(), 2u);

        ASSERT_NE(document->undo(), nullptr);
        EXPECT_EQ(written(), file);
        ASSERT_NE(document->redo(), nullptr);
        EXPECT_EQ(&body().getSpread(c.to), copied);
        EXPECT_EQ(layout(), c.layout);
    }
}

TEST_F(PageCommands, StartingTheNumberingOnPageThreeLeavesTheFirstTwoUnnumbered)
{
    make(4, false);
    // The starting page counts from 1, while getPageNumber takes an index from 0. Start page 3 is
    // therefore index 2, and indexes 0 and 1 give -1.
    ASSERT_NE(send(std::make_unique<SelectionCMD_PageNumberingSetStartAtPage>(
                  SelectionCMD_PageNumberingSetStartAtPage::createDocCMD(3))),
              nullptr);
    ASSERT_NE(send(std::make_unique<SelectionCMD_PageNumberingSetStartPageNumber>(
                  SelectionCMD_PageNumberingSetStartPageNumber::createDocCMD(7))),
              nullptr);
    const NumberManager& numbering = document->getPageNumbering();
    EXPECT_EQ(numbering.getPageNumber(0), -1);
    EXPECT_EQ(numbering.getPageNumber(1), -1);
    // The first numbered page gets the starting number itself, 7 + (2 - 2), and the next one 7 +
    // (3 - 2) = 8.
    EXPECT_EQ(numbering.getPageNumber(2), 7);
    EXPECT_EQ(numbering.getPageNumber(3), 8);
    ASSERT_NE(document->undo(), nullptr);
    // Only the starting number is undone so far: numbering still begins at index 2, now with 1
    // again. The second undo makes index 0 the first numbered page.
    EXPECT_EQ(numbering.getPageNumber(2), 1);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(numbering.getPageNumber(0), 1);
    // Two commands and two undos, with one notification each.
    EXPECT_EQ(observer.log, std::vector<std::string>(4, "numbering"));

    // Each command and its wrapper, and their clones, log under their own names.
    const std::pair<std::unique_ptr<DocCMD_IF>, std::string> named[] = {
        {SelectionCMD_PageNumberingSetStartAtPage::createDocCMD(1), "DocCMD_PageNumberingSetStartAtPage"},
        {SelectionCMD_PageNumberingSetStartPageNumber::createDocCMD(1), "DocCMD_PageNumberingSetStartPageNumber"},
        {std::make_unique<SelectionCMD_PageNumberingSetStartAtPage>(
             SelectionCMD_PageNumberingSetStartAtPage::createDocCMD(1)),
         "SelectionCMD_PageNumberingSetStartAtPage"},
        {std::make_unique<SelectionCMD_PageNumberingSetStartPageNumber>(
             SelectionCMD_PageNumberingSetStartPageNumber::createDocCMD(1)),
         "SelectionCMD_PageNumberingSetStartPageNumber"}};
    // Bound by reference because the pairs hold unique_ptrs, which cannot be copied.
    for (const auto& [command, name] : named) {
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->getName(), name);
        // Checked on a clone because a clone made through a shared base class could come back with
        // the base's name.
        EXPECT_EQ(command->clone()->getName(), name);
    }

    // Creating these commands needs a current context. Without one the result is null, so callers
    // have to check it before use.
    manager.currentPC = nullptr;
    EXPECT_EQ(SelectionCMD_PageNumberingSetStartAtPage::createDocCMD(3), nullptr) << "no context, no command";
    EXPECT_EQ(SelectionCMD_CopySpread::createDocCMD(0, 0, 1), nullptr);
}

TEST_F(PageCommands, ConvertingTheLastSpreadIsUndoneOnlyWhenItChangedThePages)
{
    struct Case {
        const char* name;
        uint64_t pages;
        bool toSingle;
        uint64_t pagesAfter;
    };
    // Facing pages start with a single page: 5 pages lie as 1, 2, 2 and 4 pages as 1, 2, 1. So
    // five can lose one and four can gain one, while the other two pairings find the last spread
    // already in the wanted form.
    const Case cases[] = {
        {"five facing pages to single", 5, true, 4},
        {"four facing pages to spread", 4, false, 5},
        // Not allowed: nothing happens, and the undo must not add or remove a page either.
        {"four facing pages to single", 4, true, 4},
        {"five facing pages to spread", 5, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.pages, true);
        const std::string file = written();
        std::unique_ptr<DocCMD_IF> command;
        if (c.toSingle)
            command = std::make_unique<DocCMD_ConvertLastSpreadToSinglePage>(0);
        else
            command = std::make_unique<DocCMD_ConvertLastSinglePageToSpread>(0);
        // The conversions that are not allowed are recorded as well, so the undo below applies to
        // them too and must remember whether the execute did anything.
        ASSERT_NE(send(std::move(command)), nullptr);
        EXPECT_EQ(body().getPageCount(), c.pagesAfter);
        ASSERT_NE(document->undo(), nullptr);
        EXPECT_EQ(body().getPageCount(), c.pages);
        EXPECT_EQ(written(), file);
    }
}

TEST_F(PageCommands, DeletingAllSpreadsButTheFirstOfALongBookIsOneEntryAndOneLayout)
{
    make(300, false, true);
    Flow& flow = body().getFlowManager().flowAt(0);
    const std::string file = written();
    // Wrapped only after make(), so the layout done while building the book is not counted.
    auto counting = std::make_shared<CountingLayout>(TextLayoutSeam::installed());
    // Puts the counting layout in place for the rest of this scope; commands run from here on go
    // through it.
    TextLayoutSeam::Scoped installed(counting);

    // Starts at index 1 and covers 299 spreads, which leaves the first one and so keeps the rule
    // that the body has at least one spread.
    std::unique_ptr<PageCommandStream> stream = deleteBodySpreads(*document, 1, 299);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->steps().size(), 299u);
    ASSERT_NE(document->addCommand(std::move(stream)), nullptr);
    EXPECT_EQ(document->getUndoCount(), 1u);
    EXPECT_EQ(body().getSpreadCount(), 1u);
    EXPECT_EQ(flow.lcInfos().size(), 1u);
    EXPECT_EQ(counting->passes[&flow], 1) << "the flow is laid out once, not once per spread";
    // The 299 steps reach observers as one page change with the full quantity, not as 299 changes
    // of one page.
    EXPECT_EQ(observer.log, std::vector<std::string>{"pages op 2 source 1 destination " +
                                                     std::to_string(PWLastChangeInfo::kNotFound) + " quantity 299"});

    // Emptied before each direction, so that undo and redo are each held to a single layout of
    // their own.
    counting->passes.clear();
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(counting->passes[&flow], 1);
    EXPECT_EQ(body().getSpreadCount(), 300u);
    EXPECT_EQ(written(), file);
    counting->passes.clear();
    ASSERT_NE(document->redo(), nullptr);
    EXPECT_EQ(counting->passes[&flow], 1);
    EXPECT_EQ(body().getSpreadCount(), 1u);
}

TEST_F(PageCommands, ThePageNumberInAFrameFollowsItsPageThroughInsertionAndNumbering)
{
    // Page index 8 shows "9"; one page before it makes it "10", numbering from 100 "108".
    make(10, false);
    Flow& flow = body().getFlowManager().createFlow();
    auto frame = makeDefaultTextDE();
    frame->setLocation(PWLocation(PWPosition(20, 40), PWOrientation(0.0)));
    frame->setShape(std::make_unique<GenericShape>(PWPathDef(box(0, 0, 60, 30)), false));
    frame->getBoundedLayoutContainer()->appendToFlow(flow, body().getFlowManager());
    body().getSpread(8).getWorkspace().getLayer(0).appendGraphic(std::move(frame));
    // Puts in a page number item and not fixed digits, so the text depends on the page its frame
    // stands on and must be laid out again when that changes.
    flow.pushFront(std::make_unique<PageNumberCSItem>(0, 0));
    flow.resetLayout();
    flow.relayout();
    // Counts the glyphs on the first line of the first frame, or 0 when there is no frame or line
    // yet, which also keeps the indexing in range.
    const auto glyphs = [&flow] {
        return flow.flowContainers().empty() || flow.flowContainers()[0]->baselineCount() == 0
                   ? 0u
                   : flow.flowContainers()[0]->baselineAt(0).getChildCount();
    };
    // Taken as the starting point, so that later checks look at added glyphs and do not depend on
    // what else the line may hold.
    const std::size_t one = glyphs();
    ASSERT_GT(one, 0u);

    // Inserting before index 0 moves the frame's page from index 8 to 9, so the number shown goes
    // from 9 to 10 and gains a digit.
    ASSERT_NE(send(std::make_unique<DocCMD_InsertPages>(0, 1, 0)), nullptr);
    EXPECT_EQ(glyphs(), one + 1) << "two digits";
    ASSERT_NE(send(std::make_unique<DocCMD_PageNumberingSetStartPageNumber>(100)), nullptr);
    EXPECT_EQ(glyphs(), one + 2) << "three digits";
    // Undone in reverse order, the starting number first and then the inserted page. Both have to
    // lay the flow out again, or the old digits would remain.
    ASSERT_NE(document->undo(), nullptr);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(glyphs(), one);
}

} // namespace
} // namespace Q7_NS::test
