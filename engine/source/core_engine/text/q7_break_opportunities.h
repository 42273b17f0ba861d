#pragma once

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/text/q7_break_kind.h"
#include "core_engine/unicode/q7_character_data.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Q7_NS {

class CSParaStyle;
class Hyphenator;

/// The content item an expanded item lays out: its generated item when it has one, else the
/// content-stream item it stands for.
inline const ContentStreamItem_IF& expandedContent(const PWExpandedCSItem& expanded)
{
    return expanded.item ? *expanded.item : **expanded.source;
}
inline uint32_t expandedCodePoint(const PWExpandedCSItem& expanded)
{
    return static_cast<uint32_t>(expandedContent(expanded).getCodePoint());
}

/// Where the lines of one paragraph may or must break: the line-breaking pair rules over the
/// line-break classes, and, when the paragraph style asks for it, the hyphenation points of
/// its words. An entry at index i means a break before expanded item i; there is never an
/// entry for the first item or for the end. The items and the style must outlive the object.
class BreakOpportunities {
public:
    using Entry = std::pair<std::size_t, BreakSpec>;

    /// Hyphenates with the process's hyphenator.
    BreakOpportunities(const ExpandedItems& items, const CSParaStyle& style);
    /// Hyphenates with the given one, which must outlive the object.
    BreakOpportunities(const ExpandedItems& items, const CSParaStyle& style, const Hyphenator& hyphenator);

    /// Forgets the previous entries and finds the opportunities of the items as they are now.
    void rebuild();

    /// The entries in ascending item order.
    const std::vector<Entry>& entries() const { return m_entries; }
    /// The code point of every item, as the last rebuild read them.
    const std::vector<uint32_t>& codePoints() const { return m_codePoints; }
    /// The break before item `index`, or null when there is none.
    const BreakSpec* breakBefore(std::size_t index) const;

private:
    void addLineBreaks();
    void addHyphenationPoints();
    /// The item where the next line-break search from `start` reports an opportunity, with
    /// the break; the end of the items when only the paragraph's end is left.
    std::pair<std::size_t, BreakSpec> nextLineBreak(std::size_t start) const;
    std::size_t nextWordBoundary(std::size_t from, std::size_t lowerBound) const;
    bool isWordBoundaryAt(std::size_t left, std::size_t right, std::size_t lowerBound) const;
    void hyphenateSegment(std::size_t first, std::size_t last, std::vector<std::size_t>& points) const;

    const ExpandedItems& m_items;
    const CSParaStyle& m_style;
    const Hyphenator* m_hyphenator; ///< null: the process's hyphenator, made on first use
    std::vector<Entry> m_entries;
    // Reused from paragraph to paragraph so that rebuilding allocates only while it grows.
    std::vector<uint32_t> m_codePoints;
    std::vector<int8_t> m_rawClasses;  ///< line-break classes as the table has them
    std::vector<int8_t> m_pairClasses; ///< as the pair rules read them
    std::vector<std::size_t> m_hyphenPoints;
};

/// As lineBreakBefore, without its shortcut for two letters.
BreakSpec pairRuleBreak(const int8_t* rawClasses, const int8_t* pairClasses, const uint32_t* codePoints,
                        std::size_t n, std::size_t searchStart);

/// The break the line-breaking pair rules put before item n (from 1) of a run of items with
/// these line-break classes (as the table has them and as the pair rules read them) and code
/// points, the search for it having started at item searchStart (the last break before n, or
/// the run's first item): kind kNoBreak where there is none. BreakOpportunities breaks its
/// paragraph with it, and so does a paragraph set from shaped words.
inline BreakSpec lineBreakBefore(const int8_t* rawClasses, const int8_t* pairClasses, const uint32_t* codePoints,
                                 std::size_t n, std::size_t searchStart)
{
    using namespace LineBreak;
    const int32_t left = pairClasses[n - 1];
    const int32_t right = pairClasses[n];
    // Two letters never break (rule 28, before which no rule matches them): the common case.
    if (left == AL && right == AL)
        return BreakSpec{kNoBreak, 0, 28};
    // Before a blank, no break (rule 7) but after the classes that force one (rules 4 and 5)
    // or a combining mark, which takes its class from before it.
    static_assert(BK < NL && CR < NL && LF < NL && CM < NL);
    if (right == SP && left > NL)
        return BreakSpec{kNoBreak, 0, 7};
    // After blanks, before a letter: a break (rule 18) unless the blanks follow an opening
    // punctuation (rule 14).
    if (left == SP && right == AL) {
        std::size_t at = n - 1;
        while (at > searchStart && rawClasses[at] == SP)
            --at;
        return pairClasses[at] == OP ? BreakSpec{kNoBreak, 0, 14} : BreakSpec{kBreakAllowed, 0, 18};
    }
    return pairRuleBreak(rawClasses, pairClasses, codePoints, n, searchStart);
}

/// The one hyphenator of the process, made on first use for "en" from the installed resource
/// folder, made again when another folder is installed, and destroyed at exit; a use after
/// that throws std::logic_error "Dead Reference Detected".
Hyphenator& hyphenatorInstance();

} // namespace Q7_NS
