// Check Next over the 200-page book, as the spelling commands run it: with no misspelt word
// left (the book's British spellings let pass, as a user would) the check reads every word of
// the story and says it is complete (goal: under 1 s); with one misspelt word on page 150 it
// stops there (goal: under 1 s): the word is the middle one of the 150th 500-word share of the
// story, which the layout puts on an earlier page (the counter "page"). Each run starts with a new checker, so the word cache starts
// empty; loading the dictionary is not counted.
#include "bench_engine.h"
#include "book/pw_book.h"

#include "application/q7_spell_controller.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_engine_defaults.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_timer_if.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/tools/q7_text_tool.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_handles.h"
#include "integration/canvas/q7_cairo_screen_view.h"
#include "integration/text/q7_hunspell_checker.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace Q7_NS;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kBookPages = 200;
constexpr int kMisspeltPage = 150;

class WindowHost : public ScreenBufferHost_IF {
public:
    WindowHost()
        : m_window(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)), m_context(cairo_create(m_window.get()))
    {
    }
    PWExtents viewSize() const override { return PWExtents(kWidth, kHeight); }
    double backingScaleFactor() const override { return 1.0; }
    bool canDraw() const override { return true; }
    cairo_t* windowContext() override { return m_context.get(); }

private:
    CairoSurfacePtr m_window;
    CairoContextPtr m_context;
};

class IdleTimer : public Timer_IF {
public:
    void start() override {}
    void stop() override {}
    void restart() override {}
    bool isRunning() const override { return false; }
    void fire() override {}
};

std::unique_ptr<Timer_IF> makeIdleTimer(TimerMode, Timer_IF*, double) { return std::make_unique<IdleTimer>(); }

/// An application of one window with the text tool, which a spelling check makes current.
class OneWindowApplication : public SubjectBaseImpl<ApplicationManager_IF, ApplicationManagerObserver_IF> {
public:
    AppRuntimeConfig& getAppRuntimeConfig() override { return m_config; }
    const EngineDefaults& getEngineDefaults() const override { return m_defaults; }
    const RenderImage_IF* getImage(int) const override { return nullptr; }
    DocPresentationContext_IF* getCurrentPC() override { return m_current; }
    void activatePC(DocPresentationContext_IF& context) override { m_current = &context; }
    void deactivatePC() override { m_current = nullptr; }
    void sendPresentationCommand(long) override {}
    void executePresentationCommand(std::unique_ptr<PresCMD_IF>) override {}
    Tool_IF& getTool(long) override { return m_text; }
    DocCMD_IF* sendPCDocCommand(std::unique_ptr<DocCMD_IF>) override { return nullptr; }
    DocCMD_IF* addDocCommand(std::unique_ptr<DocCMDStream_IF>) override { return nullptr; }

private:
    AppRuntimeConfig m_config;
    EngineDefaults m_defaults;
    DocPresentationContext_IF* m_current = nullptr;
    TextTool m_text;
};

/// The panel and the completion message, counted.
class CountingPanel : public SpellingPanel_IF {
public:
    bool isPanelVisible() const override { return true; }
    void showPanel() override {}
    void hidePanel() override {}
    void updateWithMisspelledWord(const std::string& found, const std::vector<std::string>&) override { word = found; }
    void spellingComplete() override { ++completions; }

    std::string word;
    int completions = 0;
};

/// The laid-out book in a window, optionally with one misspelt word in the middle of a page.
struct Book {
    explicit Book(int misspeltPage)
    {
        document = pw_book::makeBenchmarkBook(kBookPages);
        Flow& flow = pw_book::bookFlow(*document);
        flow.resetLayout();
        flow.relayout();
        auto buffer = std::make_unique<CairoScreenBufferRenderContext>(&host);
        auto canvas = std::make_unique<PWCairoCanvas>(*buffer);
        view = std::make_unique<BoundedView>(
            std::make_unique<CairoScreenView>(std::move(canvas), std::move(buffer), nullptr));
        if (!view->beginDrawing())
            throw std::runtime_error("no screen buffer");
        context = std::make_unique<DocPresentationContext>(*document, *view);
        context->rebuildView();
        context->initView();
        context->activate(PWPosition(kWidth / 2.0, kHeight / 2.0), 0);
        application->activatePC(*context);
        if (misspeltPage > 0) {
            // The word in the middle of the page's share of the story (500 words a page); the
            // text fills fewer pages than the book has, so it is laid out on an earlier one.
            const long word = static_cast<long>(misspeltPage - 1) * pw_book::kWordsPerPage + pw_book::kWordsPerPage / 2;
            long seen = 0;
            auto at = flow.begin();
            for (; at != flow.end() && seen < word; ++at) {
                const int32_t c = (*at)->getCodePoint();
                if (c == ' ' || c == ContentStreamItem_IF::kParagraphSeparator)
                    ++seen;
            }
            for (const char c : std::string("recieve "))
                at = std::next(flow.insertItem(at, std::make_unique<CodePointCSItem>(c, 0, 0)));
            flow.resetLayout();
            flow.relayout();
        }
    }
    ~Book()
    {
        application->deactivatePC();
        context.reset();
        view.reset();
    }

