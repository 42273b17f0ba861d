// PDF export of 200 A4 pages: the benchmark book through exportPagesToPDF, a document of
// glyph nodes (labels, one glyph node per character) through the same export, and the PDF
// canvas alone with glyph runs on and off. The goal for the book: under 1 s, at most 4 MB.

#include "bench_engine.h"

#include "book/pw_book.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_label.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_targets.h"
#include "integration/pdf/q7_pdf_export.h"
#include "integration/q7_platform_services.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <unistd.h>

using namespace Q7_NS;

namespace {

// Times writing 200 pages to PDF by three routes, from a full book down to bare canvas calls, so
// that the cost of the layers above the canvas can be told apart. Each benchmark first obtains the
// font, which also starts the engine, and skips itself if there is none. Content is prepared
// before the timed loop, and each iteration writes the whole file again to the same path. After
// the loop the file's size is reported and the file deleted. The second and third routes place the
// same lines of text at the same spacing.
constexpr int kPages = 200;
// Lengths are in millimetres: 10 * 25.4 / 72 is about 3.53, and the line step below about 4.23.
constexpr double kTextSize = 10.0 * 25.4 / 72.0; // 10 pt
constexpr double kLineStep = 12.0 * 25.4 / 72.0;  // on 12 pt lines
constexpr int kLinesPerPage = 49;
constexpr int kGlyphsPerLine = 40; // 1,960 glyphs a page

Font_IF* setUp()
{
    // The lambda runs once, and starts the engine before the font manager is asked for anything.
    // The result is kept even if it is null, so callers must check it; they do not own the font.
    static Font_IF* font = [] {
        pw_bench::startBenchEngine();
        return FontManagerImpl::instance().getFontByName(pw_book::kFontName);
    }();
    return font;
}

// The process id keeps two runs at the same time from writing to one file.
std::string outputPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()) + ".pdf"))
        .string();
}

// Call this after the timed loop, once the file is complete, because it also deletes it. MB means
// a million bytes. The error_code overloads keep a file system failure from throwing.
void reportFile(benchmark::State& state, const std::string& path)
{
    std::error_code error;
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path, error)) / 1e6;
    std::filesystem::remove(path, error);
}

/// The text of line `n`: kGlyphsPerLine characters of running text.
std::u32string lineText(int n)
{
    static const std::u32string text =
        U"The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. ";
    std::u32string line;
    for (int i = 0; i < kGlyphsPerLine; ++i)
        line += text[(static_cast<size_t>(n) * kGlyphsPerLine + i) % text.size()];
    return line;
}

HandleType<GlyphRenderStyle> blackText(Font_IF* font)
{
    const ColourVal black = ColourManagerBody::instance().makeRGBColour(0, 0, 0);
    RenderStylePools& pools = *RenderStylePools::instance();
    GlyphRenderAttributes attributes;
    attributes.size = PWExtents(kTextSize, kTextSize);
    // The stroke and fill styles are pooled first because the glyph style takes pointers to them;
    // the local handles hold them until it has been pooled too.
    const auto stroke = pools.pooled(StrokeRenderStyle(StrokeAttributes(), black, true, 0));
    const auto fill = pools.pooled(FillRenderStyle(FillAttributes(), black, true, black, 0));
    return pools.pooled(GlyphRenderStyle(font, attributes, stroke.get(), fill.get()));
}

