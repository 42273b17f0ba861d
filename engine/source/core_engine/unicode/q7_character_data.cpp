/*
 * Serves Unicode line-break classes, word-break classes and names from compiled tables.
 * Constructing CharacterData fills the two class tables, while names wait for the first call that
 * needs them. A class table keeps its code points in two stores, sorted disjoint ranges and a map
 * of single additions; a look-up searches the ranges first, then the map, and iteration merges
 * both. No code point may sit in both stores: addRanges throws on a clash, insert refuses one.
 * Names live in a sorted array searched by bisection.
 */
#include "core_engine/unicode/q7_character_data.h"

#include "core_engine/unicode/q7_unicode_tables_p.h"

#include <loki/Singleton.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace Q7_NS {

namespace {

/// First..last inclusive.
struct InvisibleRange {
    CodePoint first;
    CodePoint last;
};

// Ascending, so that the search can stop at the first range that ends at or after the code
// point.
constexpr InvisibleRange kInvisibleRanges[] = {
    {0x0000, 0x0020},   {0x007F, 0x00A0},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
    {0x115F, 0x1160},   {0x180B, 0x180E},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x2064},   {0x3000, 0x3000},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFD},   {0xE0100, 0xE01EF},
};

constexpr CodePoint kPageNumberMarker = 0xE666;
constexpr CodePoint kHyperlinkMarker = 0xE667;

std::vector<CodePointClassTable::Range> tableRanges(std::span<const unicode_tables::CodePointClassRange> rows)
{
    // The row order is kept as it comes; addRanges does the sorting and checking.
    std::vector<CodePointClassTable::Range> ranges;
    ranges.reserve(rows.size());
    for (const unicode_tables::CodePointClassRange& row : rows)
        ranges.push_back({row.first, row.last, row.classNumber});
    return ranges;
}

using CharacterDataHolder =
    Loki::SingletonHolder<CharacterData, Loki::CreateUsingNew, Loki::DefaultLifetime, Loki::SingleThreaded>;

} // namespace

CharacterData::CharacterData()
{
    // Members are destroyed in reverse order if a fill throws: word-break, line-break, which
    // releases everything filled so far before the exception leaves.
    fillLineBreakClasses();
    // Runs after the line-break ranges. Were a range to cover a marker, insert would return false
    // and the compiled class would stand; in the reverse order addRanges would throw.
    fillMarkerClasses();
    fillWordBreakClasses();
}

void CharacterData::fillNames()
{
    // All names share one character block, so an entry is just the block's start plus its offset.
    // The table stores that address and copies no text.
    const char* texts = unicode_tables::characterNameTexts().data();
    m_Names.reserve(unicode_tables::characterNameEntries().size());
    // Straight into the table: insertName would wait for this very pouring.
    for (const unicode_tables::CharacterNameEntry& entry : unicode_tables::characterNameEntries())
        m_Names.emplace(entry.codePoint, texts + entry.textOffset);
}

void CharacterData::fillLineBreakClasses()
{
    m_lineBreakClasses.addRanges(tableRanges(unicode_tables::lineBreakClassRanges()));
}

void CharacterData::fillMarkerClasses()
{
    insertLineBreakClass(kPageNumberMarker, LineBreak::CB);
    insertLineBreakClass(kHyperlinkMarker, LineBreak::CB);
}

void CharacterData::fillWordBreakClasses()
{
    // These rows come class by class rather than ascending by code point, which addRanges accepts
    // because it sorts them.
    m_wordBreakClasses.addRanges(tableRanges(unicode_tables::wordBreakClassRanges()));
}

// If the fill throws, call_once leaves the flag unset and the next caller tries again; names
// already stored are then refused as duplicates. The const_cast relies on the CharacterData object
// itself not being const.
void CharacterData::pourNamesOnce() const
{
    // The table is only ever read after it is filled; filling changes no reader's view.
    std::call_once(m_namesPoured, [this] { const_cast<CharacterData*>(this)->fillNames(); });
}

