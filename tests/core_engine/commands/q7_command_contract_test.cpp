// The contract between commands and the document's queues: records that name graphics and
// text by index, the envelopes, the bases' defaults and their common post step.

#include "core_engine/commands/q7_command_envelopes.h"
#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/shapes/q7_shape.h"
#include "support/geometry.h"
#include "support/recording_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A body spread whose first layer holds `count` plain rectangles, back-most first.
std::vector<DE_IF*> addRectangles(Document& document, int count)
{
    // The layer owns the shapes. The raw pointers are taken before the move and stay good as long
    // as the graphics live in the document; in a layer that was empty, position i in the vector is
    // also child index i.
    std::vector<DE_IF*> graphics;
    WorkspaceLayer& layer = document.getBodyPages().getSpread(0).getWorkspace().getLayer(0);
    for (int i = 0; i < count; ++i) {
        const PWBounds area = box(10.0 * i, 10.0, 5.0, 5.0);
        std::unique_ptr<DEGraphic> graphic = makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(area), false));
        graphics.push_back(graphic.get());
        layer.appendGraphic(std::move(graphic));
    }
    return graphics;
}

/// Brings its graphic to the front of the stacking order and back again on undo, working on
/// both trees through the record only, as a graphic command must.
class BringToFront : public DocCMD_GraphicBase {
public:
    // Counts the living instances, including those held in the document's queues, so a test can
    // tell when a dropped command was really freed.
    static int alive;

    explicit BringToFront(GraphicsRef graphics, bool valid = true, bool undoable = true)
        : DocCMD_GraphicBase(std::move(graphics), valid), m_undoable(undoable)
    {
        ++alive;
    }
    // Written out because clone() copies: a compiler-made copy constructor would skip the
    // increment while the destructor still decrements, and the count would drift below the truth.
    BringToFront(const BringToFront& other) : DocCMD_GraphicBase(other), m_undoable(other.m_undoable) { ++alive; }
    ~BringToFront() override { --alive; }

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<BringToFront>(*this); }
    std::string getName() const override { return "BringToFront"; }
    bool isUndoable() const override { return m_undoable; }
    // The model graphic and its layout node move together. If only one tree were restacked, the
    // next resolve would find a graphic and a layout node that do not belong together under the
    // same index.
    void execute(Document& document) override
    {
        m_GraphicsRef.resolve(document);
        CompositeUtils::bringChildToFront(*m_GraphicsRef.m_Graphics.front());
        CompositeUtils::bringChildToFront(*m_GraphicsRef.m_LayoutGraphics.front());
    }
    void undo(Document& document) override
    {
        // The graphics that were above ours go to the front again, in their order.
        m_GraphicsRef.resolve(document);
        // This is the index from before execute. By now another graphic sits there, so the
        // graphics that resolve found are not used, only the two parents. With A B C D and B
        // brought to the front, the order is A C D B and the index is 1.
        const long was = m_GraphicsRef.m_ChildIndices.front();
        // For that example 4 - 1 - 1 = 2 graphics were above B. A graphic that was already
        // frontmost gives 0, and the loop does nothing.
        const long above = static_cast<long>(m_GraphicsRef.m_LayerRoot->getChildCount()) - 1 - was;
        // The index stays fixed because each child moved to the front lets the next one slip into
        // its slot: A C D B becomes A D B C, then A B C D.
        for (long i = 0; i < above; ++i) {
            CompositeUtils::bringChildToFront(childAt(*m_GraphicsRef.m_LayerRoot, was));
            CompositeUtils::bringChildToFront(childAt(*m_GraphicsRef.m_LayerHost, was));
        }
    }

private:
    bool m_undoable;
};
int BringToFront::alive = 0;

/// A text command that only resolves its range.
class ResolveText : public DocCMD_TextRangeBase {
public:
    explicit ResolveText(TextRangeRef range) : DocCMD_TextRangeBase(std::move(range)) {}

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<ResolveText>(*this); }
    std::string getName() const override { return "ResolveText"; }
    void execute(Document& document) override { m_TextRange.resolve(document); }
    void undo(Document& document) override { m_TextRange.resolve(document); }
    std::size_t savedItemCount() const { return m_SavedItems.size(); }
};

