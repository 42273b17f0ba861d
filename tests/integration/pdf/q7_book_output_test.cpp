// The benchmark book from its flow to what the user sees: laid out, saved and opened again,
// drawn into a spread image and exported to PDF.

#include "book/pw_book.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/render/q7_styled_view.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/render/q7_view_2d.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_flow_io_markers.h"
#include "core_engine/text/q7_layout_viewers.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_reflow.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_render_context.h"
#include "integration/pdf/q7_cups_printing.h"
#include "integration/pdf/q7_pdf_export.h"
#include "integration/canvas/q7_spread_png.h"
#include "integration/render_test_support.h"
#include "integration/pdf/pdf_fixture.h"
#include "support/files.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Q7_NS;
using pw_test::Pixel;

namespace {

constexpr double kZoom = 2.0;
constexpr double kPixelsPerMm = 72.0 / 25.4 * kZoom;

std::vector<std::string> wordsOf(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

/// The characters of a line, the paragraph mark left out.
std::string lineText(const LEBaseline_IF& baseline)
{
    CodepointString text;
    std::unique_ptr<IterRO_IF<LE_IF*>> children = baseline.getChildIteratorRO();
    for (children->first(); !children->isAtEnd(); children->next()) {
        const auto* item = interfaceCast<LE_CSItem_IF>(*children->current(), kLECSItemInterface);
        if (item && !(**item->contentPosition()).isParagraphSeparator())
            text.push_back(static_cast<uint32_t>((**item->contentPosition()).getCodePoint()));
    }
    return encodeUTF8(text);
}

/// One laid-out line: its container's index in the flow, its page number, depth and text,
/// and where its nodes sit along it.
struct Line {
    std::size_t container = 0;
    long page = -1;
    double depth = 0.0;
    std::string text;
    std::vector<double> xs;
};

std::vector<double> nodePositions(const LEBaseline_IF& baseline)
{
    std::vector<double> xs;
    std::unique_ptr<IterRO_IF<LE_IF*>> children = baseline.getChildIteratorRO();
    for (children->first(); !children->isAtEnd(); children->next())
        xs.push_back(children->current()->getLocation().position.x);
    return xs;
}

std::vector<Line> linesOf(const Flow& flow)
{
    std::vector<Line> lines;
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    for (std::size_t c = 0; c < containers.size(); ++c) {
        for (std::size_t i = 0; i < containers[c]->baselineCount(); ++i) {
            const LEBaseline_IF& baseline = containers[c]->baselineAt(i);
            lines.push_back(Line{c, textLayout()->pageNumberOf(*containers[c]), baseline.depth(), lineText(baseline),
                                 nodePositions(baseline)});
        }
    }
    return lines;
}

std::string joined(const std::vector<Line>& lines)
{
    std::string text;
    for (const Line& line : lines)
        text += line.text + " ";
    return text;
}

/// The pixel under a point of a spread image (millimetres, y up).
Pixel pixelAt(cairo_surface_t* surface, double x, double y)
{
    const int height = cairo_image_surface_get_height(surface);
    return pw_test::pixelAt(surface, static_cast<int>(std::floor(x * kPixelsPerMm)),
                            static_cast<int>(std::floor(height - y * kPixelsPerMm)));
}

bool isDark(const Pixel& p) { return p.alpha == 255 && p.red < 96 && p.green < 96 && p.blue < 96; }
bool isRed(const Pixel& p) { return p.alpha == 255 && p.red > 200 && p.green < 60 && p.blue < 60; }

/// How many pixels of the spread image inside [x0, x1] x [y0, y1] mm pass the test.
template <class Test>
int countPixels(cairo_surface_t* surface, double x0, double y0, double x1, double y1, Test test)
{
    int count = 0;
    for (double y = y0; y < y1; y += 1.0 / kPixelsPerMm)
        for (double x = x0; x < x1; x += 1.0 / kPixelsPerMm)
            count += test(pixelAt(surface, x, y)) ? 1 : 0;
    return count;
}

/// Draws onto a spread image what the document window adds while the frame is selected: its
/// port markers (the frame lies on the spread's first page, whose corner is the image's).
void drawFrameSelection(cairo_surface_t* surface, DEGraphic& frame)
{
    CairoContextPtr cairo(cairo_create(surface));
    CairoRenderContext renderContext(cairo.get(), CairoMapping::Points);
    renderContext.setDeviceExtents(
        PWExtents(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)));
    StyledView view(std::make_unique<View2D>(std::make_unique<PWCairoCanvas>(renderContext),
                                             ViewScale{1.0 / kZoom, 1.0 / kZoom}));
    ASSERT_TRUE(view.beginDrawing());
    auto controller = std::make_unique<LELeafHost>();
    controller->setLocation(frame.getLocation());
    LEBoundedFlowIOMarker selection(std::move(controller), frame);
    view.activate();
    selection.portray(view, PWLocation(), PortrayContext(), /*cull=*/false);
    view.deactivate();
    cairo_surface_flush(surface);
}

DEGraphic& firstFrame(Document& document)
{
    WorkspaceLayer& layer = document.getBodyPages().getSpread(0).getWorkspace().getLayer(0);
    auto* frame = dynamic_cast<DEGraphic*>(layer.getDocumentRoot().asDE()->getChildIterator()->current());
    if (!frame)
        throw std::runtime_error("the book's first page holds no frame");
    return *frame;
}

class BookOutput : public pw_test::OutputTest {
protected:
    /// The book of `pages` pages laid out as the program lays out a story poured into frames.
    static std::unique_ptr<Document> laidOutBook(int pages)
    {
        std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(pages);
        Flow& flow = pw_book::bookFlow(*book);
        flow.resetLayout();
        flow.relayout();
        return book;
    }

