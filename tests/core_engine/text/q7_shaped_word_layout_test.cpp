#include "reflow_fixture.h"

#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"
#include "core_engine/text/q7_layout_item_builder.h"
#include "core_engine/text/q7_reflow.h"
#include "core_engine/text/q7_shaped_paragraph.h"

#include "support/fake_graphic_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS::test {
namespace {

/// FakeSans with glyphs of three widths and inks, and pairs kerned inside words, towards a
/// blank and from one: what a word's cached glyphs must carry, and what must still be asked
/// where one word ends and the next begins.
class KernedFont : public FakeFont {
public:
    using FakeFont::FakeFont;

    PWPosition getAdvance(const Glyph& glyph, const PWExtents& size) const override
    {
        return PWPosition(0.25 * static_cast<double>(glyph % 3 + 2) * size.width, 0.0);
    }
    PWBounds getGlyphBounds(const Glyph& glyph, const PWExtents& size) const override
    {
        const double top = 0.125 * static_cast<double>(glyph % 5 + 2) * size.height;
        return PWBounds(PWPosition(-0.0625 * size.width * static_cast<double>(glyph % 2), -0.125 * size.height),
                        PWPosition(getAdvance(glyph, size).x, top));
    }
    GlyphMetrics getGlyphMetrics(const Glyph& glyph, const PWExtents& size) const override
    {
        return GlyphMetrics{getGlyphBounds(glyph, size), getAdvance(glyph, size)};
    }
    PWPosition getKerning(const Glyph& first, const Glyph& second, const PWExtents& size) const override
    {
        const auto pair = [&](char32_t a, char32_t b) { return first == Glyph(a) && second == Glyph(b); };
        if (pair(U'o', U'v') || pair(U'A', U'V') || pair(U'e', U' '))
            return PWPosition(-0.125 * size.width, 0.0);
        if (pair(U' ', U'T') || pair(U'r', U'n'))
            return PWPosition(0.0625 * size.width, 0.0);
        return PWPosition();
    }
};

class KernedPlatform : public FakeFontPlatform {
public:
    std::unique_ptr<Font_IF> createFont(const std::string& fontName) override
    {
        if (fontName != "FakeSans")
            return FakeFontPlatform::createFont(fontName);
        FakeFontTraits traits;
        traits.name = fontName;
        return std::make_unique<KernedFont>(traits);
    }
};

/// Sets the process's choice of shaped words for a test's scope, and puts back the one before.
class ShapedWords {
public:
    explicit ShapedWords(bool on) : m_saved(shapedWordLayout()) { setShapedWordLayout(on); }
    ~ShapedWords() { setShapedWordLayout(m_saved); }
    ShapedWords(const ShapedWords&) = delete;
    ShapedWords& operator=(const ShapedWords&) = delete;

private:
    bool m_saved;
};

/// A laid-out flow as compared here: each line's nodes and its bounds, and the overflow.
struct Layout {
    std::vector<std::pair<std::size_t, LineSnapshot>> lines;
    std::vector<PWBounds> bounds;
    bool overflow = false;
};

class ShapedWordLayoutTest : public ReflowTest {
protected:
    void SetUp() override
    {
        ReflowTest::SetUp();
        InstalledFonts fonts = makeFakeFonts(standardFontTraits());
        auto platform = std::make_shared<KernedPlatform>();
        platform->fonts = standardFontTraits();
        platform->userFontName = fonts.fonts->userFontName;
        platform->fallbackName = fonts.fonts->fallbackName;
        fonts.fonts = platform;
        FontPlatformSeam::install(fontPlatformOf(fonts));
        FontManagerImpl::instance().init();
        ContentStyleManagerImpl::instance().reset();
        m_fonts = fonts;
        m_font = FontManagerImpl::instance().getFontByName("FakeSans");
        ASSERT_NE(dynamic_cast<KernedFont*>(m_font), nullptr);
        m_styleIndex = registerParaStyle(paraStyle());
    }

