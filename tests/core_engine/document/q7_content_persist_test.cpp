/*
 * Checks that document content survives being written as XML and read back, and pins the exact
 * text of paragraphs, text runs, page numbers and links. Streams are built item by item, written
 * through an archiver, parsed by the support readers and compared with the source. Other tests
 * feed the reading side directly, with characters and attributes that a run must not accept as
 * they are. The last one registers a real style and lets the font manager walk real items.
 */
#include "core_engine/document/q7_content_reader.h"

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_text_layout_if.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_xml_archiver.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/document/document_test_support.h"
#include "support/content_xml_reader.h"
#include "support/persisted.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Q7_NS::test {
namespace {

/// Item by item: class, code point, indices, and a link's URL and display text.
void expectSameItems(const ContentStream_IF& actual, const ContentStream_IF& expected)
{
    // Both iterators advance together below, so equal sizes are a precondition. A failed ASSERT
    // only leaves this helper; the calling test runs on.
    ASSERT_EQ(actual.size(), expected.size());
    ContentItemPosition a = actual.begin();
    for (ContentItemPosition e = expected.begin(); e != expected.end(); ++e, ++a) {
        SCOPED_TRACE(expected.indexOf(e));
        EXPECT_EQ((*a)->getClassName(), (*e)->getClassName());
        EXPECT_EQ((*a)->getCodePoint(), (*e)->getCodePoint());
        EXPECT_EQ((*a)->styleIndex(), (*e)->styleIndex());
        EXPECT_EQ((*a)->customIndex(), (*e)->customIndex());
        // Null for an item that is not a link, which then has nothing more to compare.
        const auto* expectedLink = PWHyperlinkCSItem::from(*e);
        if (!expectedLink)
            continue;
        const auto* actualLink = PWHyperlinkCSItem::from(*a);
        ASSERT_NE(actualLink, nullptr);
        EXPECT_EQ(actualLink->url(), expectedLink->url());
        EXPECT_EQ(actualLink->displayText(), expectedLink->displayText());
    }
}

/// "Hi " (style 2), a page number (3), " x" (2, custom 5), a link shown as "Docs" (4), then the
/// paragraph mark; then a second paragraph of two adjacent special items.
ContentStream styledParagraphs()
{
    // The last two arguments of each item are its style index and custom index. The first link's
    // URL holds & and <, which would break the XML if written as plain text, and the second link
    // has an empty display text, which must still be written.
    ContentStream stream;
    for (char c : std::string("Hi "))
        stream.pushBack(std::make_unique<CodePointCSItem>(c, 2, 0));
    stream.pushBack(std::make_unique<PageNumberCSItem>(3, 0));
    for (char c : std::string(" x"))
        stream.pushBack(std::make_unique<CodePointCSItem>(c, 2, 5));
    stream.pushBack(std::make_unique<PWHyperlinkCSItem>("Docs", "https://example.org/?a=1&b=<2>", 4, 0));
    stream.appendParagraphSeparator(defaultParaStyle());
    // The paragraph starts with a special item and has no text at all, so the expected output
    // holds no Text element for it.
    stream.pushBack(std::make_unique<PageNumberCSItem>(1, 0));
    stream.pushBack(std::make_unique<PWHyperlinkCSItem>("", "mailto:a@example.org", 0, 0));
    stream.appendParagraphSeparator(defaultParaStyle());
    return stream;
}

TEST(ContentPersistence, StyledParagraphsWriteTheirElements)
{
    const std::string para = "<Para style=\"" + std::to_string(defaultParaStyle()) + "\" >\n";
    // Neighbouring characters with equal indices share one Text element, and a custom index of 0
    // is left out. A link has its style on DisplayText, not on TextLink.
    const std::string expected = para
                                 + "<Text style =\"2\"><![CDATA[Hi ]]></Text>"
                                   "<PageNumber style=\"3\" />\n"
                                   "<Text style =\"2\" custom =\"5\"><![CDATA[ x]]></Text>"
                                   "<TextLink>\n"
                                   "<Url>\n<![CDATA[https://example.org/?a=1&b=<2>]]></Url>\n"
                                   "<DisplayText style=\"4\" >\n<![CDATA[Docs]]></DisplayText>\n"
                                   "</TextLink>\n"
                                   "</Para>\n"
                                 + para
                                 + "<PageNumber style=\"1\" />\n"
                                   "<TextLink>\n"
                                   "<Url>\n<![CDATA[mailto:a@example.org]]></Url>\n"
                                   "<DisplayText style=\"0\" >\n<![CDATA[]]></DisplayText>\n"
                                   "</TextLink>\n"
                                   "</Para>\n";
    const ContentStream stream = styledParagraphs();
    const std::string xml = pw_test::persisted(stream);
    EXPECT_EQ(xml, expected);
    // Closes the circle: the omitted custom index has to come back as 0 and the URL unescaped.
    expectSameItems(pw_test::readParagraphsXML(xml), stream);
}

TEST(ContentPersistence, AFlowReadsBackEqual)
{
    // The items name character styles that no registry holds: only what is stored counts here.
    const TextLayoutSeam::Scoped noLayout(nullptr);
    // Declared after the layout seam, so the flow is gone before the seam object is. The id is
    // neither 0 nor 1, so one that got lost on the way would not pass for it.
    Flow flow(9);
    flow.assign(styledParagraphs());
    const std::unique_ptr<Flow> read = pw_test::readFlowXML(pw_test::persisted(flow));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id(), 9);
    // A flow that was just read must be left with automatic relayout switched on.
    EXPECT_TRUE(read->autoRelayout());
    expectSameItems(*read, flow);
}