    /// The document written to a file and read back, as opening it in the program does.
    static std::unique_ptr<Document> reopened(const Document& document)
    {
        const std::string path = pw_test::temporaryPath("book.q7");
        std::string error;
        EXPECT_TRUE(saveDocument(document, path, error)) << error;
        DocumentOpenReport report;
        std::unique_ptr<Document> copy = openDocument(path, report);
        EXPECT_TRUE(copy) << report.error;
        return copy;
    }
};

TEST_F(BookOutput, TheStoryRunsThroughTheFramesInPageOrderAndReadsTheSameWhenOpenedAgain)
{
    constexpr int kPages = 3;
    std::unique_ptr<Document> book = laidOutBook(kPages);
    const Flow& flow = pw_book::bookFlow(*book);
    ASSERT_EQ(flow.flowContainers().size(), static_cast<std::size_t>(kPages * pw_book::kColumns));
    const std::vector<Line> lines = linesOf(flow);
    ASSERT_FALSE(lines.empty());
    EXPECT_FALSE(flow.overflow());

    // Every word of the text, once each, in the text's order, from the first frame's first line.
    const std::vector<std::string> expected = wordsOf(pw_book::generateText(kPages));
    const std::vector<std::string> laidOut = wordsOf(joined(lines));
    EXPECT_EQ(laidOut, expected);
    EXPECT_EQ(lines.front().container, 0u);
    const std::vector<std::string> firstLine = wordsOf(lines.front().text);
    ASSERT_GE(firstLine.size(), 3u);
    EXPECT_EQ(firstLine, std::vector<std::string>(expected.begin(), expected.begin() + firstLine.size()));

    // Two columns a page, each filled top down: pages and depths never go back within a page.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].page, static_cast<long>(lines[i].container / pw_book::kColumns) + 1) << "line " << i;
        if (i > 0 && lines[i].container == lines[i - 1].container) {
            EXPECT_GT(lines[i].depth, lines[i - 1].depth) << "line " << i;
        }
    }
    // Before the story ends, the first two pages are full: both columns of each hold lines.
    for (std::size_t c = 0; c < 4; ++c)
        EXPECT_GT(flow.flowContainers()[c]->baselineCount(), 40u) << "column " << c;

    std::unique_ptr<Document> copy = reopened(*book);
    ASSERT_TRUE(copy);
    const std::vector<Line> reread = linesOf(pw_book::bookFlow(*copy));
    ASSERT_EQ(reread.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(reread[i].container, lines[i].container) << "line " << i;
        EXPECT_NEAR(reread[i].depth, lines[i].depth, 1e-5) << "line " << i;
        EXPECT_EQ(reread[i].text, lines[i].text) << "line " << i;
    }
}

