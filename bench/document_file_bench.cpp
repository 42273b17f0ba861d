// Times writing and reading the document file of the benchmark book (200 pages, 100,000
// words, 1,000 graphics): the file written to memory and saved atomically to disk, and read
// back into a new document (parse and build, no text layout), with the peak resident memory
// of the read, in this process and in a fresh driver process that only opens the file. Writing,
// saving and reading are timed for a book ten times as long too: each must cost in proportion
// to the file (goal for the write of 2,000 pages: 52 ms, a quarter of what it took before it was
// written in one walk).
#include "bench_engine.h"
#include "process_memory.h"

#include "book/pw_book.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/styles/q7_font_manager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Q7_NS;
using pw_bench::resetPeakResidentMemory;
using pw_bench::statusKilobytes;

namespace {

constexpr int kPages = 200;
constexpr int kGraphicsPerPage = 5;

/// The book of the given length (five graphics a page), made once.
const Document& book(int pages = kPages)
{
    static const bool started = [] {
        pw_bench::startBenchEngine();
        return true;
    }();
    (void)started;
    static std::map<int, std::unique_ptr<Document>> books;
    std::unique_ptr<Document>& document = books[pages];
    if (!document)
        document = pw_book::makeBenchmarkBook(pages, pages * kGraphicsPerPage);
    return *document;
}

/// The book's file, written once; the book itself is dropped once its file is made.
const std::string& bookFile(int pages = kPages)
{
    static std::map<int, std::string> files;
    std::string& bytes = files[pages];
    if (bytes.empty()) {
        std::ostringstream out;
        writeDocument(out, book(pages));
        bytes = out.str();
    }
    return bytes;
}

std::string temporaryFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()) + ".q7"))
        .string();
}

