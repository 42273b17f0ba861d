// The document window on the 200-page benchmark book (1,000 graphics) in a 1280 × 1024 window,
// shown and painted as the window system paints it: through the window's backing store, only
// the regions the window asked for (the offscreen platform by default; QT_QPA_PLATFORM=xcb
// under a virtual X server paints and flushes to X). Opening the file to the first painted
// page, one frame of scrolling by a screen, the first complete frame after a zoom change to
// 100 %, and the wheel: notches spun back to back (each from the event to the repaired screen,
// processor time) and notches turned one at a time with a pause after each (from the event to
// the repaired screen, and the processor time of the notch and of all it set going before the
// next one, less that of a pause alone: goal 3 ms, with no paint of the whole view and only the
// strip that came into view painted). Goals: 1.5 s, 16 ms, 50 ms; run with QT_SCALE_FACTOR=2 a
// wheel notch's frame stays under 16 ms. (bench/window_timing.py measures the real program
// under Xvfb, wheel notches and memory included.)
// Edits in the long story, from the key event to the repaired screen, each followed by the
// layout slices the window runs in its idle time (their count, the longest, the time until the
// story is settled): a letter, Return at page 1 (goal: within 5 ms of the letter) and at page
// 100, and a key that wraps its line at page 1 (goal 16 ms each), pasting 10,000 words at page 1
// (100 ms), and one drag step of a graphic over wrapped two-column text at page 1 (16 ms; on a
// 4-page book, 4 ms).
// Saves, with the window's loop turning as it does for a user, a timer due every millisecond
// noting the longest time the window could not answer: Ctrl+S on a settled book (goal: 8 ms at
// 200 pages, 40 ms at 2,000), Ctrl+S 0.1 s after a Return at page 1 (the same goal; the same
// Returns without a save beside it, and the memory each leaves), and a letter typed every 0.1 s
// at page 1 with an autosave every second (from the key's due time to the repaired screen: p90
// within 16 ms, the longest within 50 ms; the same typing without autosaves beside it).
// `--pages=N` takes a book of N pages (five graphics a page) instead of 200, for the growth
// table's edit-to-screen rows and the saves of the long book.
#include "bench_book.h"
#include "bench_engine.h"
#include "process_memory.h"

#include "ui/documents/DocumentProxy.h"
#include "ui/documents/SaveJob.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/WindowCommands.h"
#include "ui/window/WindowLayoutSlices.h"

#include "book/pw_book.h"
#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/selection/q7_selection_manager.h"

#include "application/q7_application_manager.h"
#include "application/q7_document_opening.h"
#include "application/q7_process_managers.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/startup/q7_engine_startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <time.h>

using namespace Q7_NS;

namespace {

// The book's length, from `--pages=N`; five graphics a page, as in the 200-page book.
int gPages = 200;
constexpr int kGraphicsPerPage = 5;
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
// The book of the drag step's second figure.
constexpr int kShortPages = 4;

struct Fixture {
    Fixture()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "window_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        qputenv("XDG_DATA_HOME", folder.path().toUtf8());
        // The benchmarks' fixed screen, with the desktop's timers (the document object's
        // autosave runs on one).
        DesktopServices desktop;
        desktop.timers = &PlatformTimerAdapter::create;
        EngineOptions options = platformEngineOptions(desktop);
        options.screenResolution = std::make_shared<pw_bench::FixedScreen>();
        options.applicationManager = manager;
        startEngine(options);
        // The program's tools and commands, as its start-up registers them, for the edits.
        manager->adoptEngineRegistries();
        path = folder.filePath("book.xml");
        pw_bench::saveBenchmarkBook(path.toStdString(), gPages, gPages * kGraphicsPerPage);
        shortBook = folder.filePath("book-4.xml");
        pw_bench::saveBenchmarkBook(shortBook.toStdString(), kShortPages, kShortPages * kGraphicsPerPage);
    }

