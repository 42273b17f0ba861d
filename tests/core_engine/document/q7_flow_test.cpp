/*
 * Checks how a flow edits its items, which relayout each edit requests, and how a manager numbers,
 * writes, relays out and culls its flows. Most tests build a flow from a short string in which "|"
 * is a paragraph mark, run one operation, then compare the text and the requests held by a
 * RecordingTextLayout. Setup edits are recorded as well, so tests clear the request list just
 * before the step they measure. Expected positions are item indices in the content after the edit,
 * and ranges are half-open.
 */
#include "core_engine/document/q7_flow.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_paragraph_iterator.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/document/document_test_support.h"
#include "support/persisted.h"
#include "support/recording_text_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Q7_NS::test {
namespace {

using pw_test::RecordingTextLayout;
using Kind = RecordingTextLayout::Kind;
using Paragraph = RecordingTextLayout::Paragraph;

// Gives the character style index 0, so it does not make its paragraph count as styled. Tests that
// need a styled item build an 'S' with a nonzero index instead.
std::unique_ptr<CodePointCSItem> letter(char c)
{
    return std::make_unique<CodePointCSItem>(c, 0, 0);
}

std::unique_ptr<CodePointCSItem> mark()
{
    return std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, defaultParaStyle(), 0);
}

// Uses the erase overload without a container for removed items, so the item is destroyed during
// the call and must not be used afterwards.
void eraseAt(Flow& flow, std::size_t index)
{
    flow.eraseItem(flow.iteratorAt(index));
}

// Removes items from first up to but not including last, so (0, 5) on "ab|cd|" leaves the final
// mark alone.
void eraseRange(Flow& flow, std::size_t first, std::size_t last)
{
    flow.erase(flow.iteratorAt(first), flow.iteratorAt(last));
}

TEST(Flow, NewFlowHoldsOneParagraphMark)
{
    FlowManager manager;
    // The first flow takes id 0, so the second one, checked below, has id 1.
    manager.createFlow();
    Flow& flow = manager.createFlow();
    EXPECT_EQ(flow.id(), 1);
    EXPECT_EQ(textOf(flow), "|");
    EXPECT_EQ((*flow.begin())->styleIndex(), defaultParaStyle());
    EXPECT_TRUE(flow.lcInfos().empty());
    EXPECT_TRUE(flow.autoRelayout());
    EXPECT_GE(flow.lcInfos().capacity(), 100u);
    EXPECT_THROW(flow.clone(), Q7NotImplementedError);
}

