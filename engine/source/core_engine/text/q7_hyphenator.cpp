/*
 * Copies a word byte by byte, first letting the pattern that won the gap before a byte write to
 * the output. Patterns are read once, at construction, from a process-wide folder setting, so
 * changing the folder later does not reach existing hyphenators.
 */
#include "core_engine/text/q7_hyphenator.h"

#include "core_engine/text/q7_hyphen_pattern_trie.h"
#include "core_engine/text/q7_hyphen_utf8.h"
#include "core_engine/text/q7_language_tag.h"

#include <clocale>
#include <fstream>

namespace Q7_NS {

namespace {

// English patterns serve every language, so the resource name is fixed.
constexpr const char* kPatternResource = "en";

std::filesystem::path& resourceFolderSetting()
{
    static std::filesystem::path folder;
    return folder;
}

} // namespace

void Hyphenator::setResourceFolder(const std::filesystem::path& folder)
{
    resourceFolderSetting() = folder;
}

std::filesystem::path Hyphenator::resourceFolder()
{
    return resourceFolderSetting();
}

Hyphenator::Hyphenator(const LanguageTag& /*language*/)
    : m_trie(std::make_unique<HyphenPatternTrie>())
{
    std::setlocale(LC_CTYPE, "");
    const std::filesystem::path folder = resourceFolder();
    // With no folder, or a file that does not open, the trie stays empty and valid words come back
    // unchanged.
    if (folder.empty())
        return;
    std::ifstream in(folder / kPatternResource, std::ios::binary);
    if (in)
        m_trie->loadPatterns(in);
}

Hyphenator::~Hyphenator() = default;

std::string Hyphenator::hyphenate(std::string_view word, std::string_view hyphen) const
{
    if (!validateUtf8(word.data(), static_cast<std::ptrdiff_t>(word.size()), nullptr))
        return {};
    const std::vector<const HyphenPattern*> points = m_trie->applyPatterns(word);
    std::string output;
    output.reserve(word.size() + 4 * hyphen.size());
    long long skip = 0;
    for (std::size_t k = 0; k < word.size(); ++k) {
        // The returned count drops bytes from k on: 2 at k = 3 skips bytes 3 and 4, and copying
        // resumes at 5 unless another point changes the count.
        if (points[k] != nullptr)
            skip += points[k]->apply(output, hyphen);
        if (skip <= 0) {
            output.push_back(word[k]);
            continue;
        }
        --skip;
    }
    return output;
}

} // namespace Q7_NS
