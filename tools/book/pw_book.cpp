/*
 * Generates a repeatable filler text and builds the benchmark document around it. Paragraph
 * lengths, sentence lengths, words and commas all come from one Lcg, so adding, dropping or
 * reordering a draw changes all the text that follows. makeBenchmarkBook gets the paragraph style
 * first, fills a flow with the text, links one frame per page to it and finally places the
 * rectangles. The document is returned without being laid out, and bookFlow finds its flow again.
 */
#include "book/pw_book.h"

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_manager.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace pw_book {

using namespace Q7_NS;

namespace {

// The page sizes are in millimetres and the type sizes in points; one point is about 0.353 mm.
constexpr double kMillimetresPerPoint = 25.4 / 72.0;

// The generator's word list; its order is part of the text's definition.
constexpr std::string_view kWords[] = {
    "the", "of", "and", "to", "in", "is", "was", "that", "for", "on", "as", "with", "by", "at", "from", "his",
    "her", "their", "which", "this", "be", "are", "have", "had", "not", "but", "were", "one", "all", "an",
    "they", "there", "been", "has", "more", "when", "who", "will", "would", "about", "into", "than", "them",
    "some", "could", "time", "only", "new", "its", "other", "these", "two", "may", "first", "then", "do",
    "any", "like", "now", "such", "our", "over", "also", "after", "most", "made", "very", "between",
    "should", "through", "where", "much", "before", "those", "being", "under", "same", "while", "great",
    "three", "last", "people", "state", "world", "year", "years", "house", "place", "water", "number",
    "system", "part", "point", "government", "small", "large", "city", "country", "school", "program",
    "problem", "question", "family", "group", "hand", "night", "morning", "evening", "river", "mountain",
    "island", "garden", "window", "letter", "paper", "station", "market", "village", "harbour", "machine",
    "engine", "library", "theatre", "museum", "history", "science", "language", "picture", "surface",
    "pressure", "material", "distance", "direction", "condition", "attention", "interest", "business",
    "industry", "community", "development", "experience", "information", "knowledge", "education",
    "relationship", "particular", "important", "different", "possible", "available", "significant",
    "national", "political", "economic", "general", "special", "natural", "personal", "cultural",
    "physical", "private", "public", "certain", "simple", "careful", "quiet", "ancient", "modern",
    "northern", "southern", "eastern", "western", "remarkable", "ordinary", "beautiful", "difficult",
    "sudden", "gradual", "constant", "narrow", "broad", "heavy", "light", "bright", "dark", "early", "late",
    "strong", "gentle", "without", "although", "because", "however", "therefore", "perhaps", "usually",
    "always", "never", "often", "rather", "quite", "almost", "together", "another", "around", "against",
    "during", "toward", "within", "beyond", "across", "behind", "along", "among", "upon", "below", "above",
    "inside", "outside", "considered", "followed", "returned", "described", "remained", "appeared",
    "continued", "discovered", "developed", "suggested", "explained", "carried", "reached", "opened",
    "finished", "measured", "arranged", "collected", "prepared", "received", "recorded", "travelled",
    "observed", "noticed", "wondered", "answered"};

/// The generator's 64-bit linear congruential sequence; each draw advances the state first.
class Lcg {
public:
    explicit Lcg(uint64_t seed) : m_state(seed) {}

    uint64_t next(uint64_t bound)
    {
        // Unsigned overflow is intended here: the sequence is defined modulo 2^64.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, so the lowest 33 are
        // dropped. The result lies in 0 to bound - 1, and bound must not be 0.
        return (m_state >> 33) % bound;
    }

private:
    uint64_t m_state;
};

/// Appends one paragraph of n words.
void appendParagraph(std::string& text, Lcg& rng, uint64_t n)
{
    for (uint64_t i = 0; i < n;) {
        // A sentence has 6 to 18 words, cut to what the paragraph has left: with 4 words to go, a
        // drawn 11 becomes 4. The draw is made even when it is cut, which keeps the sequence in
        // step.
        const uint64_t m = std::min<uint64_t>(6 + rng.next(13), n - i);
        for (uint64_t j = 0; j < m; ++j) {
            // Tests the position in the paragraph, not in the sentence, so sentences are parted by
            // a space too and only the paragraph's first word has none.
            if (i + j > 0)
                text += ' ';
            const std::string_view word = kWords[rng.next(std::size(kWords))];
            const std::size_t start = text.size();
            text += word;
            // Plain ASCII arithmetic, which relies on each entry of kWords starting with a
            // lower-case letter: 't' becomes 'T'.
            if (j == 0)
                text[start] = static_cast<char>(text[start] - 'a' + 'A');
            // The last word takes the full stop and makes no comma draw; every other word draws
            // once, with a chance of 1 in 12.
            if (j == m - 1)
                text += '.';
            else if (rng.next(12) == 0)
                text += ',';
        }
        i += m;
    }
}

/// The one paragraph style of the book's text; its index for the paragraph marks.
int32_t bookParagraphStyle()
{
    Font_IF* font = FontManagerImpl::instance().getFontByName(kFontName);
    if (!font)
        throw Q7ProgramError("BenchmarkBook", "makeBenchmarkBook()", std::string(kFontName) + " is not installed");
    CSParaStyle style;
    // Converts the size to millimetres: 10 × 25.4 / 72 is about 3.53.
    style.itemStyle = CSItemStyle(font, kFontPoints * kMillimetresPerPoint);
    style.layout.justification_type = ParagraphLayoutAttributes::LeftRagged;
    style.layout.hyphenate = false;
    style.layout.padding_before = 0.0;
    style.layout.padding_after = 0.0;
    style.layout.line_spacing_type = ParagraphLayoutAttributes::Absolute;
    // Stored as a whole number of tenths of a point, so 12 becomes 120.
    style.layout.line_spacing = static_cast<int16_t>(kLinePoints * 10.0);
    style.updateLineHeight();
    // This index is what fillFlow puts on every paragraph mark.
    return static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSParaStyle(style));
}

/// The text as content items before the flow's final paragraph mark: characters in the
/// paragraph's character style (index 0), '\n' as a paragraph mark of the book's style. The
/// text goes in a paragraph at a time: a copy of the whole story built aside would double the
/// book's memory, as the heap keeps the pages it freed.
void fillFlow(Flow& flow, const std::string& text, int32_t paragraphStyle)
{
    (*std::prev(flow.end()))->setStyleIndex(paragraphStyle);
    // Holds one paragraph at a time and is emptied after each insertion.
    ContentStream paragraph;
    for (char c : text) {
        if (c != '\n') {
            // One byte becomes one code point, which is right only because the generated text is
            // ASCII.
            paragraph.pushBack(std::make_unique<CodePointCSItem>(static_cast<unsigned char>(c), 0, 0));
            continue;
        }
        paragraph.pushBack(
            std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, paragraphStyle, 0));
        // The mark is already in the range, and inserting before the flow's last item keeps the
        // final mark last. "A\nB" thus ends as A, mark, B, final mark.
        flow.insert(std::prev(flow.end()), paragraph.begin(), paragraph.end());
        paragraph.clear();
    }
    // The text has no trailing '\n', so its last paragraph is closed by the flow's own final mark,
    // which is why that mark got the book's style at the start.
    flow.insert(std::prev(flow.end()), paragraph.begin(), paragraph.end());
}

