#include "support/content_items.h"

namespace Q7_NS::test {

FakeContentItem::FakeContentItem(char32_t codePoint, int32_t style, int32_t custom, bool writesItself)
    : m_codePoint(static_cast<int32_t>(codePoint)), m_style(style), m_custom(custom), m_writesItself(writesItself)
{
}

void FakeContentItem::persist(Archiver_IF& archiver) const
{
    archiver.emptyElement("PageNumber", {makeIntAttribute("style", static_cast<uint32_t>(m_style))});
}

std::unique_ptr<ContentStreamItem_IF> FakeContentItem::clone() const
{
    return std::make_unique<FakeContentItem>(*this);
}

ContentItems& ContentItems::text(const CodepointString& codePoints, int32_t style, int32_t custom)
{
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
    m_list.push_back(m_owned.back().get());
    return *this;
}

} // namespace Q7_NS::test
