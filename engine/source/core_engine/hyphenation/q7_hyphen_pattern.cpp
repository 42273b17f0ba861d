#include "core_engine/hyphenation/q7_hyphen_pattern.h"

#include "core_engine/hyphenation/q7_hyphen_utf8.h"

#include <algorithm>
#include <optional>

namespace Q7_NS {

namespace {

// Priorities are single bytes; offsets of a non-standard part are bounded far above any
// real pattern so that no digit run can overflow an int.
constexpr int kMaxPriority = 127;
constexpr int kMaxOffset = 1 << 20;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int accumulate(int value, char digit, int limit)
{
    return std::min(limit, value * 10 + (digit - '0'));
}

/// The leading digits of `text` as a number, or nothing when it does not start with a digit.
std::optional<int> leadingNumber(std::string_view text)
{
    if (text.empty() || !isDigit(text.front()))
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < text.size() && isDigit(text[i]); ++i)
        value = accumulate(value, text[i], kMaxOffset);
    return value;
}

/// Splits `text` at the first `separator`: returns the part before it and leaves the rest
/// (after the separator) in `text`, or returns all of `text` when there is none.
std::string_view takeUntil(std::string_view& text, char separator)
{
    const std::size_t at = text.find(separator);
    const std::string_view head = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    return head;
}

} // namespace

HyphenPattern::HyphenPattern(std::string_view text)
{
    const std::size_t slash = text.find('/');
    const std::string_view letters = text.substr(0, slash);
    int pending = 0;
    for (char c : letters) {
        if (isDigit(c)) {
            pending = accumulate(pending, c, kMaxPriority);
            continue;
        }
        m_key.push_back(c);
        m_priorities.push_back(static_cast<int8_t>(pending));
        pending = 0;
    }
    m_priorities.push_back(static_cast<int8_t>(pending));
    while (!m_priorities.empty() && m_priorities.back() == 0)
        m_priorities.pop_back();
    if (slash != std::string_view::npos)
        parseNonStandard(text.substr(slash + 1));
}

void HyphenPattern::parseNonStandard(std::string_view text)
{
    m_textBefore = takeUntil(text, '=');
    m_textAfter = takeUntil(text, ',');
    const std::optional<int> givenStart = leadingNumber(takeUntil(text, ','));
    const std::optional<int> givenCut = leadingNumber(text);
    const int keyLength = static_cast<int>(m_key.size());
    int start = givenStart.value_or(0);
    int cut = givenCut.value_or(0);
    if (!givenStart && !givenCut) {
        start = 1;
        cut = keyLength;
    } else if (!givenCut) {
        cut = std::max(0, keyLength - start);
    }
    m_skipCount = cut;
    // Key positions are 1-based: position i looks at the gap before key byte i - 1, so the
    // walk never starts below 1 even when the pattern asks for 0.
    const int priorityCount = static_cast<int>(m_priorities.size());
    for (int i = std::max(start, 1); i <= priorityCount && i < start + cut; ++i) {
        if (m_priorities[i - 1] % 2 != 0)
            break;
        ++m_minusCount;
        --m_skipCount;
    }
}

int HyphenPattern::apply(std::string& output, std::string_view hyphen) const
{
    // A pattern whose letters lie before the start of the word has nothing more to remove;
    // erasing past the start would throw out of text layout.
    if (m_minusCount > 0)
        output.erase(output.size() - std::min(output.size(), static_cast<std::size_t>(m_minusCount)));
    output += m_textBefore;
    output += hyphen;
    output += m_textAfter;
    return m_skipCount;
}

void HyphenPattern::lowerCaseKey()
{
    LowerCasedUtf8 lowered = lowerCaseUtf8(m_key);
    std::vector<int8_t> moved(lowered.text.size() + 1, 0);
    for (const auto& [original, lower] : lowered.boundaries) {
        if (original < m_priorities.size())
            moved[lower] = m_priorities[original];
    }
    while (!moved.empty() && moved.back() == 0)
        moved.pop_back();
    m_key = std::move(lowered.text);
    m_priorities = std::move(moved);
}

} // namespace Q7_NS