// Table-driven: each case starts from "ab|cd|", with a0 b1 |2 c3 d4 |5, applies one edit and must
// cause exactly one request. For incremental requests, from is the first paragraph to lay out
// again and to is the paragraph at which the work stops. An inserted mark therefore needs both
// halves covered: "ab|c|d|" starts at {3, 5} and stops at the end marker {7, 7}, so {5, 7} lies
// between them.
TEST(Flow, EachEditAsksForTheRelayoutItNeeds)
{
    struct Case {
        const char* name;
        std::function<void(Flow&)> edit;
        std::string after;
        Kind kind;
        Paragraph from;
        Paragraph to;
    };
    // Complete requests carry no paragraph range, so both ends are compared with a
    // default-constructed Paragraph.
    const Paragraph none;
    const std::vector<Case> cases = {
        {"letter", [](Flow& f) { f.insertItem(f.iteratorAt(4), letter('x')); }, "ab|cxd|", Kind::Incremental,
         {3, 7}, {7, 7}},
        {"letter in the first paragraph", [](Flow& f) { f.insertItem(f.begin(), letter('x')); }, "xab|cd|",
         Kind::Incremental, {0, 4}, {4, 7}},
        {"mark splits its paragraph", [](Flow& f) { f.insertItem(f.iteratorAt(4), mark()); }, "ab|c|d|",
         Kind::Incremental, {3, 5}, {7, 7}},
        {"mark at the start", [](Flow& f) { f.insertItem(f.begin(), mark()); }, "|ab|cd|", Kind::Incremental,
         {0, 1}, {4, 7}},
        {"erase a letter", [](Flow& f) { eraseAt(f, 3); }, "ab|d|", Kind::Incremental, {3, 5}, {5, 5}},
        {"erase a middle mark", [](Flow& f) { eraseAt(f, 2); }, "abcd|", Kind::Incremental, {0, 5}, {5, 5}},
        {"erase a range", [](Flow& f) { eraseRange(f, 1, 4); }, "ad|", Kind::Incremental, {0, 3}, {3, 3}},
        {"erase a range at the start", [](Flow& f) { eraseRange(f, 0, 3); }, "cd|", Kind::Incremental, {0, 3},
         {3, 3}},
        {"insert a range",
         [](Flow& f) {
             // Kept in a named local because both iterators must point into the same stream and
             // stay valid throughout the insert.
             const ContentStream text = streamOf("xy");
             f.insert(f.iteratorAt(1), text.begin(), text.end());
         },
         "axyb|cd|", Kind::Complete, none, none},
        {"push back", [](Flow& f) { f.pushBack(letter('z')); }, "ab|cd|z", Kind::Complete, none, none},
        {"push front", [](Flow& f) { f.pushFront(letter('z')); }, "zab|cd|", Kind::Complete, none, none},
        {"assign", [](Flow& f) { f.assign(streamOf("q|")); }, "q|", Kind::Complete, none, none},
        {"restyle a range", [](Flow& f) { f.relayoutRange(f.iteratorAt(1), f.iteratorAt(4)); }, "ab|cd|",
         Kind::Incremental, {0, 3}, {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTextLayout layout;
        // A flow constructed with an id asks for relayouts from the start, unlike the
        // default-constructed one used further down.
        Flow flow(7);
        flow.assign(streamOf("ab|cd|"));
        // The assign above has already recorded a complete request; without this clear the count
        // below would be two.
        layout.requests.clear();
        c.edit(flow);
        EXPECT_EQ(textOf(flow), c.after);
        // Asserted rather than expected, since front() on an empty list would be undefined
        // behaviour.
        ASSERT_EQ(layout.requests.size(), 1u);
        const RecordingTextLayout::Request& request = layout.requests.front();
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.flow, &flow);
        EXPECT_EQ(request.from, c.from);
        EXPECT_EQ(request.to, c.to);
    }
}

// A paragraph includes its separator, and trailing items without a separator still form a
// paragraph. After the insertion the content is "ab|Sc|de", eight items, giving [0, 3), [3, 6) and
// [6, 8). Past the last one the iterator rests on an empty range at end().
TEST(ParagraphIterator, WalksParagraphsToTheEndMarker)
{
    ContentStream content = streamOf("ab|c|de");
    // The nonzero style index makes the second paragraph the one reported as holding styled items.
    content.insertItem(content.iteratorAt(3), std::make_unique<CodePointCSItem>('S', 2, 0));
    ParagraphIterator it(content);
    std::vector<std::tuple<std::size_t, std::size_t, bool>> ranges;
    for (; !it.isAtEnd(); it.advance())
        ranges.emplace_back(content.indexOf(it.current().start), content.indexOf(it.current().end),
                            it.current().hasStyledItems);
    using R = std::tuple<std::size_t, std::size_t, bool>;
    EXPECT_EQ(ranges, (std::vector<R>{R{0, 3, false}, R{3, 6, true}, R{6, 8, false}}));
    it.advance(); // the end marker stays
    EXPECT_EQ(it.current().start, content.end());
    EXPECT_EQ(it.current().end, content.end());
    EXPECT_EQ(it.firstParagraph().end, content.iteratorAt(3));
    // Found from any item of a paragraph, the separator included.
    EXPECT_EQ(ParagraphIterator::containing(content, content.iteratorAt(5)).current().start, content.iteratorAt(3));
    EXPECT_TRUE(ParagraphIterator::containing(content, content.end()).isAtEnd());
    ContentStream empty;
    EXPECT_TRUE(ParagraphIterator(empty).isAtEnd());
}

// Content is "|z" and index 1 is erased. The position after the erased item is now end(), so the
// request starts from the empty range {1, 1} and not from the remaining paragraph {0, 1}.
TEST(Flow, ErasingTheLastItemStartsFromTheEndMarker)
{
    RecordingTextLayout layout;
    Flow flow(1);
    flow.pushBack(letter('z'));
    layout.requests.clear();
    eraseAt(flow, 1);
    ASSERT_EQ(layout.requests.size(), 1u);
    EXPECT_EQ(layout.requests[0].from, (Paragraph{1, 1, false}));
}

TEST(Flow, ParagraphsKnowWhetherTheyHoldStyledItems)
{
    RecordingTextLayout layout;
    Flow flow(1);
    flow.assign(streamOf("ab|cd|"));
    layout.requests.clear();
    // Index 3 is the start of the second paragraph, so "Scd|" becomes the from paragraph of the
    // request.
    flow.insertItem(flow.iteratorAt(3), std::make_unique<CodePointCSItem>('S', 4, 0));
    ASSERT_EQ(layout.requests.size(), 1u);
    EXPECT_TRUE(layout.requests[0].from.hasStyledItems);
    layout.requests.clear();
    flow.relayoutRange(flow.begin(), flow.iteratorAt(1));
    EXPECT_FALSE(layout.requests[0].from.hasStyledItems); // the mark's own style does not count
}

// A default-constructed flow starts with relayout off and with no items, which lets a reader fill
// it without triggering layout. Erasing a range is the exception and records a request even then,
// so code that edits a flow while loading it cannot count on silence from that call.
TEST(Flow, OnlyRangeErasesRelayoutWhileRelayoutIsOff)
{
    RecordingTextLayout layout;
    Flow flow;
    const ContentStream text = streamOf("abc|");
    flow.appendItems(text.begin(), text.end());
    flow.insertItem(flow.begin(), letter('x'));
    eraseAt(flow, 0);
    flow.insert(flow.begin(), text.begin(), std::next(text.begin()));
    flow.pushBack(letter('y'));
    flow.pushFront(letter('z'));
    flow.assign(text);
    EXPECT_TRUE(layout.requests.empty());
    eraseRange(flow, 0, 1);
    EXPECT_EQ(layout.requests.size(), 1u);
    // Switching relayout on requests nothing by itself: the total goes from one to two because of
    // the pushBack that follows.
    flow.enableRelayout();
    flow.pushBack(letter('w'));
    EXPECT_EQ(layout.requests.size(), 2u);
}

// A flow must keep its last paragraph mark. An erase that would remove it is refused as a whole:
// nothing is deleted, the content and the removed list stay unchanged, a line is logged and no
// relayout is requested. The returned position tells the caller about it, being end() for the full
// range and the untouched item for a single erase.
TEST(Flow, TheLastParagraphMarkIsNeverErased)
{
    RecordingTextLayout layout;
    Flow flow(1);
    flow.assign(streamOf("ab|cd|"));
    layout.requests.clear();
    // A refused erase hands nothing over: the items stay the flow's.
    ErasedContentItems removed;
    {
        ScopedLogCapture log;
        EXPECT_EQ(flow.erase(flow.begin(), flow.end(), removed), flow.end());
        EXPECT_TRUE(log.contains("Flow::erase() ILLEGAL RANGE, DOING NOTHING, line "));
    }
    {
        ScopedLogCapture log;
        const ContentPosition last = std::prev(flow.end());
        EXPECT_EQ(flow.eraseItem(last, removed), last);
        EXPECT_FALSE(log.lines().empty());
        // Covers "d" and the final mark. The letter alone could go, but the range is not trimmed
        // to the permitted part, and the refusal adds the second log line.
        flow.erase(flow.iteratorAt(4), flow.end(), removed);
        EXPECT_EQ(log.lines().size(), 2u);
    }
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(textOf(flow), "ab|cd|");
    EXPECT_TRUE(layout.requests.empty());

    // Stops just before the final mark at index 5, so the first mark may go and the erase
    // succeeds.
    eraseRange(flow, 0, 5);
    EXPECT_EQ(textOf(flow), "|");
    // With a letter after it, the mark is still the last one and still kept.
    flow.pushBack(letter('z'));
    const ContentPosition onlyMark = flow.begin();
    EXPECT_EQ(flow.eraseItem(onlyMark), onlyMark);
    eraseAt(flow, 1);
    EXPECT_EQ(textOf(flow), "|");

    // Every cursor edit goes through the flow, so the cursor keeps the mark too.
    auto cursor = flow.cursorAtBegin();
    cursor.remove();
    EXPECT_EQ(cursor.position(), flow.begin());
    EXPECT_EQ(textOf(flow), "|");
}

// Expanding a page number item for layout registers it with the flow as a pointer into its
// content. Both kinds of erase have to drop that entry along with the item, or the set would keep
// a dangling pointer.
TEST(Flow, PageNumberSetHoldsOnlyItemsOfTheContent)
{
    RecordingTextLayout layout;
    FlowManager manager;
    BoundedLayoutContainer frame;
    frame.startNewFlow(manager);
    Flow& flow = *frame.flow();
    flow.pushFront(std::make_unique<PageNumberCSItem>(0, 0));
    flow.pushFront(std::make_unique<PageNumberCSItem>(0, 0));
    // Stops before the final paragraph mark, so just the two page number items are expanded.
    for (ContentPosition it = flow.begin(); it != std::prev(flow.end()); ++it) {
        ExpandedItems out;
        getLayoutExpansion(**it)->expand(it, out, layout.addFlowContainer(&flow, 2));
    }
    ASSERT_EQ(flow.pageNumberItems().size(), 2u);

    eraseAt(flow, 0); // deleted at once by the helper
    EXPECT_EQ(flow.pageNumberItems().size(), 1u);
    eraseRange(flow, 0, 1);
    EXPECT_TRUE(flow.pageNumberItems().empty());

    // The flow still showed page numbers once, so a change of numbering lays it out again.
    layout.requests.clear();
    std::set<Flow*> touched;
    // Returns true although no page number item is left, because the flow remembers having shown
    // one. The optional set collects the flows that were laid out again.
    EXPECT_TRUE(manager.relayoutPageNumberFlows(&touched));
    EXPECT_EQ(touched, std::set<Flow*>{&flow});
    ASSERT_EQ(layout.requests.size(), 1u);
    EXPECT_EQ(layout.requests[0].kind, Kind::Complete);

    // This flow has never shown a page number, so the request count below stays at one.
    Flow& plain = manager.createFlow();
    (void)plain;
    layout.requests.clear();
    EXPECT_TRUE(manager.relayoutPageNumberFlows());
    EXPECT_EQ(layout.requests.size(), 1u);
}

// Two containers contribute layout nodes with two and one columns, which resetLayout gathers into
// a single list of three flow containers. Overflow is marked on the last of these, wherever the
// overflowing item is.
TEST(Flow, OverflowMarksTheLastFlowContainer)
{
    RecordingTextLayout layout;
    FlowManager manager;
    BoundedLayoutContainer first;
    BoundedLayoutContainer second;
    first.startNewFlow(manager);
    Flow& flow = *first.flow();
    second.appendToFlow(flow, manager);
    flow.setFlowContainer(&first, layout.addLayoutNode(2));
    flow.setFlowContainer(&second, layout.addLayoutNode(1));
    flow.resetLayout();
    ASSERT_EQ(flow.flowContainers().size(), 3u);
    EXPECT_EQ(flow.indexOfActiveFlowContainer(flow.flowContainers()[1]), 1);
    EXPECT_EQ(flow.indexOfActiveFlowContainer(nullptr), -1);

    flow.setOverflow(flow.begin());
    EXPECT_TRUE(flow.overflow());
    EXPECT_TRUE(layout.containerOf(flow.flowContainers().back()).overflowMarker);
    // The stop is the item index of the position handed to setOverflow, here begin(), hence 0.
    EXPECT_EQ(layout.containerOf(flow.flowContainers().back()).overflowStop, 0u);
    flow.clearOverflow();
    EXPECT_FALSE(flow.overflow());
    EXPECT_FALSE(layout.containerOf(flow.flowContainers().back()).overflowMarker);

    flow.setOverflow(flow.begin());
    // Clears the overflow state but rebuilds the same three containers from the nodes still stored
    // in the chain.
    flow.resetLayoutAndOverflow();
    EXPECT_FALSE(flow.overflow());
    EXPECT_EQ(flow.flowContainers().size(), 3u);
    EXPECT_EQ(flow.getFlowContainer(&second), flow.lcInfos()[1].layoutNode());
}

// An entry is accepted only if its container already refers to this flow. A container without a
// flow and an empty entry are both rejected before the chain changes, while removing or looking up
// an unknown container is harmless and yields an empty entry or -1.
TEST(Flow, ChainEntriesMustNameTheFlow)
{
    FlowManager manager;
    Flow& flow = manager.createFlow();
    BoundedLayoutContainer stranger;
    EXPECT_THROW(flow.appendLCInfo(LCInfo(&stranger, nullptr)), Q7ProgramError);
    EXPECT_THROW(flow.appendLCInfo(LCInfo()), Q7ProgramError);
    EXPECT_TRUE(flow.lcInfos().empty());
    EXPECT_FALSE(flow.removeLCInfo(&stranger).hasLayoutContainer());
    EXPECT_EQ(flow.indexOfLayoutContainer(&stranger), -1);
}

TEST(Flow, WritesItsChainLengthAndParagraphs)
{
    FlowManager manager;
    Flow& flow = manager.createFlow();
    // Sizes the chain to two entries that no container has claimed; the length written below
    // counts them all the same.
    flow.readAttributes({{"id", "3"}, {"no_layout_containers", "2"}});
    flow.assign(streamOf("hi|"));
    const std::string para = "<Para style=\"" + std::to_string(defaultParaStyle()) + "\" >\n";
    EXPECT_EQ(pw_test::persisted(flow),
              "<Flow id=\"3\" no_layout_containers=\"2\" >\n" + para
                  + "<Text style =\"0\"><![CDATA[hi]]></Text></Para>\n</Flow>\n");
}

// The count comes from a file and decides how many entries are allocated, so negative, oversized
// and non-numeric values give an empty chain. The id is still read in those cases, and a missing
// id becomes 0.
TEST(Flow, ReadingBoundsTheChainLength)
{
    ScopedLogCapture log;
    struct Case {
        const char* count;
        std::size_t entries;
    };
    const Case cases[] = {{"3", 3}, {"0", 0}, {"-4", 0}, {"99999999999", 0}, {"junk", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Flow flow;
        flow.readAttributes({{"id", "5"}, {"no_layout_containers", c.count}});
        EXPECT_EQ(flow.lcInfos().size(), c.entries);
        EXPECT_EQ(flow.id(), 5);
    }
    Flow bare;
    bare.readAttributes({});
    EXPECT_EQ(bare.id(), 0);
    EXPECT_TRUE(bare.lcInfos().empty());
}

// New ids are one above the highest id seen so far. After reading 4 and then 2 the next is 5;
// recreating 3 fills a gap without lowering the counter, so 6 follows.
TEST(FlowManager, IdsStayUniqueAcrossReadAndCreatedFlows)
{
    FlowManager manager;
    for (long id : {4L, 2L}) {
        auto flow = std::make_unique<Flow>();
        flow->readAttributes({{"id", std::to_string(id)}});
        manager.addFlow(std::move(flow));
    }
    EXPECT_EQ(manager.createFlow().id(), 5);
    Flow& recreated = manager.findOrCreateFlow(3);
    EXPECT_EQ(recreated.id(), 3);
    EXPECT_EQ(&manager.findOrCreateFlow(3), &recreated);
    EXPECT_EQ(manager.createFlow().id(), 6);
    // Looking up an unknown id creates nothing, so the size stays at five: ids 4, 2, 5, 3 and 6.
    EXPECT_EQ(manager.findFlow(99), nullptr);
    EXPECT_EQ(manager.size(), 5u);

    RecordingTextLayout layout;
    Flow& copied = manager.createFlowWithContent(streamOf("abc|"));
    EXPECT_EQ(textOf(copied), "abc|");
    EXPECT_EQ(copied.id(), 7);
}

// The first flow, id 0, has no container and is left out of the output; the second gets one
// through the frame and is written.
TEST(FlowManager, WritesOnlyFlowsWithContainers)
{
    FlowManager manager;
    manager.createFlow();
    BoundedLayoutContainer frame;
    frame.startNewFlow(manager);
    const std::string xml = pw_test::persisted(manager);
    EXPECT_EQ(xml.find("<Flow id=\"0\""), std::string::npos);
    EXPECT_NE(xml.find("<Flow id=\"1\" no_layout_containers=\"1\" >"), std::string::npos);
}

// Culling looks at how many chain entries were claimed by containers after reading. Flow 0 has two
// of three claimed and is kept with a logged complaint, flow 1 has none of two and is deleted,
// flow 2 has no entries and is kept, and flow 3 is complete.
TEST(FlowManager, CullingDeletesOnlyUnclaimedChains)
{
    RecordingTextLayout layout;
    FlowManager manager;
    // Taking the reference before the move keeps it valid, since the manager receives ownership of
    // the same heap object.
    auto readFlow = [&](long id, const char* count) -> Flow& {
        auto flow = std::make_unique<Flow>();
        flow->readAttributes({{"id", std::to_string(id)}, {"no_layout_containers", count}});
        Flow& added = *flow;
        manager.addFlow(std::move(flow));
        return added;
    };
    Flow& partial = readFlow(0, "3");
    readFlow(1, "2");
    readFlow(2, "0");
    Flow& whole = readFlow(3, "1");
    BoundedLayoutContainer a, c, w;
    a.setFlowManager(&manager);
    c.setFlowManager(&manager);
    w.setFlowManager(&manager);
    a.attachToFlowById(0, 0);
    c.attachToFlowById(0, 2);
    w.attachToFlowById(3, 0);
    partial.setFlowContainer(&a, layout.addLayoutNode(1));
    partial.setFlowContainer(&c, layout.addLayoutNode(1));
    whole.setFlowContainer(&w, layout.addLayoutNode(1));

    ScopedLogCapture log;
    manager.cullOrphanedFlows();
    EXPECT_NE(manager.findFlow(0), nullptr);
    EXPECT_EQ(manager.findFlow(1), nullptr);
    EXPECT_NE(manager.findFlow(2), nullptr);
    EXPECT_NE(manager.findFlow(3), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("FlowManager::cullOrphanedFlows() FLOW CORRUPTION: Partially zero LC pointers found"));
    // The gap is reported but not closed, so the index of the container in entry 2 does not shift.
    EXPECT_FALSE(partial.lcInfos()[1].hasLayoutContainer());
}

} // namespace
} // namespace Q7_NS::test
