// What the selection and caret commands cost at the start, the middle and the end of the
// 200-page book's story (goal: under 1 ms each), and a copy of the whole story to a pasteboard
// as rich and plain text (goal: under 300 ms).
#include "bench_engine.h"
#include "book/pw_book.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/presentation/q7_presentation_commands.h"
#include "core_engine/selection/q7_clipboard.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "integration/clipboard/q7_platform_clipboard.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

using namespace Q7_NS;

namespace {

constexpr int kBookPages = 200;

class QuietSink : public SelectionNotification_IF {
public:
    void textSelectionChanged() override {}
    void graphicSelectionChanged() override {}
};

class NoModel : public MainModel_IF {
public:
    LE_IF* getSpreadNode(int64_t) override { return nullptr; }
};

/// A window's context as far as the text commands use it: the selection, nothing else.
class TextOnlyContext : public DocPresentationContextSubject<DocPresentationContext_IF> {
public:
    Document* getDocument() override { return nullptr; }
    PageManager* getPageManager() override { return nullptr; }
    int64_t getCurrentPageIndex() const override { return 0; }
    int64_t getCurrentSpreadIndex() const override { return 0; }
    int64_t getCurrentLayerIndex() const override { return 0; }
    long getToolId() const override { return 1; }
    uint64_t getModifierFlags() const override { return 0; }
    SelectionManager_IF& getSelectionManager() override { return selection; }
    MainModel_IF& getMainModel() override { return model; }
    bool canSelectGraphics() override { return false; }
    TextRangeRef getCaretTextRange() override { return {}; }
    TextRangeRef getSelectedTextRange() override { return {}; }
    double getZoom() const override { return 100.0; }
    void gotoPage(int64_t, int) override {}
    void gotoSpread(int64_t, int) override {}
    GraphicsRef makeSelectedGraphicsRef() override { return {}; }
    void refreshMousePosition() override {}
    void requestRedraw(int) override {}
    void runPresentationCommand(std::unique_ptr<PresCMD_IF>) override {}
    void scrollSelectedGraphicIntoView() override {}
    void selectGraphicsAfterCommand(GraphicsRef&, bool) override {}
    void selectTextAfterCommand(TextRangeRef&, bool, int) override {}
    void setCurrentPage(int64_t) override {}
    void setTool(long) override {}
    void setZoom(double) override {}
    void zoomToCurrentCanvas(int64_t, int) override {}
    void zoomToCurrentPageWidth(int64_t, int) override {}

    QuietSink sink;
    SelectionManager selection{sink};
    NoModel model;
};

struct Book {
    Book()
    {
        pw_bench::startBenchEngine();
        registerPresentationCommands();
        document = pw_book::makeBenchmarkBook(kBookPages, 0);
        Flow& flow = pw_book::bookFlow(*document);
        // As opening the book would: the frames' columns enter the flow, then it is laid out.
        flow.resetLayout();
        flow.relayout();
        FlowCursor middle(&flow);
        middle.setIterator(flow.iteratorAt(flow.size() / 2));
        if (middle.isInOvermatter())
            throw std::runtime_error("the book's story is not laid out");
    }
    std::unique_ptr<Document> document;
};

Book& book()
{
    static Book made;
    return made;
}

/// Runs the command with the caret at the given per-mille of the story each time.
void runAtCaret(benchmark::State& state, long commandId)
{
    Flow& flow = pw_book::bookFlow(*book().document);
    FlowCursor caret(&flow);
    caret.setIterator(flow.iteratorAt(flow.size() * static_cast<std::size_t>(state.range(0)) / 1000));
    TextOnlyContext context;
    std::unique_ptr<PresCMD_IF> command = makePresentationCommand(commandId);
    if (!command)
        throw std::runtime_error("the command is not registered");
    for (auto _ : state) {
        context.selection.setTextSelection(caret, false);
        command->execute(context);
        benchmark::DoNotOptimize(context.selection.getTextCursor());
    }
    state.counters["story_items"] = static_cast<double>(flow.size());
}

#define PW_AT_CARET(name, id)                                                                                         \
    void name(benchmark::State& state) { runAtCaret(state, id); }                                                     \
    BENCHMARK(name)->Arg(0)->Arg(500)->Arg(999)->Unit(benchmark::kMicrosecond)

PW_AT_CARET(BM_SelectWord, 5030);
PW_AT_CARET(BM_SelectParagraph, 5033);
PW_AT_CARET(BM_SelectLine, 5031);
PW_AT_CARET(BM_CaretToWordEnd, 5100);
PW_AT_CARET(BM_CaretToWordStart, 5101);
PW_AT_CARET(BM_CaretToLineEnd, 5102);
PW_AT_CARET(BM_CaretToLineStart, 5103);
PW_AT_CARET(BM_CaretToParagraphEnd, 5106);
PW_AT_CARET(BM_CaretToParagraphStart, 5107);
PW_AT_CARET(BM_CaretToFlowEnd, 5110);

/// The whole story onto a pasteboard: the engine's copy, then the rich and the plain text.
void BM_CopyWholeStoryToPasteboard(benchmark::State& state)
{
    Flow& flow = pw_book::bookFlow(*book().document);
    PlatformClipboard platform;
    platform.setPasteboard(std::make_shared<DataPasteboard>());
    Clipboard clipboard;
    clipboard.setup(&platform);
    for (auto _ : state) {
        clipboard.clear();
        clipboard.setContentStream(flow, flow.begin(), flow.end());
        benchmark::DoNotOptimize(clipboard.numContentStreams());
    }
    state.counters["story_items"] = static_cast<double>(flow.size());
}
BENCHMARK(BM_CopyWholeStoryToPasteboard)->Unit(benchmark::kMillisecond);

} // namespace
