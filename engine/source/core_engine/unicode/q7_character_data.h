#pragma once

#include "core_engine/foundation/q7_collections.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace Q7_NS {

/// A Unicode scalar value; the key of every character-data map.
using CodePoint = std::uint32_t;

/// Line-break class (UAX #14, Unicode 5.1), numbered in the order of that standard's class
/// table. Other subsystems test the numbers directly, so they are part of the interface.
using LineBreakClass = std::int32_t;

namespace LineBreak {
inline constexpr LineBreakClass BK = 0;
inline constexpr LineBreakClass CR = 1;
inline constexpr LineBreakClass LF = 2;
inline constexpr LineBreakClass CM = 3;
inline constexpr LineBreakClass NL = 4;
inline constexpr LineBreakClass SG = 5;
inline constexpr LineBreakClass WJ = 6;
inline constexpr LineBreakClass ZW = 7;
inline constexpr LineBreakClass GL = 8;
inline constexpr LineBreakClass SP = 9;
inline constexpr LineBreakClass B2 = 10;
inline constexpr LineBreakClass BA = 11;
inline constexpr LineBreakClass BB = 12;
inline constexpr LineBreakClass HY = 13;
inline constexpr LineBreakClass CB = 14;
inline constexpr LineBreakClass CL = 15;
inline constexpr LineBreakClass EX = 16;
inline constexpr LineBreakClass IN = 17;
inline constexpr LineBreakClass NS = 18;
inline constexpr LineBreakClass OP = 19;
inline constexpr LineBreakClass QU = 20;
inline constexpr LineBreakClass IS = 21;
inline constexpr LineBreakClass NU = 22;
inline constexpr LineBreakClass PO = 23;
inline constexpr LineBreakClass PR = 24;
inline constexpr LineBreakClass SY = 25;
inline constexpr LineBreakClass AI = 26;
inline constexpr LineBreakClass AL = 27;
inline constexpr LineBreakClass H2 = 28;
inline constexpr LineBreakClass H3 = 29;
inline constexpr LineBreakClass ID = 30;
inline constexpr LineBreakClass JL = 31;
inline constexpr LineBreakClass JV = 32;
inline constexpr LineBreakClass JT = 33;
inline constexpr LineBreakClass SA = 34;
/// Never stored: the class of a code point without entry.
inline constexpr LineBreakClass XX = 35;
} // namespace LineBreak

/// Word-break class (UAX #29, Unicode 5.2), numbered in the order of the sections of
/// WordBreakProperty.txt 5.2.0.
using WordBreakClass = std::int32_t;

namespace WordBreak {
inline constexpr WordBreakClass CR = 0;
inline constexpr WordBreakClass LF = 1;
inline constexpr WordBreakClass Newline = 2;
inline constexpr WordBreakClass Extend = 3;
inline constexpr WordBreakClass Format = 4;
inline constexpr WordBreakClass Katakana = 5;
inline constexpr WordBreakClass ALetter = 6;
inline constexpr WordBreakClass MidLetter = 7;
inline constexpr WordBreakClass MidNum = 8;
inline constexpr WordBreakClass MidNumLet = 9;
inline constexpr WordBreakClass Numeric = 10;
inline constexpr WordBreakClass ExtendNumLet = 11;
/// Never stored: the class of a code point without entry.
inline constexpr WordBreakClass Other = 12;
} // namespace WordBreak

/// A class number per code point, kept as the compiled tables' ranges with the few code
/// points added later beside them: a hundred thousand code points take a few thousand ranges
/// rather than a map node each. Reads as an ascending map of code point to class.
class CodePointClassTable {
public:
    /// First..last inclusive, all of one class.
    struct Range {
        CodePoint first;
        CodePoint last;
        std::int32_t classNumber;
    };

    /// Walks every code point with its class, ascending.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<CodePoint, std::int32_t>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        const_iterator() = default;
        value_type operator*() const;
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const
        {
            return m_range == other.m_range && m_codePoint == other.m_codePoint && m_added == other.m_added;
        }

    private:
        friend class CodePointClassTable;
        const_iterator(const CodePointClassTable* table, std::size_t range, CodePoint codePoint,
                       std::map<CodePoint, std::int32_t>::const_iterator added)
            : m_table(table), m_range(range), m_codePoint(codePoint), m_added(added)
        {
        }
        bool rangeFirst() const;

        const CodePointClassTable* m_table = nullptr;
        std::size_t m_range = 0;
        CodePoint m_codePoint = 0;
        std::map<CodePoint, std::int32_t>::const_iterator m_added;
    };

    /// Takes ranges that overlap neither each other nor anything present, in any order;
    /// std::logic_error for an overlap or a range whose first is past its last.
    void addRanges(std::span<const Range> ranges);
    /// Insert-unique: a code point that already has a class keeps it.
    bool insert(CodePoint codePoint, std::int32_t classNumber);

    bool contains(CodePoint codePoint) const { return lookUp(codePoint) != nullptr; }
    /// Throws std::out_of_range for a code point without class.
    std::int32_t getObject(CodePoint codePoint) const;
    /// The class, or fallback for a code point without one.
    std::int32_t classOf(CodePoint codePoint, std::int32_t fallback) const
    {
        const std::int32_t* found = lookUp(codePoint);
        return found ? *found : fallback;
    }
    /// How many code points have a class.
    std::size_t size() const { return m_rangeCodePoints + m_added.size(); }
    const_iterator begin() const;
    const_iterator end() const;

