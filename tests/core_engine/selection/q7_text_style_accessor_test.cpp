// The style summary of a text selection: the styles standing for it and which attributes the
// palettes show as mixed.

#include "selection_fixture.h"
#include "styled_text_fixture.h"

#include "core_engine/selection/q7_text_style_accessor.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace Q7_NS::test {
namespace {

using TSA = TextStyleAccessor;

// mixed() looks at nothing but these ids, so an attribute left out of the list could turn mixed
// without a test noticing.
const std::vector<uint16_t> kAllIds = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30, 31, 32, 33, 34,
                                       100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110};

// Puts a SelectionManager on the flow of StyledTextTest and reads the result through the accessor.
// A test fills the flow with setItems(), then calls selectRange() or caret(), which also refresh
// the summary. A separator item carries the style index of the paragraph it ends, and a character
// with style 0 takes the character style of its paragraph.
class TextStyleSummaryTest : public StyledTextTest {
protected:
    // Positions lie between items, so 0 to 3 covers items 0, 1 and 2. update() has to come after
    // the selection change, or the checks would read the summary of the previous range.
    void selectRange(long from, long to, int mode = SelectionManager_IF::kCharacterMode)
    {
        m_selection.setTextRangeSelection(at(from), at(to), false, mode);
        m_summary.update();
    }
    void caret(long index)
    {
        m_selection.setTextSelection(at(index), false);
        m_summary.update();
    }
    /// The ids reported mixed.
    std::set<uint16_t> mixed() const
    {
        std::set<uint16_t> ids;
        for (uint16_t id : kAllIds) {
            // With a summary, an id is either mixed or single. kNoSummary fails the expectation
            // and prints the id, so an empty set cannot hide a missing summary.
            if (m_summary.getAttributeState(id) == TSA::kMixedValues)
                ids.insert(id);
            else
                EXPECT_EQ(m_summary.getAttributeState(id), TSA::kSingleValue) << id;
        }
        return ids;
    }

    int32_t plain = paraStyle(3.0, [](CSParaStyle&) {});
    // Keep this order: the selection manager is built from the sink and the summary from the
    // selection manager, and members are constructed as declared.
    RecordingSelectionSink m_sink;
    SelectionManager m_selection{m_sink};
    TextStyleAccessor m_summary{m_selection};
};

TEST_F(TextStyleSummaryTest, WithoutATextSelectionThereIsNoSummaryAndTheStylesStay)
{
    setItems({{U'a', itemStyle("FakeSans", 5.0)}, {kSeparator, plain}});
    caret(1);
    // Taken as a copy, so the last check compares with the style from before the selection was
    // cleared and not with the accessor's current one.
    const CSItemStyle kept = m_summary.getItemStyle();
    m_selection.clearTextSelection(false);
    m_summary.update();
    EXPECT_FALSE(m_summary.isValid());
    for (uint16_t id : kAllIds)
        EXPECT_EQ(m_summary.getAttributeState(id), TSA::kNoSummary) << id;
    EXPECT_EQ(m_summary.getItemStyle(), kept);
}

TEST_F(TextStyleSummaryTest, ACaretTakesTheStylesAtItWithEveryAttributeSingle)
{
    const int32_t three = itemStyle("FakeSans-Bold", 3.5);
    const int32_t other = paraStyle(4.0, [](CSParaStyle& s) { s.layout.justification_type = 2; });
    // 0 'a'(three) 1 'b'(0) 2 sep(plain) | 3 sep(other) | 4 'c'(0) 5 sep(plain)
    setItems({{U'a', three}, {U'b', 0}, {kSeparator, plain}, {kSeparator, other}, {U'c', 0}, {kSeparator, plain}});
    struct Case {
        long at;
        const CSItemStyle* item;
        int32_t paragraph;
    };
    // The first two cases expect the character's own style, the last two the character style of a
    // paragraph. The flow has six items, so position 6 is its end and takes the last paragraph's
    // style.
    const Case cases[] = {
        {1, &pooledItem(three), plain},             // between a (style 3) and b: a's style
        {0, &pooledItem(three), plain},             // a paragraph's start: its first character
        {3, &pooledPara(other).itemStyle, other},   // an empty paragraph: its own style
        {6, &pooledPara(plain).itemStyle, plain},   // after the final separator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        caret(c.at);
        EXPECT_TRUE(m_summary.isValid());
        EXPECT_EQ(m_summary.getItemStyle(), *c.item);
        // Only `other` has type 2, so this shows that position 3 belongs to the empty paragraph
        // and not to a neighbour.
        EXPECT_EQ(m_summary.getParaStyle().layout.justification_type,
                  pooledPara(c.paragraph).layout.justification_type);
        EXPECT_TRUE(mixed().empty());
        EXPECT_TRUE(m_summary.getFonts().empty());
    }
}