/// One frame inside the margins of every page, linked in page order into flow.
void addTextFrames(PageManager& body, Flow& flow)
{
    // Relative to the page: x from 20 to 190 and y from 20 to 277. With a gutter of 5, the two
    // columns are (170 - 5) / 2 = 82.5 mm wide each.
    const PWBounds area(PWPosition(kMargin, kMargin), PWPosition(kPageWidth - kMargin, kPageHeight - kMargin));
    FlowManager& flows = body.getFlowManager();
    for (int64_t p = 0; p < static_cast<int64_t>(body.getPageCount()); ++p) {
        auto frame = std::make_unique<DEGraphic>(
            std::make_unique<PWGraphic>(std::make_unique<GenericShape>(PWPathDef(area), false)));
        GraphicStyle style = frame->getGraphicStyle();
        style.has_stroke = false;
        style.has_fill = false;
        frame->setGraphicStyle(style);
        BoundedLayoutContainer& container = *frame->getBoundedLayoutContainer();
        container.setNoColumns(kColumns);
        container.setGutter(kGutter);
        container.setInset(0.0);
        // Frames join the flow in the order of this loop, so walking the pages upwards is what
        // makes the text run in page order.
        container.appendToFlow(flow, flows);
        Page& page = body.getPage(p);
        // The path is the same on every page; the location moves it to where this page lies.
        frame->setLocation(PWLocation(page.position, PWOrientation(0.0)));
        // The layer takes ownership here, so the frame is fully set up before this line and must
        // not be used through the pointer after it.
        page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(frame));
    }
}