// Writes down the notifications in the order they arrive, so a test can compare the whole sequence
// at once.
class Observer : public DocumentObserverImpl {
public:
    void receiveModelChange(Document&) override { log.push_back("model"); }
    void receiveEditStatusChange(Document&) override { log.push_back("edit"); }
    void receiveDocumentCommandDone(Document& document) override
    {
        log.push_back("done");
        // Read inside the callback because the document clears the edited spreads once its
        // observers have been told; after executeCommand returns the set is empty.
        editedWhenDone = document.getLastChange().editedBodySpreadIndices();
    }
    void receiveDocumentCommandUndone(Document&) override { log.push_back("undone"); }

    std::vector<std::string> log;
    std::set<uint64_t> editedWhenDone;
};

class CommandContract : public ::testing::Test {
protected:
    // The document goes first, since its queues own the commands; only then can the count be
    // expected to reach zero. The document reference dangles from here on.
    void TearDown() override
    {
        owner.reset();
        EXPECT_EQ(BringToFront::alive, 0) << "every command is freed";
    }

    // The record takes the graphic's child index at this moment, so the command has to be built
    // right before it is run. One built before another restacking would move whatever graphic then
    // holds that index.
    std::unique_ptr<DocCMD_IF> bringToFront(DE_IF* graphic)
    {
        return std::make_unique<DocCMDGraphic>(
            std::make_unique<BringToFront>(GraphicsRef(document.getBodyPages(), 0, {graphic})));
    }

    // The reference below binds to this object, so the owner must be declared, and thus
    // initialised, first.
    std::unique_ptr<Document> owner = std::make_unique<Document>(210.0, 297.0, 1, 1, false);
    Document& document = *owner;
};

