/*
 * Builds lists of fake content items for tests through chained calls. The public methods all pass
 * through add, which creates the item, keeps ownership and appends a plain pointer to the list.
 * Only page numbers carry the extras that make an item write itself; the others get none.
 */
#include "support/content_items.h"

namespace Q7_NS::test {

namespace {

/// What makes a fake item write itself.
class SelfWriting final : public ContentItemExtrasOf<SelfWriting, FakeContentItem> {
public:
    std::string className() const override { return "FakeContentItem"; }
    bool writesItself() const override { return true; }
    void persist(const ContentStreamItem_IF& item, Archiver_IF& archiver) const override
    {
        // The style comes from the item passed in, so this object holds no state of its own.
        archiver.emptyElement("PageNumber", {makeIntAttribute("style", static_cast<uint32_t>(item.styleIndex()))});
    }
};

} // namespace

FakeContentItem::FakeContentItem(char32_t codePoint, int32_t style, int32_t custom, bool writesItself)
    : ContentStreamItem_IF(static_cast<int32_t>(codePoint), style, custom,
                           writesItself ? std::make_unique<SelfWriting>() : nullptr)
{
}

ContentItems& ContentItems::text(const CodepointString& codePoints, int32_t style, int32_t custom)
{
    // One item per code point, all sharing the same style and custom value; an empty string adds
    // nothing.
    for (char32_t cp : codePoints)
        add(cp, style, custom, /*writesItself=*/false);
    return *this;
}

ContentItems& ContentItems::pageNumber(int32_t style)
{
    return add(ContentStreamItem_IF::kPageNumberCodePoint, style, 0, /*writesItself=*/true);
}

ContentItems& ContentItems::separator(int32_t style)
{
    return add(ContentStreamItem_IF::kParagraphSeparator, style, 0, /*writesItself=*/false);
}

ContentItems& ContentItems::item(char32_t codePoint, int32_t style, int32_t custom)
{
    return add(codePoint, style, custom, /*writesItself=*/false);
}

ContentItems& ContentItems::add(char32_t codePoint, int32_t style, int32_t custom, bool writesItself)
{
    m_owned.push_back(std::make_unique<FakeContentItem>(codePoint, style, custom, writesItself));
    // The list points at the heap object, which stays where it is when m_owned grows.
    m_list.push_back(m_owned.back().get());
    return *this;
}

} // namespace Q7_NS::test
