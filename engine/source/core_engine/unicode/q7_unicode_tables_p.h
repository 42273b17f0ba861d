#pragma once

#include "core_engine/unicode/q7_character_data.h"

#include <cstdint>
#include <span>

// The compiled Unicode tables behind CharacterData's fills. Their sources are written by
// tools/gen_unicode_tables.py; a CTest check keeps them equal to the generator's output.
namespace Q7_NS::unicode_tables {

/// Code points first..last inclusive, all of one class.
struct CodePointClassRange {
    CodePoint first;
    CodePoint last;
    std::int32_t classNumber;
};

/// A named code point; its name starts at textOffset in characterNameTexts().
struct CharacterNameEntry {
    CodePoint codePoint;
    std::uint32_t textOffset;
};

/// LineBreak.txt 5.1.0 without its XX lines, ascending; adjacent lines of one class merged.
std::span<const CodePointClassRange> lineBreakClassRanges();

/// WordBreakProperty.txt 5.2.0, one row per line of the file, class by class in numbering
/// order and ascending within a class.
std::span<const CodePointClassRange> wordBreakClassRanges();

/// The names of UnicodeData.txt 5.1.0 below U+F0000, ascending by code point.
std::span<const CharacterNameEntry> characterNameEntries();

/// All names, each NUL-terminated, in read-only data for the life of the program.
std::span<const char> characterNameTexts();

} // namespace Q7_NS::unicode_tables