TEST(ContentPersistence, ATrailingRunWithoutMarkIsNotLost)
{
    // The bar stands for a paragraph mark in these helpers, so "cd" is a run that no mark ends.
    ContentStream stream = streamOf("ab|cd");
    const ContentStream read = pw_test::readParagraphsXML(pw_test::persisted(stream));
    // The run comes back as a paragraph of its own, mark included; none of its items is lost.
    EXPECT_EQ(textOf(read), "ab|cd|");
}

TEST(ContentPersistence, TextRunsCannotMakeMarksOrLinks)
{
    ScopedLogCapture log;
    ContentStream stream;
    // A run may hold only characters and page numbers. The paragraph separator and U+E667 are
    // dropped, while U+E666 becomes a page number item, which textOf() shows as #: four items
    // remain, all with the run's style 6 and custom index 2.
    appendTextRunItems(stream, U"a\u2029b\uE667c\uE666", ContentRunAttributes{6, 2});
    EXPECT_EQ(textOf(stream), "abc#");
    for (ContentItemPosition it = stream.begin(); it != stream.end(); ++it) {
        EXPECT_EQ((*it)->styleIndex(), 6);
        EXPECT_EQ((*it)->customIndex(), 2);
    }
    EXPECT_EQ((*std::prev(stream.end()))->getClassName(), "PageNumberCSItem");
    // Two characters were dropped, but the whole run is reported in a single line.
    EXPECT_EQ(log.lines().size(), 1u);

    // The same characters in a file's run come back without them.
    const std::string para = "<Para style=\"" + std::to_string(defaultParaStyle()) + "\" >\n";
    const ContentStream read = pw_test::readParagraphsXML(
        para + "<Text style =\"0\"><![CDATA[x\xE2\x80\xA9y\xEE\x99\xA7z]]></Text></Para>\n");
    // The bar at the end comes from the Para element itself; a mark made from the text would show
    // up between x and y.
    EXPECT_EQ(textOf(read), "xyz|");
}

TEST(ContentPersistence, RunAttributesReadWithDefaults)
{
    struct Case {
        const char* name;
        AttributeList attributes;
        int32_t style;
        int32_t custom;
    };
    // Missing and negative values both end as 0, so an index read from a file is never below zero.
    // An unknown name is skipped and does not stop the attributes after it from being read.
    const Case cases[] = {
        {"both", {{"style", "7"}, {"custom", "3"}}, 7, 3},
        {"missing", {}, 0, 0},
        {"negative", {{"style", "-2"}, {"custom", "-1"}}, 0, 0},
        {"unnamed ignored", {{"colour", "4"}, {"style", "1"}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ContentRunAttributes run = readContentRunAttributes(c.attributes);
        EXPECT_EQ(run.style, c.style);
        EXPECT_EQ(run.custom, c.custom);
        // The paragraph style follows the same rule for the same attribute, so one expected value
        // serves both readers.
        EXPECT_EQ(readParaStyle(c.attributes), c.style);
    }
}

TEST(ContentPersistence, WriterAndFontManagerWorkOnRealItems)
{
    FontManagerImpl& fonts = FontManagerImpl::instance();
    // Registering returns the index under which the items below refer to the style, so it has to
    // come before they are built.
    const auto serif = static_cast<int32_t>(
        ContentStyleManagerImpl::instance().registerCSItemStyle(CSItemStyle(fonts.getFontByName("FakeSerif"), 4.0)));
    ContentStream stream;
    stream.pushBack(std::make_unique<CodePointCSItem>('a', serif, 0));
    stream.pushBack(std::make_unique<PWHyperlinkCSItem>("link", "https://example.org", serif, 0));
    stream.appendParagraphSeparator(defaultParaStyle());
    // The range also holds a link and a paragraph mark, so the walk has to cope with items that
    // are not plain characters.
    fonts.addRecentFontsFromText(stream.begin(), stream.end());
    EXPECT_EQ(fonts.getRecentFontNames().count("FakeSerif"), 1u);
    // A lone item writes a one-character run; special items write their own elements.
    const CodePointCSItem amp('&', 2, 1);
    // Inside CDATA the ampersand stands as it is, without an entity.
    EXPECT_EQ(pw_test::persisted([&](XMLArchiver& archiver) { amp.persist(archiver); }), "<Text style =\"2\" custom =\"1\"><![CDATA[&]]></Text>");
    const PageNumberCSItem page(5, 9);
    // Only the style reaches the element: the custom index of 9 is not written, unlike that of a
    // text run.
    EXPECT_EQ(pw_test::persisted([&](XMLArchiver& archiver) { page.persist(archiver); }), "<PageNumber style=\"5\" />\n");
}

} // namespace
} // namespace Q7_NS::test