TEST_F(CommandContract, ARecordResolvesToTheSameGraphicsAfterExecuteAndUndoCycles)
{
    const std::vector<DE_IF*> g = addRectangles(document, 4);
    GraphicsRef record(document.getBodyPages(), 0, {g[3], g[0]});
    // The indices keep the order in which the graphics were given; they are not sorted.
    EXPECT_EQ(record.m_ChildIndices, (std::vector<long>{3, 0}));

    ASSERT_NE(document.executeCommand(bringToFront(g[1])), nullptr);
    ASSERT_NE(document.executeCommand(bringToFront(g[0])), nullptr);
    // The order is now g[2], g[3], g[1], g[0], so the recorded indices 3 and 0 find g[0] and g[2]
    // instead of the graphics the record was made from.
    record.resolve(document);
    EXPECT_NE(record.m_Graphics, (std::vector<DE_IF*>{g[3], g[0]})) << "the stacking order did change";

    // Starting with two commands done, the steps leave 1, 0, 1, 0, 1, 2, 1 and 0 of them done. The
    // walk ends at the original stacking order, where the record must find its first graphics
    // again.
    for (const char* step : {"undo", "undo", "redo", "undo", "redo", "redo", "undo", "undo"})
        ASSERT_NE(std::string(step) == "undo" ? document.undo() : document.redo(), nullptr) << step;

    record.resolve(document);
    ASSERT_EQ(record.m_Graphics, (std::vector<DE_IF*>{g[3], g[0]}));
    ASSERT_EQ(record.m_LayoutGraphics.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(record.m_LayoutGraphics[i]->getDE(), record.m_Graphics[i]) << "layout node " << i;
    EXPECT_EQ(record.m_Spread, &document.getBodyPages().getSpread(0));
    EXPECT_EQ(record.m_LayerHost->getChildCount(), 4u);
}

TEST_F(CommandContract, AnUnresolvableRecordThrowsTheRangeErrorThatTheDocumentCatches)
{
    const std::vector<DE_IF*> g = addRectangles(document, 2);
    // Each row spoils one index of an otherwise good record. The sizes in the texts come from this
    // document: one body spread, two rectangles and three master spreads.
    struct Case {
        const char* name;
        long master;
        unsigned long spread;
        long child;
        const char* text;
    };
    // The index is reported with its sign, so -1 must read as -1 and not as a huge unsigned
    // number.
    for (const Case& c : {Case{"spread", 0, 3, 0, "index out of range: 3, current size: 1"},
                          Case{"child", 0, 0, 2, "index out of range: 2, current size: 2"},
                          Case{"negative child", 0, 0, -1, "index out of range: -1, current size: 2"},
                          Case{"master spread", 1, 5, 0, "index out of range: 5, current size: 3"}}) {
        SCOPED_TRACE(c.name);
        GraphicsRef record;
        record.m_Master = c.master;
        record.m_SpreadIndex = c.spread;
        // The first child index is good, so in the child rows the failure comes at the second one.
        // The list must still be empty afterwards, not hold the one graphic already found.
        record.m_ChildIndices = {0, c.child};
        // Caught by hand because EXPECT_THROW checks only the type, while the class, method and
        // text parts matter here too.
        try {
            record.resolve(document);
            ADD_FAILURE() << "resolved";
        } catch (const Q7RangeError& error) {
            EXPECT_EQ(error.className(), "ArraySequence");
            EXPECT_EQ(error.methodName(), "checkRange()");
            EXPECT_EQ(error.furtherInfo(), c.text);
        }
        EXPECT_EQ(record.m_Spread, nullptr) << "no pointer survives a failed resolve";
        EXPECT_TRUE(record.m_Graphics.empty());

        ScopedLogCapture log;
        // A successful command first, so the undo count is above zero and a kept history can be
        // told from a cleared one. It runs under the log capture as well, so the single line
        // expected below also shows that success logs nothing.
        document.executeCommand(bringToFront(g[0]));
        const std::size_t undoable = document.getUndoCount();
        // The same record inside a command: the exception stays within executeCommand, which
        // returns null and logs the text.
        EXPECT_EQ(document.executeCommand(std::make_unique<DocCMDGraphic>(std::make_unique<BringToFront>(record))),
                  nullptr);
        EXPECT_EQ(document.getUndoCount(), undoable) << "it failed before changing anything";
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines().front().find(c.text), std::string::npos) << log.lines().front();
        EXPECT_NE(document.executeCommand(bringToFront(g[1])), nullptr) << "the document goes on";
    }
    // Unlike a record filled in by hand, this constructor checks the spread at once; with one body
    // spread, index 1 is already out of range.
    EXPECT_THROW(GraphicsRef(document.getBodyPages(), 1), Q7RangeError);
}

/// Runs its steps in order: each finds a record (a graphic of spread 0 by index) or reports a
/// change of the document, as a command's execute does.
class ScriptedCommand : public DocCMD_IF {
public:
    explicit ScriptedCommand(std::vector<long> steps) : m_steps(std::move(steps)) {}
    // A marker far from the child indices used in the scripts; a step with this value is not
    // looked up.
    static constexpr long kReportChange = -100;

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<ScriptedCommand>(m_steps); }
    std::string getName() const override { return "ScriptedCommand"; }
    int getKind() const override { return kGraphic; }
    bool isUndoable() const override { return true; }
    bool isValid() const override { return true; }
    void execute(Document& document) override
    {
        for (long step : m_steps) {
            if (step == kReportChange) {
                document.notifyModelChange();
                continue;
            }
            GraphicsRef record;
            record.m_ChildIndices = {step};
            record.resolve(document);
        }
    }
    // The script itself changes nothing in the document, so there is nothing to take back.
    void undo(Document&) override {}
    void afterExecute(Document&) override {}

private:
    std::vector<long> m_steps;
};

// Copies each failure during the callback, so it can be examined after executeCommand has
// returned.
class FailureObserver : public DocumentObserverImpl {
public:
    void receiveCommandFailed(Document& document) override { failures.push_back(document.lastCommandFailure()); }
    std::vector<Document::CommandFailure> failures;
};

