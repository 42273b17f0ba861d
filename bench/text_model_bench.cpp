// Typing into a book-length story: each keystroke is one insert or erase at a known cursor
// plus the flow's relayout request. Its cost must not grow with the story: compare 60,000 and
// 600,000 items. The full paragraph walk shows what a complete layout pays to visit them.
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_paragraph_iterator.h"
#include "core_engine/document/q7_text_layout_if.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace {

using namespace Q7_NS;

// Edits per iteration and the upper limit on the number of cursors. The story must have at least
// this many items, because spreadCursors divides by a step of size / kEdits.
constexpr std::size_t kEdits = 10000;
/// Six items a word (five letters and a space), a paragraph mark every hundred words.
constexpr std::size_t kWordsPerParagraph = 100;

/// Any style index other than 0 keeps the pools out of the measurement.
constexpr int32_t kParagraphStyle = 1;

/// Receives the requests and, when asked, reads the paragraphs they name, as a layout would
/// before it lays them out.
class CountingLayout : public TextLayout_IF {
public:
    bool readParagraphs = false;
    std::size_t requests = 0;
    std::size_t touched = 0;

    void reflowFlow(Flow&) override { ++requests; }
    // Each request is counted, but the paragraphs are read only on demand, so the cost of the
    // request can be told apart from that of looking at its paragraphs.
    void reflowFrom(Flow&, const ParagraphIterator& from, const ParagraphIterator& to) override
    {
        ++requests;
        if (!readParagraphs)
            return;
        // Each flag adds 0 or 1, so a request adds at most 2. The sum has no meaning of its own;
        // it makes the reads produce a result that is used.
        touched += from.current().hasStyledItems + to.current().hasStyledItems;
    }
    void appendFlowContainers(LE_IF&, Flow&) override {}
    Flow* flow(const LEFlowContainer_IF&) override { return nullptr; }
    void showOverflowMarker(LEFlowContainer_IF&, bool) override {}
    void setOverflowStop(LEFlowContainer_IF&, ContentPosition) override {}
    bool isOnMasterSpread(const LEFlowContainer_IF&) override { return false; }
    long pageNumberOf(const LEFlowContainer_IF&) override { return -1; }
};

// Builds the story in a stream of its own, then inserts it into the target as one range. Asked for
// 60,000 items it makes 10,000 words of six items and the closing mark, 60,001 in all. The
// 10,000th word already ends with a paragraph mark, so the closing one ends an empty paragraph.
void fillStory(ContentStream_IF& stream, std::size_t items)
{
    ContentStream story;
    std::size_t words = 0;
    while (story.size() + 6 <= items) {
        for (char c : {'w', 'o', 'r', 'd', 's'})
            story.pushBack(std::make_unique<CodePointCSItem>(c, 0, 0));
        ++words;
        const bool endOfParagraph = words % kWordsPerParagraph == 0;
        // The sixth item of a word is a space, or a paragraph mark after words 100, 200 and so on.
        // Only the marks carry the paragraph style; the other items have index 0.
        story.pushBack(std::make_unique<CodePointCSItem>(
            endOfParagraph ? ContentStreamItem_IF::kParagraphSeparator : ' ', endOfParagraph ? kParagraphStyle : 0, 0));
    }
    story.pushBack(std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, kParagraphStyle, 0));
    stream.insert(stream.end(), story.begin(), story.end());
}

/// kEdits cursors spread evenly through the story.
std::vector<ContentPosition> spreadCursors(ContentStream_IF& stream)
{
    std::vector<ContentPosition> cursors;
    // With 60,001 items the step is 6 and the cursors stand at indices 3, 9, 15 and so on, the
    // last at 59,997. With 600,001 items the step is 60 and they start at 30, 90 and 150.
    const std::size_t step = stream.size() / kEdits;
    std::size_t index = 0;
    // Walks the story item by item, which takes time in proportion to its length; the benchmarks
    // therefore call it before their timed loops.
    for (ContentPosition it = stream.begin(); it != stream.end() && cursors.size() < kEdits; ++it, ++index) {
        if (index % step == step / 2)
            cursors.push_back(it);
    }
    return cursors;
}

// Stream measures the bare container, Flow adds the relayout requests, and FlowReadingParagraphs
// also adds reading the paragraphs named in them. The difference between two targets is the cost
// of the added step.
enum class Target { Stream, Flow, FlowReadingParagraphs };

