/*
 * Exercises a Document from outside: its undo and redo queues, the order of its notifications, the
 * mapping from body pages to master pages, default text frames, ignored words, its XML form and
 * the record of changed spreads. The command tests hand over CountingCommand objects by
 * unique_ptr, then read the static instance count, the per-command log and the observer log to see
 * what was run, kept or deleted. That count is shared by the tests of the process, so a test that
 * expects an absolute number relies on earlier documents having released their commands.
 */
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "support/persisted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A command that counts its living instances and logs what the document asks of it.
class CountingCommand : public DocCMD_IF {
public:
    static int alive;

    /// Which of its steps throw.
    enum Throws { kNever = 0, kOnExecute = 1, kOnUndo = 2, kOnSecondExecute = 4 };

    // The log is borrowed and may be null, which makes the command silent. The throws argument is
    // a mask of Throws bits, so values can be combined: 3 fails both in execute() and in undo().
    explicit CountingCommand(std::vector<std::string>* log = nullptr, bool undoable = true, bool valid = true,
                             int throws = kNever)
        : m_log(log), m_undoable(undoable), m_valid(valid), m_throws(throws)
    {
        ++alive;
    }
    ~CountingCommand() override { --alive; }

    // Goes through the counting constructor, so the clone is added to alive just as its destructor
    // will subtract it. The clone shares the log but starts with m_executes at 0.
    std::unique_ptr<DocCMD_IF> clone() const override
    {
        return std::make_unique<CountingCommand>(m_log, m_undoable, m_valid, m_throws);
    }
    std::string getName() const override { return "CountingCommand"; }
    int getKind() const override { return kStructure; }
    bool isUndoable() const override { return m_undoable; }
    bool isValid() const override { return m_valid; }
    // Logs and counts before it may throw, so a failed run still leaves "execute" in the log. With
    // kOnSecondExecute the first run passes with m_executes at 1, and the redo that raises it to 2
    // throws.
    void execute(Document&) override
    {
        add("execute");
        ++m_executes;
        if ((m_throws & kOnExecute) || ((m_throws & kOnSecondExecute) && m_executes == 2))
            throw std::runtime_error("execute failed");
    }
    // Throws a Q7RangeError where execute() throws a std::runtime_error, so the document has to
    // cope with both types. The index and size in the message are fixed text.
    void undo(Document&) override
    {
        add("undo");
        if (m_throws & kOnUndo)
            throw Q7RangeError("ArraySequence", "checkRange()", "index out of range: 4, current size: 2");
    }
    // The document calls this after an undo as well as after an execute or redo, so "after"
    // follows each successful step in the expected logs.
    void afterExecute(Document&) override { add("after"); }

private:
    void add(const char* what)
    {
        if (m_log)
            m_log->push_back(what);
    }
    // Not owned. The destructor leaves it alone, so a log may go out of scope before the document
    // that still holds the command, as happens where a test declares the log second. It must be
    // alive whenever the command is executed or undone.
    std::vector<std::string>* m_log;
    bool m_undoable;
    bool m_valid;
    int m_throws;
    int m_executes = 0;
};
int CountingCommand::alive = 0;

// Writes one word per notification in order of arrival, so a test can compare whole sequences,
// repeats included. Tests clear the public log between phases to look at a single step.
class RecordingDocumentObserver : public DocumentObserverImpl {
public:
    void receiveModelChange(Document&) override { log.push_back("model"); }
    void receiveEditStatusChange(Document&) override { log.push_back("edit"); }
    void receiveDocumentCommandDone(Document&) override { log.push_back("done"); }
    void receiveDocumentCommandUndone(Document&) override { log.push_back("undone"); }
    void receivePageCountChange(Document&) override { log.push_back("pages"); }
    void receiveMarginChange(Document&) override { log.push_back("margins"); }
    std::vector<std::string> log;
};

