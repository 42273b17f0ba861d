// Loading the English patterns and hyphenating dictionary words.
#include "core_engine/hyphenation/q7_hyphenator.h"

#include "core_engine/hyphenation/q7_hyphen_pattern_trie.h"
#include "core_engine/hyphenation/q7_language_tag.h"
#include "core_engine/startup/q7_engine_startup.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

/// The generated resources sit beside bench/ in the build tree, unless PW_BUILD_DIR names it.
std::filesystem::path resourceFolder()
{
    if (const char* buildDir = std::getenv("PW_BUILD_DIR"))
        return std::filesystem::path(buildDir) / "resources" / "hyphenation";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "resources"
        / "hyphenation";
}

std::vector<std::string> dictionaryWords()
{
    std::vector<std::string> words;
    std::ifstream in("/usr/share/dict/american-english");
    for (std::string line; std::getline(in, line);)
        words.push_back(line);
    return words;
}

void BM_LoadEnglishPatterns(benchmark::State& state)
{
    const std::filesystem::path file = resourceFolder() / "en";
    for (auto _ : state) {
        HyphenPatternTrie trie;
        std::ifstream in(file, std::ios::binary);
        trie.loadPatterns(in);
        benchmark::DoNotOptimize(trie.minimumAfter());
    }
}
BENCHMARK(BM_LoadEnglishPatterns)->Unit(benchmark::kMillisecond);

void BM_HyphenateDictionaryWord(benchmark::State& state)
{
    EngineOptions options;
    options.hyphenationFolder = resourceFolder();
    startEngine(options);
    const Hyphenator hyphenator(LanguageTag("en"));
    const std::vector<std::string> words = dictionaryWords();
    if (words.empty() || hyphenator.patterns().minimumAfter() == 1) {
        state.SkipWithError("no word list or no pattern resource");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hyphenator.hyphenate(words[i], "-"));
        i = (i + 1) % words.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_HyphenateDictionaryWord);

/// Bytes held on the heap now.
std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

/// Memory of a loaded trie per byte of its file, for files of distinct long random tokens
/// (the worst case for a trie: no key shares more than its first bytes with another).
void BM_LoadLongTokens(benchmark::State& state)
{
    const std::size_t tokenBytes = static_cast<std::size_t>(state.range(0));
    std::mt19937 random(1);
    std::string file = "2 3\n";
    while (file.size() < (std::size_t(4) << 20)) {
        for (std::size_t i = 0; i < tokenBytes; ++i)
            file += static_cast<char>(i % 2 == 0 ? 'a' + random() % 26 : '0' + random() % 10);
        file += '\n';
    }
    double bytesPerFileByte = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        HyphenPatternTrie trie;
        std::istringstream in(file);
        trie.loadPatterns(in);
        bytesPerFileByte = static_cast<double>(heapInUse() - before) / static_cast<double>(file.size());
        benchmark::DoNotOptimize(trie.patternCount());
    }
    state.counters["heap_bytes_per_file_byte"] = bytesPerFileByte;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_LoadLongTokens)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);

/// Patterns "a1", "aa1", ... nested `depth` deep, and a word of as many letters: every start
/// offset matches every pattern up to the end of the word.
void BM_HyphenateStaircaseWord(benchmark::State& state)
{
    const std::size_t depth = static_cast<std::size_t>(state.range(0));
    std::string file = "1 1\n";
    for (std::size_t k = 1; k <= depth; ++k)
        file += std::string(k, 'a') + (k % 2 == 0 ? "2" : "1") + "\n";
    HyphenPatternTrie trie;
    std::istringstream in(file);
    trie.loadPatterns(in);
    const std::string word(depth, 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(trie.applyPatterns(word));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_HyphenateStaircaseWord)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
