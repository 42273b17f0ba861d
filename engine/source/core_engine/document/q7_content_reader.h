#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_text.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Q7_NS {

/// The indices that a text run, "PageNumber" or "DisplayText" element gives its items. The
/// style is the file's own index: the document reader maps it through the file's style tables.
struct ContentRunAttributes {
    int32_t style = 0;
    int32_t custom = 0;
    /// A text run whose code points are all characters, U+E666 and U+E667 among them.
    bool plain = false;
};

/// "style" and "custom", each 0 when missing or negative, and "plain" (a number, not 0).
ContentRunAttributes readContentRunAttributes(const AttributeList& attributes);
/// The "style" of a "Para" element, 0 when missing or negative.
int32_t readParaStyle(const AttributeList& attributes);

/// Appends the items of a "Text" run: one plain item per code point, a page-number item for
/// U+E666. A U+2029 or U+E667 in a run is skipped (logged): a paragraph mark comes only from
/// the end of a "Para" and a link only from "TextLink", each with its own data. In a plain run
/// U+E666 and U+E667 are plain items too (characters typed with those code points).
void appendTextRunItems(ContentStream_IF& stream, const CodepointString& text, const ContentRunAttributes& run);
std::unique_ptr<PageNumberCSItem> makePageNumberItem(const ContentRunAttributes& run);
/// From "TextLink": the "Url" text, and the "DisplayText" text with its attributes.
std::unique_ptr<PWHyperlinkCSItem> makeHyperlinkItem(const std::string& url, const std::string& displayText,
                                                     const ContentRunAttributes& display);

} // namespace Q7_NS
