#pragma once

#include "core_engine/unicode/q7_character_data.h"

#include <array>
#include <cstdint>

namespace Q7_NS {

/// Fast reads of the character data for text layout: the line-break and word-break classes
/// and the invisibility of a code point, answered from lazily filled tables for the Basic
/// Multilingual Plane and from the character data itself above it. The answers are those of
/// the character data: a code point without entry reads XX (line break) or Other (word break).
/// Main thread only, as all text layout: the tables are filled as they are read.
class TextCharacterClasses {
public:
    /// The class straight from the table (XX when the code point has no entry). Read for
    /// every character laid out, so a class already in the table is read inline.
    static LineBreakClass rawLineBreakClass(CodePoint codePoint)
    {
        if (codePoint < kCachedCodePoints && s_lineBreakClasses[codePoint] != 0)
            return s_lineBreakClasses[codePoint] - 1;
        return readLineBreakClass(codePoint);
    }
    /// The class the pair rules work with: XX, SG, AI and SA count as AL.
    static LineBreakClass pairLineBreakClass(CodePoint codePoint);
    /// The pair class of a class read raw, for a caller that has read both.
    static LineBreakClass pairClassOf(LineBreakClass raw)
    {
        const bool resolvedAsAlphabetic =
            raw == LineBreak::XX || raw == LineBreak::SG || raw == LineBreak::AI || raw == LineBreak::SA;
        return resolvedAsAlphabetic ? LineBreak::AL : raw;
    }
    static WordBreakClass wordBreakClass(CodePoint codePoint);
    static bool isInvisible(CodePoint codePoint);

private:
    static constexpr CodePoint kCachedCodePoints = 0x10000;
    /// Reads the class from the character data, into the table when the code point has a place.
    static LineBreakClass readLineBreakClass(CodePoint codePoint);
    /// One class per code point of the Basic Multilingual Plane, filled on first read: the
    /// maps of the character data are ordered trees, far too slow to ask once per glyph.
    /// Entries hold the class plus one, so that the zero the table starts with means "not
    /// read yet" and it needs no constructor (nothing can read it before it is set up).
    static std::array<int8_t, kCachedCodePoints> s_lineBreakClasses;
};

} // namespace Q7_NS
