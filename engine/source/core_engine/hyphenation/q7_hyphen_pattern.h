#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Q7_NS {

/// One hyphenation pattern: letters with the priorities of the gaps between them, and for a
/// non-standard pattern ("ck/k=k") the text that replaces the letters around the hyphen.
/// Invariant: the priority list is never longer than the key plus one and has no trailing zero.
class HyphenPattern {
public:
    /// Parses pattern text such as ".ach4" or "c1k/k=k,1,2"; digits are priorities, "." is a
    /// word edge. Any text parses; a run of digits too large for a priority saturates at 127.
    explicit HyphenPattern(std::string_view text);

    /// Appends the hyphenation at the end of `output` and returns how many following word
    /// bytes it replaces. A minus count larger than the output erases only what is there.
    int apply(std::string& output, std::string_view hyphen) const;

    /// Lower-cases the key one code point at a time, keeping each priority at the gap it
    /// belongs to when a character's lower-case form has another byte length.
    void lowerCaseKey();

    const std::string& key() const { return m_key; }
    /// Entry k is the priority of the gap before key byte k.
    const std::vector<int8_t>& priorities() const { return m_priorities; }
    int minusCount() const { return m_minusCount; }
    int skipCount() const { return m_skipCount; }
    const std::string& textBefore() const { return m_textBefore; }
    const std::string& textAfter() const { return m_textAfter; }

private:
    void parseNonStandard(std::string_view text);

    int m_minusCount = 0;
    int m_skipCount = 0;
    std::string m_key;
    std::string m_textBefore;
    std::string m_textAfter;
    std::vector<int8_t> m_priorities;
};

} // namespace Q7_NS