TEST(DocumentCommands, TheThousandAndFirstCommandDropsTheOldest)
{
    {
        Document document(210.0, 297.0, 1, 1, false);
        std::vector<std::string> first;
        // This pointer is good for the null check just below and no longer: the loop pushes the
        // command out of the undo queue and the document deletes it.
        DocCMD_IF* oldest = document.executeCommand(std::make_unique<CountingCommand>(&first));
        ASSERT_NE(oldest, nullptr);
        for (int i = 0; i < 1000; ++i)
            document.executeCommand(std::make_unique<CountingCommand>());
        // 1 + 1000 commands were executed but 1000 are kept, and the instance count agrees, so the
        // one that fell out was freed rather than just unlinked.
        EXPECT_EQ(document.getUndoCount(), 1000u);
        EXPECT_EQ(CountingCommand::alive, 1000);
        // Undoing moves a command to the redo queue without deleting it, which is why 1000 redo
        // entries are expected below. One undo more finds the queue empty and answers null.
        for (int i = 0; i < 1000; ++i)
            ASSERT_NE(document.undo(), nullptr);
        EXPECT_EQ(document.undo(), nullptr);
        EXPECT_EQ(first, (std::vector<std::string>{"execute", "after"})) << "the oldest was never undone";
        EXPECT_EQ(document.getRedoCount(), 1000u);
    }
    EXPECT_EQ(CountingCommand::alive, 0) << "the document deletes its queues";
}

TEST(DocumentCommands, QueuesFollowUndoRedoAndNewCommands)
{
    Document document(210.0, 297.0, 1, 1, false);
    RecordingDocumentObserver observer;
    observer.subscribe(&document);
    std::vector<std::string> log;
    document.executeCommand(std::make_unique<CountingCommand>(&log));
    document.executeCommand(std::make_unique<CountingCommand>());
    // Two undos and one redo bring back the first command, as its log shows: run, undone, run
    // again. The second command has no log and remains as the single redo entry.
    EXPECT_NE(document.undo(), nullptr);
    EXPECT_NE(document.undo(), nullptr);
    EXPECT_NE(document.redo(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"execute", "after", "undo", "after", "execute", "after"}));
    EXPECT_EQ(document.getRedoCount(), 1u);
    document.executeCommand(std::make_unique<CountingCommand>());
    EXPECT_EQ(document.getRedoCount(), 0u) << "a new command clears the redo queue";
    // The undo queue holds the first command and the new one; the command that waited for redo was
    // deleted when its queue was cleared.
    EXPECT_EQ(CountingCommand::alive, 2);

    observer.log.clear();
    // A command that cannot be undone does run, as the "done" notice shows, yet the answer is null
    // because it is not kept. It also empties the undo queue, since older steps could no longer be
    // reversed across it; hence no living instances.
    EXPECT_EQ(document.executeCommand(std::make_unique<CountingCommand>(nullptr, false)), nullptr);
    EXPECT_EQ(document.getUndoCount(), 0u);
    EXPECT_EQ(CountingCommand::alive, 0);
    EXPECT_EQ(observer.log, std::vector<std::string>{"done"});

    observer.log.clear();
    EXPECT_EQ(document.executeCommand(std::make_unique<CountingCommand>(nullptr, true, false)), nullptr);
    EXPECT_EQ(document.executeCommand(nullptr), nullptr);
    EXPECT_EQ(CountingCommand::alive, 0);
    EXPECT_TRUE(observer.log.empty()) << "an invalid command changes and tells nothing";

    std::vector<std::string> added;
    // addCommand() puts the command straight into the undo queue and calls neither execute() nor
    // afterExecute(); it is meant for work that has taken effect already.
    EXPECT_NE(document.addCommand(std::make_unique<CountingCommand>(&added)), nullptr);
    EXPECT_TRUE(added.empty()) << "an added command already ran";
    EXPECT_EQ(document.getUndoCount(), 1u);
}

/// Where a failing command throws, and how the document gets it to run that step.
struct FailingStep {
    const char* name;
    int throws;
    // A plain function pointer, so the lambdas in the table cannot capture; the throws mask is
    // passed in instead. It returns what the document answered to the failing call.
    DocCMD_IF* (*run)(Document& document, int throws);
};

// In each entry the last call is the one that fails. Undo needs a successful execute first, and
// redo needs an execute and an undo, so that its second execute is the one that throws.
const FailingStep kFailingSteps[] = {
    {"execute", CountingCommand::kOnExecute,
     [](Document& d, int throws) {
         return d.executeCommand(std::make_unique<CountingCommand>(nullptr, true, true, throws));
     }},
    {"undo", CountingCommand::kOnUndo,
     [](Document& d, int throws) {
         d.executeCommand(std::make_unique<CountingCommand>(nullptr, true, true, throws));
         return d.undo();
     }},
    {"redo", CountingCommand::kOnSecondExecute,
     [](Document& d, int throws) {
         d.executeCommand(std::make_unique<CountingCommand>(nullptr, true, true, throws));
         d.undo();
         return d.redo();
     }},
};