TEST_F(TextStyleSummaryTest, ARangeReportsWhatDiffersAcrossItsCharacters)
{
    // Millimetres in a point: 10 point is about 3.53 and 12 point about 4.23.
    const double point = 25.4 / 72.0;
    const int32_t ten = itemStyle("FakeSans", 10 * point);
    const int32_t twelve = itemStyle("FakeSans", 12 * point);
    const int32_t bold = itemStyle("FakeSans-Bold", 10 * point);
    const int32_t boldItalic = itemStyle("FakeSans-BoldItalic", 10 * point);
    const int32_t underlined = itemStyle("FakeSans", 10 * point, [](CSItemStyle& s) { s.underline = true; });
    const int32_t superscript =
        itemStyle("FakeSans", 10 * point, [](CSItemStyle& s) { s.font.sub_super_script = MarkupFont::Superscript; });
    const int32_t shadowed = itemStyle("FakeSans", 10 * point, [](CSItemStyle& s) {
        s.has_shadow = true;
        s.shadow_blur = 7.25;
    });
    struct Case {
        const char* what;
        std::vector<int32_t> styles;
        std::set<uint16_t> mixed;
    };
    // Each set holds only what differs. Bold against bold italic leaves 12 single because both are
    // bold, while 10 follows the change of font. In the underline case the last character matches
    // the first again, yet 14 must stay mixed. The shadow style sets two fields and so yields two
    // ids.
    const Case cases[] = {
        {"10 and 12 point", {ten, twelve}, {11}},
        {"two bold fonts", {bold, boldItalic}, {10, 13}},
        {"plain and bold", {ten, bold}, {10, 12}},
        {"a run back to the first style", {ten, ten, underlined, ten}, {14}},
        {"superscript on one side", {ten, superscript}, {16}},
        {"a shadow", {shadowed, ten}, {30, 33}},
        {"one style throughout", {ten, ten, ten}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TextItem> items;
        for (int32_t style : c.styles)
            items.push_back({U'x', style});
        items.push_back({kSeparator, plain});
        setItems(items);
        // There is one character per style, so the end position falls just before the separator.
        selectRange(0, static_cast<long>(c.styles.size()));
        ASSERT_TRUE(m_summary.isValid());
        EXPECT_EQ(mixed(), c.mixed);
        EXPECT_EQ(m_summary.getItemStyle(), pooledItem(c.styles.front()));
        // This holds for the uniform case too: characters with a style of their own count as
        // overrides even when nothing varies.
        EXPECT_TRUE(m_summary.hasOverrides());
    }
    setItems({{U'x', bold}, {U'y', boldItalic}, {kSeparator, plain}});
    selectRange(0, 2);
    // A range lists the fonts of its characters, whereas a caret gives an empty set.
    EXPECT_EQ(m_summary.getFonts(), (std::set<const Font_IF*>{font("FakeSans-Bold"), font("FakeSans-BoldItalic")}));
}

TEST_F(TextStyleSummaryTest, RangesOverParagraphsInCharacterAndParagraphMode)
{
    const int32_t left = paraStyle(3.0, [](CSParaStyle&) {});
    const int32_t centred = paraStyle(3.0, [](CSParaStyle& s) { s.layout.justification_type = 2; });
    const int32_t bigger = itemStyle("FakeSans", 6.0);
    // 0 'a' 1 'b' 2 sep(left) | 3 'c' 4 'd'(bigger) 5 sep(centred) | 6 'e' 7 sep(left)
    setItems({{U'a', 0}, {U'b', 0}, {kSeparator, left}, {U'c', 0}, {U'd', bigger}, {kSeparator, centred}, {U'e', 0},
              {kSeparator, left}});

    // Covers b, the separator and c. Justification 0 meets 2, so 100 alone is mixed, and the
    // separator's style index does not count as an override.
    selectRange(1, 4);
    EXPECT_EQ(mixed(), (std::set<uint16_t>{100}));
    EXPECT_FALSE(m_summary.hasOverrides());
    // One position further takes in d, whose size 6.0 differs from the 3.0 that b and c get from
    // their paragraphs.
    selectRange(1, 5);
    EXPECT_EQ(mixed(), (std::set<uint16_t>{11, 100}));
    EXPECT_TRUE(m_summary.hasOverrides());

    // Paragraph mode reads paragraph styles only: the larger character does not count.
    selectRange(0, 6, SelectionManager_IF::kParagraphMode);
    EXPECT_EQ(mixed(), (std::set<uint16_t>{100}));
    EXPECT_TRUE(m_summary.hasOverrides()) << "the second paragraph holds a character of its own style";
    EXPECT_EQ(m_summary.getParaStyle().layout.justification_type, 0);
    selectRange(0, 3, SelectionManager_IF::kParagraphMode);
    EXPECT_TRUE(mixed().empty()) << "the paragraph holding the end position is not selected";
    EXPECT_FALSE(m_summary.hasOverrides());
    selectRange(6, 8, SelectionManager_IF::kParagraphMode);
    EXPECT_TRUE(mixed().empty()) << "to the flow's end: its last paragraph alone";
    // The second and third paragraphs: the summary shows the 2 of the first one selected, and the
    // 0 of the other makes 100 mixed.
    selectRange(3, 8, SelectionManager_IF::kParagraphMode);
    EXPECT_EQ(m_summary.getParaStyle().layout.justification_type, 2);
    EXPECT_EQ(mixed(), (std::set<uint16_t>{100}));
}

TEST_F(TextStyleSummaryTest, ParagraphAttributesAndWhereTheRangeStarts)
{
    const int32_t base = paraStyle(3.0, [](CSParaStyle&) {});
    // Another index, the same layout: its own character style is larger.
    const int32_t sameLayout = paraStyle(5.0, [](CSParaStyle&) {});
    // Flips the type whatever its default is. The size stays at the 5.0 of sameLayout, so 11
    // remains single when those two paragraphs are compared.
    const int32_t otherSpacing = paraStyle(5.0, [](CSParaStyle& s) {
        s.layout.line_spacing_type = s.layout.line_spacing_type == 0 ? 1 : 0;
    });
    setItems({{U'a', 0}, {kSeparator, base}, {U'b', 0}, {kSeparator, sameLayout}, {U'c', 0},
              {kSeparator, otherSpacing}});
    selectRange(0, 3);
    EXPECT_EQ(mixed(), (std::set<uint16_t>{11})) << "no paragraph id for identical settings";
    // b and c are both 5.0, so size drops out, and the one changed spacing field shows up under
    // two ids.
    selectRange(2, 5);
    EXPECT_EQ(mixed(), (std::set<uint16_t>{105, 106}));

    // A range starting on a separator stands for the next paragraph.
    selectRange(1, 3);
    // The layouts are identical, so only the character style, 5.0 against 3.0, tells the second
    // paragraph from the first.
    EXPECT_EQ(m_summary.getParaStyle().itemStyle, pooledPara(sameLayout).itemStyle);
    EXPECT_EQ(m_summary.getItemStyle(), pooledPara(sameLayout).itemStyle);

    selectRange(1, 2);
    EXPECT_FALSE(m_summary.isValid()) << "a range of one separator holds no character";
    EXPECT_EQ(m_summary.getAttributeState(11), TSA::kNoSummary);
}

} // namespace
} // namespace Q7_NS::test