    static Fixture& instance()
    {
        std::unique_ptr<Fixture>& fixture = held();
        if (!fixture)
            fixture = std::make_unique<Fixture>();
        return *fixture;
    }

    /// Ends the fixture, and with it the application, while Qt's own statics still stand: left
    /// to the statics' destruction at exit, the application would outlive some of them.
    static void release() { held().reset(); }

    /// A copy of the book of its own for a benchmark that saves, so that what it saves (its
    /// edits) never reaches the book the others open.
    QString bookCopy(const QString& name)
    {
        const QString copy = folder.filePath(name + ".xml");
        QFile::remove(copy);
        if (!QFile::copy(path, copy))
            throw std::runtime_error("the book could not be copied");
        return copy;
    }

    /// The book opened as the program opens it, in a shown window, painted once.
    std::unique_ptr<DocWindowController> openWindow(const QString& book = {})
    {
        DocumentOpening refused;
        std::unique_ptr<DocumentProxy> proxy = DocumentProxy::open(book.isEmpty() ? path : book, *manager, refused);
        if (!proxy)
            throw std::runtime_error("the book did not open");
        auto window = std::make_unique<DocWindowController>(std::move(proxy));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(kWidth, kHeight);
        window->show();
        waitForExposure(*window);
        repairScreen();
        return window;
    }

    /// What the window asked to have repainted, delivered as the event loop delivers it: the
    /// update request Qt posts paints the widgets' dirty regions into the backing store and
    /// flushes them to the screen. Nothing is painted where nothing was asked for.
    static void repairScreen() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