    /// The flow laid out from scratch, its line bounds read before anything makes nodes.
    Layout layOut()
    {
        reflowFlow(*m_flow);
        Layout layout;
        for (const auto& column : m_columns)
            for (std::size_t i = 0; i < column->baselineCount(); ++i)
                layout.bounds.push_back(column->baselineAt(i).getBounds());
        layout.lines = snapshot(*m_flow);
        layout.overflow = m_flow->overflow();
        return layout;
    }

    /// Puts `text` in character style `style` at content index `at`.
    void insertStyled(std::size_t at, const std::u32string& text, int32_t style)
    {
        for (std::size_t i = 0; i < text.size(); ++i)
            m_flow->insertItem(m_flow->iteratorAt(at + i),
                               std::make_unique<CodePointCSItem>(static_cast<int32_t>(text[i]), style, 0));
    }
};

void expectSameLayout(const Layout& shaped, const Layout& items)
{
    EXPECT_EQ(shaped.overflow, items.overflow);
    EXPECT_EQ(shaped.lines, items.lines);
    ASSERT_EQ(shaped.bounds.size(), items.bounds.size());
    for (std::size_t i = 0; i < shaped.bounds.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(shaped.bounds[i].valid, items.bounds[i].valid);
        // To the last bit: the two ways must add the same numbers in the same order.
        EXPECT_EQ(shaped.bounds[i].origin.x, items.bounds[i].origin.x);
        EXPECT_EQ(shaped.bounds[i].origin.y, items.bounds[i].origin.y);
        EXPECT_EQ(shaped.bounds[i].extents.width, items.bounds[i].extents.width);
        EXPECT_EQ(shaped.bounds[i].extents.height, items.bounds[i].extents.height);
    }
}

// Paragraphs set from the words their fonts shaped have the lines their layout items give, to
// the last bit: in every alignment, with kerning inside words and across blanks and style
// changes, tabs, invisible characters, words longer than a line, a runaround that splits lines
// into segments, and text left over past the last column.
TEST_F(ShapedWordLayoutTest, ParagraphsSetFromShapedWordsHaveTheLinesTheirLayoutItemsGive)
{
    for (int i = 0; i < 3; ++i)
        addColumn(i == 1 ? 11 : 23, 40);
    pw_test::FakeGraphicNode graphic("runaround");
    graphic.enableRunaround(6, 20, 7, 8, 0.0);
    std::set<LEGraphic_IF*> graphics{&graphic};
    m_columns[1]->applyRunarounds(graphics);

    std::vector<int32_t> styles = {
        m_styleIndex,
        paraStyleIndex([](CSParaStyle& s) { s.layout.justification_type = ParagraphLayoutAttributes::FullJustify; }),
        paraStyleIndex([](CSParaStyle& s) {
            s.layout.justification_type = ParagraphLayoutAttributes::CentreRagged;
            s.layout.first_indent = 3.0;
            s.layout.right_indent = 1.5;
        }),
        paraStyleIndex([](CSParaStyle& s) { s.layout.justification_type = ParagraphLayoutAttributes::RightRagged; }),
    };
    // Hyphenation only with the generated English patterns, which the engine's start finds in
    // the build tree.
    if (std::getenv("PW_BUILD_DIR") != nullptr) {
        styles.push_back(paraStyleIndex([](CSParaStyle& s) {
            s.layout.justification_type = ParagraphLayoutAttributes::FullJustify;
            s.layout.hyphenate = true;
        }));
    }
    const std::u32string paragraph = U"Above the river of love, over the Tower, TAVERN turns\u00A0round; "
                                     U"AVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAV overlong, then\tthe tab, "
                                     U"lovely ovens of Tuesday evening  kerned the end ";
    const int32_t serif = itemStyleIndex("FakeSerif", kSize);
    const int32_t large = itemStyleIndex("FakeSans", 1.5 * kSize);
    for (const int32_t style : styles) {
        SCOPED_TRACE(style);
        std::u32string text;
        for (int i = 0; i < 6; ++i)
            text += paragraph + U"\n";
        setText(text, {style});
        // Another font inside a word and at a blank, and the same font at another size.
        insertStyled(12, U"ov", serif);
        insertStyled(40, U"e T", large);

        const ShapedWords itemsOnly(false);
        const Layout items = layOut();
        ASSERT_GT(items.lines.size(), 20u);
        const ShapedWords shaped(true);
        expectSameLayout(layOut(), items);
        // A second pass takes every word from the words its first pass shaped.
        expectSameLayout(layOut(), items);
    }
}

// A word's glyphs are shaped once by the font at its size, with the kerning inside the word and
// none after its last glyph (the next word's first is not known to it); the word asked again,
// after others, is the one shaped first.
TEST_F(ShapedWordLayoutTest, AWordIsShapedOnceWithTheKerningInsideIt)
{
    GlyphMetricsCache cache;
    GlyphMetricsCache::SizedFont& font = cache.sizedFont(*m_font, PWExtents(kSize, kSize));
    const std::vector<std::u32string> words = {U"oven", U"AVA", U"turn", U"o", U"oven"};
    // Only the last word's glyphs are read after a later word is shaped: the cache's lists grow
    // and move as words are added.
    std::vector<const ShapedGlyph*> first;
    double ovenKerning = 0.0;
    for (const std::u32string& word : words) {
        SCOPED_TRACE(std::string(word.begin(), word.end()));
        const std::vector<uint32_t> codePoints(word.begin(), word.end());
        const ShapedGlyph* glyphs = font.word(codePoints.data(), codePoints.size()).glyphs;
        first.push_back(glyphs);
        for (std::size_t i = 0; i < word.size(); ++i) {
            const Glyph glyph = m_font->getGlyph(static_cast<char16_t>(word[i]));
            EXPECT_EQ(glyphs[i].glyph, glyph);
            EXPECT_EQ(glyphs[i].metrics, &font.metrics(glyph));
            const PWPosition kerning =
                i + 1 < word.size()
                    ? m_font->getKerning(glyph, m_font->getGlyph(static_cast<char16_t>(word[i + 1])), font.size())
                    : PWPosition();
            EXPECT_EQ(glyphs[i].kerning.x, kerning.x);
            EXPECT_EQ(glyphs[i].kerning.y, kerning.y);
        }
        if (first.size() == 1)
            ovenKerning = glyphs[0].kerning.x;
    }
    const std::vector<uint32_t> oven = {U'o', U'v', U'e', U'n'};
    EXPECT_EQ(first.back(), font.word(oven.data(), oven.size()).glyphs);
    EXPECT_NE(ovenKerning, 0.0) << "the font kerns \"ov\"";
}

// Thousands of words, prefixes of one another among them, outgrow the words' index several
// times: asked again, each is the word first shaped (its glyphs where they were put when it
// came, the words' glyphs lying one after another), none shaped a second time.
TEST_F(ShapedWordLayoutTest, EveryWordShapedIsFoundAgainAfterTheIndexGrew)
{
    GlyphMetricsCache cache;
    GlyphMetricsCache::SizedFont& font = cache.sizedFont(*m_font, PWExtents(kSize, kSize));
    std::vector<std::vector<uint32_t>> words;
    for (uint32_t n = 0; n < 3000; ++n) {
        std::vector<uint32_t> word;
        for (uint32_t rest = n; word.empty() || rest != 0; rest /= 26)
            word.push_back(U'a' + rest % 26);
        words.push_back(word);
        word.push_back(U'A');
        words.push_back(word);
    }
    for (const std::vector<uint32_t>& word : words)
        font.word(word.data(), word.size());
    // Nothing is added from here on: the glyph lists stay where they are.
    const ShapedGlyph* const start = font.word(words[0].data(), words[0].size()).glyphs;
    std::size_t offset = 0;
    for (const std::vector<uint32_t>& word : words) {
        const ShapedGlyph* glyphs = font.word(word.data(), word.size()).glyphs;
        ASSERT_EQ(glyphs, start + offset) << "word " << std::string(word.begin(), word.end());
        for (std::size_t i = 0; i < word.size(); ++i)
            EXPECT_EQ(glyphs[i].glyph, m_font->getGlyph(static_cast<char16_t>(word[i])));
        offset += word.size();
    }
}


/// One paragraph in a stream of its own (its U+2029 added, in the default paragraph style),
/// each character in its style and with its secondary index.
struct PlainParagraph {
    PlainParagraph(const std::u32string& text, const std::vector<int32_t>& styles, const std::vector<int32_t>& secondary)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            stream.appendItem(std::make_unique<CodePointCSItem>(static_cast<int32_t>(text[i]),
                                                                styles.empty() ? 0 : styles[i % styles.size()],
                                                                secondary.empty() ? 0 : secondary[i % secondary.size()]));
        }
        stream.appendParagraphSeparator(
            static_cast<int32_t>(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));
    }

    /// What the paragraph's expanded records and break opportunities give (nullopt: no shaped
    /// items); `finalMark`: the paragraph ends its flow.
    std::optional<std::vector<std::string>> fromRecords(const CSParaStyle& style, GlyphMetricsCache& cache,
                                                        bool finalMark)
    {
        ExpandedItems expanded;
        expandParagraph(stream.begin(), std::prev(stream.end()), expanded, nullptr);
        BreakOpportunities breaks(expanded, style);
        breaks.rebuild();
        LayoutItemBuilder builder(expanded, breaks, style, stream.end(), finalMark ? *std::prev(stream.end()) : nullptr,
                                  cache);
        ShapedItems items;
        if (!builder.buildShaped(items))
            return std::nullopt;
        return describe(items);
    }

    /// What a shaped-paragraph builder gives reading the content.
    std::optional<std::vector<std::string>> fromContent(ShapedParagraphBuilder& builder, const CSParaStyle& style,
                                                        GlyphMetricsCache& cache, bool finalMark)
    {
        ShapedItems items = {ShapedItem()}; // emptied by the builder
        if (!builder.build(stream.begin(), stream.end(), style, stream.end(),
                           finalMark ? *std::prev(stream.end()) : nullptr, cache, items)) {
            EXPECT_TRUE(items.empty());
            return std::nullopt;
        }
        return describe(items);
    }

    /// Every value of every item, numbers to the last bit.
    std::vector<std::string> describe(const ShapedItems& items)
    {
        std::vector<std::string> lines;
        for (const ShapedItem& item : items) {
            const long position =
                item.position == stream.end() ? -1 : static_cast<long>(std::distance(stream.begin(), item.position));
            char line[512];
            std::snprintf(line, sizeof line,
                          "%s at %ld glyph %u width %a end %a advance %a tracking %a style %p metrics %p "
                          "secondary %d break %d/%d/%d%s%s%s",
                          item.kind == ShapedItem::Kind::Break ? "break" : "glyph", position,
                          static_cast<unsigned>(item.drawn), item.width, item.widthAtEnd, item.advance, item.tracking,
                          static_cast<const void*>(item.style), static_cast<const void*>(item.metrics),
                          item.secondaryIndex, item.breakSpec.kind, item.breakSpec.hyphen, item.breakSpec.code,
                          item.collapsible ? " collapsible" : "", item.stretchy ? " stretchy" : "",
                          item.mark ? " mark" : "");
            lines.emplace_back(line);
        }
        return lines;
    }

    ContentStream stream;
};