// Edits lay the text out again from the edited paragraph only; what they leave must be what a
// whole new layout of the same text gives.
TEST_F(BookOutput, EditsInTheMiddleOfTheBookLeaveTheLayoutAWholeRelayoutGives)
{
    std::unique_ptr<Document> book = laidOutBook(3);
    Flow& flow = pw_book::bookFlow(*book);
    // Content indices around the middle of page 2.
    const std::size_t middle = flow.size() / 2;
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        {"a letter typed", [&] { flow.insertItem(flow.iteratorAt(middle), std::make_unique<CodePointCSItem>('x', 0, 0)); }},
        {"a word typed", [&] {
             ContentPosition at = flow.iteratorAt(middle + 40);
             for (char c : std::string(" inserted"))
                 at = std::next(flow.insertItem(at, std::make_unique<CodePointCSItem>(c, 0, 0)));
         }},
        {"a paragraph split", [&] {
             const int32_t style = (*std::prev(flow.end()))->styleIndex();
             flow.insertItem(flow.iteratorAt(middle - 300),
                             std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, style, 0));
         }},
        {"letters erased", [&] { flow.erase(flow.iteratorAt(middle + 10), flow.iteratorAt(middle + 25)); }},
        {"a letter erased at the start", [&] { flow.eraseItem(flow.begin()); }},
    };
    for (const Edit& edit : edits) {
        edit.apply();
        const std::vector<Line> incremental = linesOf(flow);
        flow.resetLayout();
        flow.relayout();
        const std::vector<Line> whole = linesOf(flow);
        ASSERT_EQ(incremental.size(), whole.size()) << edit.what;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(incremental[i].container, whole[i].container) << edit.what << ", line " << i;
            EXPECT_DOUBLE_EQ(incremental[i].depth, whole[i].depth) << edit.what << ", line " << i;
            EXPECT_EQ(incremental[i].text, whole[i].text) << edit.what << ", line " << i;
            EXPECT_EQ(incremental[i].xs, whole[i].xs) << edit.what << ", line " << i;
        }
    }
}

TEST_F(BookOutput, ARenderedSpreadShowsDarkTextInsideTheFrameOnly)
{
    std::unique_ptr<Document> book = reopened(*laidOutBook(1));
    ASSERT_TRUE(book);
    CairoSurfacePtr image = renderSpread(*book, 0, kZoom);
    using pw_book::kMargin;
    const double columnWidth = (pw_book::kPageWidth - 2 * kMargin - pw_book::kGutter) / 2;
    // The first lines of both columns, and a band lower down in the first.
    EXPECT_GT(countPixels(image.get(), kMargin, 267, kMargin + columnWidth, 277, isDark), 500);
    EXPECT_GT(countPixels(image.get(), pw_book::kPageWidth - kMargin - columnWidth, 267,
                          pw_book::kPageWidth - kMargin, 277, isDark),
              500);
    EXPECT_GT(countPixels(image.get(), kMargin, 120, kMargin + columnWidth, 130, isDark), 500);
    // No text in the gutter nor in the margins.
    const double gutter = kMargin + columnWidth;
    EXPECT_EQ(countPixels(image.get(), gutter + 0.5, 40, gutter + pw_book::kGutter - 0.5, 270, isDark), 0);
    EXPECT_EQ(countPixels(image.get(), 2, 20, kMargin - 2, 277, isDark), 0);
    EXPECT_EQ(countPixels(image.get(), 20, 279, 190, 295, isDark), 0);
}

TEST_F(BookOutput, AnOverfullFrameShowsTheOverflowSignInTheRenderedImage)
{
    // The out-port box lies inside the frame's bottom-right corner (190, 20), 3 canvas
    // millimetres a side; its red plus crosses at its centre.
    const double box = 3.0 / kZoom;
    struct Case {
        const char* what;
        int extraPages;
        bool overflow;
    };
    for (const Case& c : {Case{"one page of text", 0, false}, Case{"three pages of text", 2, true}}) {
        std::unique_ptr<Document> book = laidOutBook(1);
        Flow& flow = pw_book::bookFlow(*book);
        if (c.extraPages > 0) {
            // More text typed in before the story, laid out as the flow's own edit lays it out.
            std::string text = pw_book::generateText(c.extraPages, 7);
            std::replace(text.begin(), text.end(), '\n', ' ');
            ContentStream more;
            appendCodePointsFromUTF8(text, more, 0);
            flow.insert(flow.begin(), more.begin(), more.end());
        }
        EXPECT_EQ(flow.overflow(), c.overflow) << c.what;
        CairoSurfacePtr image = renderSpread(*book, 0, kZoom);
        drawFrameSelection(image.get(), firstFrame(*book));
        const int red = countPixels(image.get(), 190 - box, 20, 190, 20 + box, isRed);
        if (c.overflow) {
            EXPECT_GT(red, 8) << c.what;
        } else {
            EXPECT_EQ(red, 0) << c.what;
        }
    }
}

