#pragma once

// Which character or paragraph style applies at a position of a content stream, and which
// style indices text inserted there takes. Typing, the hyperlink editor, the selection's style
// summary and the text commands share these rules, so they sit below all of them.
//
// A paragraph runs from the item after the previous paragraph separator (U+2029) to its own
// separator, inclusive; the separator's style index names the paragraph style. A character's
// style index names its character style, 0 meaning the paragraph style's own character style.

#include "core_engine/document/q7_content_stream.h"

#include <cstdint>

namespace Q7_NS {

class CSItemStyle;
class CSParaStyle;
class FlowCursor;

/// The paragraph style of the paragraph holding the item (the separator at or after it); the
/// default paragraph style when no separator follows (a stream cut short).
const CSParaStyle& paragraphStyleOf(const ContentStream_IF& stream, ContentItemPosition item);

/// The character style in force at the item: its own pooled style, or the paragraph's own for
/// a separator and for index 0. At the stream's end the output is left as it was.
void itemStyleAt(CSItemStyle& style, const ContentStream_IF& stream, ContentItemPosition item);

/// The style index a code point inserted before the item gets. A new paragraph separator takes
/// the style of the paragraph it splits; other text takes the style of the character before it
/// in its paragraph, or at a paragraph's start that of the character after it (0 when there is
/// none). Hyperlink items never lend their style. 0 at the end or in an empty stream.
int32_t insertionStyleIndexAt(int32_t codePoint, const ContentStream_IF& stream, ContentItemPosition item);

/// The character style index the text of the hyperlink item at the iterator gets when the link
/// is removed, by the same rule as typed text; 0 when no hyperlink item is there.
int32_t markerStyleIndexAt(const ContentStream_IF& stream, ContentItemPosition item);

/// The secondary index a code point inserted before the item gets: that of the item before it
/// (of the item itself at the stream's start); 0 next to a separator, for a new separator, at
/// the end of an empty stream.
int32_t insertionParaStyleAt(int32_t codePoint, const ContentStream_IF& stream, ContentItemPosition item);

/// The paragraph style and the character style at a caret: the character at the caret when it
/// starts its paragraph, else the one before it. True when the character style is the
/// paragraph's own. A caret after the flow's final separator counts as standing on it; an
/// empty flow leaves both outputs as they were.
bool paraStyleAt(CSItemStyle& itemStyle, CSParaStyle& paraStyle, const FlowCursor& cursor);

} // namespace Q7_NS
