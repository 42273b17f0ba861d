/*
 * Provides the fonts, styles and single-paragraph pipeline for the line layout tests. A
 * paragraph's text becomes a content stream, which is expanded, searched for break opportunities
 * and turned into layout items while the object is being constructed. After that the tests only
 * read it, as a list of breaks or as the lines a given width produces. A separate helper builds a
 * hyphenator from patterns written to a temporary folder.
 */
#include "text_layout_fixture.h"

#include "core_engine/foundation/q7_text.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_layout_item_builder.h"

#include "core_engine/hyphenation/q7_hyphenation_resources.h"
#include "core_engine/hyphenation/q7_language_tag.h"

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace Q7_NS::test {

void TextLayoutTest::SetUp()
{
    FakeColourManager::install();
    // The fonts must be installed before the lookup by name on the next line.
    m_fonts = installStandardFonts();
    m_font = FontManagerImpl::instance().getFontByName("FakeSans");
    ASSERT_NE(m_font, nullptr);
}

CSParaStyle TextLayoutTest::paraStyle(int32_t justification, bool hyphenate) const
{
    CSParaStyle style;
    style.itemStyle = CSItemStyle(m_font, kSize);
    style.layout.justification_type = justification;
    style.layout.hyphenate = hyphenate;
    // Comes after the font and size are set, so that the line height is updated for them.
    style.updateLineHeight();
    return style;
}

int32_t TextLayoutTest::itemStyleIndex(const std::string& fontName, double size) const
{
    const CSItemStyle style(FontManagerImpl::instance().getFontByName(fontName), size);
    return static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSItemStyle(style));
}

TextParagraph::TextParagraph(const std::u32string& text, const CSParaStyle& style, int32_t styleIndex,
                             const Hyphenator* hyphenator)
    : style(style)
{
    for (char32_t c : text)
        stream.appendItem(std::make_unique<CodePointCSItem>(static_cast<int32_t>(c), styleIndex, 0));
    layOut(hyphenator);
}

TextParagraph::TextParagraph(const std::u32string& text, const CSParaStyle& style,
                             const std::vector<int32_t>& styleIndices)
    : style(style)
{
    // The at() throws if there are fewer style indices than characters; surplus indices are
    // ignored.
    for (std::size_t i = 0; i < text.size(); ++i)
        stream.appendItem(std::make_unique<CodePointCSItem>(static_cast<int32_t>(text[i]), styleIndices.at(i), 0));
    layOut(nullptr);
}

void TextParagraph::layOut(const Hyphenator* hyphenator)
{
    // The order matters from here on: the mark must be in the stream before expansion, which is
    // given its position, and the builder needs both the expanded items and the rebuilt breaks.
    stream.appendParagraphSeparator(static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));
    expandParagraph(stream.begin(), std::prev(stream.end()), expanded, nullptr);
    breaks = hyphenator ? std::make_unique<BreakOpportunities>(expanded, style, *hyphenator)
                        : std::make_unique<BreakOpportunities>(expanded, style);
    breaks->rebuild();
    LayoutItemBuilder builder(expanded, *breaks, style, stream.end(), *std::prev(stream.end()), cache);
    builder.build(items);
}

std::string TextParagraph::breakList() const
{
    std::ostringstream out;
    for (const auto& [index, breakSpec] : breaks->entries()) {
        // Nothing has been written before the first entry, so only later ones get a blank in
        // front. Index 3, kind 1, code 50 with a hyphen reads "3:1:50h".
        if (out.tellp() > 0)
            out << ' ';
        out << index << ':' << breakSpec.kind << ':' << breakSpec.code << (breakSpec.hyphen ? "h" : "");
    }
    return out.str();
}

std::string TextParagraph::textOf(LayoutItemPosition first, LayoutItemPosition last) const
{
    CodepointString text;
    for (LayoutItemPosition at = first; at != last; ++at) {
        const LayoutItem_IF& item = **at;
        if (item.isContentItem()) {
            const uint32_t cp = expandedCodePoint(**item.expandedPosition());
            if (cp != 0x2029)
                text.push_back(cp);
            continue;
        }
        // A hyphenation point shows as "-" only as the last item of the range, where the line
        // really breaks; one passed over inside the line adds nothing.
        if (item.breakSpec().hyphen && std::next(at) == last)
            text.push_back(U'-');
    }
    while (!text.empty() && text.back() == U' ')
        text.pop_back();
    return encodeUTF8(text);
}

std::vector<std::string> TextParagraph::lines(double width, LineSearch search) const
{
    std::vector<LayoutItemPosition> ends;
    breakIntoLines(items, width, search, ends);
    std::vector<std::string> result;
    LayoutItemPosition start = items.begin();
    // Each end is also the start of the next line, so the ranges are half-open and no item is
    // written twice.
    for (LayoutItemPosition end : ends) {
        result.push_back(textOf(start, end));
        start = end;
    }
    return result;
}

TestHyphenator::TestHyphenator(const std::string& patterns)
{
    // The process id keeps test programs running at the same time out of each other's folder.
    m_folder = std::filesystem::temp_directory_path() / ("pw_text_layout_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(m_folder);
    // The temporary stream closes at the end of this statement, so the patterns are on disk before
    // the hyphenator is made. The file name matches the language tag used below.
    std::ofstream(m_folder / "en") << patterns;
    // Installed only until the constructor returns, so the hyphenator has to be created within
    // this scope.
    const HyphenationResourcesSeam::Scoped installed({m_folder});
    m_hyphenator = std::make_unique<Hyphenator>(LanguageTag("en"));
}

TestHyphenator::~TestHyphenator() { std::filesystem::remove_all(m_folder); }

} // namespace Q7_NS::test
