#include "core_engine/text/q7_text_character_classes.h"

#include <array>
#include <cstdint>

namespace Q7_NS {
namespace {

constexpr CodePoint kCachedCodePoints = 0x10000;

/// One class per code point of the Basic Multilingual Plane, filled on first read: the maps
/// of the character data are ordered trees, far too slow to ask once per glyph. Entries hold
/// the class plus one, so that the zero the tables start with means "not read yet" and they
/// need no constructor (nothing can read them before they are set up).
std::array<int8_t, kCachedCodePoints> g_lineBreakClasses;
std::array<int8_t, kCachedCodePoints> g_wordBreakClasses;

} // namespace

LineBreakClass TextCharacterClasses::rawLineBreakClass(CodePoint codePoint)
{
    if (codePoint >= kCachedCodePoints)
        return characterDataInstance().lineBreakClass(codePoint, LineBreak::XX);
    int8_t& cached = g_lineBreakClasses[codePoint];
    if (cached == 0)
        cached = static_cast<int8_t>(characterDataInstance().lineBreakClass(codePoint, LineBreak::XX) + 1);
    return cached - 1;
}

LineBreakClass TextCharacterClasses::pairLineBreakClass(CodePoint codePoint)
{
    // As the Unicode line-breaking algorithm resolves them when no context decides.
    return pairClassOf(rawLineBreakClass(codePoint));
}

WordBreakClass TextCharacterClasses::wordBreakClass(CodePoint codePoint)
{
    if (codePoint >= kCachedCodePoints)
        return characterDataInstance().wordBreakClass(codePoint, WordBreak::Other);
    int8_t& cached = g_wordBreakClasses[codePoint];
    if (cached == 0)
        cached = static_cast<int8_t>(characterDataInstance().wordBreakClass(codePoint, WordBreak::Other) + 1);
    return cached - 1;
}

bool TextCharacterClasses::isInvisible(CodePoint codePoint)
{
    // Nearly all text is printable ASCII; the range list is walked only for the rest.
    if (codePoint > 0x20 && codePoint < 0x7F)
        return false;
    return CharacterData::isInvisibleCodePoint(codePoint);
}

} // namespace Q7_NS