    std::unique_ptr<QApplication> application;
    QTemporaryDir folder;
    QString path;
    QString shortBook;
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();

private:
    /// Paints reach a window's backing store only once the window system shows it.
    static void waitForExposure(QWidget& window)
    {
        QElapsedTimer waited;
        waited.start();
        while (!(window.windowHandle() && window.windowHandle()->isExposed())) {
            if (waited.elapsed() > 10000)
                throw std::runtime_error("the window was never shown");
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    static std::unique_ptr<Fixture>& held()
    {
        static std::unique_ptr<Fixture> fixture;
        return fixture;
    }
};

void BM_OpenBookToFirstPaintedPage(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    for (auto _ : state) {
        std::unique_ptr<DocWindowController> window = fixture.openWindow();
        benchmark::DoNotOptimize(window.get());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBookToFirstPaintedPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollOneScreenFrame(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    std::unique_ptr<DocWindowController> window = fixture.openWindow();
    DocPresentationContext& context = *window->getDocPresentationContext();
    context.setZoom(100.0);
    context.performRedraw();
    fixture.repairScreen();
    bool down = true;
    int frames = 0;
    for (auto _ : state) {
        // Down the page and back, a screen at a time, so that every frame shows something new.
        context.scrollPage(DocPresentationContext::kVertical, down);
        context.performRedraw();
        fixture.repairScreen();
        if (++frames % 4 == 0)
            down = !down;
    }
}
BENCHMARK(BM_ScrollOneScreenFrame)->Unit(benchmark::kMillisecond);

void BM_ZoomChangeTo100FirstFrame(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    std::unique_ptr<DocWindowController> window = fixture.openWindow();
    DocPresentationContext& context = *window->getDocPresentationContext();
    for (auto _ : state) {
        state.PauseTiming();
        context.setZoom(50.0);
        context.performRedraw();
        fixture.repairScreen();
        state.ResumeTiming();
        context.setZoom(100.0);
        context.performRedraw();
        fixture.repairScreen();
    }
}
BENCHMARK(BM_ZoomChangeTo100FirstFrame)->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/// The processor time of the whole program (every thread) so far.
double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// The event loop runs for the time given, as between two of a user's inputs: timers fire and
/// posted events and the window system's events are delivered.
void idleFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

/// The paint events a widget gets, their regions kept to be looked at after the timing.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget& widget) : m_widget(widget) { widget.installEventFilter(this); }
    ~PaintWatch() override { m_widget.removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    std::size_t paints() const { return m_regions.size(); }
    /// The paints that covered the whole widget.
    int whole() const
    {
        return static_cast<int>(std::count_if(m_regions.begin(), m_regions.end(), [this](const QRegion& region) {
            return (QRegion(m_widget.rect()) - region).isEmpty();
        }));
    }
    /// The rows the paints covered from edge to edge, added up.
    long rows() const
    {
        long rows = 0;
        for (const QRegion& region : m_regions)
            for (int y = 0; y < m_widget.height(); ++y)
                rows += (QRegion(0, y, m_widget.width(), 1) - region).isEmpty() ? 1 : 0;
        return rows;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_widget && event->type() == QEvent::Paint)
            m_regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }

private:
    QWidget& m_widget;
    std::vector<QRegion> m_regions;
};

/// The book's window at 100 %, half-way down the book, laid out whole and painted, with the
/// wheel turned over the middle of its view.
struct WheelWindow {
    explicit WheelWindow(Fixture& fixture)
        : window(fixture.openWindow())
        , context(*window->getDocPresentationContext())
        , view(*window->organiser().docViewHolder())
        , organiser(window->organiser())
    {
        // Notches are timed over a settled story, as the open's slices leave it a moment later.
        Flow::finishAllPendingLayout();
        context.setZoom(100.0);
        const double middle = 0.5;
        context.scrollToFraction(DocPresentationContext::kVertical, &middle);
        context.performRedraw();
        Fixture::repairScreen();
    }

    /// Down and back, twenty notches each way, so that every notch shows something new.
    void notch()
    {
        const int direction = (notches++ / 20) % 2 == 0 ? -120 : 120;
        const QPointF centre = organiser.rect().center();
        // The view under the pointer leaves the wheel to the organiser around it.
        QWheelEvent event(centre, organiser.mapToGlobal(centre), QPoint(), QPoint(0, direction), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&organiser, &event);
    }

    void report(benchmark::State& state, const PaintWatch& watch) const
    {
        const double count = std::max(notches, 1);
        state.counters["scale"] = view.devicePixelRatioF();
        state.counters["whole_view_paints_per_notch"] = watch.whole() / count;
        state.counters["paints_per_notch"] = static_cast<double>(watch.paints()) / count;
        state.counters["painted_rows_per_notch"] = static_cast<double>(watch.rows()) / count;
    }

    std::unique_ptr<DocWindowController> window;
    DocPresentationContext& context;
    DocViewHolder& view;
    DocViewOrganiser& organiser;
    int notches = 0;
};

/// A wheel spun: notches back to back, each from the event to the repaired screen.
void BM_WheelNotchFrame(benchmark::State& state)
{
    WheelWindow wheel(Fixture::instance());
    PaintWatch watch(wheel.view);
    for (auto _ : state) {
        wheel.notch();
        Fixture::repairScreen();
    }
    wheel.report(state, watch);
}
BENCHMARK(BM_WheelNotchFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

/// A wheel turned notch by notch: the time is from the event to the repaired screen; the
/// processor time (`cpu_ms_per_notch`, goal 3 ms) is that of the notch and of everything it set
/// going in the pause after it (a gesture's end, timers, deferred paints), less that of the same
/// pause without a notch, measured between the notches.
void BM_WheelNotchAtRest(benchmark::State& state)
{
    // Longer than any delay a notch may start (a wheel gesture ends 50 ms after its last event).
    constexpr int kPauseMilliseconds = 150;
    WheelWindow wheel(Fixture::instance());
    idleFor(kPauseMilliseconds);
    PaintWatch watch(wheel.view);
    double withNotch = 0.0;
    double pauseAlone = 0.0;
    for (auto _ : state) {
        const double idle = processSeconds();
        idleFor(kPauseMilliseconds);
        pauseAlone += processSeconds() - idle;
        const double cpu = processSeconds();
        const Clock::time_point start = Clock::now();
        wheel.notch();
        Fixture::repairScreen();
        state.SetIterationTime(secondsSince(start));
        idleFor(kPauseMilliseconds);
        withNotch += processSeconds() - cpu;
    }
    wheel.report(state, watch);
    const double count = std::max(wheel.notches, 1);
    state.counters["cpu_ms_per_notch"] = 1000.0 * (withNotch - pauseAlone) / count;
    state.counters["cpu_ms_pause_alone"] = 1000.0 * pauseAlone / count;
}
BENCHMARK(BM_WheelNotchAtRest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

/// The layout slices after an edit, as the window runs them in its idle time.
struct Slices {
    int count = 0;
    double longest = 0.0;
    double total = 0.0;

    void settle(DocWindowController& window, Fixture& fixture)
    {
        const Clock::time_point start = Clock::now();
        for (;;) {
            const Clock::time_point slice = Clock::now();
            const bool more = window.layoutSlices()->runSlice();
            fixture.repairScreen();
            longest = std::max(longest, secondsSince(slice));
            ++count;
            if (!more)
                break;
        }
        total += secondsSince(start);
    }

    void report(benchmark::State& state, int runs) const
    {
        state.counters["slices"] = static_cast<double>(count) / runs;
        state.counters["longest_slice_ms"] = 1000.0 * longest;
        state.counters["settled_ms"] = 1000.0 * total / runs;
    }
};

/// The layout the open left for later: the window's idle slices after the first paint, until
/// the whole story is laid out.
void BM_OpenBookSlicesSettle(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    Slices slices;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DocWindowController> window = fixture.openWindow();
        state.ResumeTiming();
        slices.settle(*window, fixture);
        ++runs;
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    slices.report(state, std::max(runs, 1));
}
BENCHMARK(BM_OpenBookSlicesSettle)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A window on the book with the text tool, the caret put by a click at (x, y) mm on the page.
struct EditWindow {
    EditWindow(Fixture& fixture, int64_t pageIndex, double x, double y, const QString& book = {})
        : fixture(fixture)
        , window(fixture.openWindow(book))
        , context(*window->getDocPresentationContext())
        , view(*window->organiser().docViewHolder())
        , document(*context.getDocument())
        , page(pageIndex)
    {
        // The window is the one worked in, as a click on it makes it.
        window->activateWindow();
        context.activate(PWPosition(kWidth / 2.0, kHeight / 2.0), 0);
        // Edits are timed on a settled story, as the open's slices leave it a moment later.
        Flow::finishAllPendingLayout();
        context.setZoom(100.0);
        context.gotoPage(page, kShowAtCurrentZoom);
        context.performRedraw();
        fixture.repairScreen();
        context.setTool(kTextToolId);
        click(x, y);
        if (!context.selection().getTextCursor())
            throw std::runtime_error("the click placed no caret");
        fixture.repairScreen();
    }

    PWPosition onPage(double x, double y)
    {
        const PWPosition at = document.getBodyPages().getPage(static_cast<std::size_t>(page)).position;
        return view.getQ7View().worldToDevice(context.getSpreadLocation().position + at + PWPosition(x, y));
    }

    void click(double x, double y)
    {
        const PWPosition point = onPage(x, y);
        context.mouseDown(point, 0, 1);
        context.mouseUp(point, 0, 1);
    }

    /// The key as the window system hands it to the view, to the repaired screen: what the
    /// key itself asked to have painted, painted as the event loop paints it.
    double key(int code, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        const std::size_t paints = watch.paints();
        const Clock::time_point start = Clock::now();
        QApplication::sendEvent(&view, &press);
        fixture.repairScreen();
        const double seconds = secondsSince(start);
        if (watch.paints() == paints)
            throw std::runtime_error("the key repaired nothing on the screen");
        QApplication::sendEvent(&view, &release);
        return seconds;
    }

    /// What the undo (or the setting up) left for later, laid out at once and shown: the next
    /// edit starts from a story as settled as the slices leave it, without the paint after each
    /// slice that nothing reports (on a long book those paints took most of the run).
    void settleUnmeasured()
    {
        Flow::finishAllPendingLayout();
        context.requestRedraw(RA_FullModelRedraw);
        context.performRedraw();
        fixture.repairScreen();
        if (window->layoutSlices()->runSlice())
            throw std::runtime_error("layout was still pending after the story was settled");
    }

    void undo(int steps)
    {
        for (int i = 0; i < steps; ++i)
            document.undo();
        context.performRedraw();
        fixture.repairScreen();
    }

    Fixture& fixture;
    std::unique_ptr<DocWindowController> window;
    DocPresentationContext& context;
    DocViewHolder& view;
    Document& document;
    int64_t page;
    PaintWatch watch{view};
};

/// One key typed at the caret put at (60, 150) mm on the page, then undone out of the timing.
void typedKey(benchmark::State& state, int64_t page, int code, const QString& text)
{
    if (page >= gPages) {
        state.SkipWithError("the book is shorter");
        return;
    }
    EditWindow edit(Fixture::instance(), page, 60.0, 150.0);
    Flow& flow = pw_book::bookFlow(edit.document);
    Slices slices;
    int runs = 0;
    int pending = 0;
    for (auto _ : state) {
        const std::size_t size = flow.size();
        state.SetIterationTime(edit.key(code, text));
        if (flow.size() != size + 1)
            throw std::runtime_error("the key typed nothing");
        pending += flow.layoutPending() ? 1 : 0;
        slices.settle(*edit.window, edit.fixture);
        edit.undo(1);
        edit.settleUnmeasured();
        ++runs;
    }
    slices.report(state, runs);
    state.counters["pending_after_key"] = static_cast<double>(pending) / runs;
}

/// The key Return is weighed against: a letter at the same caret.
void BM_LetterAtPage1(benchmark::State& state) { typedKey(state, 0, Qt::Key_M, QStringLiteral("m")); }
BENCHMARK(BM_LetterAtPage1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReturnAtPage1(benchmark::State& state) { typedKey(state, 0, Qt::Key_Return, QStringLiteral("\r")); }
BENCHMARK(BM_ReturnAtPage1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReturnAtPage100(benchmark::State& state) { typedKey(state, 99, Qt::Key_Return, QStringLiteral("\r")); }
BENCHMARK(BM_ReturnAtPage100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

/// Letters typed into a word at page 1 until one wraps the line and moves the rest of the
/// story on: that key is timed.
void BM_LineWrappingKeyAtPage1(benchmark::State& state)
{
    EditWindow edit(Fixture::instance(), 0, 60.0, 150.0);
    Flow& flow = pw_book::bookFlow(edit.document);
    Slices slices;
    int runs = 0;
    int keys = 0;
    for (auto _ : state) {
        double wrapping = -1.0;
        int typed = 0;
        while (wrapping < 0.0 && typed < 80) {
            const double seconds = edit.key(Qt::Key_M, QStringLiteral("m"));
            ++typed;
            if (flow.layoutPending())
                wrapping = seconds;
        }
        if (wrapping < 0.0)
            throw std::runtime_error("no key wrapped its line");
        state.SetIterationTime(wrapping);
        keys += typed;
        slices.settle(*edit.window, edit.fixture);
        edit.undo(typed);
        edit.settleUnmeasured();
        ++runs;
    }
    slices.report(state, runs);
    state.counters["keys_to_wrap"] = static_cast<double>(keys) / runs;
}
BENCHMARK(BM_LineWrappingKeyAtPage1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

/// 10,000 words of plain text in paragraphs pasted at the caret at page 1, through the paste
/// command the window's Edit > Paste runs.
void BM_Paste10000WordsAtPage1(benchmark::State& state)
{
    EditWindow edit(Fixture::instance(), 0, 60.0, 150.0);
    Flow& flow = pw_book::bookFlow(edit.document);
    ContentStream words;
    const int32_t mark = (*std::prev(flow.end()))->styleIndex();
    std::string paragraph;
    for (const char c : pw_book::generateText(20, 7) + "\n") {
        if (c != '\n') {
            paragraph += c;
            continue;
        }
        appendTextRunItems(words, decodeUTF8(paragraph), {});
        words.appendParagraphSeparator(mark);
        paragraph.clear();
    }
    Slices slices;
    int runs = 0;
    for (auto _ : state) {
        const std::size_t size = flow.size();
        const Clock::time_point start = Clock::now();
        edit.document.executeCommand(
            std::make_unique<DocCMD_InsertText>(edit.context.getCaretTextRange(), words.begin(), words.end(), false));
        edit.context.performRedraw();
        edit.fixture.repairScreen();
        state.SetIterationTime(secondsSince(start));
        if (flow.size() != size + words.size())
            throw std::runtime_error("the paste added " + std::to_string(flow.size() - size) + " items");
        slices.settle(*edit.window, edit.fixture);
        edit.undo(1);
        edit.settleUnmeasured();
        ++runs;
    }
    slices.report(state, runs);
    state.counters["items"] = static_cast<double>(words.size());
}
BENCHMARK(BM_Paste10000WordsAtPage1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

/// The pointer tool drags a graphic, its text wrap on, back and forth over the two-column text
/// of page 1: each step from the mouse event to the repaired frame.
void dragStepOverWrappedText(benchmark::State& state, const QString& book)
{
    EditWindow edit(Fixture::instance(), 0, 60.0, 150.0, book);
    PageManager& pages = edit.document.getBodyPages();
    const PWPosition page = pages.getPage(0).position;
    auto shape = std::make_unique<GenericShape>(PWPathDef(PWBounds(30.0, 20.0)), false);
    std::unique_ptr<DEGraphic> made = makeDefaultShapeDE(std::move(shape));
    GraphicStyle style = made->getGraphicStyle();
    style.has_fill = true;
    made->setGraphicStyle(style);
    made->setLocation(PWLocation(page + PWPosition(50.0, 200.0), PWOrientation(0.0)));
    DEGraphic& graphic = *made;
    pages.getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(made));
    edit.document.executeCommand(std::make_unique<DocCMD_ModifyGraphics<GraphicOp_SetRunaroundEnabled>>(
        GraphicsRef(pages, 0, {&graphic}), true));
    edit.settleUnmeasured();

    edit.context.setTool(kPointerToolId);
    const PWPosition grip = edit.onPage(65.0, 210.0);
    edit.context.mouseDown(grip, 0, 1);
    for (int i = 0; i < 4; ++i)
        edit.context.mouseDragged(grip, PWPosition(), 0);
    edit.context.performRedraw();
    edit.fixture.repairScreen();
    const PWPosition points[] = {edit.onPage(70.0, 200.0), edit.onPage(60.0, 212.0)};
    std::size_t i = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        edit.context.mouseDragged(points[i++ % 2], PWPosition(), 0);
        edit.context.performRedraw();
        edit.fixture.repairScreen();
        state.SetIterationTime(secondsSince(start));
    }
    state.counters["pending_after_step"] = pw_book::bookFlow(edit.document).layoutPending() ? 1.0 : 0.0;
    edit.context.mouseUp(points[i % 2], 0, 1);
    Slices slices;
    slices.settle(*edit.window, edit.fixture);
    slices.report(state, 1);
}
void BM_DragStepOverWrappedTextOfTheBook(benchmark::State& state) { dragStepOverWrappedText(state, {}); }
BENCHMARK(BM_DragStepOverWrappedTextOfTheBook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DragStepOverWrappedTextOf4PageBook(benchmark::State& state)
{
    dragStepOverWrappedText(state, Fixture::instance().shortBook);
}
BENCHMARK(BM_DragStepOverWrappedTextOf4PageBook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// ---- Saves ----

/// The window's thread as a user meets it: a timer due every millisecond notes when each of its
/// turns comes, and the longest time between two is the longest a key or a paint waited.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    }

    void start()
    {
        m_longest = 0.0;
        m_last = Clock::now();
        m_timer.start();
    }
    /// The longest time between two turns since start(), the time up to now included.
    double stop()
    {
        tick();
        m_timer.stop();
        return m_longest;
    }

private:
    void tick()
    {
        const Clock::time_point now = Clock::now();
        m_longest = std::max(m_longest, std::chrono::duration<double>(now - m_last).count());
        m_last = now;
    }

    QTimer m_timer;
    Clock::time_point m_last;
    double m_longest = 0.0;
};

/// What a benchmark's run did to the process's memory: how much more is resident at its end
/// than at its start, and how far above the start its peak went.
struct MemoryGrowth {
    MemoryGrowth() : before(pw_bench::statusKilobytes("VmRSS")) { pw_bench::resetPeakResidentMemory(); }

    void report(benchmark::State& state) const
    {
        using pw_bench::statusKilobytes;
        state.counters["rss_growth_MB"] = static_cast<double>(statusKilobytes("VmRSS") - before) / 1024.0;
        state.counters["peak_growth_MB"] = static_cast<double>(statusKilobytes("VmHWM") - before) / 1024.0;
    }

    long before;
};

/// Ctrl+S in the window as its Save command runs it, the window's loop turning until the file
/// is in place, then for `after` milliseconds more: the longest stall from the key on.
double saveWatched(DocWindowController& window, int after = 0)
{
    StallWatch watch;
    QEventLoop loop;
    bool ended = false;
    bool written = false;
    watch.start();
    window.commands().save(QString(), [&](bool saved) {
        ended = true;
        written = saved;
        loop.quit();
    });
    if (!ended)
        loop.exec();
    if (after > 0)
        idleFor(after);
    const double longest = watch.stop();
    if (!written)
        throw std::runtime_error("the save failed");
    return longest;
}

/// Ctrl+S on the book laid out whole and shown, nothing else under way.
void BM_SaveStallIdle(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    std::unique_ptr<DocWindowController> window = fixture.openWindow(fixture.bookCopy("idle-save"));
    Flow::finishAllPendingLayout();
    window->getDocPresentationContext()->performRedraw();
    Fixture::repairScreen();
    idleFor(50);
    const Clock::time_point start = Clock::now();
    int runs = 0;
    for (auto _ : state) {
        state.SetIterationTime(saveWatched(*window));
        ++runs;
    }
    state.counters["save_to_file_in_place_ms"] = 1000.0 * secondsSince(start) / std::max(runs, 1);
}
BENCHMARK(BM_SaveStallIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

/// The window after a Return at page 1: 0.1 s of its loop (the layout slices run), then Ctrl+S
/// when `save`; the longest stall from then on for 0.3 s, or until the save has ended and 0.3 s
/// after. The story is then left to the slices before the next Return, none undone, as a user
/// types on: the memory figures are those of the whole run.
void returnThenSave(benchmark::State& state, bool save)
{
    constexpr int kBeforeSaveMs = 100;
    constexpr int kWatchedAfterMs = 300;
    Fixture& fixture = Fixture::instance();
    EditWindow edit(fixture, 0, 60.0, 150.0, fixture.bookCopy(save ? "return-save" : "return-only"));
    idleFor(50);
    const MemoryGrowth memory;
    Slices slices;
    int runs = 0;
    int pending = 0;
    for (auto _ : state) {
        edit.key(Qt::Key_Return, QStringLiteral("\r"));
        idleFor(kBeforeSaveMs);
        pending += pw_book::bookFlow(edit.document).layoutPending() ? 1 : 0;
        if (save) {
            state.SetIterationTime(saveWatched(*edit.window, kWatchedAfterMs));
        } else {
            StallWatch watch;
            watch.start();
            idleFor(kWatchedAfterMs);
            state.SetIterationTime(watch.stop());
        }
        slices.settle(*edit.window, edit.fixture);
        ++runs;
    }
    slices.report(state, std::max(runs, 1));
    memory.report(state);
    state.counters["pending_at_save"] = static_cast<double>(pending) / std::max(runs, 1);
}

void BM_SaveStallAfterReturn(benchmark::State& state) { returnThenSave(state, true); }
BENCHMARK(BM_SaveStallAfterReturn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReturnWithoutSave(benchmark::State& state) { returnThenSave(state, false); }
BENCHMARK(BM_ReturnWithoutSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

/// A letter (or a space) typed every 0.1 s at page 1, each from the moment it is due to the
/// repaired screen: a key that falls due while the window is busy waits, as a user's would.
/// With `autosave`, the document autosaves every second meanwhile. One iteration a key.
void steadyTyping(benchmark::State& state, bool autosave)
{
    constexpr auto kKeyEvery = std::chrono::milliseconds(100);
    const QString text = QStringLiteral("the quick brown fox jumps over a lazy dog ");
    Fixture& fixture = Fixture::instance();
    EditWindow edit(fixture, 0, 60.0, 150.0, fixture.bookCopy(autosave ? "typing-autosave" : "typing"));
    DocumentProxy& proxy = *edit.window->proxy();
    int autosaves = 0;
    QObject::connect(&proxy.autosaves(), &DocumentAutosave::commitStarted, &proxy, [&autosaves] { ++autosaves; });
    if (autosave)
        proxy.setAutosaveInterval(1.0);
    const MemoryGrowth memory;
    std::vector<double> latencies;
    Clock::time_point due = Clock::now() + kKeyEvery;
    for (auto _ : state) {
        // The loop turns until the key is due; whatever holds it then holds the key too.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
        if (wait.count() > 0) {
            QEventLoop loop;
            QTimer::singleShot(static_cast<int>(wait.count()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
            loop.exec();
        }
        while (Clock::now() < due)
            QCoreApplication::processEvents();
        const QString letter = text.mid(static_cast<int>(latencies.size() % static_cast<std::size_t>(text.size())), 1);
        const int code = letter == QStringLiteral(" ") ? Qt::Key_Space : Qt::Key_A + (letter[0].unicode() - 'a');
        edit.key(code, letter);
        const double latency = secondsSince(due);
        latencies.push_back(latency);
        state.SetIterationTime(latency);
        due += kKeyEvery;
    }
    proxy.setAutosaveInterval(0.0);
    memory.report(state);
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["p90_ms"] = 1000.0 * latencies[latencies.size() * 9 / 10];
        state.counters["max_ms"] = 1000.0 * latencies.back();
    }
    state.counters["autosaves"] = autosaves;
}

void BM_TypingWithAutosaveEverySecond(benchmark::State& state) { steadyTyping(state, true); }
BENCHMARK(BM_TypingWithAutosaveEverySecond)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_TypingWithoutAutosave(benchmark::State& state) { steadyTyping(state, false); }
BENCHMARK(BM_TypingWithoutAutosave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    // `--pages=N` is the book's, the rest Google Benchmark's.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i > 0 && argument.rfind("--pages=", 0) == 0) {
            const std::string count = argument.substr(8);
            int pages = 0;
            const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), pages);
            if (error != std::errc() || end != count.data() + count.size() || pages < kShortPages || pages > 10000) {
                std::fprintf(stderr, "window_bench: --pages takes a page count from %d to 10000\n", kShortPages);
                return 1;
            }
            gPages = pages;
            continue;
        }
        arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    // The copy and drag managers belong to this run, as they do to the program's.
    const Q7_NS::ProcessManagers managers;
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    benchmark::AddCustomContext("pages", std::to_string(gPages));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Fixture::release();
    return 0;
}
