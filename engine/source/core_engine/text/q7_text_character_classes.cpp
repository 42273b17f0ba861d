#include "core_engine/text/q7_text_character_classes.h"

#include <array>
#include <cstdint>

namespace Q7_NS {
namespace {

constexpr CodePoint kCachedCodePoints = 0x10000;
constexpr int8_t kUnknown = -1;

/// One class per code point of the Basic Multilingual Plane, filled on first read: the maps
/// of the character data are ordered trees, far too slow to ask once per glyph.
struct ClassTables {
    std::array<int8_t, kCachedCodePoints> lineBreak;
    std::array<int8_t, kCachedCodePoints> wordBreak;
    ClassTables()
    {
        lineBreak.fill(kUnknown);
        wordBreak.fill(kUnknown);
    }
};

// Built when the program loads rather than on first use, so that no read pays for a guard.
ClassTables g_tables;

ClassTables& tables()
{
    return g_tables;
}

} // namespace

LineBreakClass TextCharacterClasses::rawLineBreakClass(CodePoint codePoint)
{
    if (codePoint >= kCachedCodePoints)
        return characterDataInstance().lineBreakClass(codePoint, LineBreak::XX);
    int8_t& cached = tables().lineBreak[codePoint];
    if (cached == kUnknown)
        cached = static_cast<int8_t>(characterDataInstance().lineBreakClass(codePoint, LineBreak::XX));
    return cached;
}

LineBreakClass TextCharacterClasses::pairLineBreakClass(CodePoint codePoint)
{
    // As the Unicode line-breaking algorithm resolves them when no context decides.
    const LineBreakClass raw = rawLineBreakClass(codePoint);
    if (raw == LineBreak::XX || raw == LineBreak::SG || raw == LineBreak::AI || raw == LineBreak::SA)
        return LineBreak::AL;
    return raw;
}

WordBreakClass TextCharacterClasses::wordBreakClass(CodePoint codePoint)
{
    if (codePoint >= kCachedCodePoints)
        return characterDataInstance().wordBreakClass(codePoint, WordBreak::Other);
    int8_t& cached = tables().wordBreak[codePoint];
    if (cached == kUnknown)
        cached = static_cast<int8_t>(characterDataInstance().wordBreakClass(codePoint, WordBreak::Other));
    return cached;
}

bool TextCharacterClasses::isInvisible(CodePoint codePoint)
{
    // Nearly all text is printable ASCII; the range list is walked only for the rest.
    if (codePoint > 0x20 && codePoint < 0x7F)
        return false;
    return CharacterData::isInvisibleCodePoint(codePoint);
}

} // namespace Q7_NS
