#include "reflow_fixture.h"

#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"
#include "core_engine/text/q7_reflow.h"

#include "support/fake_graphic_node.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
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
    std::vector<const ShapedGlyph*> first;
    for (const std::u32string& word : words) {
        SCOPED_TRACE(std::string(word.begin(), word.end()));
        const std::vector<uint32_t> codePoints(word.begin(), word.end());
        const ShapedGlyph* glyphs = font.word(codePoints.data(), codePoints.size());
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
    }
    const std::vector<uint32_t> oven = {U'o', U'v', U'e', U'n'};
    EXPECT_EQ(first.back(), font.word(oven.data(), oven.size()));
    EXPECT_NE(first[0][0].kerning.x, 0.0) << "the font kerns \"ov\"";
}

} // namespace
} // namespace Q7_NS::test