TEST(DocumentCommands, AFailingCommandIsDroppedWithTheHistoryAndTheDocumentGoesOn)
{
    for (const FailingStep& step : kFailingSteps) {
        SCOPED_TRACE(step.name);
        {
            Document document(210.0, 297.0, 1, 1, false);
            // Leaves one older command in the undo queue and one in the redo queue. The zero
            // counts after the failure therefore mean that the older history went too, not just
            // the command that threw.
            document.executeCommand(std::make_unique<CountingCommand>());
            document.executeCommand(std::make_unique<CountingCommand>());
            document.undo();
            // Observer and log capture start after the preparation, so what they hold comes from
            // the failing step and the exact count of one log line can be expected.
            RecordingDocumentObserver observer;
            observer.subscribe(&document);
            ScopedLogCapture log;

            DocCMD_IF* result = nullptr;
            EXPECT_NO_THROW(result = step.run(document, step.throws));
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(document.getUndoCount(), 0u);
            EXPECT_EQ(document.getRedoCount(), 0u);
            EXPECT_EQ(CountingCommand::alive, 0) << "the failed command and both queues are freed";
            // Fatal on purpose: the message of the next check calls front(), which needs a
            // non-empty list.
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains("COMMAND CountingCommand FAILED")) << log.lines().front();
            // Searches instead of comparing the whole log, because the three steps need not send
            // the same notifications around "model".
            EXPECT_NE(std::find(observer.log.begin(), observer.log.end(), "model"), observer.log.end())
                << "the views hear that the model may have changed";

            // Still usable and savable.
            std::vector<std::string> after;
            EXPECT_NE(document.executeCommand(std::make_unique<CountingCommand>(&after)), nullptr);
            EXPECT_NE(document.undo(), nullptr);
            EXPECT_EQ(after, (std::vector<std::string>{"execute", "after", "undo", "after"}));
            EXPECT_NE(persisted(document).find("<Document"), std::string::npos);
        }
        EXPECT_EQ(CountingCommand::alive, 0);
    }
}

TEST(DocumentNotifications, ModifiedIsToldOnceInTheRightOrder)
{
    Document document(210.0, 297.0, 1, 1, false);
    RecordingDocumentObserver observer;
    observer.subscribe(&document);
    document.notifyMarginChange();
    document.notifyMarginChange();
    // "edit" comes with the first change alone, because the document is already modified at the
    // second one. Here it precedes the margin notice, whereas a page count change below is told
    // before "edit".
    EXPECT_EQ(observer.log, (std::vector<std::string>{"edit", "margins", "margins"}));

    Document other(210.0, 297.0, 1, 1, false);
    RecordingDocumentObserver second;
    second.subscribe(&other);
    other.notifyPageCountChange();
    EXPECT_EQ(second.log, (std::vector<std::string>{"pages", "edit"}));
}

TEST(DocumentPages, FacingDocumentSpreadsMastersAndPredicates)
{
    Document five(210.0, 297.0, 5, 1, true);
    PageManager& body = five.getBodyPages();
    // Numbers count from 0 and the first page stands alone, so five pages give the spreads 0, 1-2
    // and 3-4. The right page of a pair starts one page width, 210, from the left.
    ASSERT_EQ(body.getSpreadCount(), 3u);
    EXPECT_EQ(body.getSpread(1).pageAt(0).pageNumber, 1);
    EXPECT_EQ(body.getSpread(2).pageAt(1).pageNumber, 4);
    EXPECT_EQ(five.getBodyPages().getSpread(2).pageAt(1).position.x, 210.0);
    EXPECT_EQ(five.getMasterPages().getPageCount(), 4u);
    for (int64_t s : {0, 1, 2})
        EXPECT_EQ(five.getMasterSpreadIdxForBodySpreadIdx(s), s == 0 ? 0 : 1) << s;
    // The last spread, 3-4, is full, so another can follow. Spread 1 may not move up because it
    // would displace the lone first page; spread 2 may change places with it.
    EXPECT_TRUE(five.canAppendSpread());
    EXPECT_FALSE(five.canMoveSpreadUp(1));
    EXPECT_TRUE(five.canMoveSpreadUp(2));
    EXPECT_FALSE(five.canDeleteSpread(0));

    Document six(210.0, 297.0, 6, 1, true);
    // Six pages end with page 5 alone on spread 3, which takes the last master spread, 2. That
    // lone page also blocks appending a spread and moving spread 2 down.
    EXPECT_EQ(six.getMasterSpreadIdxForBodySpreadIdx(3), 2);
    EXPECT_EQ(six.getMasterPageIdxForBodyPageIdx(5), 3);
    EXPECT_EQ(six.getMasterPageIdxForBodyPageIdx(3), 2);
    EXPECT_EQ(six.getMasterPageIdxForBodyPageIdx(4), 1);
    EXPECT_FALSE(six.canAppendSpread());
    EXPECT_FALSE(six.canMoveSpreadDown(2));

    // Master pages with too few spreads: logged and answered with master 0.
    six.getMasterPages().detachSpread(2);
    ScopedLogCapture log;
    EXPECT_EQ(six.getMasterSpreadIdxForBodySpreadIdx(3), 0);
    EXPECT_TRUE(log.contains("Not enough master spreads: USING MASTER 0"));
}

