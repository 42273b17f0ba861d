/*
 * Loads one set of hyphenation patterns at construction and uses it to insert hyphens into words.
 * The constructor fills the trie from the installed resource folder and logs any failure, after
 * which the object still works but may find fewer points or none. Hyphenating asks the trie for a
 * pattern per byte gap, then copies the word while those patterns write into the output.
 */
#include "core_engine/hyphenation/q7_hyphenator.h"

#include "core_engine/hyphenation/q7_hyphen_pattern_trie.h"
#include "core_engine/hyphenation/q7_hyphen_utf8.h"
#include "core_engine/hyphenation/q7_hyphenation_resources.h"
#include "core_engine/hyphenation/q7_language_tag.h"
#include "core_engine/foundation/q7_log.h"

#include <clocale>
#include <fstream>

namespace Q7_NS {

namespace {

// English patterns serve every language, so the resource name is fixed.
constexpr const char* kPatternResource = "en";

} // namespace

Hyphenator::Hyphenator(const LanguageTag& /*language*/)
    : m_trie(std::make_unique<HyphenPatternTrie>())
{
    // Must come before loading, since pattern keys are lower-cased with the mapping of the current
    // locale.
    std::setlocale(LC_CTYPE, "");
    const std::filesystem::path folder = HyphenationResourcesSeam::installed().folder;
    if (folder.empty()) {
        q7Log("Hyphenator::Hyphenator() NO HYPHENATION PATTERNS: no resource folder is set, line %d", __LINE__);
        return;
    }
    const std::filesystem::path file = folder / kPatternResource;
    std::ifstream in(file, std::ios::binary);
    // A file that does not open leaves the result at its initial Missing.
    if (in)
        m_loadResult = m_trie->loadPatterns(in);
    // Without patterns layout goes on with no hyphenation points, so this line is the only
    // sign of a missing or broken installation.
    switch (m_loadResult) {
    case HyphenPatternLoad::Loaded:
        break;
    case HyphenPatternLoad::Missing:
        q7Log("Hyphenator::Hyphenator() NO HYPHENATION PATTERNS: cannot read %s, line %d", file.c_str(), __LINE__);
        break;
    case HyphenPatternLoad::Empty:
        q7Log("Hyphenator::Hyphenator() NO HYPHENATION PATTERNS: %s holds none, line %d", file.c_str(), __LINE__);
        break;
    case HyphenPatternLoad::Damaged:
        q7Log("Hyphenator::Hyphenator() DAMAGED HYPHENATION PATTERNS: %s, %zu patterns kept, line %d",
              file.c_str(), m_trie->patternCount(), __LINE__);
        break;
    }
}

Hyphenator::~Hyphenator() = default;

std::string Hyphenator::hyphenate(std::string_view word, std::string_view hyphen) const
{
    if (!validateUtf8(word.data(), static_cast<std::ptrdiff_t>(word.size()), nullptr))
        return {};
    const std::vector<const HyphenPattern*> points = m_trie->applyPatterns(word);
    std::string output;
    output.reserve(word.size() + 4 * hyphen.size());
    // Counts input bytes still to be dropped because a pattern's output stands in for them. If
    // apply returns 2 at k = 3 with nothing pending, bytes 3 and 4 are left out and copying
    // resumes at byte 5.
    long long skip = 0;
    for (std::size_t k = 0; k < word.size(); ++k) {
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
