#pragma once

#include "core_engine/foundation/q7_collections.h"

#include <cstdint>
#include <map>
#include <utility>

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

/// The per-code-point Unicode facts of the whole program: character names, line-break and
/// word-break classes. Built once from compiled tables by characterDataInstance() and only
/// read afterwards; every map holds one entry per code point, never a range.
class CharacterData {
public:
    using NameMap = std::map<CodePoint, const char*>;
    using LineBreakMap = ObjectIndexMap<CodePoint, LineBreakClass>;
    using WordBreakMap = ObjectIndexMap<CodePoint, WordBreakClass>;

    /// Fills names, line-break classes, the two marker classes and word-break classes, in
    /// that order. If a fill throws, the maps filled so far are released and the exception
    /// passes on.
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

    /// Insert-unique: a code point that already has an entry keeps its first value.
    std::pair<NameMap::iterator, bool> insertName(CodePoint codePoint, const char* name);
    bool insertLineBreakClass(CodePoint codePoint, LineBreakClass lineBreakClass);
    bool insertWordBreakClass(CodePoint codePoint, WordBreakClass wordBreakClass);
    /// Inserts first..last inclusive in ascending order; first > last inserts nothing.
    void insertWordBreakRange(CodePoint first, CodePoint last, WordBreakClass wordBreakClass);

    const NameMap& characterNames() const { return m_Names; }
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
    NameMap m_Names;
    LineBreakMap m_lineBreakClasses;
    WordBreakMap m_wordBreakClasses;
};

/// The one CharacterData, built on the first call (which the start-up builder makes).
/// After its destruction at exit a request throws std::logic_error "Dead Reference Detected".
/// Not thread-safe: the first call must happen before any other thread reads.
CharacterData& characterDataInstance();

} // namespace Q7_NS
