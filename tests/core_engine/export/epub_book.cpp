/*
 * Builds the small books that the EPUB export tests read. Style choices are turned into pooled
 * styles whose indices the content items carry, the items are appended to one flow, and frames
 * then tie positions in that flow to pages of the document. A frame refers to an item by index, so
 * the text has to be in the flow before frameOnPage is called. The flow keeps raw pointers to
 * nodes and containers that are owned elsewhere, which decides how a book is taken down.
 */
#include "epub_book.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_le_flow_cursor.h"
#include "support/layout_fakes.h"

#include <iterator>

using namespace Q7_NS;

namespace epub_test {

FakeFlowContainer::FakeFlowContainer(Flow& flow, LE_IF* owner, ContentPosition first, bool mapped)
    : m_flow(&flow), m_owner(owner), m_first(first), m_mapped(mapped)
{
}

// The container reports no baselines, so no index is valid, and a reference return leaves no null
// to hand back.
LEBaseline_IF& FakeFlowContainer::baselineAt(std::size_t) const
{
    throw Q7RangeError("FakeFlowContainer", "baselineAt()", "no baselines");
}

LEFlowContainerCursor FakeFlowContainer::cursorAtStart(int mode) const
{
    return LEFlowContainerCursor(*this, mode);
}

// The point is ignored: without baselines there is only the start to go to.
LEFlowContainerCursor FakeFlowContainer::cursorForPoint(const PWPosition&, int mode) const
{
    return LEFlowContainerCursor(*this, mode);
}

namespace {

/// The style's font; a style without one takes FakeSans for its metrics.
Font_IF* fontOf(const StyleChoice& choice)
{
    return FontManagerImpl::instance().getFontByName(choice.fontName.empty() ? "FakeSans" : choice.fontName);
}

} // namespace

// Starts from a real font even when none is chosen, because the metrics come from it; the font
// pointer is dropped as the last step.
CSItemStyle makeItemStyle(const StyleChoice& choice)
{
    Font_IF* font = fontOf(choice);
    CSItemStyle style(font, choice.size);
    MarkupFont markup = style.font;
    markup.sub_super_script = choice.subSuperScript;
    style.setMarkupFont(markup);
    style.colour = ColourManagerBody::instance().makeRGBColour(choice.red, choice.green, choice.blue);
    style.underline = choice.underline;
    style.strikethrough = choice.strikethrough;
    style.has_shadow = choice.shadow;
    style.shadow_angle = choice.shadowAngle;
    style.shadow_offset = choice.shadowOffset;
    style.shadow_blur = choice.shadowBlur;
    // A markup font always falls back to the default font; a style without one is made by
    // clearing it after its metrics are set.
    if (choice.fontName.empty())
        style.font.font = nullptr;
    return style;
}

int32_t itemStyle(const StyleChoice& choice)
{
    // The pool may hold styles from earlier tests, so callers must use the returned index and not
    // assume a number.
    return static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSItemStyle(makeItemStyle(choice)));
}

int32_t paraStyle(const StyleChoice& choice)
{
    CSParaStyle style;
    style.itemStyle = makeItemStyle(choice);
    style.layout.top_of_container = choice.topOfContainer;
    style.layout.justification_type = choice.justification;
    style.layout.first_indent = choice.firstIndent;
    if (choice.fontName.empty())
        style.itemStyle.font.font = fontOf(choice);
    // For a choice without a font, makeItemStyle has already cleared the pointer, so FakeSans is
    // lent for this call and removed again before the style is pooled.
    style.updateLineHeight();
    if (choice.fontName.empty())
        style.itemStyle.font.font = nullptr;
    return static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSParaStyle(style));
}

Book::Book() = default;

// Members are destroyed in reverse order of declaration, so the containers go before the flow that
// points at them. Emptying both lists first keeps the flow from being destroyed with dangling
// pointers.
Book::~Book()
{
    // The flow's chain names the nodes; the page trees that own them go with the document.
    flow.flowContainers().clear();
    flow.lcInfos().clear();
}

Book& Book::text(const std::string& utf8, int32_t style)
{
    // Each code point becomes one item, so item indices count characters and not UTF-8 bytes.
    for (char32_t c : decodeUTF8(utf8))
        flow.pushBack(std::make_unique<CodePointCSItem>(static_cast<int32_t>(c), style, 0));
    return *this;
}

Book& Book::link(const std::string& displayText, const std::string& url, int32_t style)
{
    // A link is a single item however long its text is, which matters when counting item indices.
    flow.pushBack(std::make_unique<PWHyperlinkCSItem>(displayText, url, style, 0));
    return *this;
}

Book& Book::pageNumber(int32_t style)
{
    flow.pushBack(std::make_unique<PageNumberCSItem>(style, 0));
    return *this;
}

Book& Book::end(int32_t paraStyle)
{
    // The paragraph style sits on the separator at the end, so an empty paragraph is just this one
    // item.
    flow.pushBack(std::make_unique<CodePointCSItem>(ContentStreamItem_IF::kParagraphSeparator, paraStyle, 0));
    return *this;
}

std::string Book::pageURL(int64_t page)
{
    return "zoziveduvezivazar://page#" + document.getPageGUID(page);
}

void Book::frameOnPage(int64_t page, long itemIndex, bool onMaster)
{
    // Pages 0 | 1 2 | 3 4: page p > 0 lies on spread (p + 1) / 2, even pages on the right.
    const std::size_t spreadIndex = page == 0 ? 0 : static_cast<std::size_t>((page + 1) / 2);
    // The second page starts at 210, so its centre is 210 + 100 = 310. The 100 wide box then spans
    // 260 to 360, well inside that page.
    const double centreX = page > 0 && page % 2 == 0 ? 310.0 : 100.0;
    PageManager& pages = onMaster ? document.getMasterPages() : document.getBodyPages();
    Spread& spread = pages.getSpread(spreadIndex);
    // The layout tree owns the node; the flow and the fake container only borrow it.
    LE_IF* node = pw_test::appendOwned(spread.getWorkspace().getLayer(0).getLayoutRoot(),
                                       pw_test::boxLeaf(pw_test::rect(-50.0, -50.0, 100.0, 100.0), pw_test::at(centreX, 150.0)));

    m_containerTokens.push_back(std::make_unique<int>(0));
    flow.lcInfos().emplace_back(pw_test::token<LayoutContainer_IF>(m_containerTokens.back().get()), node);
    const bool mapped = itemIndex >= 0;
    // For a frame without text this is a mere placeholder, since firstContentPosition then answers
    // with the flow's end.
    ContentPosition first = flow.begin();
    if (mapped)
        std::advance(first, itemIndex);
    // Held by pointer because the flow's chain keeps the address while more frames are added.
    m_containers.push_back(std::make_unique<FakeFlowContainer>(flow, node, first, mapped));
    flow.flowContainers().push_back(m_containers.back().get());
}

const ContentStreamItem_IF* Book::item(std::size_t index)
{
    auto it = flow.begin();
    // The index must be below the flow's size, as the result is dereferenced unchecked.
    std::advance(it, index);
    return *it;
}

} // namespace epub_test
