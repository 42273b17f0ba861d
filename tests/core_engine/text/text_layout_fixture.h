#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/text/q7_break_opportunities.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"
#include "core_engine/hyphenation/q7_hyphenator.h"
#include "core_engine/text/q7_layout_item_if.h"
#include "core_engine/text/q7_line_breaking.h"
#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {

/// The fake fonts installed; FakeSans at 2 mm sets every glyph exactly 1 mm wide.
class TextLayoutTest : public ::testing::Test {
protected:
    static constexpr double kSize = 2.0;

    void SetUp() override;
    /// A paragraph style in FakeSans at kSize.
    CSParaStyle paraStyle(int32_t justification = ParagraphLayoutAttributes::LeftRagged, bool hyphenate = false) const;
    /// The pool index of a character style of that font and size.
    int32_t itemStyleIndex(const std::string& fontName, double size) const;

    InstalledFonts m_fonts;
    Font_IF* m_font = nullptr;
};

/// One paragraph taken through expansion, break opportunities and item generation. The
/// text gets its U+2029 appended; every character takes styleIndex (0: the paragraph's own).
class TextParagraph {
public:
    TextParagraph(const std::u32string& text, const CSParaStyle& style, int32_t styleIndex = 0,
                  const Hyphenator* hyphenator = nullptr);
    /// Per character style indices, one per character of text.
    TextParagraph(const std::u32string& text, const CSParaStyle& style, const std::vector<int32_t>& styleIndices);

    /// The break entries as "index:kind:code" ("h" added for hyphenation points), space separated.
    std::string breakList() const;
    /// The lines a width gives, as text: content characters, a "-" where a line ends at a
    /// hyphenation point, trailing blanks and the paragraph mark left out.
    std::vector<std::string> lines(double width, LineSearch search) const;
    /// The text of the items from first to last, as lines() writes it.
    std::string textOf(LayoutItemPosition first, LayoutItemPosition last) const;

    ContentStream stream;
    ExpandedItems expanded;
    CSParaStyle style;
    GlyphMetricsCache cache;
    std::unique_ptr<BreakOpportunities> breaks;
    LayoutItemList items;

private:
    void layOut(const Hyphenator* hyphenator);
};

/// A hyphenator over patterns written for the test (in a folder removed afterwards).
class TestHyphenator {
public:
    explicit TestHyphenator(const std::string& patterns);
    ~TestHyphenator();
    TestHyphenator(const TestHyphenator&) = delete;
    TestHyphenator& operator=(const TestHyphenator&) = delete;
    const Hyphenator& get() const { return *m_hyphenator; }

private:
    std::filesystem::path m_folder;
    std::unique_ptr<Hyphenator> m_hyphenator;
};

} // namespace Q7_NS::test
