// Times the document object on the 200-page benchmark book (100,000 words, 1,000 graphics):
// opening the file to a laid-out document, saving it atomically through a temporary file, and an
// autosave, which writes only when the document changed since the last one; and the part of a
// save that runs on the window's thread, at 200 and 2,000 pages.
#include "bench_book.h"
#include "bench_engine.h"

#include "ui/documents/DocumentProxy.h"
#include "ui/documents/SaveFileSink.h"

#include "application/q7_application_manager.h"
#include "application/q7_document_saving.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

using namespace Q7_NS;

namespace {

constexpr int kPages = 200;
constexpr int kGraphics = 1000;

struct Fixture {
    Fixture()
    {
        static int argc = 1;
        static char name[] = "documents_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QCoreApplication>(argc, argv);
        qputenv("XDG_DATA_HOME", folder.path().toUtf8());
        pw_bench::startBenchEngine();
        path = folder.filePath("book.xml");
        pw_bench::saveBenchmarkBook(path.toStdString(), kPages, kGraphics);
    }

    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }

    std::unique_ptr<QCoreApplication> application;
    QTemporaryDir folder;
    QString path;
    ApplicationManagerImpl manager;
};

void BM_OpenBookThroughDocumentObject(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    for (auto _ : state) {
        DocumentOpening refused;
        std::unique_ptr<DocumentProxy> proxy = DocumentProxy::open(fixture.path, fixture.manager, refused);
        if (!proxy) {
            state.SkipWithError(refused.recoverySuggestion.c_str());
            break;
        }
        benchmark::DoNotOptimize(proxy->getQ7Document());
        state.PauseTiming();
        proxy.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBookThroughDocumentObject)->Unit(benchmark::kMillisecond);

void BM_SaveBookThroughDocumentObject(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    DocumentOpening refused;
    std::unique_ptr<DocumentProxy> proxy = DocumentProxy::open(fixture.path, fixture.manager, refused);
    const QString target = fixture.folder.filePath("saved.xml");
    for (auto _ : state) {
        if (!proxy || !proxy->save(target)) {
            state.SkipWithError("the book could not be saved");
            break;
        }
    }
}
BENCHMARK(BM_SaveBookThroughDocumentObject)->Unit(benchmark::kMillisecond);

/// Every round changes the document first, so each autosave writes the whole file.
void BM_AutosaveChangedBook(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    DocumentOpening refused;
    std::unique_ptr<DocumentProxy> proxy = DocumentProxy::open(fixture.path, fixture.manager, refused);
    for (auto _ : state) {
        state.PauseTiming();
        proxy->getQ7Document()->setModified();
        state.ResumeTiming();
        if (!proxy->autosave()) {
            state.SkipWithError("the autosave did not write");
            break;
        }
    }
    proxy->closeCleanly();
}
BENCHMARK(BM_AutosaveChangedBook)->Unit(benchmark::kMillisecond);

/// Nothing changed since the last autosave: the timer's visit costs next to nothing.
void BM_AutosaveUnchangedBook(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    DocumentOpening refused;
    std::unique_ptr<DocumentProxy> proxy = DocumentProxy::open(fixture.path, fixture.manager, refused);
    proxy->getQ7Document()->setModified();
    proxy->autosave();
    for (auto _ : state)
        benchmark::DoNotOptimize(proxy->autosave());
    proxy->closeCleanly();
}
BENCHMARK(BM_AutosaveUnchangedBook)->Unit(benchmark::kMicrosecond);

/// What a save costs the window: the document written through the save's own sink, as the
/// document object does on the window's thread before it hands the commit (the flush to the
/// disk and the rename) to a worker, which runs here untimed. The book is made in memory at the
/// given length (five graphics a page); the file is in the fixture's folder.
void BM_SaveWindowShare(benchmark::State& state)
{
    Fixture& fixture = Fixture::instance();
    const int pages = static_cast<int>(state.range(0));
    static std::map<int, std::unique_ptr<Document>> books;
    std::unique_ptr<Document>& book = books[pages];
    if (!book)
        book = pw_book::makeBenchmarkBook(pages, pages * kGraphics / kPages);
    const std::string target = fixture.folder.filePath("window-share.xml").toStdString();
    uint64_t size = 0;
    for (auto _ : state) {
        SaveFileSink sink(SaveFileSink::Writing::AtCommit);
        if (writeDocumentTemporary(*book, sink, target, size) != kFileWritten) {
            state.SkipWithError("the book could not be written");
            break;
        }
        state.PauseTiming();
        const bool committed = sink.commit();
        state.ResumeTiming();
        if (!committed) {
            state.SkipWithError("the book's file could not be committed");
            break;
        }
    }
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_SaveWindowShare)->Arg(kPages)->Arg(10 * kPages)->Unit(benchmark::kMillisecond);

} // namespace
