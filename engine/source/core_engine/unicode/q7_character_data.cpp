#include "core_engine/unicode/q7_character_data.h"

#include "core_engine/unicode/q7_unicode_tables_p.h"

#include <loki/Singleton.h>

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

using CharacterDataHolder =
    Loki::SingletonHolder<CharacterData, Loki::CreateUsingNew, Loki::DefaultLifetime, Loki::SingleThreaded>;

} // namespace

CharacterData::CharacterData()
{
    // Members are destroyed in reverse order if a fill throws: word-break, line-break,
    // names, which releases everything filled so far before the exception leaves.
    fillNames();
    fillLineBreakClasses();
    fillMarkerClasses();
    fillWordBreakClasses();
}

void CharacterData::fillNames()
{
    const char* texts = unicode_tables::characterNameTexts().data();
    for (const unicode_tables::CharacterNameEntry& entry : unicode_tables::characterNameEntries())
        insertName(entry.codePoint, texts + entry.textOffset);
}

void CharacterData::fillLineBreakClasses()
{
    for (const unicode_tables::CodePointClassRange& range : unicode_tables::lineBreakClassRanges()) {
        for (CodePoint cp = range.first; cp <= range.last; ++cp)
            insertLineBreakClass(cp, range.classNumber);
    }
}

void CharacterData::fillMarkerClasses()
{
    insertLineBreakClass(kPageNumberMarker, LineBreak::CB);
    insertLineBreakClass(kHyperlinkMarker, LineBreak::CB);
}

void CharacterData::fillWordBreakClasses()
{
    for (const unicode_tables::CodePointClassRange& row : unicode_tables::wordBreakClassRanges()) {
        if (row.first == row.last)
            insertWordBreakClass(row.first, row.classNumber);
        else
            insertWordBreakRange(row.first, row.last, row.classNumber);
    }
}

std::pair<CharacterData::NameMap::iterator, bool> CharacterData::insertName(CodePoint codePoint,
                                                                             const char* name)
{
    return m_Names.emplace(codePoint, name);
}

bool CharacterData::insertLineBreakClass(CodePoint codePoint, LineBreakClass lineBreakClass)
{
    return m_lineBreakClasses.insert(codePoint, lineBreakClass).second;
}

bool CharacterData::insertWordBreakClass(CodePoint codePoint, WordBreakClass wordBreakClass)
{
    return m_wordBreakClasses.insert(codePoint, wordBreakClass).second;
}

void CharacterData::insertWordBreakRange(CodePoint first, CodePoint last, WordBreakClass wordBreakClass)
{
    if (first > last)
        return;
    // Counting up to last itself would wrap around at U+FFFFFFFF and never end.
    for (CodePoint cp = first;; ++cp) {
        insertWordBreakClass(cp, wordBreakClass);
        if (cp == last)
            return;
    }
}

LineBreakClass CharacterData::lineBreakClass(CodePoint codePoint, LineBreakClass fallback) const
{
    if (!m_lineBreakClasses.contains(codePoint))
        return fallback;
    return m_lineBreakClasses.getObject(codePoint);
}

WordBreakClass CharacterData::wordBreakClass(CodePoint codePoint, WordBreakClass fallback) const
{
    if (!m_wordBreakClasses.contains(codePoint))
        return fallback;
    return m_wordBreakClasses.getObject(codePoint);
}

bool CharacterData::isInvisibleCodePoint(const CodePoint& codePoint)
{
    for (const InvisibleRange& range : kInvisibleRanges) {
        if (codePoint > range.last)
            continue;
        return codePoint >= range.first;
    }
    return false;
}

CharacterData& characterDataInstance()
{
    return CharacterDataHolder::Instance();
}

} // namespace Q7_NS
