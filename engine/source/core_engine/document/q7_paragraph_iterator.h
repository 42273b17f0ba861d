#pragma once

#include "core_engine/document/q7_content_stream.h"

#include <cstddef>
#include <optional>

namespace Q7_NS {

/// One paragraph of a content: from its first item up to just past its U+2029 (or to the
/// content end when none follows). hasStyledItems: some item before the U+2029 has a style
/// index other than 0.
struct ParagraphRange {
    ContentPosition start;
    ContentPosition end;
    bool hasStyledItems = false;
};

/// A paragraph position in a content, as the incremental layout is handed it: the first
/// paragraph, the end marker {end, end, false} and the current paragraph. The ranges are
/// found when first asked for, so that asking for a relayout after a keystroke costs nothing
/// until the layout reads them; read them before the content changes again.
class ParagraphIterator {
public:
    /// At the first paragraph (the end marker for an empty content).
    explicit ParagraphIterator(ContentStream_IF& content);
    /// At the paragraph that holds the item at position; the end marker when position is end.
    static ParagraphIterator containing(ContentStream_IF& content, ContentPosition position);
    /// At a paragraph whose range the caller already knows, which must be the content's
    /// current one: a paragraph as long as a book is not walked again to find its ends.
    static ParagraphIterator at(ContentStream_IF& content, const ParagraphRange& paragraph);

    const ParagraphRange& firstParagraph() const;
    const ParagraphRange& endMarker() const { return m_endMarker; }
    const ParagraphRange& current() const;
    bool isAtEnd() const;
    /// The end marker stays; a paragraph that ends at the content end gives the end marker;
    /// otherwise the next paragraph starts where the current one ended.
    ParagraphIterator& advance();

    ContentStream_IF& content() const { return *m_content; }

private:
    ParagraphIterator(ContentStream_IF& content, ContentPosition anchor);
    void resolve() const;
    ParagraphRange rangeFrom(ContentPosition start) const;

    ContentStream_IF* m_content;
    ParagraphRange m_endMarker;
    mutable std::optional<ParagraphRange> m_first;
    // Until resolved, the current paragraph is the one holding m_anchor, advanced m_pending
    // times.
    mutable std::optional<ParagraphRange> m_current;
    mutable ContentPosition m_anchor;
    mutable std::size_t m_pending = 0;
};

} // namespace Q7_NS