    /// The body page (from 1) the item is laid out on; 0 in overmatter.
    int64_t pageOf(Flow& flow, std::size_t index) const
    {
        FlowCursor cursor(&flow);
        cursor.setIterator(flow.iteratorAt(index));
        return pageOfSpread(cursor.isInOvermatter() ? nullptr : cursor.getSpread());
    }

    int64_t pageOfSpread(const Spread* spread) const
    {
        PageManager& body = document->getBodyPages();
        for (std::size_t i = 0; spread != nullptr && i < body.getPageCount(); ++i)
            if (body.getPage(static_cast<int64_t>(i)).spread == spread)
                return static_cast<int64_t>(i) + 1;
        return 0;
    }

    /// A caret at the story's start, and a checker that has seen no word yet.
    void startAgain()
    {
        Flow& flow = pw_book::bookFlow(*document);
        context->selection().setTextSelection(FlowCursor(&flow), false);
        document->spellCheckerTagAssigned = false;
        checker = std::make_unique<HunspellChecker>();
        if (!checker->setLanguage("en_US"))
            throw std::runtime_error("the US English dictionary is not installed");
        controller = std::make_unique<SpellController>(*checker, panel);
    }

    /// Lets every word the dictionary does not know pass but `kept`, as a user ignoring each in
    /// turn does: afterwards the check finds `kept` alone, or nothing.
    void ignoreEveryUnknownWordBut(const std::string& kept = {})
    {
        startAgain();
        for (int guard = 0; guard < 1000; ++guard) {
            panel.completions = 0;
            controller->checkSpelling(context.get(), true);
            if (panel.completions != 0)
                return;
            if (panel.word == kept) {
                // Found again after a whole round: nothing else is left.
                controller->checkSpelling(context.get(), true);
                if (panel.word == kept)
                    return;
            }
            controller->ignoreSpelling(context.get(), panel.word);
        }
        throw std::runtime_error("the book never came out clean");
    }

    /// The body page the selection starts on.
    int64_t selectedPage() const
    {
        const TextSelection* text = context->selection().getTextSelection();
        return pageOfSpread(text != nullptr ? text->getStart().getSpread() : nullptr);
    }

    bool started = (pw_bench::startBenchEngine(), true);
    PlatformTimerSeam::Scoped timers{makeIdleTimer};
    std::shared_ptr<OneWindowApplication> application = std::make_shared<OneWindowApplication>();
    ApplicationManagerSeam::Scoped installed{application};
    std::unique_ptr<Document> document;
    WindowHost host;
    std::unique_ptr<BoundedView> view;
    std::unique_ptr<DocPresentationContext> context;
    CountingPanel panel;
    std::unique_ptr<HunspellChecker> checker;
    std::unique_ptr<SpellController> controller;
};

void BM_CheckNextToTheEndOfACleanBook(benchmark::State& state)
{
    Book book(0);
    book.ignoreEveryUnknownWordBut();
    const auto ignored = book.document->getIgnoredWords().size();
    for (auto _ : state) {
        state.PauseTiming();
        book.startAgain();
        book.panel.completions = 0;
        state.ResumeTiming();
        const bool found = book.controller->checkSpelling(book.context.get(), true);
        if (found || book.panel.completions != 1) {
            state.SkipWithError("the check stopped before the end");
            break;
        }
    }
    state.counters["ignored_words"] = static_cast<double>(ignored);
}

void BM_CheckNextToAMisspeltWordOnPage150(benchmark::State& state)
{
    Book book(kMisspeltPage);
    book.ignoreEveryUnknownWordBut("recieve");
    int64_t page = -1;
    for (auto _ : state) {
        state.PauseTiming();
        book.startAgain();
        state.ResumeTiming();
        const bool found = book.controller->checkSpelling(book.context.get(), true);
        state.PauseTiming();
        if (!found || book.panel.word != "recieve") {
            state.SkipWithError(("stopped at \"" + book.panel.word + "\" instead").c_str());
            break;
        }
        page = book.selectedPage();
        state.ResumeTiming();
    }
    state.counters["page"] = static_cast<double>(page);
    state.counters["text_pages"] = static_cast<double>(book.pageOf(pw_book::bookFlow(*book.document),
                                                                   pw_book::bookFlow(*book.document).size() - 1));
}

} // namespace

BENCHMARK(BM_CheckNextToTheEndOfACleanBook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckNextToAMisspeltWordOnPage150)->Unit(benchmark::kMillisecond)->Iterations(3);
