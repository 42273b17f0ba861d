/*
 * Turns content-stream items into the records that layout works on, and holds the data of the two
 * item kinds that generate text, page numbers and links. An item is a code point with optional
 * extras; expandItem asks the extras whether they can expand, and otherwise emits one record
 * standing for the item itself. Each record keeps the stream position it came from, so several
 * generated characters lead back to one source item. The from functions identify a kind by code
 * point and extras class together, while the accessors cast the extras without a check.
 */
#include "core_engine/document/q7_content_stream_items.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"

#include <string>
#include <utility>

namespace Q7_NS {

namespace {

// The index and count place a record among those of one source: page number 12 gives index 0 and
// 1, both with count 2. A null generated item leaves the record with its source alone.
std::unique_ptr<PWExpandedCSItem> makeRecord(ContentPosition source, int64_t index, int64_t count,
                                             std::unique_ptr<ContentStreamItem_IF> generated)
{
    auto record = std::make_unique<PWExpandedCSItem>();
    record->source = source;
    // Must be read before the move below, which leaves the parameter null.
    record->generated = generated ? 1 : 0;
    record->index = index;
    record->count = count;
    record->item = std::move(generated);
    return record;
}

/// The one expansion of every item: it expands the item at the position it is given.
class CodePointExpansion final : public LayoutExpansion_IF {
public:
    void expand(ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* container) override
    {
        // The position yields an item pointer, hence the second star. The position is passed on as
        // well because the records store it.
        expandItem(**self, self, out, container);
    }
};

/// A page number's extras: the flow in which it was last laid out.
class PageNumberExtras final : public ContentItemExtrasOf<PageNumberExtras, PageNumberCSItem>,
                               public ExpandingExtras_IF {
public:
    std::string className() const override { return "PageNumberCSItem"; }
    bool writesItself() const override { return true; }
    /// "PageNumber" with its style index.
    void persist(const ContentStreamItem_IF& item, Archiver_IF& archiver) const override
    {
        const uint32_t style = archiver.itemStyleNumber(static_cast<uint32_t>(item.styleIndex()));
        archiver.emptyElement("PageNumber", {makeAttribute("style", style)});
    }
    /// Registers the item with the container's flow; the page's decimal number, one space
    /// before the first numbered page, or the code point itself on a master spread.
    void expand(ContentStreamItem_IF& item, ContentPosition self, ExpandedItems& out,
                LEFlowContainer_IF* container) override;

    // Not owned. Null until an expansion has both a layout and a container; each such expansion
    // overwrites it, even with null, and one lacking either leaves it as it was.
    Flow* flow = nullptr;
};

/// A link's extras: its address and display text.
class HyperlinkExtras final : public ContentItemExtrasOf<HyperlinkExtras, PWHyperlinkCSItem>,
                              public ExpandingExtras_IF {
public:
    HyperlinkExtras(std::string displayText, std::string url)
        : displayText(std::move(displayText))
        , url(std::move(url))
    {
    }
    std::string className() const override { return "PWHyperlinkCSItem"; }
    bool writesItself() const override { return true; }
    /// "TextLink" holding "Url" and "DisplayText".
    void persist(const ContentStreamItem_IF& item, Archiver_IF& archiver) const override
    {
        archiver.openElement("TextLink");
        archiver.openElement("Url");
        archiver.writeCData(url);
        archiver.closeElement("Url");
        const uint32_t style = archiver.itemStyleNumber(static_cast<uint32_t>(item.styleIndex()));
        archiver.openElement("DisplayText", {makeAttribute("style", style)});
        archiver.writeCData(displayText);
        archiver.closeElement("DisplayText");
        archiver.closeElement("TextLink");
    }
    /// One generated item per code point of the display text; nothing for an empty text.
    void expand(ContentStreamItem_IF& item, ContentPosition self, ExpandedItems& out,
                LEFlowContainer_IF* container) override;

    // UTF-8, decoded afresh at each expansion; in the stream the whole link stays a single item.
    std::string displayText;
    std::string url;
};

void PageNumberExtras::expand(ContentStreamItem_IF& item, ContentPosition self, ExpandedItems& out,
                              LEFlowContainer_IF* container)
{
    TextLayout_IF* layout = textLayout();
    // Stays -1 without a layout or container, which then yields the same single space as a page
    // below 1.
    long page = -1;
    if (layout && container) {
        // Done before the master spread test, so a page number on a master spread is registered
        // with its flow too.
        flow = layout->flow(*container);
        if (flow)
            flow->registerPageNumber(static_cast<PageNumberCSItem&>(item));
        if (layout->isOnMasterSpread(*container)) {
            out.push_back(makeRecord(self, 0, 1, nullptr));
            return;
        }
        page = layout->pageNumberOf(*container);
    }
    // Page 12 gives "12" and two records; page 0 gives " " and one.
    const std::string text = page < 1 ? std::string(" ") : std::to_string(page);
    const auto count = static_cast<int64_t>(text.size());
    for (int64_t i = 0; i < count; ++i) {
        // The generated characters take both the style and the custom index of the page number
        // item.
        auto digit = std::make_unique<CodePointCSItem>(static_cast<unsigned char>(text[static_cast<size_t>(i)]),
                                                       item.styleIndex(), item.customIndex());
        out.push_back(makeRecord(self, i, count, std::move(digit)));
    }
}

void HyperlinkExtras::expand(ContentStreamItem_IF& item, ContentPosition self, ExpandedItems& out,
                             LEFlowContainer_IF* /*container*/)
{
    // This local stream owns the decoded items and deletes them on return, so each record gets a
    // clone.
    ContentStream decoded;
    appendCodePointsFromUTF8(displayText, decoded, item.styleIndex());
    // Counts code points, not bytes: a two-byte "é" makes one record. An empty text gives 0 and
    // the loop adds nothing.
    const auto count = static_cast<int64_t>(decoded.size());
    int64_t index = 0;
    for (const ContentStreamItem_IF* generated : std::as_const(decoded))
        out.push_back(makeRecord(self, index++, count, generated->clone()));
}

} // namespace

void expandItem(ContentStreamItem_IF& item, ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* container)
{
    if (!item.isPlainCharacter()) {
        // The cast gives null both for missing extras and for extras that cannot expand; such
        // items fall through to the single record below.
        if (auto* expanding = dynamic_cast<ExpandingExtras_IF*>(item.extras())) {
            expanding->expand(item, self, out, container);
            return;
        }
    }
    out.push_back(makeRecord(self, 0, 1, nullptr));
}

// One stateless object serves all items, since expand finds its item through the position. It is
// static, so callers must not delete it.
LayoutExpansion_IF* getLayoutExpansion(ContentStreamItem_IF& /*item*/)
{
    static CodePointExpansion expansion;
    return &expansion;
}

// False for links: their text does not depend on the page.
bool isPageVariable(const ContentStreamItem_IF& item)
{
    return PageNumberCSItem::from(&item) != nullptr;
}

// ---- CodePointCSItem ----

CodePointCSItem::CodePointCSItem(int32_t codePoint, int32_t styleIndex, int32_t customIndex)
    : ContentStreamItem_IF(codePoint, styleIndex, customIndex, nullptr)
{
    // Only logs; the item is still created with style 0.
    if (codePoint == kParagraphSeparator && styleIndex == 0)
        q7Log("CodePointCSItem::CodePointCSItem(): ERROR: Creating PS with default style, line %d", __LINE__);
}

CodePointCSItem::CodePointCSItem(Special, int32_t codePoint, int32_t styleIndex, int32_t customIndex,
                                 std::unique_ptr<ContentItemExtras> extras)
    : ContentStreamItem_IF(codePoint, styleIndex, customIndex, std::move(extras))
{
}

void CodePointCSItem::expand(ContentPosition self, ExpandedItems& out, LEFlowContainer_IF* container)
{
    expandItem(*this, self, out, container);
}

// ---- PageNumberCSItem ----

PageNumberCSItem::PageNumberCSItem(int32_t styleIndex, int32_t customIndex)
    : CodePointCSItem(Special{}, kPageNumberCodePoint, styleIndex, customIndex, std::make_unique<PageNumberExtras>())
{
}

// Accepts null. The code point is compared first, so ordinary characters are rejected before the
// costlier dynamic_cast, and the static_cast relies on both tests having passed.
PageNumberCSItem* PageNumberCSItem::from(ContentStreamItem_IF* item)
{
    if (item == nullptr || item->getCodePoint() != kPageNumberCodePoint
        || dynamic_cast<PageNumberExtras*>(item->extras()) == nullptr)
        return nullptr;
    return static_cast<PageNumberCSItem*>(item);
}

const PageNumberCSItem* PageNumberCSItem::from(const ContentStreamItem_IF* item)
{
    // Casting const away is harmless here: the other overload only reads the item, and the result
    // becomes const again.
    return from(const_cast<ContentStreamItem_IF*>(item));
}

Flow* PageNumberCSItem::flow() const
{
    // Needs no check because the constructor installs extras of this class.
    return static_cast<const PageNumberExtras*>(extras())->flow;
}

// ---- PWHyperlinkCSItem ----

PWHyperlinkCSItem::PWHyperlinkCSItem(std::string displayText, std::string url, int32_t styleIndex,
                                     int32_t customIndex)
    : CodePointCSItem(Special{}, kHyperlinkCodePoint, styleIndex, customIndex,
                      std::make_unique<HyperlinkExtras>(std::move(displayText), std::move(url)))
{
}

// An item with the link code point but without link extras gives null, so callers may use url()
// and displayText() on any non-null result.
const PWHyperlinkCSItem* PWHyperlinkCSItem::from(const ContentStreamItem_IF* item)
{
    if (item == nullptr || item->getCodePoint() != kHyperlinkCodePoint
        || dynamic_cast<const HyperlinkExtras*>(item->extras()) == nullptr)
        return nullptr;
    return static_cast<const PWHyperlinkCSItem*>(item);
}

const std::string& PWHyperlinkCSItem::url() const
{
    // The reference points into the item's extras and must not outlive them.
    return static_cast<const HyperlinkExtras*>(extras())->url;
}

const std::string& PWHyperlinkCSItem::displayText() const
{
    return static_cast<const HyperlinkExtras*>(extras())->displayText;
}

} // namespace Q7_NS
