// Item generation and line breaking of a long generated text in DejaVu Sans: what the reflow
// of a whole book costs before alignment and placing.
#if defined(__GNUC__) && !defined(__clang__)
// The counting operator new below hands out malloc's memory, which the library's operator
// delete frees; gcc cannot see that the pair matches.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
#include "bench_engine.h"

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_break_opportunities.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"
#include "core_engine/hyphenation/q7_hyphenation_resources.h"
#include "core_engine/text/q7_layout_item_builder.h"
#include "core_engine/text/q7_line_breaking.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>
#include <random>
#include <vector>

using namespace Q7_NS;

namespace {
// Counts the heap allocations of this program, to show that breaking lines makes none.
std::size_t g_allocations = 0;
} // namespace

// Replaces the global operator new for the whole program, so allocations inside the engine and the
// standard containers count as well. The library's default array form calls this one and is
// counted through it.
void* operator new(std::size_t size)
{
    ++g_allocations;
    // A request for zero bytes asks for one, because malloc(0) may return null, which would look
    // like a failure here.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    // This form of operator new may not return null; callers use its result unchecked.
    throw std::bad_alloc();
}

// The library's operator delete frees what malloc gave, as its own operator new does.

namespace {

constexpr int kWords = 100000;
// With 100,000 words in all this makes 1,000 paragraphs.
constexpr int kWordsPerParagraph = 100;
constexpr double kLineWidth = 80.0;                       // mm
constexpr double kFontSize = 10.0 * kMillimetresPerPoint; // 10 pt

/// The paragraphs of the text as (first item, paragraph mark) pairs of one stream.
struct Book {
    // The pairs below are positions within this stream, so they hold only as long as the stream
    // lives and their items stay in it.
    ContentStream stream;
    std::vector<std::pair<ContentPosition, ContentPosition>> paragraphs;
    CSParaStyle style;
};

/// Words of 1 to 12 letters with a sprinkle of commas and full stops, from a fixed seed.
Book& book()
{
    // The first call starts the engine and builds the text; later calls return the same Book, so
    // the benchmarks share one text and one style. It is never deleted, so no destructor runs for
    // it at exit.
    static Book* made = [] {
        pw_bench::startBenchEngine();
        // Without DejaVu Sans the default font is used. The benchmarks still run, but their line
        // counts and times no longer compare with runs in DejaVu Sans.
        Font_IF* font = FontManagerImpl::instance().getFontByName("DejaVuSans");
        if (!font)
            font = FontManagerImpl::instance().getDefaultFont();
        auto* b = new Book;
        b->style.itemStyle = CSItemStyle(font, kFontSize);
        b->style.updateLineHeight();
        const auto styleIndex =
            static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSItemStyle(b->style.itemStyle));
        const auto paraIndex = static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
        // The generator gives the same numbers on every platform, but the standard leaves the
        // mapping of the distributions open, so the text may differ between standard libraries.
        std::mt19937 random(20261212);
        std::uniform_int_distribution<int> length(1, 12);
        std::uniform_int_distribution<int> letter('a', 'z');
        // Of the 20 equally likely values, 0 adds a comma and 1 a full stop, so about one word in
        // ten is followed by a mark.
        std::uniform_int_distribution<int> punctuation(0, 19);
        // The inner loop advances word. A total that is no multiple of the paragraph length would
        // simply leave the last paragraph shorter.
        for (int word = 0; word < kWords;) {
            // Taken before anything is appended, so this is the end position, not yet the first
            // item. The starts stored from it are provisional, and all of them are replaced after
            // the loop.
            const ContentPosition first = b->stream.end();
            for (int w = 0; w < kWordsPerParagraph && word < kWords; ++w, ++word) {
                // Spaces go between words only, so no paragraph starts or ends with one.
                if (w > 0)
                    b->stream.appendItem(std::make_unique<CodePointCSItem>(' ', styleIndex, 0));
                for (int n = length(random); n > 0; --n)
                    b->stream.appendItem(std::make_unique<CodePointCSItem>(letter(random), styleIndex, 0));
                const int mark = punctuation(random);
                if (mark == 0)
                    b->stream.appendItem(std::make_unique<CodePointCSItem>(',', styleIndex, 0));
                if (mark == 1)
                    b->stream.appendItem(std::make_unique<CodePointCSItem>('.', styleIndex, 0));
            }
            b->stream.appendParagraphSeparator(paraIndex);
            const ContentPosition mark = std::prev(b->stream.end());
            b->paragraphs.emplace_back(first == b->stream.end() ? b->stream.begin() : first, mark);
        }
        // The first paragraph's begin was taken while the stream was empty.
        b->paragraphs.front().first = b->stream.begin();
        // A paragraph starts just after the mark of the one before: paragraph 1 at the item
        // following paragraph 0's mark. This needs the marks to be stored in stream order.
        for (std::size_t i = 1; i < b->paragraphs.size(); ++i)
            b->paragraphs[i].first = std::next(b->paragraphs[i - 1].second);
        return b;
    }();
    return *made;
}