TEST_F(CommandContract, AFailedCommandKeepsTheHistoryOnlyWhenItChangedNothingAndIsReported)
{
    const std::vector<DE_IF*> g = addRectangles(document, 2);
    struct Case {
        const char* name;
        std::vector<long> steps;
        bool historyKept;
    };
    // With two graphics, index 0 is found and 7 is not. One successful look-up is enough to lose
    // the history, although this script alters nothing: from then on the document must reckon with
    // a change that the recorded indices do not know of.
    for (const Case& c : {Case{"the first look-up fails", {7}, true},
                          Case{"a look-up fails after another found its graphic", {0, 7}, false},
                          Case{"a look-up fails after a change was reported", {ScriptedCommand::kReportChange, 7}, false}}) {
        SCOPED_TRACE(c.name);
        // Two commands and one undo leave one entry on each queue, so keeping or dropping can be
        // seen on both.
        ASSERT_NE(document.executeCommand(bringToFront(g[0])), nullptr);
        ASSERT_NE(document.executeCommand(bringToFront(g[1])), nullptr);
        ASSERT_NE(document.undo(), nullptr);
        FailureObserver observer;
        observer.subscribe(&document);
        ScopedLogCapture log;

        EXPECT_EQ(document.executeCommand(std::make_unique<ScriptedCommand>(c.steps)), nullptr);
        EXPECT_EQ(document.getUndoCount() != 0, c.historyKept);
        EXPECT_EQ(document.getRedoCount() != 0, c.historyKept) << "a failure that changed nothing spoils no redo";
        ASSERT_EQ(observer.failures.size(), 1u) << "the window is told, to tell the user";
        EXPECT_EQ(observer.failures.front().historyKept, c.historyKept);
        const std::string& reason = observer.failures.front().reason;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(reason.rfind("ScriptedCommand: ", 0), 0u) << reason;
        EXPECT_NE(reason.find("index out of range: 7"), std::string::npos) << reason;
        if (c.historyKept) {
            // The kept steps still find their graphics.
            EXPECT_NE(document.redo(), nullptr);
            // The redo made it two done commands, so two undos are needed to empty the queue.
            EXPECT_NE(document.undo(), nullptr);
            EXPECT_NE(document.undo(), nullptr);
            EXPECT_EQ(document.getUndoCount(), 0u);
        }
        observer.unsubscribeAll();
    }
}

TEST_F(CommandContract, TheQueuesKeepAThousandCommandsAndDropWhatTheContractSays)
{
    const std::vector<DE_IF*> g = addRectangles(document, 2);
    Observer observer;
    observer.subscribe(&document);

    // One more than the queue holds. The graphics alternate so that each command after the first
    // two really changes the order, and each record is built from the order of its own turn.
    for (int i = 0; i < 1001; ++i)
        document.executeCommand(bringToFront(g[i % 2]));
    EXPECT_EQ(document.getUndoCount(), 1000u);
    EXPECT_EQ(BringToFront::alive, 1000) << "the oldest was freed";
    ASSERT_NE(document.undo(), nullptr);
    ASSERT_NE(document.redo(), nullptr);
    EXPECT_EQ(document.getUndoCount(), 1000u) << "a redo brings the history back to 1,000, not 1,001";

    // An invalid command is freed unrun; nobody hears of it and the queues stay.
    document.undo();
    // The undo leaves 999 commands to undo and 1 to redo, so a loss on either side would show. Its
    // own notification is wiped here, because the log must stay empty through the refused
    // commands.
    observer.log.clear();
    EXPECT_EQ(document.executeCommand(std::make_unique<DocCMDGraphic>(std::make_unique<BringToFront>(
                  GraphicsRef(document.getBodyPages(), 0, {g[0]}), false))),
              nullptr);
    EXPECT_EQ(document.executeCommand(std::make_unique<DocCMDGraphic>()), nullptr) << "an empty envelope";
    EXPECT_TRUE(observer.log.empty());
    EXPECT_EQ(document.getUndoCount(), 999u);
    EXPECT_EQ(document.getRedoCount(), 1u);
    EXPECT_EQ(BringToFront::alive, 1000);

    // A command that cannot be undone runs, then takes the whole history with it.
    EXPECT_EQ(document.executeCommand(std::make_unique<DocCMDGraphic>(std::make_unique<BringToFront>(
                  GraphicsRef(document.getBodyPages(), 0, {g[0]}), true, false))),
              nullptr);
    // The null result above does not mean failure: a command that ran but cannot be undone is not
    // kept, so there is no stored command to return.
    EXPECT_EQ(document.getUndoCount(), 0u);
    EXPECT_EQ(document.getRedoCount(), 0u);
    EXPECT_EQ(BringToFront::alive, 0);
    EXPECT_EQ(document.undo(), nullptr);
    // The undo above took back the last move of g[0], which left it at index 0. Only the command
    // just run can have put it at index 1, the front of two.
    EXPECT_EQ(CompositeUtils::getChildIndex(*g[0]), 1) << "it did run";
}

