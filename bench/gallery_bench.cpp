// The spread gallery opened beside a document window on the 200-page benchmark book (1,000
// graphics), on the offscreen platform, as the program opens it: the time from the show to the
// first screenful of finished thumbnails (goal 150 ms) and to all 200 (goal 2 s, drawn in the
// background), every event the main thread handles meanwhile timed (goal: none over 16 ms),
// and the memory of the 200 thumbnails. The last benchmark shows what the machine alone does to
// slices of the same length, to read the slice figures by. PW_BENCH_SHOW_LONG_EVENTS=1 names
// each event over 16 ms and its receiver.
#include "bench_book.h"
#include "bench_engine.h"

#include "ui/palettes/QCDocumentImageCache.h"
#include "ui/palettes/QCHUDSpreadGallery.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/window/DocWindowController.h"

#include "application/q7_application_manager.h"
#include "application/q7_document_opening.h"
#include "application/q7_process_managers.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/startup/q7_engine_startup.h"
#include "integration/images/q7_image_cache.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <memory>
#include <set>
#include <stdexcept>

using namespace Q7_NS;

namespace {

constexpr int kPages = 200;
constexpr int kGraphics = 1000;
constexpr double kSliceGoalMs = 16.0;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Times every event the main thread dispatches (outermost only): each is a slice of work that
/// holds the event loop.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ != 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const Clock::time_point start = Clock::now();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        if (timing) {
            const double ms = millisecondsSince(start);
            longest = std::max(longest, ms);
            over += ms > kSliceGoalMs ? 1 : 0;
            ++events;
            if (ms > kSliceGoalMs && qEnvironmentVariableIsSet("PW_BENCH_SHOW_LONG_EVENTS"))
                std::fprintf(stderr, "%.1f ms: event %d to %s %s\n", ms, int(event->type()),
                             receiver->metaObject()->className(), qPrintable(receiver->objectName()));
        }
        return handled;
    }

    void resetTimes()
    {
        longest = 0.0;
        over = 0;
        events = 0;
    }

    bool timing = false;
    double longest = 0.0;
    int over = 0;
    int events = 0;

private:
    int m_depth = 0;
};

/// The resident memory of the process in kilobytes, 0 where it cannot be read.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return 0;
}

struct Fixture {
    Fixture()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "gallery_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<TimedApplication>(argc, argv);
        qputenv("XDG_DATA_HOME", folder.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
        DesktopServices desktop;
        desktop.timers = &PlatformTimerAdapter::create;
        EngineOptions options = platformEngineOptions(desktop);
        options.screenResolution = std::make_shared<pw_bench::FixedScreen>();
        // The program's application manager, which the gallery follows.
        options.applicationManager = manager;
        startEngine(options);
        const QString path = folder.filePath("book.xml");
        pw_bench::saveBenchmarkBook(path.toStdString(), kPages, kGraphics);
        DocumentOpening refused;
        std::unique_ptr<DocumentProxy> proxy = DocumentProxy::open(path, *manager, refused);
        if (!proxy)
            throw std::runtime_error("the book did not open");
        window = std::make_unique<DocWindowController>(std::move(proxy));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(980, 1024);
        window->show();
        window->activateWindow();
        QCoreApplication::processEvents();
        // The gallery follows the program's current context: the window's, as when it is the
        // one worked in.
        ApplicationManager_IF* program = applicationManager();
        if (program == nullptr)
            throw std::runtime_error("no application manager installed");
        if (program->getCurrentPC() == nullptr)
            program->activatePC(*window->getDocPresentationContext());
    }

    static Fixture& instance()
    {
        std::unique_ptr<Fixture>& fixture = held();
        if (!fixture)
            fixture = std::make_unique<Fixture>();
        return *fixture;
    }

    /// Ends the fixture, its window and the application while Qt's own statics still stand:
    /// left to the statics' destruction at exit, the window would outlive some of them.
    static void release() { held().reset(); }

    std::unique_ptr<TimedApplication> application;
    QTemporaryDir folder;
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    std::unique_ptr<DocWindowController> window;

private:
    static std::unique_ptr<Fixture>& held()
    {
        static std::unique_ptr<Fixture> fixture;
        return fixture;
    }
};

