/*
 * Decides where words part by comparing the word-break classes of two neighbouring characters, and
 * moves positions over content items by that test. isWordBoundary holds the rules; the forward,
 * scanning and backward functions feed it pairs of characters that are not Extend or Format.
 * Because those are stepped over, they stay with the character before them. A rule that needs a
 * third character looks one further out, within the given range.
 */
#include "core_engine/text/q7_word_boundaries.h"

#include "core_engine/text/q7_text_character_classes.h"

#include <iterator>
#include <optional>

namespace Q7_NS {
namespace {

using namespace WordBreak;

WordBreakClass classAt(ContentPosition position)
{
    return TextCharacterClasses::wordBreakClass(static_cast<CodePoint>((*position)->getCodePoint()));
}

bool isSkipped(ContentPosition position)
{
    const WordBreakClass c = classAt(position);
    return c == Extend || c == Format;
}

/// The first character at or after position that is not skipped; end when there is none.
ContentPosition skipForward(ContentPosition position, ContentPosition end)
{
    while (position != end && isSkipped(position))
        ++position;
    return position;
}

/// The character before position that is not skipped; nothing when there is none.
std::optional<ContentPosition> previousCharacter(ContentPosition position, ContentPosition begin)
{
    while (position != begin) {
        --position;
        if (!isSkipped(position))
            return position;
    }
    return std::nullopt;
}

/// The character after position that is not skipped; nothing when there is none.
std::optional<ContentPosition> nextCharacter(ContentPosition position, ContentPosition end)
{
    if (position == end)
        return std::nullopt;
    const ContentPosition next = skipForward(std::next(position), end);
    if (next == end)
        return std::nullopt;
    return next;
}

bool classIs(const std::optional<ContentPosition>& position, WordBreakClass wanted)
{
    return position && classAt(*position) == wanted;
}

bool isMidLetter(WordBreakClass c) { return c == MidLetter || c == MidNumLet; }
bool isMidNumber(WordBreakClass c) { return c == MidNum || c == MidNumLet; }

} // namespace

// Both positions must hold a character, so after may not be end. The rules run in order and the
// first that fits decides.
bool isWordBoundary(ContentPosition before, ContentPosition after, ContentPosition begin, ContentPosition end)
{
    const WordBreakClass a = classAt(before);
    const WordBreakClass b = classAt(after);
    // Must come before the next rule, which would part a CR from its LF.
    if (a == CR && b == LF)
        return false;
    if (a == CR || a == LF || a == Newline || b == CR || b == LF || b == Newline)
        return true;
    if (a == ALetter && b == ALetter)
        return false;
    // This rule and the next keep both sides of a middle character joined: in "a.b" this one joins
    // a to the full stop, the next the full stop to b. In "a. " neither applies, and the word ends
    // after a.
    if (a == ALetter && isMidLetter(b) && classIs(nextCharacter(after, end), ALetter))
        return false;
    if (isMidLetter(a) && b == ALetter && classIs(previousCharacter(before, begin), ALetter))
        return false;
    if ((a == Numeric && b == Numeric) || (a == ALetter && b == Numeric) || (a == Numeric && b == ALetter))
        return false;
    // The same pair of rules for numbers, so "3.5" stays whole.
    if (isMidNumber(a) && b == Numeric && classIs(previousCharacter(before, begin), Numeric))
        return false;
    if (a == Numeric && isMidNumber(b) && classIs(nextCharacter(after, end), Numeric))
        return false;
    if (a == Katakana && b == Katakana)
        return false;
    if ((a == Katakana || a == ALetter || a == Numeric || a == ExtendNumLet) && b == ExtendNumLet)
        return false;
    if (a == ExtendNumLet && (b == Katakana || b == ALetter || b == Numeric))
        return false;
    // Whatever no rule joins is parted, so two spaces in a row are two separate words.
    return true;
}

void wordBoundaryForward(ContentPosition position, ContentPosition& boundary, ContentPosition begin,
                         ContentPosition end)
{
    boundary = position;
    if (position == begin || position == end)
        return;
    const std::optional<ContentPosition> before = previousCharacter(position, begin);
    const ContentPosition after = skipForward(position, end);
    // Only Extend and Format characters were left, and they belong to what precedes them.
    if (after == end) {
        boundary = end;
        return;
    }
    // The boundary is put at after, not at position, so it never falls between a character and the
    // Extend characters following it.
    if (!before || isWordBoundary(*before, after, begin, end)) {
        boundary = after;
        return;
    }
    boundary = after;
    wordBoundaryScan(boundary, begin, end);
}

void wordBoundaryScan(ContentPosition& position, ContentPosition begin, ContentPosition end)
{
    if (position == end)
        return;
    // Moves at least one character unless already at end, even when position is itself a boundary.
    // From the 3 of "3.5 m" it passes the full stop and the 5 and stops at the space.
    ContentPosition previous = position;
    for (position = skipForward(std::next(position), end); position != end;
         position = skipForward(std::next(position), end)) {
        if (isWordBoundary(previous, position, begin, end))
            return;
        previous = position;
    }
}

void wordBoundaryBackward(ContentPosition& position, ContentPosition begin, ContentPosition end)
{
    if (position == begin)
        return;
    --position;
    // Steps from an Extend or Format character back to the one it follows, so the rules start from
    // a character they can judge.
    while (position != begin && isSkipped(position))
        --position;
    for (;;) {
        // In "ab cd", starting at the d stops at the c, starting at the c stops at the space, and
        // starting at the space stops at the a.
        const std::optional<ContentPosition> before = previousCharacter(position, begin);
        if (!before || isWordBoundary(*before, position, begin, end))
            return;
        position = *before;
    }
}

} // namespace Q7_NS
