// Loading the English patterns and hyphenating dictionary words.
#include "core_engine/text/q7_hyphenator.h"

#include "core_engine/text/q7_hyphen_pattern_trie.h"
#include "core_engine/text/q7_language_tag.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    Hyphenator::setResourceFolder(resourceFolder());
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

} // namespace