/// The rows of the browser that show in its viewport.
std::set<int> visibleRows(QCSpreadGalleryBrowser& browser)
{
    std::set<int> rows;
    const QRect area = browser.viewport()->rect();
    for (int row = 0; browser.model() && row < browser.model()->rowCount(); ++row) {
        if (browser.visualRect(browser.model()->index(row, 0)).intersects(area))
            rows.insert(row);
    }
    return rows;
}

void BM_OpeningTheGalleryOnTheBook(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    TimedApplication& application = *fixture.application;
    double visibleMs = 0.0;
    double allMs = 0.0;
    double longest = 0.0;
    int over = 0;
    int events = 0;
    std::size_t visibleCount = 0;
    double imageBytes = 0.0;
    double residentGrowth = 0.0;
    for (auto _ : state) {
        const long residentBefore = residentKilobytes();
        application.resetTimes();
        application.timing = true;
        const Clock::time_point start = Clock::now();
        auto panel = std::make_unique<QCHUDSpreadGalleryController>();
        panel->resize(300, 700);
        panel->show();
        std::set<int> finished;
        bool connected = false;
        double visibleAt = 0.0;
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCDocumentImageCache* cache = panel->docImageCache();
            if (!cache)
                continue;
            if (!connected) {
                QObject::connect(&cache->bodySpreadCache(), &QAbstractItemModel::dataChanged, panel.get(),
                                 [&finished](const QModelIndex& from, const QModelIndex& to) {
                                     for (int row = from.row(); row <= to.row(); ++row)
                                         finished.insert(row);
                                 });
                connected = true;
            }
            if (visibleAt == 0.0) {
                const std::set<int> visible = visibleRows(panel->imageBrowserView());
                if (!visible.empty() && std::includes(finished.begin(), finished.end(), visible.begin(), visible.end())) {
                    visibleAt = millisecondsSince(start);
                    visibleCount = visible.size();
                }
            }
            if (!cache->hasPendingImages() && visibleAt != 0.0)
                break;
        }
        const double allAt = millisecondsSince(start);
        if (panel->docImageCache() == nullptr) {
            state.SkipWithError("the gallery shows no document");
            break;
        }
        application.timing = false;
        visibleMs = std::max(visibleMs, visibleAt);
        allMs = std::max(allMs, allAt);
        longest = std::max(longest, application.longest);
        over = std::max(over, application.over);
        events = std::max(events, application.events);
        double bytes = 0.0;
        for (const auto& item : panel->docImageCache()->bodySpreadCache().imageArray())
            bytes += static_cast<double>(item->imageRepresentation().sizeInBytes());
        imageBytes = bytes;
        residentGrowth = static_cast<double>(residentKilobytes() - residentBefore);
        panel.reset();
        QCoreApplication::processEvents();
    }
    state.counters["first_visible_ms"] = visibleMs;
    state.counters["visible_thumbnails"] = static_cast<double>(visibleCount);
    state.counters["all_200_ms"] = allMs;
    state.counters["longest_event_ms"] = longest;
    state.counters["events_over_16ms"] = over;
    state.counters["events"] = events;
    state.counters["thumbnail_MiB"] = imageBytes / (1024.0 * 1024.0);
    state.counters["resident_growth_MiB"] = residentGrowth / 1024.0;
}
BENCHMARK(BM_OpeningTheGalleryOnTheBook)->Unit(benchmark::kMillisecond)->Iterations(3);

/// About as many slices as the gallery's thumbnails take, each only waiting on the clock for as
/// long as bands are planned to fill a slice: a slice over 16 ms here is time the machine took
/// from the program, not drawing.
void BM_MachineStallsOnEqualSlices(benchmark::State& state)
{
    constexpr int kSlices = 150;
    const auto length = QCDocumentImageCache::kDrawingSliceBudget * QCDocumentImageCache::kDrawingSliceFillEighths / 8;
    double longest = 0.0;
    int over = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSlices; ++i) {
            const Clock::time_point start = Clock::now();
            while (Clock::now() - start < length) {
            }
            const double ms = millisecondsSince(start);
            longest = std::max(longest, ms);
            over += ms > kSliceGoalMs ? 1 : 0;
        }
    }
    state.counters["longest_slice_ms"] = longest;
    state.counters["slices_over_16ms"] = over;
}
BENCHMARK(BM_MachineStallsOnEqualSlices)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The copy and drag managers belong to this run, as they do to the program's.
    const Q7_NS::ProcessManagers managers;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Fixture::release();
    return 0;
}