private:
    const std::int32_t* lookUp(CodePoint codePoint) const;

    std::vector<Range> m_ranges; // ascending, disjoint
    std::size_t m_rangeCodePoints = 0;
    std::map<CodePoint, std::int32_t> m_added;
};

/// Character names by code point, ascending: a sorted array of (code point, name) pairs, 16
/// bytes a name where a map node took 48, and filled in order as the compiled table gives them.
/// Reads as an ascending map; names are held by address.
class CharacterNameTable {
public:
    using value_type = std::pair<CodePoint, const char*>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;
    using const_reverse_iterator = std::vector<value_type>::const_reverse_iterator;

    /// Insert-unique: a code point that already has a name keeps it. Ascending inserts append.
    std::pair<iterator, bool> emplace(CodePoint codePoint, const char* name);
    void reserve(std::size_t count) { m_entries.reserve(count); }
    /// The entry of the code point, or end().
    const_iterator find(CodePoint codePoint) const;
    /// The name; std::out_of_range for a code point without one.
    const char* at(CodePoint codePoint) const;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    const_reverse_iterator rbegin() const { return m_entries.rbegin(); }
    const_reverse_iterator rend() const { return m_entries.rend(); }
    bool operator==(const CharacterNameTable& other) const = default;

private:
    std::vector<value_type> m_entries; // ascending by code point
};

/// The per-code-point Unicode facts of the whole program: character names, line-break and
/// word-break classes. Built once from compiled tables by characterDataInstance() and only
/// read afterwards; the class tables keep the compiled ranges, each read as one entry per
/// code point. The names are poured in when first asked for: laying out text needs only the
/// classes, and the names cost some 300 KB.
class CharacterData {
public:
    using NameMap = CharacterNameTable;
    using LineBreakMap = CodePointClassTable;
    using WordBreakMap = CodePointClassTable;

    /// Fills line-break classes, the two marker classes and word-break classes, in that order
    /// (the names wait for their first reader). If a fill throws, the maps filled so far are
    /// released and the exception passes on.
    CharacterData();
    CharacterData(const CharacterData&) = delete;
    CharacterData& operator=(const CharacterData&) = delete;

    /// Pours the compiled name table into the names map. Names are stored by address: they
    /// are constants of the program and are never copied or freed.
    void fillNames();
    void fillLineBreakClasses();
    /// The text engine's placeholders U+E666 (page-number field) and U+E667 (hyperlink).
    void fillMarkerClasses();
    void fillWordBreakClasses();

    /// Insert-unique: a code point that already has an entry keeps its first value (the
    /// compiled names are poured in first).
    std::pair<NameMap::iterator, bool> insertName(CodePoint codePoint, const char* name);
    bool insertLineBreakClass(CodePoint codePoint, LineBreakClass lineBreakClass);
    bool insertWordBreakClass(CodePoint codePoint, WordBreakClass wordBreakClass);
    /// Inserts first..last inclusive in ascending order; first > last inserts nothing.
    void insertWordBreakRange(CodePoint first, CodePoint last, WordBreakClass wordBreakClass);

    /// The names, poured in by the first call (on any thread).
    const NameMap& characterNames() const
    {
        pourNamesOnce();
        return m_Names;
    }
    const LineBreakMap& lineBreakClasses() const { return m_lineBreakClasses; }
    const WordBreakMap& wordBreakClasses() const { return m_wordBreakClasses; }

    /// The code point's line-break class, or fallback (the reader's own default) without entry.
    LineBreakClass lineBreakClass(CodePoint codePoint, LineBreakClass fallback = LineBreak::XX) const;
    /// The code point's word-break class, or fallback (the reader's own default) without entry.
    WordBreakClass wordBreakClass(CodePoint codePoint, WordBreakClass fallback = WordBreak::Other) const;

    /// True for the code points that draw nothing (controls, spaces, joiners, fillers,
    /// variation selectors and the like). Reads no map.
    static bool isInvisibleCodePoint(const CodePoint& codePoint);

private:
    void pourNamesOnce() const;

    NameMap m_Names;
    mutable std::once_flag m_namesPoured;
    LineBreakMap m_lineBreakClasses;
    WordBreakMap m_wordBreakClasses;
};

/// The one CharacterData, built on the first call (which the start-up builder makes).
/// After its destruction at exit a request throws std::logic_error "Dead Reference Detected".
/// Not thread-safe: the first call must happen before any other thread reads.
CharacterData& characterDataInstance();

} // namespace Q7_NS
