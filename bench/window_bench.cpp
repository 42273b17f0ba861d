// The document window on the 200-page benchmark book (1,000 graphics) in a 1280 × 1024 window
// on the offscreen platform: opening the file to the first painted page, one frame of scrolling
// by a screen, and the first complete frame after a zoom change to 100 %. Goals: 1.5 s, 16 ms
// and 50 ms. (bench/window_timing.py measures the real program under Xvfb, with its memory.)
#include "bench_book.h"
#include "bench_engine.h"

#include "ui/services/DocumentProxy.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"

#include "application/q7_application_manager.h"
#include "application/q7_document_opening.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/startup/q7_engine_startup.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace Q7_NS;

namespace {

constexpr int kPages = 200;
constexpr int kGraphics = 1000;
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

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
        startEngine(options);
        path = folder.filePath("book.xml");
        pw_bench::saveBenchmarkBook(path.toStdString(), kPages, kGraphics);
    }

    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }

    /// The book opened as the program opens it, in a shown window, painted once.
    std::unique_ptr<DocWindowController> openWindow()
    {
        DocumentOpening refused;
        std::unique_ptr<DocumentProxy> proxy = DocumentProxy::open(path, manager, refused);
        if (!proxy)
            throw std::runtime_error("the book did not open");
        auto window = std::make_unique<DocWindowController>(std::move(proxy));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(kWidth, kHeight);
        window->show();
        paint(*window->organiser().docViewHolder());
        return window;
    }

    /// One paint of the view, as the window system asks for it (an offscreen window is never
    /// exposed, so the paint goes to an image of the view's size).
    void paint(DocViewHolder& view)
    {
        if (frame.size() != view.size())
            frame = QImage(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&frame);
    }

    QImage frame;

    std::unique_ptr<QApplication> application;
    QTemporaryDir folder;
    QString path;
    ApplicationManagerImpl manager;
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
    DocViewHolder& view = *window->organiser().docViewHolder();
    context.setZoom(100.0);
    fixture.paint(view);
    bool down = true;
    int frames = 0;
    for (auto _ : state) {
        // Down the page and back, a screen at a time, so that every frame shows something new.
        context.scrollPage(DocPresentationContext::kVertical, down);
        context.performRedraw();
        fixture.paint(view);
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
    DocViewHolder& view = *window->organiser().docViewHolder();
    for (auto _ : state) {
        state.PauseTiming();
        context.setZoom(50.0);
        fixture.paint(view);
        state.ResumeTiming();
        context.setZoom(100.0);
        context.performRedraw();
        fixture.paint(view);
    }
}
BENCHMARK(BM_ZoomChangeTo100FirstFrame)->Unit(benchmark::kMillisecond);

} // namespace
