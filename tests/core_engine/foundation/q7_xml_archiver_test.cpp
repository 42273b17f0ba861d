/*
 * Runs XMLArchiver on small inputs and compares the exact text it writes, blanks and line feeds
 * included. Most tests hand persisted() a function that drives an archiver and get the written
 * text back. Where the bytes alone do not settle the matter, the text goes through a temporary
 * file to xmllint, which judges whether it is well formed or reads a value back, so that tool must
 * be installed. Styled content is built with ContentItems as a row of text runs, page numbers and
 * separators. Paragraphs can be written directly or prepared ahead, and both routes must yield the
 * same bytes.
 */
#include "core_engine/foundation/q7_xml_archiver.h"

#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_text.h"
#include "support/content_items.h"
#include "support/persisted.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Q7_NS;

namespace {

using test::ContentItems;
using test::persisted;

// U+FFFD, the replacement character, in UTF-8.
const std::string kFFFD = "\xEF\xBF\xBD";

/// The result of running a command on a temporary file holding some XML.
struct ToolRun {
    // Zero means the command succeeded; otherwise this is the raw wait status from pclose, or -1
    // when the file or the pipe could not be made.
    int status;
    std::string output;
};

ToolRun runOnXML(const std::string& xml, const std::string& command)
{
    std::string path = testing::TempDir() + "q7_archiver_XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return {-1, "mkstemp failed"};
    close(fd);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(path, std::ios::binary) << xml;
    ToolRun run{0, ""};
    FILE* pipe = popen((command + " '" + path + "' 2>&1").c_str(), "r");
    if (!pipe)
        return {-1, "popen failed"};
    char buffer[512];
    // Reads until the command closes its output, so that it cannot block on a full pipe while
    // pclose waits for it to end.
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    run.status = pclose(pipe);
    std::remove(path.c_str());
    return run;
}

/// Empty when xmllint accepts the text as a well-formed document, else its complaint.
std::string wellFormednessErrors(const std::string& xml)
{
    const ToolRun run = runOnXML(xml, "xmllint --noout");
    if (run.status == 0)
        return "";
    return "xmllint status " + std::to_string(run.status) + ": " + run.output + "\nin:\n" + xml;
}

/// What an XML reader sees as the string value of an XPath expression.
std::string readBack(const std::string& xml, const std::string& xpath)
{
    // The expression stands between single quotes in a shell command, so it must not contain one.
    ToolRun run = runOnXML(xml, "xmllint --xpath '" + xpath + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    if (!run.output.empty() && run.output.back() == '\n')
        run.output.pop_back(); // xmllint ends what it prints with a line feed
    return run.output;
}

size_t countOf(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    // Matches do not overlap, since the search resumes behind each one. The piece must not be
    // empty, or the search would not advance.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

} // namespace

TEST(XMLArchiver, ElementFormsKeepTheirBlanksAndLineFeeds)
{
    const AttributeList none;
    const AttributeList two{{"a", "1"}, makeIntAttribute("b", 2)};
    struct Case {
        const char* name;
        std::function<void(XMLArchiver&)> write;
        std::string expected;
    };
    // An empty list is not the same as no list: it still leaves a blank before the closing bracket
    // of the tag.
    const Case cases[] = {
        {"open without a list", [](XMLArchiver& a) { a.openElement("A"); }, "<A>\n"},
        {"open with an empty list", [&](XMLArchiver& a) { a.openElement("A", none); }, "<A >\n"},
        {"open with attributes", [&](XMLArchiver& a) { a.openElement("A", two); }, "<A a=\"1\" b=\"2\" >\n"},
        {"empty with an empty list", [&](XMLArchiver& a) { a.emptyElement("A", none); }, "<A />\n"},
        {"empty with attributes", [&](XMLArchiver& a) { a.emptyElement("A", two); }, "<A a=\"1\" b=\"2\" />\n"},
        {"close", [](XMLArchiver& a) { a.closeElement("A"); }, "</A>\n"},
        {"text element", [](XMLArchiver& a) { a.writeTextElement("T", "x"); }, "<T><![CDATA[x]]></T>\n"},
        {"element with text", [&](XMLArchiver& a) { a.writeElementWithText("T", two, "x"); },
         "<T a=\"1\" b=\"2\" ><![CDATA[x]]></T>\n"},
        {"nested scopes close in reverse",
         [&](XMLArchiver& a) {
             // Destroyed in reverse order of declaration, so B closes before A; unnamed
             // temporaries would close at once.
             ArchiverElement outer = a.beginElement("A", none);
             ArchiverElement inner = a.beginElement("B");
         },
         "<A >\n<B>\n</B>\n</A>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(persisted(c.write), c.expected);
    }
}

TEST(XMLArchiver, ScopeClosesItsElementWhenAWriterThrows)
{
    std::ostringstream out;
    XMLArchiver archiver(out);
    try {
        // Unwinding destroys the scope before the handler runs, so the end tag is already in the
        // stream when the text is compared.
        ArchiverElement scope = archiver.beginElement("Document", {});
        throw std::runtime_error("writer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(out.str(), "<Document >\n</Document>\n");
}

TEST(XMLArchiver, AttributeNamesAndValuesAreEscapedAndReadBackUnchanged)
{
    // XML readers turn a raw tab, line feed or carriage return in an attribute value into a blank,
    // so these three must be written as character references to survive the reading back below.
    const std::string value = "a\"b<c>d&e'f\tg\nh\ri";
    const std::string xml = persisted([&](XMLArchiver& a) { a.emptyElement("R", {{"n\"<", value}}); });
    EXPECT_EQ(xml, "<R n&quot;&lt;=\"a&quot;b&lt;c&gt;d&amp;e&apos;f&#9;g&#10;h&#13;i\" />\n");

    // The name escaped above is no legal XML name, so the reader gets the same value under a plain
    // name.
    const std::string readable = persisted([&](XMLArchiver& a) { a.emptyElement("R", {{"v", value}}); });
    EXPECT_EQ(wellFormednessErrors(readable), "");
    EXPECT_EQ(readBack(readable, "string(/R/@v)"), value);
}

TEST(XMLArchiver, PlainAttributesWriteWhatTheSameListWrites)
{
    // Numbers of every form (a value long enough to leave the list's own room among them,
    // more than once), words that need escaping, and an element of none.
    const double numbers[] = {12.0, -0.5, -1e-9, 0.0000005, 1234567.25, std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::max(), std::numeric_limits<double>::quiet_NaN()};
    const std::string word = "a\"b<c\td";
    PlainAttributes plain;
    AttributeList list;
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        plain.addDouble("d", numbers[i]);
        list.push_back(makeDoubleAttribute("d", numbers[i]));
    }
    // The smallest int64_t has no positive counterpart in 64 bits, so it cannot be written by
    // negating it and putting a minus sign in front.
    plain.addSigned("s", std::numeric_limits<int64_t>::min());
    list.push_back(makeSignedAttribute("s", std::numeric_limits<int64_t>::min()));
    plain.addUnsigned("u", std::numeric_limits<uint64_t>::max());
    list.push_back(makeAttribute("u", std::numeric_limits<uint64_t>::max()));
    plain.add("w<", word);
    list.emplace_back("w<", word);
    // The list gives the name and the word back unescaped; escaping belongs to the writing of the
    // element, compared next.
    EXPECT_EQ(plain.toList(), list);
    PlainAttributes none;
    EXPECT_EQ(persisted([&](XMLArchiver& a) {
                  a.emptyPlainElement("E", plain);
                  a.openPlainElement("O", none);
                  a.openPlainElement("P", plain);
              }),
              persisted([&](XMLArchiver& a) {
                  a.emptyElement("E", list);
                  a.openElement("O", {});
                  a.openElement("P", list);
              }));

    PlainAttributes full;
    for (std::size_t i = 0; i < PlainAttributes::kMostAttributes; ++i)
        full.addDouble("n", 1.0);
    EXPECT_THROW(full.add("over", "1"), Q7ProgramError);
}

TEST(XMLArchiver, CDataSplitsEveryClosingSequenceInBothForms)
{
    struct Case {
        const char* text;
        std::string expected;
    };
    // Closes the section, writes the two brackets and an escaped angle bracket as ordinary text,
    // and opens a new section. With three square brackets the first stays in the old section and
    // the last three characters are split.
    const std::string split = "]]>]]&gt;<![CDATA[";
    // A raw carriage return would be read back as a line feed, and CDATA knows no character
    // references, so it is written between two sections.
    const Case cases[] = {
        {"", "<![CDATA[]]>"},
        {"a]]>b", "<![CDATA[a" + split + "b]]>"},
        {"x]]>", "<![CDATA[x" + split + "]]>"},
        {"]]>", "<![CDATA[" + split + "]]>"},
        {"]]>]]>", "<![CDATA[" + split + split + "]]>"},
        {"]]]>", "<![CDATA[]" + split + "]]>"},
        {"]]", "<![CDATA[]]]]>"},
        {"a\rb", "<![CDATA[a]]>&#13;<![CDATA[b]]>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        const CodepointString codePoints = decodeUTF8(text);
        EXPECT_EQ(persisted([&](XMLArchiver& a) { a.writeCData(text); }), c.expected);
        EXPECT_EQ(persisted([&](XMLArchiver& a) { a.writeCData(codePoints.cbegin(), codePoints.cend()); }),
                  c.expected);

        const std::string xml = "<T>" + c.expected + "</T>";
        ASSERT_EQ(wellFormednessErrors(xml), "");
        EXPECT_EQ(readBack(xml, "string(/T)"), text);
    }
}

TEST(XMLArchiver, StyledTextWritesRunsAndSelfWritingItemsButNotTheSeparator)
{
    ContentItems paragraph;
    // The arguments are text, style and an optional custom number, which appears as an attribute
    // when given. The page number parts the two runs of style 3, and the separator with its style
    // 7 leaves no trace.
    paragraph.text(U"Ab", 3).text(U"c", 4, 2).pageNumber(3).text(U"d", 3).separator(7);
    EXPECT_EQ(persisted([&](XMLArchiver& a) { a.writeStyledText(paragraph.begin(), paragraph.end()); }),
              "<Text style =\"3\"><![CDATA[Ab]]></Text>"
              "<Text style =\"4\" custom =\"2\"><![CDATA[c]]></Text>"
              "<PageNumber style=\"3\" />\n"
              "<Text style =\"3\"><![CDATA[d]]></Text>");

    ContentItems onlySeparator;
    onlySeparator.separator();
    EXPECT_EQ(persisted([&](XMLArchiver& a) { a.writeStyledText(onlySeparator.begin(), onlySeparator.end()); }), "");

    ContentItems startsWithPageNumber;
    startsWithPageNumber.pageNumber(0).text(U"x", 0).separator();
    EXPECT_EQ(persisted([&](XMLArchiver& a) {
                  a.writeStyledText(startsWithPageNumber.begin(), startsWithPageNumber.end());
              }),
              "<PageNumber style=\"0\" />\n<Text style =\"0\"><![CDATA[x]]></Text>");

    // "]]" and ">" in different runs are two CDATA sections, nothing to split.
    ContentItems acrossRuns;
    acrossRuns.text(U"]]", 1).text(U">", 2).separator();
    EXPECT_EQ(persisted([&](XMLArchiver& a) { a.writeStyledText(acrossRuns.begin(), acrossRuns.end()); }),
              "<Text style =\"1\"><![CDATA[]]]]></Text><Text style =\"2\"><![CDATA[>]]></Text>");
}

TEST(XMLArchiver, ParagraphsTakeTheirMarksStyleAndATrailingRunTheDefault)
{
    struct Case {
        const char* what;
        std::function<void(ContentItems&)> items;
        std::string expected;
    };
    // A mark closes the paragraph before it and supplies its style: 7 in the case with two marks,
    // although the runs there have 3 and 4. What follows the last mark still becomes a paragraph,
    // of style 0. In the last case the split and the carriage return leave an empty section
    // between them.
    const Case cases[] = {
        {"nothing", [](ContentItems&) {}, ""},
        {"only a mark", [](ContentItems& c) { c.separator(3); }, "<Para style=\"3\" >\n</Para>\n"},
        {"runs, a page number and two marks",
         [](ContentItems& c) { c.text(U"Ab", 3).text(U"c", 4, 2).pageNumber(3).separator(7).text(U"d", 0).separator(); },
         "<Para style=\"7\" >\n<Text style =\"3\"><![CDATA[Ab]]></Text><Text style =\"4\" custom =\"2\"><![CDATA[c]]>"
         "</Text><PageNumber style=\"3\" />\n</Para>\n<Para style=\"0\" >\n<Text style =\"0\"><![CDATA[d]]></Text></Para>\n"},
        {"text after the last mark",
         [](ContentItems& c) { c.separator(2).text(U"tail", 5).pageNumber(5); },
         "<Para style=\"2\" >\n</Para>\n<Para style=\"0\" >\n<Text style =\"5\"><![CDATA[tail]]></Text>"
         "<PageNumber style=\"5\" />\n</Para>\n"},
        {"styles beyond those an item holds in its links",
         [](ContentItems& c) { c.text(U"x", 5000).text(U"y", 5000, 9).separator(4000); },
         "<Para style=\"4000\" >\n<Text style =\"5000\"><![CDATA[x]]></Text><Text style =\"5000\" custom =\"9\">"
         "<![CDATA[y]]></Text></Para>\n"},
        {"a closing sequence and a CR in a run",
         [](ContentItems& c) { c.text(U"a]]]>\rb", 1).separator(); },
         "<Para style=\"0\" >\n<Text style =\"1\"><![CDATA[a]]]>]]&gt;<![CDATA[]]>&#13;<![CDATA[b]]></Text></Para>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContentItems items;
        c.items(items);
        EXPECT_EQ(persisted([&](XMLArchiver& a) { a.writeParagraphs(items.begin(), items.end()); }), c.expected);
        // Written ahead, then handed on where the range is written: the same bytes.
        EXPECT_EQ(persisted([&](XMLArchiver& a) {
                      // Preparing sends nothing to the stream yet, so the Flow tag opened after it
                      // still comes first. The same begin and end are passed again when the range
                      // is written.
                      a.prepareParagraphs(items.begin(), items.end());
                      a.openElement("Flow");
                      a.writeParagraphs(items.begin(), items.end());
                  }),
                  "<Flow>\n" + c.expected);
    }
}

// What the file's tables list comes from the one walk that writes the text.
TEST(XMLArchiver, ParagraphsWrittenAheadNoteTheStylesOfTheirItems)
{
    ContentItems items;
    items.text(U"a", 0).text(U"b", 6).text(U"c", 6, 3).pageNumber(8).text(U"d", -2).separator(0);
    items.text(U"e", 9).separator(5).separator(-1).text(U"after the last mark", 11);
    std::ostringstream out;
    XMLArchiver archiver(out);
    archiver.prepareParagraphs(items.begin(), items.end());
    EXPECT_EQ(out.str(), "") << "nothing reaches the stream before its place";
    // Item style 0 and the negative -2 are not noted, while 6 appears once though two items have
    // it.
    EXPECT_EQ(archiver.preparedStyles().items, (std::set<uint32_t>{6, 8, 9, 11}));
    // Paragraph style 0 is noted, unlike item style 0; the negative mark is left out here as well.
    EXPECT_EQ(archiver.preparedStyles().paragraphs, (std::set<uint32_t>{0, 5}));

    // A range written without being prepared is written as it is, and notes nothing.
    ContentItems other;
    other.text(U"z", 12).separator(13);
    archiver.writeParagraphs(other.begin(), other.end());
    EXPECT_EQ(archiver.preparedStyles().items, (std::set<uint32_t>{6, 8, 9, 11}));
}

// Paragraphs of megabytes go to the stream in pieces as they are written, and when written
// ahead cross the blocks they are held in: every byte arrives once, in order.
TEST(XMLArchiver, LongTextIsWrittenWholeAndInOrder)
{
    ContentItems items;
    std::string expected;
    for (int paragraph = 0; paragraph < 30000; ++paragraph) {
        // Letters repeat after 26 paragraphs and the styles after 3 and 5, so a paragraph comes
        // back unchanged after 390 and neighbours differ: a piece lost or swapped with the next
        // one changes the text.
        const std::u32string text = U"paragraph " + std::u32string(60, static_cast<char32_t>(U'a' + paragraph % 26));
        items.text(text, paragraph % 3).separator(paragraph % 5);
        expected += "<Para style=\"" + std::to_string(paragraph % 5) + "\" >\n<Text style =\"" +
                    std::to_string(paragraph % 3) + "\"><![CDATA[" + encodeUTF8(text) + "]]></Text></Para>\n";
    }
    // Each paragraph takes 132 bytes, so 30000 of them make 3960000, well over the 2097152 asked
    // for.
    ASSERT_GT(expected.size(), 2u * 1024 * 1024) << "the text must cross a block written ahead";
    // EXPECT_EQ would print both texts, almost four megabytes each, on a failure.
    EXPECT_TRUE(persisted([&](XMLArchiver& a) { a.writeParagraphs(items.begin(), items.end()); }) == expected);
    EXPECT_TRUE(persisted([&](XMLArchiver& a) {
                    a.prepareParagraphs(items.begin(), items.end());
                    a.writeParagraphs(items.begin(), items.end());
                }) == expected);
}

TEST(XMLArchiver, StyledCharactersStopAtTheSeparatorAndWriteEveryItemAsItsCodePoint)
{
    ContentItems word;
    // The page number has no element of its own here: it is written as code point U+E666, the
    // bytes EE 99 A6, and joins the run of r because both have style 2. Whatever follows the
    // separator is left out.
    word.text(U"w]]>", 1).text(U"q", 1, 5).text(U"r", 2).pageNumber(2).separator().text(U"after", 1);
    EXPECT_EQ(persisted([&](XMLArchiver& a) { a.writeStyledCharacters(word.begin(), word.end()); }),
              "<Text style =\"1\"><![CDATA[w]]>]]&gt;<![CDATA[]]></Text>"
              "<Text style =\"1\" custom =\"5\"><![CDATA[q]]></Text>"
              "<Text style =\"2\"><![CDATA[r\xEE\x99\xA6]]></Text>");

    ContentItems startsWithSeparator;
    startsWithSeparator.separator().text(U"x", 0);
    EXPECT_EQ(persisted([&](XMLArchiver& a) {
                  a.writeStyledCharacters(startsWithSeparator.begin(), startsWithSeparator.end());
              }),
              "");
    EXPECT_EQ(persisted([&](XMLArchiver& a) { a.writeStyledCharacters(word.end(), word.end()); }), "");
}

TEST(XMLArchiver, BytesAreBase64WithPadding)
{
    // One byte M, 0x4D, is 010011 and 01 filled up with zeros to 010000: digits 19 and 16, T and
    // Q, then two padding signs. Three bytes fill four digits exactly, so they need no padding.
    const uint8_t man[] = {'M', 'a', 'n', 'M'};
    struct Case {
        uint32_t count;
        const char* expected;
    };
    const Case cases[] = {
        {0, "<Bytes></Bytes>\n"},
        {1, "<Bytes>TQ==</Bytes>\n"},
        {2, "<Bytes>TWE=</Bytes>\n"},
        {3, "<Bytes>TWFu</Bytes>\n"},
        {4, "<Bytes>TWFuTQ==</Bytes>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(persisted([&](XMLArchiver& a) { a.writeBytes(man, c.count); }), c.expected);
    }

    std::vector<uint8_t> every(256);
    for (size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<uint8_t>(i);
    const std::string xml = persisted([&](XMLArchiver& a) { a.writeBytes(every.data(), 256); });
    // Cuts off the 7 characters of the start tag and the 9 of the end tag with its line feed.
    const std::string text = xml.substr(7, xml.size() - 7 - 9);
    EXPECT_EQ(decodeBase64(text), every);
}

TEST(XMLArchiver, CodePointsTakeOneToFourBytes)
{
    struct Case {
        uint32_t codePoint;
        std::string bytes;
    };
    // Values on both sides of each change in length, such as 0x7F and 0x80 for one and two bytes,
    // so a limit that is off by one shows.
    const Case cases[] = {
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, kFFFD},
        {0xFFFF, kFFFD}, // forbidden in XML, still three bytes
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        EXPECT_EQ(persisted([&](XMLArchiver& a) { a.writeCodePoint(c.codePoint); }), c.bytes);
    }
}

TEST(XMLArchiver, HostileTextStaysWellFormedAndForbiddenCodePointsBecomeReplacements)
{
    struct Case {
        const char* name;
        CodepointString codePoints;
        size_t replacements; // forbidden code points in the text
        // Above U+13FFFF the byte form starts with a byte that cannot lead, so each of its
        // four bytes is replaced on its own.
        size_t byteReplacements;
    };
    // The two counts differ for the largest value alone. As a code point it is replaced once;
    // encoded first, it keeps 21 bits and becomes F7 BF BF BF, four replacements. 0x110000 becomes
    // F4 90 80 80, which counts as one.
    const Case cases[] = {
        {"C0 controls", {U'a', 0x1, 0x8, 0xB, 0xC, 0x1F, U'b'}, 5, 5},
        {"NUL", {U'a', 0x0, U'b'}, 1, 1},
        {"allowed white space and DEL", {0x9, 0xA, 0x7F, U'x'}, 0, 0},
        {"lone high surrogate", {0xD800, U'x'}, 1, 1},
        {"lone low surrogate", {U'x', 0xDFFF}, 1, 1},
        {"above U+10FFFF", {0x110000, U'x'}, 1, 1},
        {"largest 32-bit value", {0xFFFFFFFF}, 1, 4},
        {"non-characters FFFE and FFFF", {0xFFFE, 0xFFFF}, 2, 2},
        {"closing CDATA sequence", {U']', U']', U'>', U']', U']', U'>'}, 0, 0},
        {"quotes", {U'"', U'\'', U'"'}, 0, 0},
        {"ampersands and angle brackets", {U'&', U'a', U'm', U'p', U';', U'<', U'&', U'>'}, 0, 0},
        {"carriage return", {U'a', U'\r', U'\n', U'b'}, 0, 0},
        {"astral", {0x1F600, 0x10FFFF}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = encodeUTF8(c.codePoints);
        ContentItems paragraph;
        paragraph.text(c.codePoints, 1).separator();

        struct Path {
            const char* name;
            size_t replacements;
            std::function<void(XMLArchiver&)> write;
        };
        // Writers that take bytes are held to the byte count, those that take code points to the
        // other. The lambdas refer to c, bytes and paragraph, which live until the end of this
        // round.
        const Path paths[] = {
            {"attribute", c.byteReplacements, [&](XMLArchiver& a) { a.emptyElement("Attr", {{"value", bytes}}); }},
            {"text CDATA", c.byteReplacements, [&](XMLArchiver& a) { a.writeCData(bytes); }},
            {"code-point CDATA", c.replacements,
             [&](XMLArchiver& a) { a.writeCData(c.codePoints.cbegin(), c.codePoints.cend()); }},
            {"code points", c.replacements,
             [&](XMLArchiver& a) {
                 for (char32_t cp : c.codePoints)
                     a.writeCodePoint(cp);
             }},
            {"styled text", c.replacements,
             [&](XMLArchiver& a) { a.writeStyledText(paragraph.begin(), paragraph.end()); }},
        };
        for (const Path& path : paths) {
            SCOPED_TRACE(path.name);
            const std::string body = persisted(path.write);
            EXPECT_EQ(countOf(body, kFFFD), path.replacements);
            // The plain code points stand in the root element without a CDATA section, so
            // ampersands, angle brackets and the closing sequence must be escaped there.
            EXPECT_EQ(wellFormednessErrors("<Root >\n" + body + "</Root>\n"), "");
        }
    }
}

TEST(XMLArchiver, MalformedUTF8BytesBecomeReplacements)
{
    struct Case {
        const char* name;
        std::string bytes;
        size_t replacements;
    };
    // A lead byte and the continuation bytes it accepts count as one unit, so a cut-off E2 82
    // gives one replacement. C0 cannot lead, so it and the 80 after it give two. The letter z ends
    // the hex escapes; a letter from a to f would become part of them.
    const Case cases[] = {
        {"stray continuation byte", "a\x80z", 1},
        {"byte FF", "a\xFFz", 1},
        {"overlong NUL", "a\xC0\x80z", 2},
        {"truncated sequence", "a\xE2\x82z", 1},
        {"truncated at the end", "a\xF0\x9F\x98", 1},
        {"encoded surrogate", "a\xED\xA0\x80z", 1},
        {"encoded above U+10FFFF", "a\xF4\x90\x80\x80z", 1},
        {"encoded FFFE", "a\xEF\xBF\xBEz", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string attribute = persisted([&](XMLArchiver& a) { a.emptyElement("Attr", {{"value", c.bytes}}); });
        const std::string cdata = persisted([&](XMLArchiver& a) { a.writeTextElement("T", c.bytes); });
        EXPECT_EQ(countOf(attribute, kFFFD), c.replacements);
        EXPECT_EQ(countOf(cdata, kFFFD), c.replacements);
        EXPECT_EQ(wellFormednessErrors("<Root >\n" + attribute + cdata + "</Root>\n"), "");
    }
}