/// count rectangles spread evenly over the pages, each filling the height of its page's
/// bottom margin.
void addGraphics(PageManager& body, int count)
{
    const int64_t pages = static_cast<int64_t>(body.getPageCount());
    for (int g = 0; g < count; ++g) {
        // Widened before multiplying so that large counts don't overflow an int. With 4 pages and
        // 10 graphics, the pages are 0, 0, 0, 1, 1, 2, 2, 2, 3, 3. A count of 0 never enters the
        // loop, so it never divides.
        const int64_t p = static_cast<int64_t>(g) * pages / count;
        // The rank of this graphic among those on its page.
        int rank = 0;
        // Walks back while the preceding graphic falls on the same page. In the example above,
        // graphic 7 finds 6 and 5 on page 2 and stops at 4, giving rank 2.
        while (g - rank - 1 >= 0 && static_cast<int64_t>(g - rank - 1) * pages / count == p)
            ++rank;
        auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(kGraphicWidth, kGraphicHeight)), false);
        std::unique_ptr<DEGraphic> graphic = makeDefaultShapeDE(std::move(shape));
        GraphicStyle style = graphic->getGraphicStyle();
        style.has_fill = true;
        style.has_stroke = true;
        // One point, expressed in millimetres.
        style.stroke_width = kMillimetresPerPoint;
        graphic->setGraphicStyle(style);
        // Rank 7 lands in column 2 of the second round, so x is 20 + 2 × 34 + 1 = 89 from the
        // page's edge. Five rectangles span 4 × 34 + 30 = 166 mm of the 170 between the margins.
        // The shift cycles through 0 to 3, so rank 20 covers rank 0 exactly.
        Page& page = body.getPage(p);
        // Five side by side under the text; more on one page overlap, shifted a little.
        const PWPosition at(page.position.x + kMargin + (rank % 5) * (kGraphicWidth + 4.0) + (rank / 5 % 4),
                            page.position.y);
        graphic->setLocation(PWLocation(at, PWOrientation(0.0)));
        page.spread->getWorkspace().getLayer(0).appendGraphic(std::move(graphic));
    }
}

} // namespace

std::string generateText(int pages, uint64_t seed, int wordsPerPage)
{
    if (pages < 0 || wordsPerPage < 0)
        throw std::invalid_argument("generateText: negative page or word count");
    Lcg rng(seed);
    // Both factors are widened first, so the product is not limited to the range of int.
    const uint64_t total = static_cast<uint64_t>(wordsPerPage) * static_cast<uint64_t>(pages);
    std::string text;
    // A rough guess of eight bytes a word, to save regrowth; the text may be longer or shorter.
    text.reserve(total * 8);
    for (uint64_t done = 0; done < total;) {
        // Draws 80 to 150 words; the last paragraph gets whatever remains and may be shorter.
        const uint64_t n = std::min<uint64_t>(80 + rng.next(71), total - done);
        // Separates paragraphs rather than ending them, as fillFlow expects.
        if (done > 0)
            text += '\n';
        appendParagraph(text, rng, n);
        done += n;
    }
    return text;
}

std::unique_ptr<Document> makeBenchmarkBook(int pages, int graphics)
{
    if (pages < 1 || graphics < 0)
        throw std::invalid_argument("makeBenchmarkBook: needs at least one page and no negative graphic count");
    // Done before the document is built, so a missing font throws before that work starts.
    const int32_t paragraphStyle = bookParagraphStyle();
    auto book = std::make_unique<Document>(kPageWidth, kPageHeight, static_cast<uint64_t>(pages), 1, false);
    MarginManager& margins = book->getMargins();
    margins.left = margins.right = margins.top = margins.bottom = kMargin;

    // The text goes in while the flow has no frame, so that no layout runs here: the caller
    // decides when to lay the book out.
    Flow& flow = book->getBodyPages().getFlowManager().createFlow();
    fillFlow(flow, generateText(pages), paragraphStyle);
    addTextFrames(book->getBodyPages(), flow);
    // Comes after the frames, so in layer 0 the rectangles are appended behind all of them in
    // order.
    addGraphics(book->getBodyPages(), graphics);
    return book;
}

Flow& bookFlow(Document& book)
{
    FlowManager& flows = book.getBodyPages().getFlowManager();
    // makeBenchmarkBook creates exactly one flow; a document with none or several is refused
    // rather than answered with an arbitrary one.
    if (flows.size() != 1)
        throw Q7ProgramError("BenchmarkBook", "bookFlow()", "flows.size() == 1");
    return flows.flowAt(0);
}

} // namespace pw_book
