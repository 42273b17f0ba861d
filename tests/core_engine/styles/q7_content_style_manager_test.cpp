/*
 * Checks the pools in which ContentStyleManagerImpl keeps item and paragraph styles, handing out a
 * number for each distinct style and a pointer to its own copy in return for that number. Numbers
 * start at 1 separately for the two kinds, while 0 stands for the default style and is answered
 * with a warning. The last test follows such numbers from text items through the style pools to
 * the recent fonts of the font manager.
 */
#include "core_engine/styles/q7_content_style_manager.h"

#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/styles/q7_font_manager.h"
#include "support/content_items.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <list>
#include <stdexcept>

namespace Q7_NS::test {
namespace {

class ContentStyleManagerTest : public ::testing::Test {
protected:
    // Installing fonts also starts the style pools afresh, which is why tests can expect the first
    // registered style to get 1.
    void SetUp() override { m_installed = installStandardFonts(); }
    ContentStyleManagerImpl& styles() { return ContentStyleManagerImpl::instance(); }
    Font_IF* font(const char* name) { return FontManagerImpl::instance().getFontByName(name); }

    InstalledFonts m_installed;
};

TEST_F(ContentStyleManagerTest, EqualStylesShareAnIndexAndKindsCountSeparately)
{
    const CSItemStyle item(font("FakeSans"), 4.0);
    EXPECT_EQ(styles().registerCSItemStyle(item), 1u);
    EXPECT_EQ(styles().registerCSItemStyle(CSItemStyle(item)), 1u);
    CSItemStyle tracked = item;
    // Styles are matched exactly, without the tolerance colours have: a change of 1e-12 already
    // makes a second style.
    tracked.tracking += 1e-12;
    EXPECT_EQ(styles().registerCSItemStyle(tracked), 2u);
    EXPECT_EQ(styles().registerCSItemStyle(item), 1u);

    const CSParaStyle para;
    // Gets 1 although two item styles exist by now, because paragraph styles are counted on their
    // own.
    EXPECT_EQ(styles().registerCSParaStyle(para), 1u);
    EXPECT_EQ(styles().registerCSParaStyle(para), 1u);

    const CSItemStyle* handle = styles().getCSItemStyleHandle(2);
    EXPECT_EQ(*handle, tracked);
    EXPECT_NE(handle, &tracked); // the pool keeps its own copy
}

TEST_F(ContentStyleManagerTest, IndexZeroIsTheDefaultWithAWarning)
{
    ScopedLogCapture log;
    const CSParaStyle* para = styles().getCSParaStyleHandle(0);
    ASSERT_NE(para, nullptr);
    EXPECT_EQ(para->itemStyle.font.font, FontManagerImpl::instance().getDefaultFont());
    EXPECT_TRUE(log.contains("WARNING: ContentStyleManagerImpl::getCSParaStyleHandle() returning unmanaged handle "
                             "for default CSParaStyle, line "));
    const CSItemStyle* item = styles().getCSItemStyleHandle(0);
    EXPECT_DOUBLE_EQ(item->font.base_size, FontManagerImpl::instance().getDefaultFontSize());
    EXPECT_TRUE(log.contains("WARNING: ContentStyleManagerImpl::getCSItemStyleHandle() returning unmanaged handle "
                             "for default CSItemStyle, line "));
}

TEST_F(ContentStyleManagerTest, IndexNeverIssuedThrows)
{
    styles().registerCSItemStyle(CSItemStyle(font("FakeSans"), 4.0));
    // One item style has been issued, so 2 is the first free index; no paragraph style has, so
    // there even 1 fails.
    EXPECT_THROW(styles().getCSItemStyleHandle(2), std::out_of_range);
    EXPECT_THROW(styles().getCSParaStyleHandle(1), std::out_of_range);
    try {
        styles().getCSParaStyleHandle(7);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "ObjectIndexer::getObject(): Object not found with requested index");
    }
}

TEST_F(ContentStyleManagerTest, ManyDistinctStylesGetDistinctStableIndices)
{
    const CSItemStyle base(font("FakeSans"), 4.0);
    std::vector<uint32_t> indices;
    // Tracking runs from 0.00 to 19.99. The second pass must compute it with the same expression,
    // since matching is exact and a differently rounded value would be pooled as a new style.
    for (int i = 0; i < 2000; ++i) {
        CSItemStyle style = base;
        style.tracking = i * 0.01;
        indices.push_back(styles().registerCSItemStyle(style));
    }
    for (int i = 0; i < 2000; ++i) {
        SCOPED_TRACE(i);
        CSItemStyle style = base;
        style.tracking = i * 0.01;
        ASSERT_EQ(styles().registerCSItemStyle(style), indices[size_t(i)]);
        ASSERT_EQ(indices[size_t(i)], uint32_t(i + 1));
    }
}

TEST_F(ContentStyleManagerTest, RecentFontsFromTextTakeItemAndParagraphFonts)
{
    const uint32_t serif = styles().registerCSItemStyle(CSItemStyle(font("FakeSerif"), 4.0));
    CSParaStyle boldPara;
    boldPara.itemStyle.font.setFont(font("FakeSans-Bold"));
    // The line height is brought up to date after the font change, before the style is pooled.
    boldPara.updateLineHeight();
    const uint32_t para = styles().registerCSParaStyle(boldPara);

    // The second argument is a style index. For the paragraph separator it counts in the paragraph
    // pool, for the other items in the item pool, and 0 asks for the default style.
    FakeContentItem a('a', int32_t(serif)), b('b', 0), sep(ContentStreamItem_IF::kParagraphSeparator, int32_t(para)),
        c('c', int32_t(serif));
    const ContentItemList items = {&a, &b, &sep, &c};
    // Installing the fonts may already have built the menu, so builds are counted from here.
    // FakeSans is recent as the default, which leaves FakeSerif and FakeSans-Bold as new names;
    // the second use of FakeSerif adds no build.
    const int before = m_installed.menus->recentMenuBuilds;
    FontManagerImpl::instance().addRecentFontsFromText(items.begin(), items.end());
    EXPECT_EQ(FontManagerImpl::instance().getRecentFontNames(),
              (std::set<std::string>{"FakeSans", "FakeSerif", "FakeSans-Bold"}));
    EXPECT_EQ(m_installed.menus->recentMenuBuilds, before + 2); // once per new name
}

} // namespace
} // namespace Q7_NS::test
