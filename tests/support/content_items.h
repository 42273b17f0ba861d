#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/foundation/q7_text.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {

/// A content-stream item for tests: a code point with its style and custom indices. A
/// self-writing one (a page number, say) writes an empty PageNumber element with its style.
class FakeContentItem : public ContentStreamItem_IF {
public:
    FakeContentItem(char32_t codePoint, int32_t style, int32_t custom = 0, bool writesItself = false);
    FakeContentItem(const FakeContentItem&) = default;
    FakeContentItem& operator=(const FakeContentItem&) = default;
};

/// A run of content items that owns them, built from text with one style and custom index
/// per call; begin() and end() are the positions the archiver and the style managers take.
class ContentItems {
public:
    ContentItems& text(const CodepointString& codePoints, int32_t style, int32_t custom = 0);
    /// A self-writing page-number item.
    ContentItems& pageNumber(int32_t style);
    ContentItems& separator(int32_t style = 0);
    ContentItems& item(char32_t codePoint, int32_t style, int32_t custom = 0);

    ContentItemPosition begin() const { return m_list.cbegin(); }
    ContentItemPosition end() const { return m_list.cend(); }

private:
    ContentItems& add(char32_t codePoint, int32_t style, int32_t custom, bool writesItself);

    std::vector<std::unique_ptr<FakeContentItem>> m_owned;
    ContentItemList m_list;
};

} // namespace Q7_NS::test