/// The same items, or else the first that differs.
void expectSameItems(const std::optional<std::vector<std::string>>& actual,
                     const std::optional<std::vector<std::string>>& expected)
{
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (!actual)
        return;
    for (std::size_t i = 0; i < std::min(actual->size(), expected->size()); ++i) {
        if ((*actual)[i] != (*expected)[i]) {
            ADD_FAILURE() << "item " << i << ":\n  " << (*actual)[i] << "\nexpected\n  " << (*expected)[i];
            return;
        }
    }
    EXPECT_EQ(actual->size(), expected->size());
}

struct ContentCase {
    const char* name;
    std::u32string text;
    /// Per character, repeated (none: the paragraph's own style).
    std::vector<int32_t> styles;
    std::vector<int32_t> secondary;
    int32_t justification = ParagraphLayoutAttributes::LeftRagged;
};

// A paragraph set from shaped words straight from its content has every item, to the last bit,
// that its expanded records and break opportunities give: the breaks the pair rules put
// between any classes (the ones inside a word taken from the word where they hold wherever it
// stands, a word met first in another setting included), kerning across words, blanks and
// styles, marks, tracking and secondary indices; read again by the same builder, and from the
// words a first reading shaped.
TEST_F(ShapedWordLayoutTest, AParagraphReadFromItsContentHasTheShapedItemsOfItsRecords)
{
    const auto styleIndex = [](const std::string& font, double size, double tracking) {
        CSItemStyle style(FontManagerImpl::instance().getFontByName(font), size);
        style.tracking = tracking;
        return static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSItemStyle(style));
    };
    const int32_t sans = styleIndex("FakeSans", kSize, 0.0);
    const int32_t tracked = styleIndex("FakeSans", kSize, 25.0);
    const int32_t serif = styleIndex("FakeSerif", kSize, 0.0);
    const int32_t large = styleIndex("FakeSans", 1.5 * kSize, -10.0);
    const ContentCase cases[] = {
        {"plain words", U"Above the river of love, over the Tower", {}, {}},
        {"punctuation, numbers, quotes, dashes",
         U"Hello, world! (It's) \"quoted\" \u2014 3.14, 1,000 and 50% of $20; well-known/so-called e-mail\u2026 "
         U"\u00BFQu\u00E9? \u00ABOui\u00BB [a] {b} x+y=z #1 @a ~b",
         {},
         {}},
        // A word that starts with a combining mark takes its class from what stands before it:
        // after a blank it breaks after the mark, after a no-break space it does not.
        {"combining marks after blanks", U"cafe\u0301 \u0301bc \u0301\u0301x a\u0301\u0302b", {}, {}},
        {"combining marks after no-break spaces", U"x\u00A0\u0301bc y\u00A0\u0301\u0301x", {}, {}},
        {"ideographs and kana", U"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3001abc\u3002x", {}, {}},
        {"separators and joiners",
         U"one\u2028two\u200Bthree\u00ADfour  five\u2060six\r\nseven \u00A0 eight\u3000nine", {}, {}},
        {"tabs where they are glyphs", U"a\tb\t\tc", {}, {}, ParagraphLayoutAttributes::FullJustify},
        {"fonts, sizes and tracking inside words and at blanks",
         U"Tovern AVAV of the overt ovens",
         {sans, sans, serif, serif, tracked, large, large, sans, tracked},
         {}},
        // A run that starts where the line may break: the break keeps its own width, and the
        // kerning goes to the glyph before it.
        {"a run that starts after a break", U"ab-cd ef-gh", {tracked, tracked, tracked, serif, serif, serif}, {}},
        {"secondary indices", U"over the river", {}, {0, 3, 3, 7}},
        // One style to the paragraph's mark: in another font the mark is a run of its own, in
        // the mark's font at another size too, in the same font and size it joins the run.
        {"one style in another font to the mark", U"over the river", {serif}, {}},
        {"one style at another size to the mark", U"over the river", {large}, {}},
        {"one style in the mark's font and size", U"over the river", {tracked}, {}},
        {"only the paragraph mark", U"", {}, {}},
        {"blanks only", U"   ", {}, {}},
        {"plain words again, from the shaped words", U"Above the river of love, over the Tower", {}, {}},
    };
    GlyphMetricsCache cache;
    ShapedParagraphBuilder builder;
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSParaStyle style = paraStyle(c.justification);
        for (const bool finalMark : {false, true}) {
            SCOPED_TRACE(finalMark ? "ends the flow" : "inside the flow");
            PlainParagraph paragraph(c.text, c.styles, c.secondary);
            const auto expected = paragraph.fromRecords(style, cache, finalMark);
            ASSERT_TRUE(expected.has_value());
            expectSameItems(paragraph.fromContent(builder, style, cache, finalMark), expected);
            // With every word now shaped, and from a fresh cache.
            expectSameItems(paragraph.fromContent(builder, style, cache, finalMark), expected);
            GlyphMetricsCache fresh;
            const auto again = paragraph.fromRecords(style, fresh, finalMark);
            expectSameItems(paragraph.fromContent(builder, style, fresh, finalMark), again);
        }
    }
}

