#include "core_engine/hyphenation/q7_hyphen_pattern_trie.h"

#include "core_engine/hyphenation/q7_hyphen_utf8.h"
#include "core_engine/foundation/q7_number.h"

#include <iterator>
#include <string>
#include <utility>

namespace Q7_NS {

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAllDigits(std::string_view token)
{
    return !token.empty() && token.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

HyphenPatternTrie::HyphenPatternTrie()
{
    m_nodes.emplace_back();
}

HyphenPatternTrie::~HyphenPatternTrie() = default;

void HyphenPatternTrie::clear()
{
    m_nodes.assign(1, Node());
    m_patterns.clear();
    m_minimumBefore = 1;
    m_minimumAfter = 1;
}

HyphenPatternLoad HyphenPatternTrie::loadPatterns(std::istream& in)
{
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        clear();
        return HyphenPatternLoad::Damaged;
    }
    int numbersRead = 0;
    bool skippedSome = false;
    std::size_t i = 0;
    while (i < content.size()) {
        if (isSeparator(content[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < content.size() && !isSeparator(content[i]))
            ++i;
        // A token far beyond any real pattern means the file is not a pattern file; keeping
        // part of it would hyphenate by chance.
        if (i - start > kMaxTokenBytes) {
            clear();
            return HyphenPatternLoad::Damaged;
        }
        // The last token gets the same checks as every other, whether or not a separator
        // follows it.
        if (!takeToken(std::string_view(content).substr(start, i - start), numbersRead))
            skippedSome = true;
    }
    mergeBelow(0, kNone);
    if (skippedSome)
        return HyphenPatternLoad::Damaged;
    return m_patterns.empty() ? HyphenPatternLoad::Empty : HyphenPatternLoad::Loaded;
}

bool HyphenPatternTrie::takeToken(std::string_view token, int& numbersRead)
{
    if (numbersRead < 2 && isAllDigits(token)) {
        const int value = parseAtoi(token);
        if (numbersRead == 0)
            m_minimumBefore = value;
        else
            m_minimumAfter = value;
        ++numbersRead;
        return true;
    }
    if (!validateUtf8(token.data(), static_cast<std::ptrdiff_t>(token.size()), nullptr))
        return false;
    store(std::make_unique<HyphenPattern>(token));
    return true;
}

std::uint32_t HyphenPatternTrie::child(std::uint32_t node, char byte) const
{
    std::uint32_t at = m_nodes[node].firstChild;
    while (at != kNone && m_nodes[at].byte != byte)
        at = m_nodes[at].nextSibling;
    return at;
}

std::pair<std::uint32_t, std::uint32_t> HyphenPatternTrie::store(std::unique_ptr<HyphenPattern> pattern)
{
    pattern->lowerCaseKey();
    std::uint32_t node = 0;
    std::uint32_t above = kNone;
    for (char c : pattern->key()) {
        if (node != 0 && m_nodes[node].pattern != kNone)
            above = node;
        std::uint32_t next = child(node, c);
        if (next == kNone) {
            next = static_cast<std::uint32_t>(m_nodes.size());
            Node added;
            added.byte = c;
            added.nextSibling = m_nodes[node].firstChild;
            m_nodes.push_back(added);
            m_nodes[node].firstChild = next;
        }
        node = next;
    }
    if (m_nodes[node].pattern == kNone) {
        m_nodes[node].pattern = static_cast<std::uint32_t>(m_patterns.size());
        m_patterns.emplace_back();
    }
    m_patterns[m_nodes[node].pattern].pattern = std::move(pattern);
    return {node, above == kNone ? kNone : m_nodes[above].pattern};
}

void HyphenPatternTrie::insert(std::unique_ptr<HyphenPattern> pattern)
{
    const auto [node, inherited] = store(std::move(pattern));
    mergeBelow(node, inherited);
}

void HyphenPatternTrie::mergeBelow(std::uint32_t top, std::uint32_t inheritedPattern)
{
    // Depth-first from a worklist: a key may be thousands of bytes deep.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pending{{top, inheritedPattern}};
    while (!pending.empty()) {
        const auto [node, inherited] = pending.back();
        pending.pop_back();
        std::uint32_t passed = inherited;
        // A pattern without letters sits at the root, which no walk reaches: it never applies.
        if (const std::uint32_t own = m_nodes[node].pattern; own != kNone && node != 0) {
            StoredPattern& stored = m_patterns[own];
            const std::vector<int8_t>& values = stored.pattern->priorities();
            stored.merged.clear();
            if (inherited != kNone)
                stored.merged = m_patterns[inherited].merged;
            if (stored.merged.size() < values.size())
                stored.merged.resize(values.size());
            // The longer pattern is applied first, so it keeps a gap on a tie.
            for (std::size_t j = 0; j < values.size(); ++j) {
                if (values[j] >= stored.merged[j].priority)
                    stored.merged[j] = {values[j], own};
            }
            passed = own;
        }
        for (std::uint32_t c = m_nodes[node].firstChild; c != kNone; c = m_nodes[c].nextSibling)
            pending.emplace_back(c, passed);
    }
}

void HyphenPatternTrie::matchAt(std::string_view text, std::size_t start, std::vector<int>& priorities,
                                std::vector<const HyphenPattern*>& winners) const
{
    std::uint32_t node = 0;
    std::uint32_t deepest = kNone;
    for (std::size_t i = start; i < text.size(); ++i) {
        node = child(node, text[i]);
        if (node == kNone)
            break;
        if (m_nodes[node].pattern != kNone)
            deepest = m_nodes[node].pattern;
    }
    if (deepest == kNone)
        return;
    // The merged gaps give what applying every matched pattern, longest first, would give:
    // a gap takes the highest value, set by the longest pattern that has it.
    const std::vector<MergedGap>& merged = m_patterns[deepest].merged;
    for (std::size_t j = 0; j < merged.size(); ++j) {
        const MergedGap& gap = merged[j];
        if (gap.priority <= priorities[start + j])
            continue;
        priorities[start + j] = gap.priority;
        winners[start + j] = gap.priority % 2 != 0 ? m_patterns[gap.pattern].pattern.get() : nullptr;
    }
}

std::vector<const HyphenPattern*> HyphenPatternTrie::applyPatterns(std::string_view word) const
{
    const LowerCasedUtf8 lowered = lowerCaseUtf8(word);
    const std::string text = "." + lowered.text + ".";
    std::vector<int> priorities(text.size() + 2, 0);
    std::vector<const HyphenPattern*> winners(text.size() + 1, nullptr);
    for (std::size_t start = 0; start + 2 <= text.size(); ++start)
        matchAt(text, start, priorities, winners);

    // Gap k + 1 of the framed lower-cased text lies before its byte k; the boundaries carry it
    // back to the original word, whose characters may be longer or shorter in bytes.
    std::vector<const HyphenPattern*> result(word.size(), nullptr);
    const std::size_t characters = lowered.boundaries.size() - 1;
    for (std::size_t c = 0; c < characters; ++c) {
        const bool enoughBefore = static_cast<long long>(c) >= m_minimumBefore;
        const bool enoughAfter = static_cast<long long>(characters - c) >= m_minimumAfter;
        if (enoughBefore && enoughAfter)
            result[lowered.boundaries[c].first] = winners[lowered.boundaries[c].second + 1];
    }
    return result;
}

} // namespace Q7_NS
