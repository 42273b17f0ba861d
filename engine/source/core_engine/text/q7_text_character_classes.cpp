#include "core_engine/text/q7_text_character_classes.h"

#include <array>
#include <cstdint>

namespace Q7_NS {
namespace {

constexpr CodePoint kCachedWordBreakCodePoints = 0x10000;

/// As the line-break classes' table, for the word-break classes.
std::array<int8_t, kCachedWordBreakCodePoints> g_wordBreakClasses;

} // namespace

std::array<int8_t, TextCharacterClasses::kCachedCodePoints> TextCharacterClasses::s_lineBreakClasses;

LineBreakClass TextCharacterClasses::readLineBreakClass(CodePoint codePoint)
{
    if (codePoint >= kCachedCodePoints)
        return characterDataInstance().lineBreakClass(codePoint, LineBreak::XX);
    int8_t& cached = s_lineBreakClasses[codePoint];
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
    if (codePoint >= kCachedWordBreakCodePoints)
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
