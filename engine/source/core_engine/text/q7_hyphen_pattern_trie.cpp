#include "core_engine/text/q7_hyphen_pattern_trie.h"

#include "core_engine/text/q7_hyphen_utf8.h"
#include "core_engine/foundation/q7_number.h"

#include <iterator>
#include <string>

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

HyphenPatternTrie::HyphenPatternTrie() = default;

HyphenPatternTrie::~HyphenPatternTrie()
{
    // A pattern file may hold one very long token; tearing its chain of nodes down by
    // recursion could exhaust the stack, so the nodes are released from a worklist.
    std::vector<std::unique_ptr<Node>> pending;
    for (auto& [byte, child] : m_root.children)
        pending.push_back(std::move(child));
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        for (auto& [byte, child] : node->children)
            pending.push_back(std::move(child));
    }
}

void HyphenPatternTrie::loadPatterns(std::istream& in)
{
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int numbersRead = 0;
    std::size_t i = 0;
    while (i < content.size()) {
        if (isSeparator(content[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < content.size() && !isSeparator(content[i]))
            ++i;
        // The last token gets the same checks as every other, whether or not a separator
        // follows it.
        takeToken(std::string_view(content).substr(start, i - start), numbersRead);
    }
}

void HyphenPatternTrie::takeToken(std::string_view token, int& numbersRead)
{
    if (numbersRead < 2 && isAllDigits(token)) {
        const int value = parseAtoi(token);
        if (numbersRead == 0)
            m_minimumBefore = value;
        else
            m_minimumAfter = value;
        ++numbersRead;
        return;
    }
    if (!validateUtf8(token.data(), static_cast<std::ptrdiff_t>(token.size()), nullptr))
        return;
    insert(std::make_unique<HyphenPattern>(token));
}

void HyphenPatternTrie::insert(std::unique_ptr<HyphenPattern> pattern)
{
    pattern->lowerCaseKey();
    Node* node = &m_root;
    for (char c : pattern->key()) {
        std::unique_ptr<Node>& child = node->children[static_cast<signed char>(c)];
        if (!child)
            child = std::make_unique<Node>();
        node = child.get();
    }
    node->pattern = std::move(pattern);
}

void HyphenPatternTrie::matchAt(std::string_view text, std::size_t start, std::vector<int>& priorities,
                                std::vector<const HyphenPattern*>& winners) const
{
    std::vector<const Node*> path;
    const Node* node = &m_root;
    for (std::size_t i = start; i < text.size(); ++i) {
        auto found = node->children.find(static_cast<signed char>(text[i]));
        if (found == node->children.end())
            break;
        node = found->second.get();
        path.push_back(node);
    }
    // Longest key first: on a tie the value set first stays, so at one start offset the
    // longer pattern wins.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const HyphenPattern* pattern = (*it)->pattern.get();
        if (pattern == nullptr)
            continue;
        const std::vector<int8_t>& values = pattern->priorities();
        for (std::size_t j = 0; j < values.size(); ++j) {
            if (values[j] <= priorities[start + j])
                continue;
            priorities[start + j] = values[j];
            winners[start + j] = values[j] % 2 != 0 ? pattern : nullptr;
        }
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