TEST(DocumentPages, DefaultTextFramesFillEveryPageInsideTheMargins)
{
    Document document(210.0, 297.0, 3, 1, true);
    EXPECT_TRUE(document.createDefaultTextFrames(true, 2, 5.0));
    // Three pages share a single flow, so the frames are linked instead of standing alone.
    EXPECT_EQ(document.getBodyPages().getFlowManager().size(), 1u);
    Spread& second = document.getBodyPages().getSpread(1);
    LayerElementRoot_IF& root = second.getWorkspace().getLayer(0).getDocumentRoot();
    ASSERT_EQ(root.asDE()->getChildCount(), 2u);
    const DE_IF* left = root.asDE()->getFirstChild();
    EXPECT_EQ(left->getLocation().position.x, 0.0) << "page 1 is a left page: mirrored margins add 0 here";
    // 180 is the page width of 210 less 30 for the two side margins together.
    EXPECT_EQ(left->getBounds().extents.width, 180.0);
    EXPECT_EQ(left->getBoundedLayoutContainer()->noColumns(), 2u);
    EXPECT_FALSE(left->getHasStroke());

    // Side margins of 150 + 150 = 300 exceed the page width of 210, so there is no room for a
    // frame and the call reports false.
    document.getMargins().left = 150;
    document.getMargins().right = 150;
    EXPECT_FALSE(document.createDefaultTextFrames(false, 1, 0));
}

TEST(DocumentIgnoredWords, MatchedByCodePointsAndWrittenWhole)
{
    Document document(210.0, 297.0, 1, 1, false);
    document.addIgnoredWordFromCodePoints({'q', 'u', 'u', 'x'});
    // Adding a word this way leaves the document unmodified, whereas a successful removal below
    // marks it. Removing the word again finds nothing and returns false.
    EXPECT_FALSE(document.isModified());
    ContentStream probe;
    for (char c : std::string("quux"))
        probe.insertItem(probe.end(), std::make_unique<CodePointCSItem>(c, 3, 0));
    EXPECT_TRUE(document.isIgnoredWord(probe));
    const std::string xml = persisted(document);
    EXPECT_NE(xml.find("quux"), std::string::npos) << xml.substr(0, 2000);
    EXPECT_TRUE(document.removeIgnoredWord(probe));
    EXPECT_TRUE(document.isModified());
    EXPECT_FALSE(document.removeIgnoredWord(probe));
}