std::unique_ptr<ContentStream_IF> makeStory(Target target, std::size_t items)
{
    if (target == Target::Stream) {
        auto stream = std::make_unique<ContentStream>();
        fillStory(*stream, items);
        return stream;
    }
    auto flow = std::make_unique<Flow>(); // the reader's flow: filled before relayout is on
    fillStory(*flow, items);
    // Comes after the filling, so that the bulk insert does not go through the relayout path that
    // the keystrokes are meant to measure.
    flow->enableRelayout();
    return flow;
}

// Puts one item at each cursor and records where it went, for eraseAll to remove. The cursors are
// used again in every iteration, so a position must stay valid while other items are inserted and
// erased.
void insertAll(ContentStream_IF& story, const std::vector<ContentPosition>& cursors, std::vector<ContentPosition>& inserted)
{
    inserted.clear();
    for (ContentPosition cursor : cursors)
        inserted.push_back(story.insertItem(cursor, std::make_unique<CodePointCSItem>('x', 0, 0)));
}

// Given the positions from the latest insertAll, this returns the story to its earlier contents.
// Each position may be used once only, since its item is then gone.
void eraseAll(ContentStream_IF& story, const std::vector<ContentPosition>& inserted)
{
    for (ContentPosition position : inserted)
        story.eraseItem(position);
}

void BM_InsertAtCursor(benchmark::State& state, Target target)
{
    CountingLayout layout;
    layout.readParagraphs = target == Target::FlowReadingParagraphs;
    // The order of declarations matters: the layout is installed before the story is made, and on
    // leaving, the story goes first, then the installation, then the layout, which the seam does
    // not own.
    const TextLayoutSeam::Scoped installed(unowned<TextLayout_IF>(layout));
    auto story = makeStory(target, static_cast<std::size_t>(state.range(0)));
    const std::vector<ContentPosition> cursors = spreadCursors(*story);
    std::vector<ContentPosition> inserted;
    for (auto _ : state) {
        insertAll(*story, cursors, inserted);
        state.PauseTiming();
        // Undoes the inserts off the clock. Otherwise the story would grow by 10,000 items per
        // iteration and no longer have the size the benchmark was asked for.
        eraseAll(*story, inserted);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(cursors.size()));
    benchmark::DoNotOptimize(layout.touched);
}

void BM_EraseAtCursor(benchmark::State& state, Target target)
{
    CountingLayout layout;
    layout.readParagraphs = target == Target::FlowReadingParagraphs;
    const TextLayoutSeam::Scoped installed(unowned<TextLayout_IF>(layout));
    auto story = makeStory(target, static_cast<std::size_t>(state.range(0)));
    const std::vector<ContentPosition> cursors = spreadCursors(*story);
    std::vector<ContentPosition> inserted;
    for (auto _ : state) {
        state.PauseTiming();
        // The mirror of BM_InsertAtCursor: fresh items are inserted off the clock, so that each
        // timed pass has the same number to erase.
        insertAll(*story, cursors, inserted);
        state.ResumeTiming();
        eraseAll(*story, inserted);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(cursors.size()));
    benchmark::DoNotOptimize(layout.touched);
}

void BM_ParagraphWalk(benchmark::State& state)
{
    auto story = makeStory(Target::Stream, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::size_t paragraphs = 0;
        // Reading the flag makes the walk look at each paragraph's contents and not just step over
        // it. The total adds 2 for some paragraphs and 1 for others, so it is not a paragraph
        // count.
        for (ParagraphIterator it(*story); !it.isAtEnd(); it.advance())
            paragraphs += it.current().hasStyledItems ? 2 : 1;
        benchmark::DoNotOptimize(paragraphs);
    }
    // Counts the requested size, which leaves out the closing mark that fillStory adds.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The two sizes differ tenfold while the number of edits stays at 10,000, so equal times mean that
// an edit does not depend on the story's length.
BENCHMARK_CAPTURE(BM_InsertAtCursor, stream, Target::Stream)->Arg(60000)->Arg(600000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_InsertAtCursor, flow, Target::Flow)->Arg(60000)->Arg(600000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_InsertAtCursor, flow_reading_paragraphs, Target::FlowReadingParagraphs)
    ->Arg(60000)
    ->Arg(600000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EraseAtCursor, stream, Target::Stream)->Arg(60000)->Arg(600000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EraseAtCursor, flow, Target::Flow)->Arg(60000)->Arg(600000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EraseAtCursor, flow_reading_paragraphs, Target::FlowReadingParagraphs)
    ->Arg(60000)
    ->Arg(600000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParagraphWalk)->Arg(60000)->Arg(600000)->Unit(benchmark::kMillisecond);

} // namespace
