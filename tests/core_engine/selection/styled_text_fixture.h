#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "support/content_items.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Q7_NS::test {

/// One item of a test text: a code point with its style index and secondary index.
struct TextItem {
    char32_t codePoint;
    int32_t style = 0;
    int32_t custom = 0;
};

inline constexpr char32_t kSeparator = ContentStreamItem_IF::kParagraphSeparator;
inline constexpr char32_t kLink = ContentStreamItem_IF::kHyperlinkCodePoint;

/// Pooled character and paragraph styles in the fake fonts, and flows of items built from them.
class StyledTextTest : public ::testing::Test {
protected:
    static Font_IF* font(const char* name) { return FontManagerImpl::instance().getFontByName(name); }

    /// The pool index of a character style in the font at the size, changed by `change`.
    template <class Change>
    static int32_t itemStyle(const char* fontName, double size, Change change)
    {
        CSItemStyle style(font(fontName), size);
        change(style);
        return static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSItemStyle(style));
    }
    static int32_t itemStyle(const char* fontName, double size)
    {
        return itemStyle(fontName, size, [](CSItemStyle&) {});
    }
    /// The pool index of a paragraph style in FakeSans at the size, changed by `change`.
    template <class Change>
    static int32_t paraStyle(double size, Change change)
    {
        CSParaStyle style;
        style.itemStyle = CSItemStyle(font("FakeSans"), size);
        change(style);
        style.updateLineHeight();
        return static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSParaStyle(style));
    }
    static const CSItemStyle& pooledItem(int32_t index)
    {
        return *ContentStyleManagerImpl::instance().getCSItemStyleHandle(static_cast<uint32_t>(index));
    }
    static const CSParaStyle& pooledPara(int32_t index)
    {
        return *ContentStyleManagerImpl::instance().getCSParaStyleHandle(static_cast<uint32_t>(index));
    }

    static ContentStream streamOf(const std::vector<TextItem>& items)
    {
        ContentStream stream;
        for (const TextItem& item : items)
            stream.appendItem(std::make_unique<FakeContentItem>(item.codePoint, item.style, item.custom));
        return stream;
    }
    /// The flow's content replaced by the items (nothing lays it out).
    void setItems(const std::vector<TextItem>& items) { m_flow.assign(streamOf(items)); }
    FlowCursor at(long index)
    {
        FlowCursor cursor(&m_flow);
        cursor.setIterator(m_flow.iteratorAt(static_cast<std::size_t>(index)));
        return cursor;
    }

    Flow m_flow{1};
};

} // namespace Q7_NS::test
