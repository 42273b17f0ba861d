/*
 * Walks a content stream paragraph by paragraph, splitting it after each separator item. An
 * iterator begins as an anchor plus a count of pending advances; the first call to current() or
 * isAtEnd() makes resolve() turn these into a range, and later advances step from that range
 * directly. The const readers fill mutable caches.
 */
#include "core_engine/document/q7_paragraph_iterator.h"

#include "core_engine/document/q7_content_stream_items.h"


namespace Q7_NS {

ParagraphIterator::ParagraphIterator(ContentStream_IF& content)
    : ParagraphIterator(content, content.begin())
{
}

ParagraphIterator::ParagraphIterator(ContentStream_IF& content, ContentPosition anchor)
    : m_content(&content)
    , m_endMarker{content.end(), content.end(), false}
    , m_anchor(anchor)
{
}

ParagraphIterator ParagraphIterator::containing(ContentStream_IF& content, ContentPosition position)
{
    return ParagraphIterator(content, position);
}

// For a start at the content end m_current stays unset, and resolve() then yields the end marker
// from the anchor.
ParagraphIterator ParagraphIterator::at(ContentStream_IF& content, const ParagraphRange& paragraph)
{
    ParagraphIterator iterator(content, paragraph.start);
    if (paragraph.start != content.end())
        iterator.m_current = paragraph;
    return iterator;
}

// The separator belongs to the paragraph it ends, but the loop leaves before looking at its style.
// For items a, b, separator, c, starting at a gives a range ending at c.
ParagraphRange ParagraphIterator::rangeFrom(ContentPosition start) const
{
    const ContentPosition end = m_content->end();
    ParagraphRange range{start, start, false};
    while (range.end != end) {
        const ContentStreamItem_IF& item = **range.end;
        ++range.end;
        if (item.isParagraphSeparator())
            break;
        if (item.styleIndex() != 0)
            range.hasStyledItems = true;
    }
    return range;
}

const ParagraphRange& ParagraphIterator::firstParagraph() const
{
    if (!m_first)
        m_first = m_content->begin() == m_content->end() ? m_endMarker : rangeFrom(m_content->begin());
    return *m_first;
}

void ParagraphIterator::resolve() const
{
    if (m_current)
        return;
    const ContentPosition begin = m_content->begin();
    const ContentPosition end = m_content->end();
    if (m_anchor == end) {
        m_current = m_endMarker;
        m_pending = 0;
        return;
    }
    // The paragraph starts just after the previous separator; the anchor itself may be the
    // separator that ends it.
    ContentPosition start = m_anchor;
    // Looks at the item before start, never at the anchor itself. In a, b, separator, c, an anchor
    // on the separator walks back to a, while one on c stays put.
    while (start != begin && !(*std::prev(start))->isParagraphSeparator())
        --start;
    m_current = rangeFrom(start);
    for (; m_pending > 0; --m_pending) {
        // Surplus advances stop at the end marker and are discarded.
        if (m_current->start == end)
            break;
        m_current = m_current->end == end ? m_endMarker : rangeFrom(m_current->end);
    }
    m_pending = 0;
}

const ParagraphRange& ParagraphIterator::current() const
{
    resolve();
    return *m_current;
}

bool ParagraphIterator::isAtEnd() const
{
    return current().start == m_content->end();
}

ParagraphIterator& ParagraphIterator::advance()
{
    if (!m_current) {
        ++m_pending;
        return *this;
    }
    const ContentPosition end = m_content->end();
    if (m_current->start == end)
        return *this;
    // A content ending in a separator therefore yields no extra empty paragraph after it.
    m_current = m_current->end == end ? m_endMarker : rangeFrom(m_current->end);
    return *this;
}

} // namespace Q7_NS