std::pair<CharacterData::NameMap::iterator, bool> CharacterData::insertName(CodePoint codePoint,
                                                                             const char* name)
{
    // Pouring first lets the compiled name win. A name inserted earlier would otherwise make the
    // pouring skip its own entry for that code point.
    pourNamesOnce();
    return m_Names.emplace(codePoint, name);
}

bool CharacterData::insertLineBreakClass(CodePoint codePoint, LineBreakClass lineBreakClass)
{
    return m_lineBreakClasses.insert(codePoint, lineBreakClass);
}

bool CharacterData::insertWordBreakClass(CodePoint codePoint, WordBreakClass wordBreakClass)
{
    return m_wordBreakClasses.insert(codePoint, wordBreakClass);
}

void CharacterData::insertWordBreakRange(CodePoint first, CodePoint last, WordBreakClass wordBreakClass)
{
    if (first > last)
        return;
    // Counting up to last itself would wrap around at U+FFFFFFFF and never end.
    for (CodePoint cp = first;; ++cp) {
        // The result is ignored on purpose of filling gaps: code points that already have a class
        // keep it and the rest get the new one, where addRanges would throw on such an overlap.
        insertWordBreakClass(cp, wordBreakClass);
        if (cp == last)
            return;
    }
}

LineBreakClass CharacterData::lineBreakClass(CodePoint codePoint, LineBreakClass fallback) const
{
    return m_lineBreakClasses.classOf(codePoint, fallback);
}

WordBreakClass CharacterData::wordBreakClass(CodePoint codePoint, WordBreakClass fallback) const
{
    return m_wordBreakClasses.classOf(codePoint, fallback);
}

// ---------------------------------------------------------------- names

std::pair<CharacterNameTable::iterator, bool> CharacterNameTable::emplace(CodePoint codePoint, const char* name)
{
    // Ascending input takes this path without a search or a shift. With 0x41 and 0x43 stored, 0x45
    // is appended, 0x43 falls through and is found as a duplicate, and 0x42 is inserted before
    // 0x43.
    if (m_entries.empty() || m_entries.back().first < codePoint) {
        m_entries.emplace_back(codePoint, name);
        return {std::prev(m_entries.end()), true};
    }
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), codePoint,
                                     [](const value_type& entry, CodePoint key) { return entry.first < key; });
    if (at != m_entries.end() && at->first == codePoint)
        return {at, false};
    // Shifts the later entries, and like any insertion into the vector may invalidate iterators
    // obtained earlier.
    return {m_entries.emplace(at, codePoint, name), true};
}

CharacterNameTable::const_iterator CharacterNameTable::find(CodePoint codePoint) const
{
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), codePoint,
                                     [](const value_type& entry, CodePoint key) { return entry.first < key; });
    // lower_bound may stop at a greater neighbour, so the key must be compared before the entry
    // counts as found.
    return at != m_entries.end() && at->first == codePoint ? at : m_entries.end();
}

const char* CharacterNameTable::at(CodePoint codePoint) const
{
    const const_iterator found = find(codePoint);
    if (found == end())
        throw std::out_of_range("CharacterNameTable::at(): no name for the code point");
    return found->second;
}

// ---------------------------------------------------------------- class tables

void CodePointClassTable::addRanges(std::span<const Range> ranges)
{
    // Works on a copy, so a throw from any check below leaves the table as it was.
    std::vector<Range> merged(m_ranges);
    merged.insert(merged.end(), ranges.begin(), ranges.end());
    std::sort(merged.begin(), merged.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
    std::size_t count = 0;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const Range& range = merged[i];
        if (range.first > range.last)
            throw std::logic_error("CodePointClassTable::addRanges(): a range ends before it starts");
        // After sorting, comparing neighbours is enough. Bounds are inclusive: 10..20 followed by
        // 20..30 overlaps, while 21..30 passes.
        if (i > 0 && merged[i - 1].last >= range.first)
            throw std::logic_error("CodePointClassTable::addRanges(): ranges overlap");
        // The first added code point at or above range.first is the only one to test; if it lies
        // past range.last, so do all later ones. This keeps the two stores disjoint, which size()
        // and the iterator count on.
        auto added = m_added.lower_bound(range.first);
        if (added != m_added.end() && added->first <= range.last)
            throw std::logic_error("CodePointClassTable::addRanges(): a range covers an added code point");
        // Widened before the 1 is added, so that with a 64-bit size_t a range over all 32-bit
        // values does not wrap to 0. For 0x41..0x5A this adds 25 + 1 = 26.
        count += static_cast<std::size_t>(range.last - range.first) + 1;
    }
    m_ranges = std::move(merged);
    m_rangeCodePoints = count;
}