void BM_BenchmarkBookToPDF(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(kPages, 10);
    // Without a text layout the frames are empty and only the graphics are drawn.
    const bool laidOut = textLayout() != nullptr;
    if (laidOut) {
        // As opening the book would: the frames' columns enter the flow, then it is laid out.
        Flow& flow = pw_book::bookFlow(*book);
        // Done before the loop, so the time reported is for the export and not for laying out the
        // text.
        flow.resetLayout();
        flow.relayout();
    }
    const std::string path = outputPath("book");
    for (auto _ : state) {
        if (!exportPagesToPDF(*book, path)) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    // Shows as 1 or 0, so that a fast run without text is not mistaken for a fast export.
    state.counters["text_laid_out"] = laidOut;
    reportFile(state, path);
}
BENCHMARK(BM_BenchmarkBookToPDF)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GlyphNodePagesToPDF(benchmark::State& state)
{
    Font_IF* font = setUp();
    if (!font) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    Document document(pw_book::kPageWidth, pw_book::kPageHeight, kPages, 1, false);
    const HandleType<GlyphRenderStyle> style = blackText(font);
    PageManager& body = document.getBodyPages();
    for (int64_t n = 0; n < kPages; ++n) {
        Page& page = body.getPage(n);
        LE_IF& root = page.spread->getWorkspace().getLayer(0).getLayoutRoot();
        for (int line = 0; line < kLinesPerPage; ++line) {
            std::unique_ptr<LELabel> label = makeLabel(lineText(line), style);
            const PWPosition at(page.position.x + pw_book::kMargin,
                                page.position.y + pw_book::kPageHeight - pw_book::kMargin - line * kLineStep);
            label->setLocation(PWLocation(at, PWOrientation(0.0)));
            root.appendChild(std::move(label));
        }
    }
    const std::string path = outputPath("glyph-nodes");
    for (auto _ : state) {
        if (!exportPagesToPDF(document, path)) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    // 200 * 49 * 40 = 392,000 glyphs, the same total as in the canvas benchmark, so the two times
    // can be compared.
    state.counters["glyphs"] = kPages * kLinesPerPage * kGlyphsPerLine;
    reportFile(state, path);
}
BENCHMARK(BM_GlyphNodePagesToPDF)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The same pages drawn straight on a PDF canvas, glyph runs on (1) or off (0).
void BM_GlyphPagesOnPDFCanvas(benchmark::State& state)
{
    Font_IF* font = setUp();
    if (!font) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const PWExtents size(kTextSize, kTextSize);
    // Each glyph with its x position, worked out once before timing, so that the loop measures
    // drawing and not font lookups or advances.
    std::vector<std::vector<std::pair<Glyph, double>>> lines;
    for (int line = 0; line < kLinesPerPage; ++line) {
        std::vector<std::pair<Glyph, double>> glyphs;
        double x = pw_book::kMargin;
        for (char32_t c : lineText(line)) {
            // The narrowing loses nothing, since the sample text is plain ASCII.
            const Glyph glyph = font->getGlyph(static_cast<char16_t>(c));
            glyphs.emplace_back(glyph, x);
            x += font->getAdvance(glyph, size).x;
        }
        lines.push_back(std::move(glyphs));
    }
    GlyphRenderAttributes text;
    text.size = size;
    const ColourVal black = ColourManagerBody::instance().makeRGBColour(0, 0, 0);
    const std::string path = outputPath("canvas");
    for (auto _ : state) {
        CairoPDFFileRenderContext context(path);
        // A4 in points: 210 / 25.4 * 72 = 595.276 and 297 / 25.4 * 72 = 841.89. The positions
        // drawn below are in millimetres.
        context.setDeviceExtents(PWExtents(595.276, 841.89));
        context.setBatchesGlyphs(state.range(0) != 0);
        // The canvas refers to the context, so it is declared after it and destroyed before it.
        PWCairoCanvas canvas(context);
        if (!canvas.prepare()) {
            state.SkipWithError("no PDF file");
            return;
        }
        for (int page = 0; page < kPages; ++page) {
            // Page 0 is drawn without a beginPage call; later pages each need one, with their
            // size.
            if (page > 0)
                context.beginPage(PWExtents(595.276, 841.89));
            canvas.activate();
            // Font, text attributes and colour are set again on each page after activate, so no
            // page relies on state left by the one before.
            canvas.setFont(font);
            canvas.setTextAttributes(text);
            canvas.setFillColour(black);
            for (size_t line = 0; line < lines.size(); ++line) {
                const double y = pw_book::kPageHeight - pw_book::kMargin - line * kLineStep;
                for (const auto& [glyph, x] : lines[line])
                    canvas.portray(glyph, PWLocation(PWPosition(x, y), PWOrientation(0.0)));
            }
            canvas.deactivate();
            context.endPage();
        }
        // The document must be finished before the size is read by reportFile, and a failure to
        // write is reported here.
        if (!context.finish()) {
            state.SkipWithError("the file was not written");
            return;
        }
    }
    state.counters["glyphs"] = kPages * kLinesPerPage * kGlyphsPerLine;
    reportFile(state, path);
}
BENCHMARK(BM_GlyphPagesOnPDFCanvas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
