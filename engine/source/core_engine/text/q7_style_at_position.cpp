/*
 * Finds styles by walking a content stream's items and resolving the style index it meets through
 * the shared style manager. Functions that need the paragraph's style walk forward to its
 * separator; those that choose an index for inserted text look at neighbouring characters instead,
 * and return the bare index without resolving it. Each walk tests for the stream's end or
 * beginning before it reads an item, since the end position holds none.
 */
#include "core_engine/text/q7_style_at_position.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/text/q7_flow_cursor.h"

#include <iterator>

namespace Q7_NS {

namespace {

constexpr int32_t kSeparator = ContentStreamItem_IF::kParagraphSeparator;
constexpr int32_t kHyperlink = ContentStreamItem_IF::kHyperlinkCodePoint;

/// A negative index can only come from damaged content: it resolves as the default does.
uint32_t poolIndex(int32_t index) { return index > 0 ? static_cast<uint32_t>(index) : 0u; }

const CSParaStyle& pooledParaStyle(int32_t index)
{
    return *ContentStyleManagerImpl::instance().getCSParaStyleHandle(poolIndex(index));
}

const CSItemStyle& pooledItemStyle(int32_t index)
{
    return *ContentStyleManagerImpl::instance().getCSItemStyleHandle(poolIndex(index));
}

/// Steps 3 and 4 of the typing rule from the iterator: back through the paragraph, then forward.
int32_t neighbourStyleIndex(const ContentStream_IF& stream, ContentItemPosition item)
{
    // The step back comes before the read, so the item itself is never asked here: for text
    // inserted before the c of "abc", the b answers.
    for (ContentItemPosition back = item; back != stream.begin();) {
        --back;
        const ContentStreamItem_IF& candidate = **back;
        if (candidate.isParagraphSeparator())
            break;
        if (candidate.getCodePoint() != kHyperlink)
            return candidate.styleIndex();
    }
    // Reached only when nothing but hyperlink items lie between the paragraph's start and the
    // item, so the search now begins with the item itself.
    ContentItemPosition forward = item;
    while (forward != stream.end() && (*forward)->getCodePoint() == kHyperlink)
        ++forward;
    if (forward == stream.end() || (*forward)->isParagraphSeparator())
        return 0;
    return (*forward)->styleIndex();
}

} // namespace

const CSParaStyle& paragraphStyleOf(const ContentStream_IF& stream, ContentItemPosition item)
{
    for (; item != stream.end(); ++item) {
        if ((*item)->isParagraphSeparator())
            return pooledParaStyle((*item)->styleIndex());
    }
    return pooledParaStyle(0);
}

void itemStyleAt(CSItemStyle& style, const ContentStream_IF& stream, ContentItemPosition item)
{
    if (item == stream.end())
        return;
    const ContentStreamItem_IF& current = **item;
    // A separator's index names a paragraph style, so it must not be looked up among the character
    // styles.
    if (!current.isParagraphSeparator() && current.styleIndex() != 0)
        style = pooledItemStyle(current.styleIndex());
    else
        style = paragraphStyleOf(stream, item).itemStyle;
}

int32_t insertionStyleIndexAt(int32_t codePoint, const ContentStream_IF& stream, ContentItemPosition item)
{
    if (stream.isEmpty() || item == stream.end())
        return 0;
    if (codePoint == kSeparator) {
        for (; item != stream.end(); ++item) {
            if ((*item)->isParagraphSeparator())
                return (*item)->styleIndex();
        }
        return 0;
    }
    return neighbourStyleIndex(stream, item);
}

int32_t markerStyleIndexAt(const ContentStream_IF& stream, ContentItemPosition item)
{
    if (stream.isEmpty() || item == stream.end() || (*item)->getCodePoint() != kHyperlink)
        return 0;
    return neighbourStyleIndex(stream, item);
}

int32_t insertionParaStyleAt(int32_t codePoint, const ContentStream_IF& stream, ContentItemPosition item)
{
    if (codePoint == kSeparator || stream.isEmpty())
        return 0;
    // The stream is not empty here, so either choice can be read, even when the item is the end.
    const ContentItemPosition source = item == stream.begin() ? item : std::prev(item);
    const ContentStreamItem_IF& neighbour = **source;
    return neighbour.isParagraphSeparator() ? 0 : neighbour.customIndex();
}

bool paraStyleAt(CSItemStyle& itemStyle, CSParaStyle& paraStyle, const FlowCursor& cursor)
{
    const Flow& flow = *cursor.getFlow();
    if (flow.isEmpty())
        return true;
    ContentItemPosition at = cursor.getIterator().position();
    // A caret is kept off the end, but a palette must not stop over one that got there.
    if (at == flow.end())
        at = std::prev(at);
    paraStyle = paragraphStyleOf(flow, at);
    // A separator just before the caret belongs to the previous paragraph, so the caret then takes
    // the character it stands on.
    const ContentItemPosition chosen =
        at == flow.begin() || (*std::prev(at))->isParagraphSeparator() ? at : std::prev(at);
    const ContentStreamItem_IF& item = **chosen;
    // The chosen item is a separator only in an empty paragraph, where the caret stands on the
    // paragraph's own mark.
    if (item.isParagraphSeparator() || item.styleIndex() == 0) {
        itemStyle = paraStyle.itemStyle;
        return true;
    }
    itemStyle = pooledItemStyle(item.styleIndex());
    return false;
}

} // namespace Q7_NS
