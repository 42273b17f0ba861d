#pragma once

#include "core_engine/unicode/q7_character_data.h"

namespace Q7_NS {

/// Fast reads of the character data for text layout: the line-break and word-break classes
/// and the invisibility of a code point, answered from lazily filled tables for the Basic
/// Multilingual Plane and from the character data itself above it. The answers are those of
/// the character data: a code point without entry reads XX (line break) or Other (word break).
/// Main thread only, as all text layout: the tables are filled as they are read.
class TextCharacterClasses {
public:
    /// The class straight from the table (XX when the code point has no entry).
    static LineBreakClass rawLineBreakClass(CodePoint codePoint);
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
};

} // namespace Q7_NS