/// A window that shows the first column of the story only.
class FirstColumnShown final : public LayoutViewer_IF {
public:
    FirstColumnShown() { addLayoutViewer(*this); }
    ~FirstColumnShown() override { removeLayoutViewer(*this); }
    FirstColumnShown(const FirstColumnShown&) = delete;
    FirstColumnShown& operator=(const FirstColumnShown&) = delete;
    long lastShownContainer(const Flow&) const override { return 0; }
};

/// The words of each page.
std::vector<std::vector<std::string>> pageWords(const std::string& pdf)
{
    std::vector<std::vector<std::string>> pages;
    for (const pw_test::PdfPage& page : pw_test::readPdfPages(pdf)) {
        pages.emplace_back();
        for (const pw_test::PdfWord& word : page.words)
            pages.back().push_back(word.text);
    }
    return pages;
}

// A Return at the start of the story, typed while a window shows only its first column, leaves
// the rest of the story to be laid out later: an export or a print first lays it out whole, so
// that nothing is written from lines that are out of date. A save writes no layout: it leaves
// the rest to the slices, and its file is the one the whole layout gives.
TEST_F(BookOutput, SavingExportingAndPrintingWhileLayoutIsPendingWriteTheWholeLayout)
{
    PW_REQUIRE_TOOL("pdftotext");
    const auto returnAtStart = [](Flow& flow) {
        const int32_t style = (*std::prev(flow.end()))->styleIndex();
        flow.insertItem(flow.begin(), std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, style, 0));
    };
    std::unique_ptr<Document> twin = laidOutBook(4);
    returnAtStart(pw_book::bookFlow(*twin));
    ASSERT_FALSE(pw_book::bookFlow(*twin).layoutPending());
    const std::vector<Line> whole = linesOf(pw_book::bookFlow(*twin));
    const std::string twinPdf = pw_test::temporaryPath("twin.pdf");
    ASSERT_TRUE(exportPagesToPDF(*twin, twinPdf));
    const std::vector<std::vector<std::string>> twinWords = pageWords(twinPdf);
    ASSERT_EQ(twinWords.size(), 4u);
    ASSERT_GT(twinWords[1].size(), 20u);

    struct Output {
        const char* what;
        std::function<std::string(Document&)> write; // the PDF written, if any
    };
    const auto savedFile = [](Document& book, const char* name) {
        std::string error;
        EXPECT_TRUE(saveDocument(book, pw_test::temporaryPath(name), error)) << error;
        return pw_test::readAll(pw_test::temporaryPath(name));
    };
    const Output outputs[] = {
        {"save", [&savedFile](Document& book) {
             const std::string pending = savedFile(book, "pending.q7");
             EXPECT_TRUE(pw_book::bookFlow(book).layoutPending()) << "the save laid the story out";
             pw_book::bookFlow(book).finishLayout();
             EXPECT_TRUE(pending == savedFile(book, "finished.q7")) << "the file differs once the layout is finished";
             return std::string();
         }},
        {"export", [](Document& book) {
             const std::string pdf = pw_test::temporaryPath("pending.pdf");
             EXPECT_TRUE(exportPagesToPDF(book, pdf));
             return pdf;
         }},
        {"print", [](Document& book) {
             const std::string spool = pw_test::temporaryPath("pending-spool.pdf");
             EXPECT_TRUE(writePrintSpool(book, spool));
             return spool;
         }},
    };
    // Also with windows so small that the book's paragraphs are set window by window: the
    // Return's pass then stops between two lines of a paragraph, not at its end.
    struct WindowsSet {
        explicit WindowsSet(const ParagraphWindow& windows) { setParagraphWindow(windows); }
        ~WindowsSet() { setParagraphWindow(saved); }
        WindowsSet(const WindowsSet&) = delete;
        WindowsSet& operator=(const WindowsSet&) = delete;
        ParagraphWindow saved = paragraphWindow();
    };
    for (const ParagraphWindow windows : {paragraphWindow(), ParagraphWindow{64, 16}})
    for (const Output& output : outputs) {
        SCOPED_TRACE(std::string(output.what) + (windows.items == 64 ? " inside a paragraph" : ""));
        std::unique_ptr<Document> book = laidOutBook(4);
        Flow& flow = pw_book::bookFlow(*book);
        const WindowsSet set(windows);
        {
            FirstColumnShown window;
            returnAtStart(flow);
        }
        ASSERT_TRUE(flow.layoutPending());
        // The story's last line still sits where it was before the Return.
        const Line stale = linesOf(flow).back();
        ASSERT_TRUE(stale.container != whole.back().container || stale.depth != whole.back().depth);

        const std::string pdf = output.write(*book);
        EXPECT_FALSE(flow.layoutPending());
        const std::vector<Line> written = linesOf(flow);
        ASSERT_EQ(written.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(written[i].container, whole[i].container) << "line " << i;
            EXPECT_DOUBLE_EQ(written[i].depth, whole[i].depth) << "line " << i;
            EXPECT_EQ(written[i].text, whole[i].text) << "line " << i;
        }
        if (!pdf.empty()) {
            EXPECT_EQ(pageWords(pdf), twinWords);
        }
    }
}

