#pragma once

#include "core_engine/document/q7_content_stream.h"

namespace Q7_NS {

// Word boundaries over content items (Unicode word boundaries, simplified as the program has
// them), for selecting and moving by words. Every function works within [begin, end); Extend
// and Format characters are skipped when the characters on either side of a possible
// boundary are looked for.

/// Whether words part between the character at `before` and the one at `after`.
bool isWordBoundary(ContentPosition before, ContentPosition after, ContentPosition begin, ContentPosition end);

/// The next boundary at or after position: position itself at the range's ends or where a
/// word starts or ends there, else the end of the word that position lies in.
void wordBoundaryForward(ContentPosition position, ContentPosition& boundary, ContentPosition begin,
                         ContentPosition end);

/// Moves position forward to the next boundary, or to end.
void wordBoundaryScan(ContentPosition& position, ContentPosition begin, ContentPosition end);

/// Moves position back to the start of the word before it (or that it lies in).
void wordBoundaryBackward(ContentPosition& position, ContentPosition begin, ContentPosition end);

} // namespace Q7_NS