bool CodePointClassTable::insert(CodePoint codePoint, std::int32_t classNumber)
{
    // Checks the ranges as well as the map, so a class from a compiled range cannot be replaced
    // here.
    if (lookUp(codePoint))
        return false;
    return m_added.emplace(codePoint, classNumber).second;
}

std::int32_t CodePointClassTable::getObject(CodePoint codePoint) const
{
    const std::int32_t* found = lookUp(codePoint);
    if (!found)
        // The text every indexed look-up of the engine gives for a missing key.
        throw std::out_of_range("ObjectIndexMap::getObject(): Object not found with requested index");
    return *found;
}

const std::int32_t* CodePointClassTable::lookUp(CodePoint codePoint) const
{
    // The first range that ends at or after the code point holds it, if any does.
    auto range = std::lower_bound(m_ranges.begin(), m_ranges.end(), codePoint,
                                  [](const Range& r, CodePoint cp) { return r.last < cp; });
    // The range found may start beyond the code point. With 0x41..0x5A and 0x61..0x7A, 0x5F finds
    // the second range, fails this test and goes on to the map.
    if (range != m_ranges.end() && range->first <= codePoint)
        return &range->classNumber;
    auto added = m_added.find(codePoint);
    return added == m_added.end() ? nullptr : &added->second;
}

CodePointClassTable::const_iterator CodePointClassTable::begin() const
{
    // Without ranges the code point is 0, as in end(), so that begin() equals end() for an empty
    // table.
    return const_iterator(this, 0, m_ranges.empty() ? 0 : m_ranges.front().first, m_added.begin());
}

CodePointClassTable::const_iterator CodePointClassTable::end() const
{
    return const_iterator(this, m_ranges.size(), 0, m_added.end());
}

bool CodePointClassTable::const_iterator::rangeFirst() const
{
    if (m_range >= m_table->m_ranges.size())
        return false;
    // Picks the store holding the smaller next code point. A strict comparison suffices, as the
    // two never hold the same one.
    return m_added == m_table->m_added.end() || m_codePoint < m_added->first;
}

CodePointClassTable::const_iterator::value_type CodePointClassTable::const_iterator::operator*() const
{
    if (rangeFirst())
        return {m_codePoint, m_table->m_ranges[m_range].classNumber};
    return *m_added;
}

CodePointClassTable::const_iterator& CodePointClassTable::const_iterator::operator++()
{
    if (!rangeFirst()) {
        ++m_added;
        return *this;
    }
    // Tested before the increment, so a range ending at 0xFFFFFFFF does not wrap.
    if (m_codePoint < m_table->m_ranges[m_range].last) {
        ++m_codePoint;
        return *this;
    }
    ++m_range;
    // Past the last range the code point returns to 0, because equality compares it and end()
    // holds 0.
    m_codePoint = m_range < m_table->m_ranges.size() ? m_table->m_ranges[m_range].first : 0;
    return *this;
}

bool CharacterData::isInvisibleCodePoint(const CodePoint& codePoint)
{
    for (const InvisibleRange& range : kInvisibleRanges) {
        if (codePoint > range.last)
            continue;
        // The first range not yet passed decides. 0x41 skips 0x0000..0x0020, meets 0x007F..0x00A0
        // and is below its start, so the answer is false.
        return codePoint >= range.first;
    }
    return false;
}

CharacterData& characterDataInstance()
{
    return CharacterDataHolder::Instance();
}

} // namespace Q7_NS