TEST_F(CommandContract, EnvelopesForwardToTheirCommandAndCloneIt)
{
    const std::vector<DE_IF*> g = addRectangles(document, 1);
    Flow& flow = document.getBodyPages().getFlowManager().createFlow();
    DocCMDGraphic graphic(std::make_unique<BringToFront>(GraphicsRef(document.getBodyPages(), 0, {g[0]})));
    DocCMDText text(std::make_unique<ResolveText>(TextRangeRef(document.getBodyPages(), flow, 0)));
    DocCMD plain(std::make_unique<BringToFront>(GraphicsRef(document.getBodyPages(), 0, {g[0]})));

    EXPECT_EQ(graphic.getKind(), DocCMD_IF::kGraphic);
    EXPECT_EQ(text.getKind(), DocCMD_IF::kText);
    // The plain envelope has no kind of its own and reports that of the command inside.
    EXPECT_EQ(plain.getKind(), DocCMD_IF::kGraphic);
    EXPECT_EQ(graphic.getName(), "BringToFront");
    // Addresses are compared, not contents, to show that the envelope hands out the command's own
    // record and no copy.
    EXPECT_EQ(&graphic.getGraphicsRef(), &static_cast<BringToFront*>(graphic.getCommand())->getGraphicsRef());
    EXPECT_EQ(&text.getTextRange(), &text.getCommand()->getTextRange());
    // The graphic and the plain envelope hold one each; the text envelope holds a ResolveText,
    // which is not counted.
    EXPECT_EQ(BringToFront::alive, 2);

    std::unique_ptr<DocCMD_IF> copy = graphic.clone();
    // The cast shows that the clone is the same kind of envelope, not just a copy of the inner
    // command.
    auto* copied = dynamic_cast<DocCMDGraphic*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied->getCommand(), graphic.getCommand()) << "the clone holds its own command";
    EXPECT_EQ(copied->getGraphicsRef().m_ChildIndices, graphic.getGraphicsRef().m_ChildIndices);
    EXPECT_EQ(BringToFront::alive, 3);
    copy.reset();
    EXPECT_EQ(BringToFront::alive, 2) << "an envelope frees its command";

    // An envelope without a command clones to one without; run anyway, it refuses.
    DocCMDText empty;
    std::unique_ptr<DocCMD_IF> emptyCopy = empty.clone();
    EXPECT_EQ(static_cast<DocCMDText*>(emptyCopy.get())->getCommand(), nullptr);
    EXPECT_FALSE(emptyCopy->isValid());
    // The document asks isValid() first and so leaves an empty envelope alone; calling execute
    // directly goes past that check and must throw instead of using a null command.
    EXPECT_THROW(emptyCopy->execute(document), Q7ProgramError);
    EXPECT_THROW(empty.getTextRange(), Q7ProgramError);
}