/// The time per page of a case over `pages` pages, as a counter.
benchmark::Counter perPage(int pages)
{
    return benchmark::Counter(static_cast<double>(pages) / 1000.0,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteBookToMemory(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    const Document& document = book(pages);
    std::size_t size = 0;
    for (auto _ : state) {
        std::ostringstream out;
        writeDocument(out, document);
        size = out.tellp();
        benchmark::DoNotOptimize(size);
    }
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
    state.counters["ms_per_page"] = perPage(pages);
}
BENCHMARK(BM_WriteBookToMemory)->Arg(kPages)->Arg(10 * kPages)->Unit(benchmark::kMillisecond);

/// Counts the bytes written to it and keeps none: what writing the file costs the writer alone.
class CountingBuffer : public std::streambuf {
public:
    std::size_t size() const { return m_size; }

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        m_size += static_cast<std::size_t>(count);
        return count;
    }
    int_type overflow(int_type ch) override
    {
        if (!traits_type::eq_int_type(ch, traits_type::eof()))
            ++m_size;
        return traits_type::not_eof(ch);
    }

private:
    std::size_t m_size = 0;
};

// The serialisation alone, as a save runs it on the window's thread: the file's bytes handed on
// in large pieces, none of them kept.
void BM_SerializeBook(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    const Document& document = book(pages);
    std::size_t size = 0;
    for (auto _ : state) {
        CountingBuffer counted;
        std::ostream out(&counted);
        writeDocument(out, document);
        size = counted.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
    state.counters["ms_per_page"] = perPage(pages);
}
BENCHMARK(BM_SerializeBook)->Arg(kPages)->Arg(10 * kPages)->Unit(benchmark::kMillisecond);

void BM_SaveBookToDisk(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    const Document& document = book(pages);
    const std::string path = temporaryFile("pw_document_file_bench_save_");
    for (auto _ : state) {
        std::string error;
        if (!saveDocument(document, path, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["ms_per_page"] = perPage(pages);
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveBookToDisk)->Arg(kPages)->Arg(10 * kPages)->Unit(benchmark::kMillisecond);

void BM_ReadBook(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    const std::string& bytes = bookFile(pages);
    const bool peakReset = resetPeakResidentMemory();
    for (auto _ : state) {
        DocumentOpenReport report;
        std::unique_ptr<Document> document = readDocumentData(bytes, report);
        if (!document) {
            state.SkipWithError(report.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(document.get());
    }
    // The whole process's peak while reading: the book, the file and what the other cases
    // left besides the reads (BM_OpenBookInFreshProcess measures a read alone).
    if (peakReset)
        state.counters["process_peak_RSS_MB"] = static_cast<double>(statusKilobytes("VmHWM")) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["ms_per_page"] = perPage(pages);
}
BENCHMARK(BM_ReadBook)->Arg(kPages)->Arg(10 * kPages)->Unit(benchmark::kMillisecond);

void BM_OpenBookFromDisk(benchmark::State& state)
{
    const std::string path = temporaryFile("pw_document_file_bench_open_");
    std::ofstream(path, std::ios::binary) << bookFile();
    for (auto _ : state) {
        DocumentOpenReport report;
        std::unique_ptr<Document> document = openDocument(path, report);
        if (!document) {
            state.SkipWithError(report.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(document.get());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenBookFromDisk)->Unit(benchmark::kMillisecond);

/// A one-page book whose header carries an attribute of `megabytes` million letters.
std::string fileWithLongAttribute(int megabytes)
{
    std::string bytes = bookFile(1);
    const std::string tag = "<Header";
    bytes.insert(bytes.find(tag) + tag.size(), " note=\"" + std::string(megabytes * 1000000, 'n') + "\"");
    return bytes;
}

// A long attribute must cost its length, not its length squared (the parser rescans a token
// cut by the end of a read piece).
void BM_OpenLongAttribute(benchmark::State& state)
{
    const int megabytes = static_cast<int>(state.range(0));
    const std::string path = temporaryFile("pw_document_file_bench_attribute_");
    std::ofstream(path, std::ios::binary) << fileWithLongAttribute(megabytes);
    for (auto _ : state) {
        DocumentOpenReport report;
        std::unique_ptr<Document> document = openDocument(path, report);
        if (!document) {
            state.SkipWithError(report.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(document.get());
    }
    state.counters["ms_per_MB"] = benchmark::Counter(static_cast<double>(megabytes) / 1000.0,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    std::filesystem::remove(path);
}
BENCHMARK(BM_OpenLongAttribute)->Arg(6)->Arg(24)->Unit(benchmark::kMillisecond);

// This process holds the book and the freed memory of the other cases, so its peak says little
// about the read itself: a driver process that starts, loads the fonts and opens the file
// does. A process started from this one would inherit this one's peak as its own, so GNU
// time, a small process, starts the driver and reports the driver's peak. The driver sits in
// the build folder beside this program's folder.
void BM_OpenBookInFreshProcess(benchmark::State& state)
{
    std::error_code ignored;
    const std::filesystem::path driver =
        std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().parent_path() / "tools" / "pw_driver";
    if (!std::filesystem::exists(driver, ignored) || !std::filesystem::exists("/usr/bin/time", ignored)) {
        state.SkipWithError("needs pw_driver built and GNU time installed");
        return;
    }
    const std::string path = temporaryFile("pw_document_file_bench_fresh_");
    const std::string report = path + ".time";
    std::ofstream(path, std::ios::binary) << bookFile();
    long peak = 0;
    for (auto _ : state) {
        std::string time = "/usr/bin/time";
        std::string format = "--format=%M";
        std::string output = "--output=" + report;
        std::string program = driver.string();
        std::string command = "info";
        std::string file = path;
        char* arguments[] = {time.data(), format.data(), output.data(), program.data(), command.data(), file.data(),
                             nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, time.c_str(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        long kilobytes = 0;
        if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0 || !(std::ifstream(report) >> kilobytes)) {
            state.SkipWithError("pw_driver info failed on the book");
            break;
        }
        peak = std::max(peak, kilobytes);
    }
    state.counters["peak_RSS_MB"] = static_cast<double>(peak) / 1024.0;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(report, ignored);
}
BENCHMARK(BM_OpenBookInFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