TEST(DocumentFile, DefaultDocumentIsWellFormedXml)
{
    Document document(210.0, 297.0, 5, 1, true);
    document.addIgnoredWordFromCodePoints({'w', 'o', 'r', 'd'});
    const std::string xml = persisted(document);
    // Compares the offsets of first occurrences to check the order of the sections. A missing
    // left-hand tag gives npos, the largest value, and fails too.
    EXPECT_LT(xml.find("<DocumentTitle>"), xml.find("<Margins"));
    EXPECT_LT(xml.find("<PageNumbering"), xml.find("<IgnoredWords"));
    EXPECT_LT(xml.find("<Master"), xml.find("<Body"));
    EXPECT_EQ(xml.find("grid_in_front"), std::string::npos);
    // Checked after the order tests, so those still count on a machine without the tool.
    if (std::system("xmllint --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    const std::string path = ::testing::TempDir() + "document_default.xml";
    {
        // The inner block closes and flushes the file before xmllint opens it. The XML declaration
        // is added here, so persisted() has to deliver the markup without one.
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << xml;
    }
    EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0) << xml.substr(0, 3000);
    std::remove(path.c_str());
}

TEST(DocumentFile, AttributesReadBack)
{
    Document document(210.0, 297.0, 1, 1, false);
    document.gridInFront = false;
    document.gridOriginType = 10;
    const std::string xml = persisted(document);
    EXPECT_NE(xml.find("grid_in_front=\"false\""), std::string::npos);
    EXPECT_NE(xml.find("grid_origin_type=\"left_page_margin_bottomleft\""), std::string::npos);

    Document read(210.0, 297.0, 1, 1, false);
    read.readAttributes({{"page_width", "100.123456789"}, {"no_of_layers", "2"}, {"grid_in_front", "false"},
                         {"grid_origin_type", "left_page_margin_bottomright"}, {"grid_extents_type", "canvas"}});
    // The value passes through a float, so the expected number is rounded the same way before the
    // exact comparison; 100.123456789 as a double would not match.
    EXPECT_EQ(read.getPageSize().width, static_cast<double>(100.123456789f));
    EXPECT_EQ(read.getPageSize().height, 297.0);
    EXPECT_EQ(read.getBodyPages().getSpread(0).getWorkspace().getLayerCount(), 2u);
    EXPECT_EQ(read.getMasterPages().getLayerCount(), 2u);
    EXPECT_FALSE(read.gridInFront);
    EXPECT_EQ(read.gridOriginType, 12);
    EXPECT_EQ(read.gridExtentsType, 2);

    Document blank(300.0, 300.0, 1, 3, false);
    // An empty attribute list resets to defaults instead of keeping what the constructor set:
    // width 300 becomes 210.
    blank.readAttributes({});
    EXPECT_EQ(blank.getPageSize().width, 210.0);
    EXPECT_EQ(blank.getLayerCount(), 1u);

    // Both a count of 0 and an excessive one are refused before anything is changed, so the two
    // layers read earlier survive.
    for (const char* layers : {"0", "100000"})
        EXPECT_THROW(read.readAttributes({{"no_of_layers", layers}}), Q7RangeError) << layers;
    EXPECT_EQ(read.getLayerCount(), 2u) << "a failed read changes nothing";
}

TEST(SpreadChangeRecord, StructuralOperationsAndEditedSpreads)
{
    Document document(210.0, 297.0, 3, 1, false);
    PWLastChangeInfo& record = document.getLastChange();
    record.addEditedBodySpread(1);
    EXPECT_TRUE(record.didEditSpreads());
    record.insertBodySpreads(2, 3);
    EXPECT_TRUE(record.didInsertBodySpreads());
    EXPECT_FALSE(record.hasEditedBodySpreads()) << "a structural operation starts afresh";
    EXPECT_EQ(record.sourceIndexForOperation(), PWLastChangeInfo::kNotFound);
    // Edits recorded after a structural operation are added to it, not put in its place. Master
    // spreads 0 and 2 without 1 satisfy the first-and-last test.
    record.addEditedMasterSpread(0);
    record.addEditedMasterSpread(2);
    EXPECT_TRUE(record.didInsertBodySpreads());
    EXPECT_TRUE(record.hasEditedOnlyFirstAndLastMasterSpread());
    EXPECT_NE(record.description().find("PWLastChangeInfoOp_INSERT_SPREADS"), std::string::npos);

    // Spreads with recorded change bounds are the edited ones; the document clears the record.
    LEWorkspaceRoot& root = document.getBodyPages().getSpread(2).getWorkspace().getRoot();
    const PWBounds area(PWPosition(0, 0), PWPosition(1, 1));
    root.recordChange(&root, &area);
    // Empties the record but not the change bounds kept in the workspace, so the scan that follows
    // still finds spread 2 and nothing else.
    record.clear();
    record.addEditedSpreadsFromDocumentChangeBounds();
    EXPECT_EQ(record.editedBodySpreadIndices(), (std::set<uint64_t>{2}));
    document.executeCommand(std::make_unique<CountingCommand>());
    EXPECT_FALSE(record.hasChanges());
    EXPECT_NE(record.description().find("NO MODIFICATIONS"), std::string::npos);
}

} // namespace
} // namespace Q7_NS::test