// A paragraph that needs items the shaped words cannot give is left to its layout items, and
// so is one to be hyphenated (its breaks come from its records' hyphenation too).
TEST_F(ShapedWordLayoutTest, AParagraphThatShapedWordsCannotSetIsLeftToItsLayoutItems)
{
    const auto styleIndex = [](auto change) {
        CSItemStyle style(FontManagerImpl::instance().getFontByName("FakeSans"), kSize);
        change(style);
        return static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSItemStyle(style));
    };
    const int32_t underlined = styleIndex([](CSItemStyle& s) { s.underline = true; });
    const int32_t struck = styleIndex([](CSItemStyle& s) { s.strikethrough = true; });
    const int32_t shadowed = styleIndex([](CSItemStyle& s) { s.has_shadow = true; });
    const int32_t raised = styleIndex([](CSItemStyle& s) { s.font.sub_super_script = MarkupFont::Superscript; });
    struct Case {
        const char* name;
        std::u32string text;
        int32_t styleOfSecond;
        int32_t justification;
    };
    const Case cases[] = {
        {"page number", U"page \uE666", 0, ParagraphLayoutAttributes::LeftRagged},
        {"tab of a left-ragged paragraph", U"a\tb", 0, ParagraphLayoutAttributes::LeftRagged},
        {"underlined", U"ab c", underlined, ParagraphLayoutAttributes::LeftRagged},
        {"struck through", U"ab c", struck, ParagraphLayoutAttributes::LeftRagged},
        {"shadowed", U"ab c", shadowed, ParagraphLayoutAttributes::LeftRagged},
        {"superscript blank", U"a  c", raised, ParagraphLayoutAttributes::LeftRagged},
    };
    GlyphMetricsCache cache;
    ShapedParagraphBuilder builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CSParaStyle style = paraStyle(c.justification);
        PlainParagraph paragraph(c.text, {0, c.styleOfSecond, 0, 0, 0, 0}, {});
        EXPECT_EQ(paragraph.fromRecords(style, cache, false), std::nullopt);
        EXPECT_EQ(paragraph.fromContent(builder, style, cache, false), std::nullopt);
    }
    PlainParagraph hyphenated(U"hyphenated words", {}, {});
    EXPECT_EQ(hyphenated.fromContent(builder, paraStyle(ParagraphLayoutAttributes::FullJustify, true), cache, false),
              std::nullopt);
    PlainParagraph linked(U"see ", {}, {});
    linked.stream.insertItem(std::prev(linked.stream.end()),
                             std::make_unique<PWHyperlinkCSItem>("here", "https://example.org/", 0, 0));
    EXPECT_EQ(linked.fromRecords(paraStyle(), cache, false), std::nullopt);
    EXPECT_EQ(linked.fromContent(builder, paraStyle(), cache, false), std::nullopt);
}

} // namespace
} // namespace Q7_NS::test