TEST_F(CommandContract, TheBasesPostStepNotesEditedSpreadsBeforeTheViewsHearOfTheCommand)
{
    const std::vector<DE_IF*> g = addRectangles(document, 2);
    Observer observer;
    observer.subscribe(&document);
    auto command = std::make_unique<BringToFront>(GraphicsRef(document.getBodyPages(), 0, {g[0]}));
    EXPECT_EQ(command->getSpreadLayout(), &document.getBodyPages().getSpread(0).getRunaroundTracker());
    EXPECT_TRUE(command->isUndoable());

    LEWorkspaceRoot& root = document.getBodyPages().getSpread(0).getWorkspace().getRoot();
    const PWBounds area = box(0, 0, 1, 1);
    // A change is recorded by hand, so the expected edit of spread 0 does not hinge on what the
    // restacking itself records.
    root.recordChange(&root, &area);
    document.executeCommand(std::move(command));
    EXPECT_EQ(observer.log, (std::vector<std::string>{"edit", "model", "done"}));
    EXPECT_EQ(observer.editedWhenDone, (std::set<uint64_t>{0}));
    EXPECT_FALSE(document.getLastChange().hasEditedSpreads()) << "cleared once the views had it";
}

TEST(TextRangeRefs, RangesResolveByIndexAndEndsPastTheLastItemGoToTheFlowsEnd)
{
    Document document(210.0, 297.0, 1, 1, false);
    // Body and master pages go through the same checks, since a record must find its flow in the
    // right one of the two.
    for (PageManager* pages : {&document.getBodyPages(), &document.getMasterPages()}) {
        SCOPED_TRACE(pages->getMaster());
        Flow& flow = pages->getFlowManager().createFlow();
        // Inserting before the last item keeps the paragraph mark at the end, which puts a, b, c
        // and d at indices 0 to 3 and the mark at 4.
        for (char c : std::string("abcd"))
            flow.insertItem(std::prev(flow.end()), std::make_unique<CodePointCSItem>(c, 0, 0));
        ASSERT_EQ(flow.size(), 5u) << "the flow ends with its paragraph mark";

        // End positions are exclusive: from b to the flow's end is stored as 1 to 5, one past the
        // mark.
        TextRangeRef whole(*pages, flow, flow.iteratorAt(1), flow.end());
        EXPECT_EQ(whole.m_Start, 1u);
        EXPECT_EQ(whole.m_End, 5u);
        EXPECT_TRUE(whole.m_EndIsFlowEnd);

        // An end of 100 in a flow of five items is accepted, and resolve turns it into the flow's
        // end.
        TextRangeRef past(*pages, flow, 2, 100);
        EXPECT_FALSE(past.m_StartPos.has_value()) << "positions wait for resolve";
        EXPECT_EQ(past.resolve(document), flow.end());
        EXPECT_EQ(past.m_Flow, &flow);
        EXPECT_EQ((**past.m_StartPos)->getCodePoint(), int32_t{'c'});

        TextRangeRef caret(*pages, flow, flow.iteratorAt(3));
        EXPECT_EQ(caret.m_Start, caret.m_End);
        EXPECT_FALSE(caret.m_EndIsFlowEnd);
        // Dropping the stored position forces resolve to find it again from the index, 3, which is
        // d.
        caret.m_StartPos.reset();
        caret.resolve(document);
        EXPECT_EQ(*caret.m_StartPos, *caret.m_EndPos);
        EXPECT_EQ((**caret.m_EndPos)->getCodePoint(), int32_t{'d'});

        ResolveText command(TextRangeRef(*pages, flow, 0, 2));
        EXPECT_EQ(command.getKind(), DocCMD_IF::kText);
        EXPECT_FALSE(command.isParagraphCommand());
        EXPECT_EQ(command.savedItemCount(), 0u) << "the saved items start without a paragraph mark";

        // The copy is taken after a successful resolve, so it already holds a flow pointer. The
        // failed look-up must clear that pointer and not leave the old one in place.
        TextRangeRef lost = past;
        lost.m_FlowID = 999;
        EXPECT_THROW(lost.resolve(document), Q7RangeError);
        EXPECT_EQ(lost.m_Flow, nullptr);
    }
}

} // namespace
} // namespace Q7_NS::test
