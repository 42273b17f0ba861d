/*
 * Turns short strings into content streams and back, so that a test can state its input and
 * expected result as text. The directions are not exact inverses: '|' is a paragraph mark both
 * ways, but '#' and '@' go in as plain characters and may come out for a page number or a link.
 */
#include "core_engine/document/document_test_support.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/styles/q7_content_style_manager.h"

#include <memory>

namespace Q7_NS::test {

int32_t defaultParaStyle()
{
    return static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
}

ContentStream streamOf(const std::string& text)
{
    ContentStream stream;
    for (char c : text) {
        // Other bytes pass through unsigned char, so one above 127 becomes a code point from 128
        // to 255, not a negative number.
        if (c == '|')
            stream.pushBack(std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator,
                                                              defaultParaStyle(), 0));
        else
            stream.pushBack(std::make_unique<CodePointCSItem>(static_cast<unsigned char>(c), 0, 0));
    }
    return stream;
}

std::string textOf(const ContentStream_IF& stream)
{
    std::string text;
    for (ContentItemPosition it = stream.begin(); it != stream.end(); ++it) {
        switch ((*it)->getCodePoint()) {
        case ContentStreamItem_IF::kParagraphSeparator: text += '|'; continue;
        case ContentStreamItem_IF::kPageNumberCodePoint: text += '#'; continue;
        case ContentStreamItem_IF::kHyperlinkCodePoint: text += '@'; continue;
        default: text += static_cast<char>((*it)->getCodePoint()); continue;
        }
    }
    return text;
}

} // namespace Q7_NS::test