// Takes each paragraph through the whole chain: expand its items, find the break opportunities,
// build layout items, then break them into lines. Both style settings are written on every call
// because the Book is shared and still holds those of the previous benchmark.
void layOutBook(benchmark::State& state, int32_t justification, bool hyphenate = false)
{
    Book& text = book();
    text.style.layout.justification_type = justification;
    text.style.layout.hyphenate = hyphenate;
    // These containers are handed over again for each paragraph, so that their memory can be
    // reused. The calls that fill them must therefore replace the old contents; otherwise the line
    // count would include earlier paragraphs.
    ExpandedItems expanded;
    LayoutItemList items;
    std::vector<LayoutItemPosition> lineEnds;
    const LineSearch search =
        justification == ParagraphLayoutAttributes::LeftRagged ? LineSearch::Ragged : LineSearch::Justified;
    std::size_t lines = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t allocationsBefore = g_allocations;
        // The cache and the expander are new in each iteration and are made after the count is
        // taken. Every iteration thus pays for filling the cache, and their allocations are
        // included.
        GlyphMetricsCache cache;
        ParagraphExpander expander;
        // Starts at zero again, so the counter reports the lines of one pass through the book and
        // not a sum over the iterations.
        lines = 0;
        for (const auto& [first, mark] : text.paragraphs) {
            expander.expand(first, mark, expanded, nullptr);
            BreakOpportunities breaks(expanded, text.style);
            // The builder takes its breaks from this object, so they are worked out first.
            breaks.rebuild();
            LayoutItemBuilder builder(expanded, breaks, text.style, text.stream.end(), *std::prev(text.stream.end()),
                                      cache);
            builder.build(items);
            breakIntoLines(items, kLineWidth, search, lineEnds);
            lines += lineEnds.size();
        }
        allocations = g_allocations - allocationsBefore;
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["words"] = kWords;
}

void BM_LayOutHundredThousandWordsRagged(benchmark::State& state)
{
    layOutBook(state, ParagraphLayoutAttributes::LeftRagged);
}
BENCHMARK(BM_LayOutHundredThousandWordsRagged)->Unit(benchmark::kMillisecond);

void BM_LayOutHundredThousandWordsJustified(benchmark::State& state)
{
    layOutBook(state, ParagraphLayoutAttributes::FullJustify);
}
BENCHMARK(BM_LayOutHundredThousandWordsJustified)->Unit(benchmark::kMillisecond);

/// With hyphenation: every word goes through the English patterns as well.
void BM_LayOutHundredThousandWordsJustifiedHyphenated(benchmark::State& state)
{
    pw_bench::startBenchEngine();
    if (HyphenationResourcesSeam::installed().folder.empty()) {
        // SkipWithError only marks the run as failed and does not leave the function, hence the
        // return.
        state.SkipWithError("no hyphenation resources beside the program");
        return;
    }
    layOutBook(state, ParagraphLayoutAttributes::FullJustify, /*hyphenate=*/true);
}
BENCHMARK(BM_LayOutHundredThousandWordsJustifiedHyphenated)->Unit(benchmark::kMillisecond);

/// The line breaking alone, over items generated once.
void BM_BreakHundredThousandWordsIntoLines(benchmark::State& state)
{
    // Justification and hyphenation are set before the items are generated, since a benchmark that
    // ran earlier may have left hyphenation on.
    Book& text = book();
    text.style.layout.justification_type = ParagraphLayoutAttributes::FullJustify;
    text.style.layout.hyphenate = false;
    GlyphMetricsCache cache;
    // One entry per paragraph, sized up front, so no entry moves once it has been filled.
    std::vector<ExpandedItems> expanded(text.paragraphs.size());
    std::vector<LayoutItemList> items(text.paragraphs.size());
    for (std::size_t i = 0; i < text.paragraphs.size(); ++i) {
        expandParagraph(text.paragraphs[i].first, text.paragraphs[i].second, expanded[i], nullptr);
        BreakOpportunities breaks(expanded[i], text.style);
        breaks.rebuild();
        LayoutItemBuilder(expanded[i], breaks, text.style, text.stream.end(), nullptr, cache).build(items[i]);
    }
    std::vector<LayoutItemPosition> lineEnds;
    // Room for 1,024 line ends is taken before the counting starts, so that a paragraph with fewer
    // lines gives the vector no reason to grow inside the loop.
    lineEnds.reserve(1024);
    // Read once before the loop, so the counter covers all iterations together; a single
    // allocation in any of them would show.
    const std::size_t allocationsBefore = g_allocations;
    for (auto _ : state) {
        for (const LayoutItemList& list : items) {
            breakIntoLines(list, kLineWidth, LineSearch::Ragged, lineEnds);
            // Writes to the same vector as the ragged search, whose result is not needed: only
            // time and allocations are measured.
            breakIntoLines(list, kLineWidth, LineSearch::Justified, lineEnds);
        }
    }
    state.counters["allocations"] = static_cast<double>(g_allocations - allocationsBefore);
}
BENCHMARK(BM_BreakHundredThousandWordsIntoLines)->Unit(benchmark::kMillisecond);

} // namespace
