/*
 * Checks RTF in both directions: content streams written as RTF and read back, RTF in the manner
 * of word processors, damaged input, and the import of a text document in pieces. Most tests
 * render the resulting stream with `describe` and then look up the styles behind single items,
 * since items hold only indices into the shared style manager. Reading passes through a
 * QTextDocument, which `readRTF` returns and the import turns into stream items. RTF measures
 * lengths in twips, twenty to the point, and font sizes in half-points, while the styles hold
 * millimetres, and the expected numbers follow from that.
 */
#include "integration/text/q7_rtf_reader.h"
#include "integration/text/q7_rtf_writer.h"

#include "integration/conversions/conversions_test_support.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/text/q7_platform_utils.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>

using namespace Q7_NS;
using namespace Q7_NS::PlatformUtils;
using pw_test::describe;

namespace {

class RTF : public pw_test::ConversionsTest {};

// Index 0 stands for the default look and is not looked up in the manager. It is answered with the
// item style of a default paragraph style, kept static so that the returned reference stays valid
// after the call.
const CSItemStyle& itemStyleOf(const ContentStreamItem_IF& item)
{
    static const CSParaStyle defaults;
    if (item.styleIndex() == 0)
        return defaults.itemStyle;
    return *ContentStyleManagerImpl::instance().getCSItemStyleHandle(uint32_t(item.styleIndex()));
}

// Takes paragraph marks only. Their index refers to the table of paragraph styles, while a
// character's index refers to item styles, so passing a character here would fetch an unrelated
// style.
const CSParaStyle& paraStyleOf(const ContentStreamItem_IF& mark)
{
    return *ContentStyleManagerImpl::instance().getCSParaStyleHandle(uint32_t(mark.styleIndex()));
}

// Gives indexed access to the items, which the tests need to compare positions. The pointers are
// borrowed from the stream and hold as long as it lives unchanged.
std::vector<const ContentStreamItem_IF*> items(const ContentStream_IF& stream)
{
    std::vector<const ContentStreamItem_IF*> out;
    for (ContentItemPosition it = stream.begin(); it != stream.end(); ++it)
        out.push_back(*it);
    return out;
}

/// Two paragraph styles (a centred heading, an indented body with spacing), bold, italic, a
/// red word, a link and a page-number field.
ContentStream styledFixture()
{
    ContentStyleManagerImpl& styles = ContentStyleManagerImpl::instance();
    CSParaStyle heading;
    heading.itemStyle.font.setFontByName("DejaVuSerif-Bold");
    heading.itemStyle.font.base_size = 18.0 * kMillimetresPerPoint;
    heading.layout.justification_type = ParagraphLayoutAttributes::CentreRagged;
    heading.updateLineHeight();
    CSParaStyle body;
    // The first line starts at 10 mm and the others at 5 mm, so the writer has to express the
    // first indent as +5 mm relative to the left one.
    body.layout.left_indent = 5.0;
    body.layout.first_indent = 10.0;
    body.layout.right_indent = 3.0;
    body.layout.padding_after = 2.0;
    body.layout.line_spacing_type = ParagraphLayoutAttributes::Scaled;
    body.layout.line_spacing = 150;
    body.updateLineHeight();
    const int32_t headingIndex = int32_t(styles.registerCSParaStyle(heading));
    const int32_t bodyIndex = int32_t(styles.registerCSParaStyle(body));

    pw_test::CharacterLook look;
    look.fontName = "DejaVuSerif-Bold";
    look.sizePoints = 18.0;
    const int32_t title = pw_test::registerCharacterStyle(look);
    // Resetting the look drops the 18 points of the title. From here on it is changed step by
    // step, and what is set stays set: the red look names DejaVuSans again, or it would inherit
    // the oblique face.
    look = pw_test::CharacterLook();
    look.fontName = "DejaVuSans";
    const int32_t plain = pw_test::registerCharacterStyle(look);
    look.fontName = "DejaVuSans-Bold";
    const int32_t bold = pw_test::registerCharacterStyle(look);
    look.fontName = "DejaVuSans-Oblique";
    const int32_t italic = pw_test::registerCharacterStyle(look);
    look.fontName = "DejaVuSans";
    look.red = 1.0;
    look.underline = true;
    const int32_t red = pw_test::registerCharacterStyle(look);

    ContentStream stream;
    appendCodePointsFromUTF8("Chapter One", stream, title);
    stream.appendParagraphSeparator(headingIndex);
    appendCodePointsFromUTF8("Plain ", stream, plain);
    appendCodePointsFromUTF8("strong", stream, bold);
    appendCodePointsFromUTF8(" and ", stream, plain);
    appendCodePointsFromUTF8("leaning", stream, italic);
    appendCodePointsFromUTF8(" with ", stream, plain);
    appendCodePointsFromUTF8("red", stream, red);
    // The braces and the backslash are RTF syntax and must be escaped by the writer, and the é
    // checks a character beyond ASCII. The link's address holds an ampersand, which pandoc shows
    // as `&amp;`.
    appendCodePointsFromUTF8(" text, caf\xC3\xA9 {braces} \\ and ", stream, plain);
    stream.pushBack(std::make_unique<PWHyperlinkCSItem>("a link", "https://example.org/page?a=1&b=2", plain, 0));
    appendCodePointsFromUTF8(" on page ", stream, plain);
    stream.pushBack(std::make_unique<PageNumberCSItem>(plain, 0));
    appendCodePointsFromUTF8(".", stream, plain);
    stream.appendParagraphSeparator(bodyIndex);
    return stream;
}

// Converts RTF to HTML with pandoc by way of two files in `folder`. The input stream is a
// temporary, so the file is closed before the command runs. `--wrap=none` keeps pandoc from
// breaking lines, which could split the phrases the test searches for. A failed run gives an empty
// string, which the caller asserts against.
std::string runPandoc(const std::string& rtf, const std::string& folder)
{
    const std::string input = folder + "/in.rtf";
    const std::string output = folder + "/out.html";
    std::ofstream(input, std::ios::binary) << rtf;
    const std::string command = "pandoc --wrap=none -f rtf -t html \"" + input + "\" -o \"" + output + "\" 2>&1";
    if (std::system(command.c_str()) != 0)
        return std::string();
    std::ifstream in(output);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(RTF, WrittenRTFOpensInPandocWithTheSameWordsRunsAndLink)
{
    // The exit status of a harmless pandoc call tells whether it is installed. Without it the test
    // is skipped, not failed.
    if (std::system("pandoc --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pandoc is not installed (tools/install-deps.sh installs it)";
    const ContentStream stream = styledFixture();
    const std::string rtf = getRTFDataFromContentStream(stream, stream.begin(), stream.end());
    const std::string html = runPandoc(rtf, temporaryFolder());
    ASSERT_FALSE(html.empty()) << rtf;
    EXPECT_NE(html.find("Chapter One"), std::string::npos) << html;
    EXPECT_NE(html.find("<strong>strong</strong>"), std::string::npos) << html;
    EXPECT_NE(html.find("<em>leaning</em>"), std::string::npos) << html;
    EXPECT_NE(html.find("caf\xC3\xA9 {braces} \\ and"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"https://example.org/page?a=1&amp;b=2\">a link</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("on page #Pn."), std::string::npos) << html;
    // The heading is bold all through, the body's plain words are not.
    EXPECT_EQ(html.find("<strong>Plain"), std::string::npos) << html;
}

TEST_F(RTF, RoundTripKeepsTextStylesAndLinks)
{
    const ContentStream original = styledFixture();
    const std::string rtf = getRTFDataFromContentStream(original, original.begin(), original.end());
    ContentStream read;
    ASSERT_TRUE(getContentStreamFromRTFData(read, rtf)) << rtf;

    // The page number comes back as its text; everything else item for item.
    std::string expected = describe(original);
    // `describe` shows a page number as a single "#", and the read stream holds the three
    // characters "#Pn". Replacing the first "#" is enough, because the fixture has no other one
    // before it.
    expected.replace(expected.find('#'), 1, "#Pn");
    EXPECT_EQ(describe(read), expected);

    const auto before = items(original);
    const auto after = items(read);
    // `j` follows `i` through the read stream. One page number item there has become three
    // characters, so `j` takes two extra steps and the loop adds the third. After that `j` stays
    // two ahead of `i`.
    size_t j = 0;
    for (size_t i = 0; i < before.size(); ++i, ++j) {
        if (before[i]->getCodePoint() == ContentStreamItem_IF::kPageNumberCodePoint) {
            j += 2;
            continue;
        }
        ASSERT_LT(j, after.size());
        if (before[i]->isParagraphSeparator()) {
            const CSParaStyle& a = paraStyleOf(*before[i]);
            const CSParaStyle& b = paraStyleOf(*after[j]);
            EXPECT_EQ(a.layout.justification_type, b.layout.justification_type);
            // Indents are written as whole twips. A twip is 1/20 point, about 0.0176 mm, so 0.02
            // mm allows for the rounding and little more.
            EXPECT_NEAR(a.layout.first_indent, b.layout.first_indent, 0.02);
            EXPECT_NEAR(a.layout.left_indent, b.layout.left_indent, 0.02);
            EXPECT_NEAR(a.layout.right_indent, b.layout.right_indent, 0.02);
            EXPECT_NEAR(a.layout.padding_after, b.layout.padding_after, 0.02);
            EXPECT_NEAR(a.lineHeight, b.lineHeight, 0.01);
            EXPECT_EQ(a.itemStyle.font.getFontName(), b.itemStyle.font.getFontName());
            continue;
        }
        const CSItemStyle& a = itemStyleOf(*before[i]);
        const CSItemStyle& b = itemStyleOf(*after[j]);
        EXPECT_EQ(a.font.getFontName(), b.font.getFontName()) << i;
        // Font sizes can be held to a much finer tolerance than indents, because half-points hold
        // them exactly: 18 points are written as 36.
        EXPECT_NEAR(a.font.base_size, b.font.base_size, 1e-9) << i;
        EXPECT_EQ(a.colour, b.colour) << i;
        EXPECT_EQ(a.underline, b.underline) << i;
        if (const auto* link = PWHyperlinkCSItem::from(before[i])) {
            const auto* readLink = PWHyperlinkCSItem::from(after[j]);
            ASSERT_NE(readLink, nullptr);
            EXPECT_EQ(readLink->url(), link->url());
        }
    }
    // The read stream must be used up exactly, so surplus items at its end are noticed as well.
    EXPECT_EQ(j, after.size());
}

/// As word processors write it: a header of tables and style sheet, destinations this reader
/// does not know, \uN with fallbacks, \'hh in code page 1252, nested groups, a field.
const char* const kProducerRTF =
    "{\\rtf1\\ansi\\deff3\\adeflang1025\n"
    "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f3\\fswiss\\fprq2\\fcharset0 DejaVu Sans;}"
    "{\\f4\\fnil\\fcharset0 DejaVu Serif{\\*\\panose 02020603050405020304};}}\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}\n"
    "{\\stylesheet{\\s0\\snext0 Default Style;}{\\s1 Heading {\\b ignored};}}\n"
    "{\\*\\generator LibreOffice/7.4$Linux_X86_64}{\\info{\\creatim\\yr2024\\mo1}}\n"
    "{\\*\\pgdsctbl\n{\\pgdsc0\\pgdscuse451 Default;}}\n"
    "\\pard\\plain\\qc\\sb240\\sa120 {\\f4\\fs36\\b Title}\\par\n"
    "\\pard\\plain\\li720\\fi-360\\ri360\\sl360\\slmult1\\qj {\\fs24 Caf\\'e9 na\\u239\\'3fve "
    "{\\i it {\\b bold-it}} {\\cf3 red}\\line next} {\\*\\bkmkstart x}{\\*\\bkmkend x}"
    "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\" }{\\fldrslt {\\cf2\\ul link}}}"
    "\\tab\\u-10179?\\u-8704? \\uc0\\u8364 {\\super 2}{\\sub x}{\\strike s}{\\outl o}\\par\n"
    "\\pard\\plain trailing}";

TEST_F(RTF, ProducerFixtureReadsToTheExpectedStream)
{
    ContentStream stream;
    ASSERT_TRUE(getContentStreamFromRTFData(stream, kProducerRTF));
    EXPECT_EQ(describe(stream), "Title\xC2\xB6"
                                "Caf\xC3\xA9 na\xC3\xAFve it bold-it red\xE2\x80\xA8next "
                                "[link|https://example.org/]\t\xF0\x9F\x98\x80 \xE2\x82\xAC" "2xso\xC2\xB6"
                                "trailing");
    const auto all = items(stream);
    // "Title" takes items 0 to 4, so item 5 is its mark. \sb240 and \sa120 are twips, 240 / 20 =
    // 12 points before and 6 after.
    const CSParaStyle& heading = paraStyleOf(*all[5]);
    EXPECT_EQ(heading.layout.justification_type, ParagraphLayoutAttributes::CentreRagged);
    EXPECT_NEAR(heading.layout.padding_before, 12.0 * kMillimetresPerPoint, 1e-9);
    EXPECT_NEAR(heading.layout.padding_after, 6.0 * kMillimetresPerPoint, 1e-9);

    const CSItemStyle& title = itemStyleOf(*all[0]);
    EXPECT_EQ(title.font.getFontName(), "DejaVuSerif-Bold");
    EXPECT_NEAR(title.font.base_size, 18.0 * kMillimetresPerPoint, 1e-9);

    // The index of the item where the given description starts.
    std::vector<std::string> itemTexts;
    // Each item is cloned into a stream of its own to get its description. Links and marks
    // describe as several bytes, so a byte offset in the whole description would not be an item
    // index.
    for (const ContentStreamItem_IF* item : all) {
        ContentStream one;
        one.pushBack(item->clone());
        itemTexts.push_back(describe(one));
    }
    // Joins the descriptions from each start until they are as long as `text`, and returns the
    // first start where they begin with it. The searched texts run on into what follows to be
    // unique: "it" alone would match inside "Title", and "x" inside "next". A miss is reported and
    // gives 0, which is still a valid index for the lines below.
    auto find = [&](const std::string& text) {
        for (size_t i = 0; i < itemTexts.size(); ++i) {
            std::string rest;
            for (size_t k = i; k < itemTexts.size() && rest.size() < text.size(); ++k)
                rest += itemTexts[k];
            if (rest.rfind(text, 0) == 0)
                return i;
        }
        ADD_FAILURE() << text;
        return size_t(0);
    };
    const CSItemStyle& italic = itemStyleOf(*all[find("it bold")]);
    EXPECT_EQ(italic.font.getFontName(), "DejaVuSans-Oblique");
    const CSItemStyle& boldItalic = itemStyleOf(*all[find("bold-it")]);
    EXPECT_EQ(boldItalic.font.getFontName(), "DejaVuSans-BoldOblique");
    const CSItemStyle& red = itemStyleOf(*all[find("red")]);
    // The colour table opens with an empty entry, which takes index 0. \cf3 is therefore red and
    // \cf2, used by the link, is blue.
    EXPECT_NEAR(red.colour.getComponent(0), 1.0, 1e-6);
    EXPECT_NEAR(red.colour.getComponent(1), 0.0, 1e-6);
    const CSItemStyle& link = itemStyleOf(*all[find("[link")]);
    EXPECT_TRUE(link.underline);
    EXPECT_NEAR(link.colour.getComponent(2), 1.0, 1e-6);
    EXPECT_EQ(itemStyleOf(*all[find("2xso")]).font.sub_super_script, MarkupFont::Superscript);
    EXPECT_EQ(itemStyleOf(*all[find("xso")]).font.sub_super_script, MarkupFont::Subscript);
    EXPECT_TRUE(itemStyleOf(*all[find("so")]).strikethrough);
    EXPECT_TRUE(itemStyleOf(*all[find("o\xC2\xB6")]).outline);

    const CSParaStyle& body = paraStyleOf(*all[find("\xC2\xB6trailing")]);
    EXPECT_EQ(body.layout.justification_type, ParagraphLayoutAttributes::JustifyLastLeftRagged);
    // \li720 is 720 / 20 = 36 points. \fi-360 is relative to it, so the first line starts at 720 -
    // 360 = 360 twips, or 18 points. \sl360 with \slmult1 counts in 240ths of a line: 360 / 240 =
    // 1.5, hence 150 below.
    EXPECT_NEAR(body.layout.left_indent, 36.0 * kMillimetresPerPoint, 1e-9);
    EXPECT_NEAR(body.layout.first_indent, 18.0 * kMillimetresPerPoint, 1e-9);
    EXPECT_NEAR(body.layout.right_indent, 18.0 * kMillimetresPerPoint, 1e-9);
    EXPECT_EQ(body.layout.line_spacing, 150);
}

TEST_F(RTF, BoldWithoutAFontTableTakesTheDefaultFontsBoldFace)
{
    ContentStream stream;
    ASSERT_TRUE(getContentStreamFromRTFData(stream, "{\\rtf1 {\\b x}y}"));
    ASSERT_EQ(describe(stream), "xy");
    const Font_IF* defaultFont = FontManagerImpl::instance().getDefaultFont();
    // Bold has to be found from the family of the default font, as the data names no font at all.
    // It ends with its group, so y must be back at exactly the default font, compared by pointer.
    const Font_IF* bold = itemStyleOf(**stream.begin()).font.font;
    EXPECT_TRUE(bold->isBold());
    EXPECT_EQ(bold->getNames().familyName, defaultFont->getNames().familyName);
    EXPECT_EQ(itemStyleOf(**std::next(stream.begin())).font.font, defaultFont);
}

TEST_F(RTF, PageBreakStartsTheNextParagraphAtTheTopOfAContainer)
{
    ContentStream stream;
    ASSERT_TRUE(getContentStreamFromRTFData(stream, "{\\rtf1 one\\page two\\par three}"));
    ASSERT_EQ(describe(stream), "one\xC2\xB6two\xC2\xB6three");
    const auto all = items(stream);
    // \page ends the paragraph "one" like \par, with its mark at item 3. The flag sits on item 7,
    // the mark that ends "two", because that is the paragraph which moves to a new container.
    EXPECT_FALSE(paraStyleOf(*all[3]).layout.top_of_container);
    EXPECT_TRUE(paraStyleOf(*all[7]).layout.top_of_container);
}

TEST_F(RTF, NotRTFIsRefusedAndLeavesTheStreamAlone)
{
    // Empty data, plain text, a header with the wrong keyword, and a proper header that does not
    // stand at the start. Text already in the stream must survive the refusal, which the "keep"
    // put in first makes visible.
    for (const char* data : {"", "plain text", "{\\rtx1 x}", "<html>{\\rtf1</html>"}) {
        ContentStream stream;
        appendCodePointsFromUTF8("keep", stream, 0);
        EXPECT_FALSE(getContentStreamFromRTFData(stream, data)) << data;
        EXPECT_EQ(describe(stream), "keep");
    }
}

TEST_F(RTF, HostileInputReadsWithoutFailingOrRunningLong)
{
    // The cases cover groups nested 200000 deep, numbers too large for an integer, a \bin length
    // beyond the data, destinations left open, a control word of 100000 letters, input that ends
    // within a control sequence, and more closing braces than opening ones.
    std::vector<std::string> inputs = {
        "{\\rtf1 " + std::string(200000, '{') + "deep" + std::string(200000, '}') + " after\\par}",
        "{\\rtf1 \\fs99999999999999999999 \\u99999999999 \\cf99999999 \\f-99999999 big\\par}",
        "{\\rtf1 \\bin999999999999 x}",
        "{\\rtf1 {\\fonttbl{\\f0 Unclosed",
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"https://cut",
        "{\\rtf1 \\" + std::string(100000, 'a') + " x}",
        "{\\rtf1 \\'", "{\\rtf1 \\u", "{\\rtf1 \\u-", "{\\rtf1 \\*", "{\\rtf1 }}}}}} text \\par}",
    };
    // Cuts and byte flips of a real file.
    std::mt19937 random(27);
    const std::string base = kProducerRTF;
    for (int i = 0; i < 300; ++i) {
        // The length is 0 to `base.size() - 1`, so at least the last byte is cut off. An empty
        // result skips the flips, as the modulo below would otherwise divide by zero.
        std::string mutated = base.substr(0, random() % base.size());
        for (int flips = 0; flips < 8 && !mutated.empty(); ++flips)
            mutated[random() % mutated.size()] = char(random() % 256);
        inputs.push_back(mutated);
    }
    for (const std::string& input : inputs) {
        ContentStream stream;
        // The result is ignored on purpose, since a mutated header may rightly be refused. What
        // matters is that the call returns and that the items it leaves are characters XML can
        // hold, or links.
        getContentStreamFromRTFData(stream, input);
        for (ContentItemPosition it = stream.begin(); it != stream.end(); ++it) {
            const uint32_t codePoint = uint32_t((*it)->getCodePoint());
            EXPECT_TRUE(isXMLChar(codePoint) || codePoint == ContentStreamItem_IF::kHyperlinkCodePoint)
                << std::hex << codePoint;
        }
    }
    ContentStream deep;
    ASSERT_TRUE(getContentStreamFromRTFData(deep, inputs[0]));
    // The last seven bytes are "after" and the two bytes of the mark. Text behind the deep nesting
    // thus still arrives, which shows that the reader finds its way out of the groups again.
    EXPECT_EQ(describe(deep).substr(describe(deep).size() - 7), "after\xC2\xB6");
}

TEST_F(RTF, ImportInPiecesMakesTheItemsOfTheWholeImport)
{
    // Fragments cut where a piece boundary would hurt: a surrogate pair split between two
    // formats, a link over two formats, a form feed, line ends (which the document makes block
    // ends), an empty block, and a last block without a mark.
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italicLink;
    italicLink.setFontItalic(true);
    italicLink.setAnchor(true);
    italicLink.setAnchorHref(QStringLiteral("https://example.org/a"));
    QTextCharFormat link = italicLink;
    link.setFontItalic(false);
    // The CR and the LF are inserted by separate calls, so the document does not see them as one
    // line end. The expected description accordingly has two marks between "ab" and "cd".
    cursor.insertText(QStringLiteral("ab\r"), plain);
    cursor.insertText(QStringLiteral("\ncd"), bold);
    cursor.insertText(QString(QChar(0xD83D)), plain);
    cursor.insertText(QString(QChar(0xDE00)) + QStringLiteral("e"), bold);
    cursor.insertText(QStringLiteral("li"), italicLink);
    cursor.insertText(QStringLiteral("nk"), link);
    cursor.insertText(QStringLiteral("f\fg"), plain);
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("last"), bold);

    struct Item {
        uint32_t codePoint;
        int32_t style;
        bool mark;
        bool operator==(const Item&) const = default;
    };
    // Reduces a stream to code point, style index and mark flag. `describe` does not show styles,
    // so this is what reveals a piece that picked up the wrong one. Indices can be compared
    // directly because both imports register with the same manager.
    auto itemsOf = [](const ContentStream& stream) {
        std::vector<Item> out;
        for (const ContentStreamItem_IF* item : items(stream))
            out.push_back({uint32_t(item->getCodePoint()), item->styleIndex(), item->isParagraphSeparator()});
        return out;
    };
    ContentStream whole;
    getContentStreamFromTextDocument(document, whole);
    ASSERT_EQ(describe(whole), "ab\xC2\xB6\xC2\xB6" "cd\xF0\x9F\x98\x80" "e[link|https://example.org/a]f\xC2\xB6g\xC2\xB6\xC2\xB6last");
    // A piece size of 1 puts a boundary at the finest steps the import allows, and the larger ones
    // shift the boundaries to other places in the pair, the link and the line ends.
    for (const std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7)}) {
        SCOPED_TRACE(piece);
        TextDocumentImport import(document);
        ContentStream pieces;
        int takes = 0;
        // The limit of 100 takes turns an import that makes no progress into a failed comparison
        // instead of an endless loop.
        while (!import.atEnd() && takes < 100) {
            import.take(pieces, piece);
            ++takes;
        }
        // More than one take proves that the import really was divided. Otherwise the comparison
        // with the whole import would say nothing.
        EXPECT_GT(takes, 1);
        EXPECT_EQ(describe(pieces), describe(whole));
        EXPECT_TRUE(itemsOf(pieces) == itemsOf(whole));
        // Qt's character count includes the separator of the last block, although that block gives
        // no mark. `done` has to reach the same number, so that progress measured against the
        // count ends at the full amount.
        EXPECT_EQ(import.done(), std::size_t(document.characterCount()));
    }
}

TEST_F(RTF, AReadAskedToStopGivesUp)
{
    const std::string rtf = "{\\rtf1 " + std::string(300000, 'x') + "\\par}";
    // With the flag clear the same data reads to a document, so the null result of the second read
    // can be put down to the flag and not to the data. The flag is already set when that read
    // starts.
    std::atomic<bool> stop{false};
    EXPECT_NE(readRTF(rtf, &stop), nullptr);
    stop = true;
    EXPECT_EQ(readRTF(rtf, &stop), nullptr);
}

TEST_F(RTF, WriterEscapesTextAndWritesTheFinalMarkOnlyWhenThereIsOne)
{
    QTextDocument document;
    document.setPlainText(QString::fromUtf16(u"a{b}\\c \x00E9\x2028\xD83D\xDE00"));
    const std::string rtf = writeRTF(document);
    EXPECT_NE(rtf.find("a\\{b\\}\\\\c \\'e9\\line \\u-10179\\'3f\\u-8704\\'3f"), std::string::npos) << rtf;
    // The document is a single block with no paragraph end after it, so writing \par would add an
    // empty paragraph each time the text is pasted.
    EXPECT_EQ(rtf.find("\\par\n"), std::string::npos) << rtf;
    // `rfind` with position 0 can match only at the very start, which makes it a test for the
    // prefix.
    ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
}

} // namespace