TEST_F(BookOutput, ThePdfOfTheBookHoldsItsTextAsTextInReadingOrder)
{
    PW_REQUIRE_TOOL("pdftotext");
    std::unique_ptr<Document> book = reopened(*laidOutBook(2));
    ASSERT_TRUE(book);
    const std::string pdf = pw_test::temporaryPath("book.pdf");
    const OutputResult result = exportPagesToPDF(*book, pdf);
    ASSERT_TRUE(result) << result.error;
    const std::vector<pw_test::PdfPage> pages = pw_test::readPdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::string> found;
    for (const pw_test::PdfWord& word : pages[0].words)
        found.push_back(word.text);
    ASSERT_GE(found.size(), 50u) << pages[0].text();
    const std::vector<std::string> expected = wordsOf(pw_book::generateText(2));
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 50),
              std::vector<std::string>(expected.begin(), expected.begin() + 50));
}

TEST_F(BookOutput, MasterTextShowsTheNumberOfEachBodyPageItIsDrawnOn)
{
    PW_REQUIRE_TOOL("pdftotext");
    // Four single pages: the middle two are drawn over master spread 1, which holds a frame
    // with "Folio " and a page-number field.
    auto document = std::make_unique<Document>(210.0, 297.0, 4, 1, false);
    PageManager& masters = document->getMasterPages();
    auto frame = std::make_unique<DEGraphic>(std::make_unique<PWGraphic>(
        std::make_unique<GenericShape>(PWPathDef(PWBounds(PWPosition(20, 250), PWPosition(190, 280))), false)));
    frame->getBoundedLayoutContainer()->startNewFlow(masters.getFlowManager());
    Flow& flow = *frame->getBoundedLayoutContainer()->flow();
    masters.getSpread(1).getWorkspace().getLayer(0).appendGraphic(std::move(frame));
    ContentStream folio;
    appendCodePointsFromUTF8("Folio ", folio, 0);
    folio.pushBack(std::make_unique<PageNumberCSItem>(0, 0));
    flow.insert(flow.begin(), folio.begin(), folio.end());
    flow.resetLayout();
    flow.relayout();

    std::unique_ptr<Document> copy = reopened(*document);
    ASSERT_TRUE(copy);
    const std::string pdf = pw_test::temporaryPath("folios.pdf");
    const OutputResult result = exportPagesToPDF(*copy, pdf);
    ASSERT_TRUE(result) << result.error;
    const std::vector<pw_test::PdfPage> pages = pw_test::readPdfPages(pdf);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0].text(), "");
    EXPECT_EQ(pages[1].text(), "Folio 2");
    EXPECT_EQ(pages[2].text(), "Folio 3");
    EXPECT_EQ(pages[3].text(), "");
}

} // namespace
