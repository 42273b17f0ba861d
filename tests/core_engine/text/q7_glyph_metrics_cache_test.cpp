#include "reflow_fixture.h"

#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using Lines = std::vector<std::string>;

/// A FakeSans whose glyphs are `advance` x the size wide, made in one fixed place: a font
/// of a later load takes exactly the address of the one it replaces, as the heap may do
/// at any time, so a cache that knew the old font by its address would answer for it.
class SameAddressFont : public FakeFont {
public:
    SameAddressFont(FakeFontTraits traits, double advance) : FakeFont(std::move(traits)), m_advance(advance) {}

    PWPosition getAdvance(const Glyph&, const PWExtents& size) const override
    {
        return PWPosition(m_advance * size.width, 0.0);
    }

    static void* operator new(std::size_t size)
    {
        if (s_taken || size > sizeof s_place)
            return ::operator new(size);
        s_taken = true;
        return s_place;
    }
    static void operator delete(void* font)
    {
        if (font == s_place)
            s_taken = false;
        else
            ::operator delete(font);
    }

private:
    double m_advance;
    alignas(std::max_align_t) static inline unsigned char s_place[1024];
    static inline bool s_taken = false;
};

class SameAddressPlatform : public FakeFontPlatform {
public:
    double advance = FakeFont::kAdvance;

    std::unique_ptr<Font_IF> createFont(const std::string& fontName) override
    {
        if (fontName != "FakeSans")
            return FakeFontPlatform::createFont(fontName);
        ++createdFonts;
        FakeFontTraits traits;
        traits.name = fontName;
        return std::make_unique<SameAddressFont>(traits, advance);
    }
};

class GlyphMetricsCacheTest : public ReflowTest {
protected:
    /// Loads the fonts again with FakeSans `advance` x the size wide; the fixture's
    /// paragraph style is registered anew in it.
    void reloadFonts(double advance)
    {
        InstalledFonts fonts = makeFakeFonts(standardFontTraits());
        auto platform = std::make_shared<SameAddressPlatform>();
        platform->fonts = standardFontTraits();
        platform->userFontName = fonts.fonts->userFontName;
        platform->fallbackName = fonts.fonts->fallbackName;
        platform->advance = advance;
        fonts.fonts = platform;
        FontPlatformSeam::install(fontPlatformOf(fonts));
        FontManagerImpl::instance().init();
        ContentStyleManagerImpl::instance().reset();
        m_fonts = fonts;
        m_font = FontManagerImpl::instance().getFontByName("FakeSans");
        ASSERT_NE(dynamic_cast<SameAddressFont*>(m_font), nullptr);
        m_styleIndex = registerParaStyle(paraStyle());
    }
};

TEST_F(GlyphMetricsCacheTest, PassesShareWhatFontsAnsweredUntilTheFontsAreLoadedAgain)
{
    const std::shared_ptr<GlyphMetricsCache> first = GlyphMetricsCache::forPass();
    EXPECT_EQ(GlyphMetricsCache::forPass(), first);
    reloadFonts(FakeFont::kAdvance);
    EXPECT_NE(GlyphMetricsCache::forPass(), first);
}

TEST_F(GlyphMetricsCacheTest, AFontLoadedAgainBetweenPassesIsMeasuredAnew)
{
    auto& column = addColumn(10, 100);
    // 1 mm glyphs: both words fit the 10 mm line.
    reloadFonts(FakeFont::kAdvance);
    const Font_IF* narrow = m_font;
    setText(U"aaaa bbbb");
    ASSERT_EQ(lines(column), (Lines{"aaaa bbbb"}));

    // 2 mm glyphs in a font at the same address: a word a line.
    reloadFonts(2 * FakeFont::kAdvance);
    ASSERT_EQ(m_font, narrow);
    setText(U"aaaa bbbb");
    EXPECT_EQ(lines(column), (Lines{"aaaa", "bbbb"}));
}

TEST_F(GlyphMetricsCacheTest, AParagraphMovedToAnotherFontBetweenPassesTakesThatFontsMetrics)
{
    auto& column = addColumn(10, 100);
    setText(U"aaaa bbbb");
    ASSERT_EQ(lines(column), (Lines{"aaaa bbbb"}));

    // FakeSerif at twice the size: 2 mm glyphs.
    CSParaStyle serif = paraStyle();
    serif.itemStyle = CSItemStyle(FontManagerImpl::instance().getFontByName("FakeSerif"), 2 * kSize);
    serif.updateLineHeight();
    setText(U"aaaa bbbb", {registerParaStyle(serif)});
    EXPECT_EQ(lines(column), (Lines{"aaaa", "bbbb"}));
}

} // namespace
} // namespace Q7_NS::test
