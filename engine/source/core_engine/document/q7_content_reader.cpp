/*
 * Turns parsed run, page-number and link data into content items. The attributes are first
 * gathered into a ContentRunAttributes, whose plain flag then decides which kind of item a special
 * code point becomes. The makers return items the caller owns, while appendTextRunItems pushes
 * straight into the stream.
 */
#include "core_engine/document/q7_content_reader.h"

#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_number.h"

#include <algorithm>

namespace Q7_NS {

namespace {

int32_t readIndex(const AttributeList& attributes, const char* name)
{
    // The first attribute with the name decides; a repeated one further on is not looked at.
    for (const Attribute& attribute : attributes) {
        if (attribute.first == name)
            return std::max(parseAtoi(attribute.second), 0);
    }
    return 0;
}

} // namespace

ContentRunAttributes readContentRunAttributes(const AttributeList& attributes)
{
    return ContentRunAttributes{readIndex(attributes, "style"), readIndex(attributes, "custom"),
                                readIndex(attributes, "plain") != 0};
}

int32_t readParaStyle(const AttributeList& attributes)
{
    return readIndex(attributes, "style");
}

void appendTextRunItems(ContentStream_IF& stream, const CodepointString& text, const ContentRunAttributes& run)
{
    long skipped = 0;
    for (char32_t character : text) {
        const auto codePoint = static_cast<int32_t>(character);
        // A paragraph separator is left out even of a plain run, whereas a link code point in a
        // plain run falls through to the character item below.
        if (codePoint == ContentStreamItem_IF::kParagraphSeparator
            || (codePoint == ContentStreamItem_IF::kHyperlinkCodePoint && !run.plain)) {
            ++skipped;
            continue;
        }
        if (codePoint == ContentStreamItem_IF::kPageNumberCodePoint && !run.plain) {
            stream.pushBack(makePageNumberItem(run));
            continue;
        }
        stream.pushBack(std::make_unique<CodePointCSItem>(codePoint, run.style, run.custom));
    }
    // Logged once per run with the count, not once per mark.
    if (skipped > 0)
        q7Log("appendTextRunItems() SKIPPED %ld PARAGRAPH OR LINK MARKS IN A TEXT RUN, line %d", skipped, __LINE__);
}

std::unique_ptr<PageNumberCSItem> makePageNumberItem(const ContentRunAttributes& run)
{
    return std::make_unique<PageNumberCSItem>(run.style, run.custom);
}

std::unique_ptr<PWHyperlinkCSItem> makeHyperlinkItem(const std::string& url, const std::string& displayText,
                                                     const ContentRunAttributes& display)
{
    return std::make_unique<PWHyperlinkCSItem>(displayText, url, display.style, display.custom);
}

} // namespace Q7_NS
