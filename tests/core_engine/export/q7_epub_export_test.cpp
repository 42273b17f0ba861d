/*
 * Tests the EPUB export from single characters up to whole archives: escaping, style sheet rules,
 * chapters, links, failures and finally outside validators. Tests of whole books pool their
 * styles, append items, place frames where a link needs a target, export into a temporary folder
 * and read the entries back with unzip. The style pools are shared by the whole run, so expected
 * class names are built from the returned indices, apart from the default style 0. The fixture
 * gives each test its own folder and book.
 */
#include "core_engine/export/q7_epub_export.h"

#include "epub_book.h"
#include "epub_files.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_markup_font.h"
#include "support/fake_fonts.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace Q7_NS;
using namespace epub_test;
using pw_test::readAll;

namespace {

// Takes the writer as a function pointer so that the chapter writer and the plain escaping writer
// go through the same check.
std::string written(void (*write)(uint32_t, std::ostream&), uint32_t codePoint)
{
    std::ostringstream out;
    write(codePoint, out);
    return out.str();
}

/// Exports the book into the folder and returns the archive's path; fails the test on error.
std::string exportBook(Book& book, const TemporaryFolder& folder, const std::string& name = "book.epub")
{
    const std::string path = folder.file(name);
    std::string error;
    // A failure is recorded but does not stop the test, so the path is returned even when no
    // archive was written.
    EXPECT_EQ(exportStreamToFile(book.document, book.flow, path, &error), 0) << error;
    return path;
}

std::string chapter(const std::string& archive, int n)
{
    return archiveEntry(archive, "OPS/chapter" + std::to_string(n) + ".xhtml");
}

/// The body of a chapter: what follows its heading, up to the footer.
std::string chapterBody(const std::string& text)
{
    // The first heading end is the chapter title's, as the exporter writes the title before any
    // paragraph.
    const std::size_t start = text.find("</h3>\n");
    const std::size_t end = text.find("\t\t</div>\n\t</body>");
    if (start == std::string::npos || end == std::string::npos)
        return "<no chapter body>";
    // The 6 skips the characters of the closing heading tag and its newline, which are taken off
    // the length as well.
    return text.substr(start + 6, end - start - 6);
}

std::string identifierOf(const std::string& text, const std::regex& pattern)
{
    std::smatch match;
    // Returns the first capture group, or an empty string without a match; two failed searches
    // would therefore compare equal.
    return std::regex_search(text, match, pattern) ? match[1].str() : std::string();
}

// ---------------------------------------------------------------------------------------------

TEST(EpubText, ChapterCodePointsAreWrittenAsValidXHTML)
{
    // An empty expectation means that the code point is dropped without a replacement character.
    const struct {
        const char* name;
        uint32_t codePoint;
        std::string expected;
    } cases[] = {
        {"letter", 'a', "a"},
        {"quote", '"', "&quot;"},
        {"ampersand", '&', "&amp;"},
        {"apostrophe", '\'', "&apos;"},
        {"less than", '<', "&lt;"},
        {"greater than", '>', "&gt;"},
        {"two-byte UTF-8", 0xE9, "\xC3\xA9"},
        {"four-byte UTF-8", 0x1F600, "\xF0\x9F\x98\x80"},
        {"line separator", 0x2028, "<br/>"},
        {"byte-order mark becomes a word joiner", 0xFEFF, "\xE2\x81\xA0"},
        {"object replacement", 0xFFFC, "<object/>"},
        {"combining tone mark", 0x0341, ""},
        {"Khmer independent vowel", 0x17A4, ""},
        {"directional override", 0x202D, ""},
        {"deprecated format character", 0x206E, ""},
        {"interlinear annotation", 0xFFFA, ""},
        {"musical formatting", 0x1D179, ""},
        {"tag character", 0xE0041, ""},
        {"control character", 0x01, ""},
        {"escape", 0x1B, ""},
        {"U+FFFE", 0xFFFE, ""},
        {"U+FFFF", 0xFFFF, ""},
        {"lone surrogate", 0xD800, ""},
        {"beyond Unicode", 0x110000, ""},
        {"tab stays", 0x09, "\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(writeXHTMLCodePoint, c.codePoint), c.expected);
    }
    // The plain writer keeps the line separator as its UTF-8 bytes, where the chapter writer turns
    // it into a line break element.
    EXPECT_EQ(written(writeEscapedCodePoint, 0x2028), "\xE2\x80\xA8");
    EXPECT_EQ(written(writeEscapedCodePoint, 0xFFFF), "");
}

TEST(EpubText, TitleTextIsEscapedAndStrippedOfForbiddenCharacters)
{
    // Literals such as "A\x01""B" are split because a hex escape takes in every hex digit that
    // follows, so \x01B would be read as one character.
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain", "Untitled", "Untitled"},
        {"markup", "a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
        {"apostrophe stays", "Tom's", "Tom's"},
        {"control characters dropped", "A\x01""B\x1F""C", "ABC"},
        {"U+FFFE dropped", "x\xEF\xBF\xBEy", "xy"},
        {"encoded surrogate replaced", "x\xED\xA0\x80y", "x\xEF\xBF\xBDy"},
        {"malformed byte replaced", "x\xFFy", "x\xEF\xBF\xBDy"},
        {"non-ASCII kept", "Caf\xC3\xA9", "Caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This works on encoded text, so malformed input is replaced: the bytes ED A0 80 give one
        // U+FFFD, while a surrogate passed as a code point above is dropped. Apostrophes stay here
        // but become an entity in chapters.
        EXPECT_EQ(escapeXMLText(c.text), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------

std::string paraRule(const StyleChoice& choice)
{
    std::ostringstream out;
    // Pools the style first, because the rule writer takes an index and not a style.
    writeParaStyleCSSRule(static_cast<uint32_t>(paraStyle(choice)), out);
    return out.str();
}

TEST(EpubStyleSheet, ParagraphRuleWithoutFontOrShadow)
{
    StyleChoice choice;
    choice.fontName.clear();
    choice.red = 1.0;
    // Half intensity is 0.5 * 255 = 127.5, which the rule cuts to 127 and does not round up.
    choice.green = 0.5;
    const int32_t index = paraStyle(choice);
    std::ostringstream out;
    writeParaStyleCSSRule(static_cast<uint32_t>(index), out);
    // Without a font the rule has no font declarations and ends at vertical-align, with no
    // semicolon after the last declaration.
    EXPECT_EQ(out.str(), "p.style" + std::to_string(index)
                             + " { color:rgb(255,127,0); line-height:100%; text-align:left; text-decoration:none;"
                               " text-indent:0.00mm; text-shadow:none; vertical-align:baseline }\n");
}

// gcc 12 at -O3 falsely flags the unwinding of this table's partly designated string members
// as reading uninitialized memory.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST(EpubStyleSheet, ParagraphRuleDeclarationsFollowTheStyle)
{
    // Each case looks for a fragment only, since the class number depends on the pool. With both
    // underline and strikethrough set, underline wins. The shadow is placed at offset * cos(angle)
    // and -offset * sin(angle): an angle of 0 gives 1.00 and -0.00, and a quarter turn with offset
    // 2 gives 0.00 and -2.00, which is upwards because y grows downwards in CSS.
    const struct {
        const char* name;
        StyleChoice choice;
        std::string expected;
    } cases[] = {
        {"right", {.justification = 1}, "text-align:right;"},
        {"centre", {.justification = 2}, "text-align:center;"},
        {"full", {.justification = 3}, "text-align:justify;"},
        {"justify last centred", {.justification = 6}, "text-align:justify;"},
        {"underline", {.underline = true, .strikethrough = true}, "text-decoration:underline;"},
        {"strike", {.strikethrough = true}, "text-decoration:line-through;"},
        {"indent", {.firstIndent = -2.5}, "text-indent:-2.50mm;"},
        {"shadow", {.shadow = true},
         "text-shadow:rgb(0,0,0) 1.00mm -0.00mm 0.00mm; vertical-align:baseline;"},
        {"shadow upwards", {.shadow = true, .shadowAngle = 1.5707963267948966, .shadowOffset = 2.0, .shadowBlur = 0.5},
         "text-shadow:rgb(0,0,0) 0.00mm -2.00mm 0.50mm;"},
        {"superscript", {.subSuperScript = 2}, "vertical-align:super;"},
        {"subscript", {.subSuperScript = 1}, "vertical-align:sub;"},
        {"sans font", {.fontName = "FakeSans-BoldItalic", .size = 5.0},
         "; font-family:\"FakeSans-BoldItalic\", Sans-serif; font-size:5.00mm; font-style:italic; "
         "font-weight:bold }\n"},
        {"upright font", {.fontName = "FakeSans"}, "font-style:normal; font-weight:normal }\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule is built again for the message so that a failure shows the whole text.
        EXPECT_NE(paraRule(c.choice).find(c.expected), std::string::npos) << paraRule(c.choice);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(EpubStyleSheet, CharacterRulesForSpanAndLinkLeaveOutParagraphDeclarations)
{
    StyleChoice choice;
    choice.fontName.clear();
    choice.underline = true;
    choice.blue = 1.0;
    const int32_t index = itemStyle(choice);
    std::ostringstream out;
    writeItemStyleCSSRules(static_cast<uint32_t>(index), out);
    const std::string body =
        ".style" + std::to_string(index)
        + " { color:rgb(0,0,255); text-decoration:underline; text-shadow:none; vertical-align:baseline }\n";
    // The same declarations appear twice because styled text is written as a span and a working
    // link as an a element. Line height, alignment and indent belong to paragraphs and are absent.
    EXPECT_EQ(out.str(), "span" + body + "a" + body);
}

/// A comma-decimal, dot-grouping number format, as a German desktop would set.
struct CommaDecimal : std::numpunct<char> {
    // With this facet a stream prints 1234.5 to two places as 1.234,50, which CSS would not read
    // as a number.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3 asks for groups of three digits.
    std::string do_grouping() const override { return "\3"; }
};

TEST(EpubStyleSheet, NumbersIgnoreTheStreamsLocale)
{
    std::ostringstream out;
    // The locale takes ownership of the facet, so the new has no matching delete.
    out.imbue(std::locale(std::locale::classic(), new CommaDecimal));
    StyleChoice choice;
    // The value has both a thousands group and a fraction, so either kind of locale formatting
    // would show.
    choice.firstIndent = 1234.5;
    choice.fontName.clear();
    const int32_t index = paraStyle(choice);
    writeParaStyleCSSRule(static_cast<uint32_t>(index), out);
    EXPECT_NE(out.str().find("text-indent:1234.50mm"), std::string::npos) << out.str();
}

/// A font whose family name would end a CSS string early.
class HostileNameFont : public test::FakeFont {
public:
    HostileNameFont() : FakeFont(choice()) {}
    // Makes the rule fall back to the generic family Serif in place of Sans-serif.
    bool isSerif() const override { return true; }

private:
    // Static because it supplies the base class's argument, before the object itself exists.
    static test::FakeFontTraits choice()
    {
        test::FakeFontTraits s;
        // Holds the characters that matter inside a CSS string: quotes, a backslash and a line
        // end, with a brace that would close the rule if the string ended early.
        s.name = "Odd \"Quoted\" \\ Face\n}";
        return s;
    }
};

TEST(EpubStyleSheet, FontFamilyNamesAreEscapedInsideTheirString)
{
    // Pooled styles keep their font for the rest of the run.
    static HostileNameFont font;
    // Starts without a font, so the one set below is the only font the rule can name.
    CSItemStyle style = makeItemStyle({.fontName = ""});
    MarkupFont markup(&font, 3.0);
    style.setMarkupFont(markup);
    const uint32_t index = ContentStyleManagerImpl::instance().registerCSItemStyle(style);
    std::ostringstream out;
    writeItemStyleCSSRule("span", index, out);
    // In the sheet itself the quotes and the backslash each get a backslash in front, and the
    // newline becomes its hex code \a. The blank after it ends the escape and is not part of the
    // name.
    EXPECT_NE(out.str().find("font-family:\"Odd \\\"Quoted\\\" \\\\ Face\\a }\", Serif;"), std::string::npos)
        << out.str();
}

// ---------------------------------------------------------------------------------------------

class EpubExport : public ::testing::Test {
protected:
    TemporaryFolder folder;
    Book book;
};

TEST_F(EpubExport, ArchiveHoldsItsEntriesInOrderWithTheMimetypeFirstAndStored)
{
    // A paragraph whose style goes to the top of a container starts a chapter, so the two
    // paragraphs below give two chapter files.
    const int32_t chapterStyle = paraStyle({.topOfContainer = true});
    book.text("One").end(chapterStyle).text("Two").end(chapterStyle);
    const std::string path = exportBook(book, folder);

    const std::vector<std::string> expected = {"mimetype",          "META-INF/",        "META-INF/container.xml",
                                               "OPS/",              "OPS/chapter1.xhtml", "OPS/chapter2.xhtml",
                                               "OPS/css/",          "OPS/css/flow.css", "OPS/epb.opf",
                                               "OPS/epb.ncx"};
    EXPECT_EQ(archiveEntries(path), expected);

    // The local header of the first entry: stored (method 0), no extra field, then the name
    // and the 20 bytes of the type with no line end.
    const std::string bytes = readAll(path);
    // 30 bytes of fixed header, 8 of name and 20 of type make 58. The assertion stops the test
    // before shorter data could be indexed.
    ASSERT_GT(bytes.size(), 58u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    // Bytes 8 and 9 hold the compression method, byte 26 the low byte of the name length and bytes
    // 28 and 29 the length of the extra field, all little-endian.
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(bytes[9], 0);
    EXPECT_EQ(bytes[26], 8);
    EXPECT_EQ(bytes[28], 0);
    EXPECT_EQ(bytes[29], 0);
    EXPECT_EQ(bytes.substr(30, 28), "mimetypeapplication/epub+zip");
}

TEST_F(EpubExport, ChapterStylesSplitTheFlowIntoChapters)
{
    const int32_t body = paraStyle({});
    const int32_t top = paraStyle({.topOfContainer = true});
    // A chapter style on the very first paragraph opens no extra chapter, because chapter 1 starts
    // there anyway. Thus top, top, body, top gives three chapters, starting at p0, p1 and p3.
    const struct {
        const char* name;
        std::vector<int32_t> styles;
        std::vector<std::string> chapterStarts; // the first paragraph text of each chapter
    } cases[] = {
        {"no chapter style", {body, body, body}, {"p0"}},
        {"chapter style on the first paragraph", {top, body, body}, {"p0"}},
        {"chapter style on the third paragraph", {body, body, top}, {"p0", "p2"}},
        {"two chapter starts", {top, top, body, top}, {"p0", "p1", "p3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the fixture's book, whose flow would otherwise grow from case to case.
        Book book;
        for (std::size_t i = 0; i < c.styles.size(); ++i) {
            std::string name = "p"; // appended, not "p" + ..., which gcc 12 -O3 flags falsely (-Wrestrict)
            name += std::to_string(i);
            book.text(name).end(c.styles[i]);
        }
        const std::string path = exportBook(book, folder, std::string(c.name) + ".epub");
        const std::size_t count = c.chapterStarts.size();
        for (std::size_t n = 1; n <= count; ++n) {
            const std::string text = chapter(path, static_cast<int>(n));
            EXPECT_NE(text.find("<h3 class=\"chapter-title\">Chapter " + std::to_string(n) + "</h3>\n<p class=\"style"),
                      std::string::npos);
            // The closing tag is part of the search, so p0 must end its paragraph and cannot match
            // inside longer text.
            EXPECT_NE(chapterBody(text).find(">" + c.chapterStarts[n - 1] + "</p>"), std::string::npos) << text;
        }
        // The chapter after the last must not exist; unzip then prints a message, which contains
        // no html tag.
        EXPECT_EQ(archiveEntry(path, "OPS/chapter" + std::to_string(count + 1) + ".xhtml").find("<html"),
                  std::string::npos);

        const std::string opf = archiveEntry(path, "OPS/epb.opf");
        const std::string ncx = archiveEntry(path, "OPS/epb.ncx");
        const std::string last = std::to_string(count);
        // The end of the spine follows directly on the last chapter's entry, so no further chapter
        // can be listed.
        EXPECT_NE(opf.find("<itemref idref=\"chapter" + last + ".xhtml\" linear=\"yes\"/>\n  </spine>"),
                  std::string::npos);
        EXPECT_NE(ncx.find("<navPoint id=\"navpoint-" + last + "\" playOrder=\"" + last + "\">\n      <navLabel>\n"
                           "        <text>Chapter " + last + "</text>"),
                  std::string::npos);
        EXPECT_EQ(ncx.find("navpoint-" + std::to_string(count + 1)), std::string::npos);
    }
}

TEST_F(EpubExport, ParagraphsWrapTheirTextInCharacterStyleSpans)
{
    const int32_t p3 = paraStyle({.justification = 2});
    const int32_t p4 = paraStyle({.firstIndent = 3.0});
    const int32_t s2 = itemStyle({.underline = true});
    const int32_t s5 = itemStyle({.strikethrough = true});
    // Style 0 is the default for text and is written bare; another style opens a span, which
    // closes when the style changes or the paragraph ends.
    book.text("a&b", s2).end(p3);
    book.text("a&b").end(p3);
    // A separator with no text before it still has to give an empty paragraph element.
    book.end(p4);
    // Covers the changes from bare text to a span, from one span to the next and from a span back
    // to bare text.
    book.text("x").text("y", s5).text("z", s2).text("'").end(p3);
    const std::string path = exportBook(book, folder);

    const std::string p3Open = "<p class=\"style" + std::to_string(p3) + "\">";
    const std::string s2Open = "<span class=\"style" + std::to_string(s2) + "\">";
    const std::string s5Open = "<span class=\"style" + std::to_string(s5) + "\">";
    EXPECT_EQ(chapterBody(chapter(path, 1)),
              p3Open + s2Open + "a&amp;b</span></p>" + p3Open + "a&amp;b</p>" + "<p class=\"style"
                  + std::to_string(p4) + "\"></p>" + p3Open + "x" + s5Open + "y</span>" + s2Open
                  + "z</span>&apos;</p>");

    const std::string css = archiveEntry(path, "OPS/css/flow.css");
    // A match at position 0 means the sheet opens with these fixed rules and the paragraph rules
    // follow at once.
    EXPECT_EQ(css.find("@page  { margin:14pt 0pt 16pt 0pt }\nbody  { margin:0 auto; padding:0.75em 5% }\n"
                       "div.chapter { page-break-before:always; overflow:auto }\np.style"),
              0u);
    // Rules in ascending index order, each character style once for span and once for a.
    const auto at = [&css](const std::string& rule) { return css.find(rule + " {"); };
    // The pool may hand out the indices in either order, so they are sorted here before the order
    // of the rules is checked.
    const std::string firstPara = "p.style" + std::to_string(std::min(p3, p4));
    const std::string secondPara = "p.style" + std::to_string(std::max(p3, p4));
    const std::string firstItem = ".style" + std::to_string(std::min(s2, s5));
    const std::string secondItem = ".style" + std::to_string(std::max(s2, s5));
    // A missing rule gives npos, the largest value. Each comparison is strict and the last
    // position is checked to exist, so the chain also proves that all six rules are present.
    EXPECT_LT(at(firstPara), at(secondPara));
    EXPECT_LT(at(secondPara), at("span" + firstItem));
    EXPECT_LT(at("span" + firstItem), at("a" + firstItem));
    EXPECT_LT(at("a" + firstItem), at("span" + secondItem));
    EXPECT_LT(at("span" + secondItem), at("a" + secondItem));
    EXPECT_NE(at("a" + secondItem), std::string::npos);
    // The default style is used by text in this book, yet it gets no rule because that text has no
    // span.
    EXPECT_EQ(css.find(".style0 "), std::string::npos);
}

TEST_F(EpubExport, LinksBecomeAnchorsSpansOrTextByWhereTheyLead)
{
    const int32_t body = paraStyle({});
    const int32_t top = paraStyle({.topOfContainer = true});
    const int32_t s7 = itemStyle({.underline = true, .blue = 1.0});
    const std::string style7 = "style" + std::to_string(s7);
    book.text("Intro").end(body);                                     // items 0-5
    // The link texts count pages from one while pageURL counts from zero, so "to five" leads to
    // index 4.
    book.link("to five", book.pageURL(4), s7);                        // item 6
    book.link("to four", book.pageURL(3), s7);                        // item 7
    // The address needs two kinds of escaping: quotes and angle brackets are percent-encoded,
    // while the ampersand becomes an XML entity.
    book.link("web", "https://example.org/a?b=1&c=\"2\"<x>", s7);     // item 8
    book.link("mail", "mailto:someone@example.org", s7);              // item 9
    // In the address the two bytes of the accented letter become %C3%A9 and the newline %0A. In
    // the display text the letter stays and the control character is dropped.
    book.link("caf'\xC3\xA9 & <bar>\x01", "https://example.org/caf\xC3\xA9 bar\n", s7); // item 10
    book.link("lost", "zoziveduvezivazar://page#no-such-page", s7);   // item 11
    book.link("bare", "www.example.org", s7);                         // item 12
    // Sits between two links that do write text, so anything it left behind would show between
    // them.
    book.link("", "", s7);                                            // item 13
    book.link("plain", book.pageURL(3));                              // item 14
    book.end(body);                                                   // item 15
    book.text("Five").end(top);                                       // items 16-20
    book.frameOnPage(0, 0);
    // Item 16 is the first letter of "Five", so the anchor for page 4 belongs in chapter 2. Page 3
    // gets no frame, which is why links to it become spans.
    book.frameOnPage(4, 16);
    const std::string path = exportBook(book, folder);

    const std::string first = chapterBody(chapter(path, 1));
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"internal with anchor", "<a class=\"" + style7 + "\" href=\"chapter2.xhtml#page4\">to five</a>"},
        {"internal without text of the flow", "<span class=\"" + style7 + "\">to four</span>"},
        {"external, escaped", "<a class=\"" + style7
                                  + "\" href=\"https://example.org/a?b=1&amp;c=%222%22%3Cx%3E\">web</a>"},
        {"other scheme", "<a class=\"" + style7 + "\" href=\"mailto:someone@example.org\">mail</a>"},
        {"blanks and non-ASCII encoded", "<a class=\"" + style7 + "\" href=\"https://example.org/caf%C3%A9%20bar%0A\">"
                                                                       "caf&apos;\xC3\xA9 &amp; &lt;bar&gt;</a>"},
        {"unknown page keeps its text", "<span class=\"" + style7 + "\">lost</span>"},
        {"no scheme keeps its text", "<span class=\"" + style7 + "\">bare</span>"},
        {"default style", "<span class=\"style0\">plain</span>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(first.find(c.expected), std::string::npos) << first;
    }
    // The first closing tag ends the link's own span and the second ends the style run around it.
    // The next link gets a span even in the default style.
    EXPECT_NE(first.find("bare</span></span><span class=\"style0\">plain"), std::string::npos)
        << "a link without text writes nothing: " << first;
    // Page 0 has a frame with text, but no link leads there, so it gets no anchor.
    EXPECT_EQ(first.find("id=\"page"), std::string::npos);
    // The anchor is an empty span placed inside the paragraph, directly before the first character
    // of the frame.
    EXPECT_NE(chapterBody(chapter(path, 2)).find("\"><span id=\"page4\"></span>Five</p>"), std::string::npos);
}

TEST_F(EpubExport, PageNumberFieldsWriteNothingButKeepTheStyleRun)
{
    const int32_t body = paraStyle({});
    const int32_t s = itemStyle({.underline = true});
    // The field and the text after it share a style, so one span must cover both. The field's own
    // number is left out, since it would mean nothing in a book that reflows.
    book.text("page ").pageNumber(s).text(" of", s).end(body);
    const std::string path = exportBook(book, folder);
    EXPECT_NE(chapterBody(chapter(path, 1)).find(">page <span class=\"style" + std::to_string(s) + "\"> of</span></p>"),
              std::string::npos);
}

TEST_F(EpubExport, EveryExportGetsItsOwnBookIdentifier)
{
    book.text("x").end(paraStyle({}));
    const std::regex opfId("<dc:identifier id=\"BookId\">([^<]*)</dc:identifier>");
    const std::regex ncxId("<meta name=\"dtb:uid\" content=\"([^\"]*)\"/>");
    const std::string first = exportBook(book, folder, "first.epub");
    const std::string second = exportBook(book, folder, "second.epub");
    const std::string id1 = identifierOf(archiveEntry(first, "OPS/epb.opf"), opfId);
    const std::string id2 = identifierOf(archiveEntry(second, "OPS/epb.opf"), opfId);
    // A random UUID in lower case: the third group starts with the version digit 4, and the fourth
    // with 8, 9, a or b for the variant. The match also shows that an identifier was found at all.
    EXPECT_TRUE(std::regex_match(id1, std::regex("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                                 "[0-9a-f]{12}")))
        << id1;
    EXPECT_NE(id1, id2);
    // The package file and the navigation file of one book must carry the same identifier.
    EXPECT_EQ(identifierOf(archiveEntry(first, "OPS/epb.ncx"), ncxId), id1);
}

TEST_F(EpubExport, TitleAndAuthorAreEscapedInEveryFile)
{
    book.document.title = "Q&A <one>";
    // The double quotes become entities while the apostrophe stays as it is, both in the package
    // file and in the navigation file.
    book.document.author = "Ann \"A\" O'Neil";
    book.text("x").end(paraStyle({}));
    const std::string path = exportBook(book, folder);
    EXPECT_NE(chapter(path, 1).find("\t\t<title>Q&amp;A &lt;one&gt;</title>\n"), std::string::npos);
    const std::string opf = archiveEntry(path, "OPS/epb.opf");
    EXPECT_NE(opf.find("<dc:title>Q&amp;A &lt;one&gt;</dc:title>"), std::string::npos);
    EXPECT_NE(opf.find("<dc:creator opf:role=\"aut\">Ann &quot;A&quot; O'Neil</dc:creator>"), std::string::npos);
    EXPECT_NE(archiveEntry(path, "OPS/epb.ncx").find("<text>Ann &quot;A&quot; O'Neil</text>  </docAuthor>  <navMap>"),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------------

TEST_F(EpubExport, UnwritablePathGivesAnErrorAndLeavesNoFile)
{
    book.text("x").end(paraStyle({}));
    const struct {
        const char* name;
        std::string path;
        std::string reason;
    } cases[] = {
        {"missing folder", folder.file("missing/book.epub"), std::strerror(ENOENT)},
        {"a folder in the way", folder.path().string(), "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so a message logged by the first cannot satisfy the check
        // for the second.
        ScopedLogCapture log;
        std::string error;
        EXPECT_EQ(exportStreamToFile(book.document, book.flow, c.path, &error),
                  static_cast<int>(EpubExportResult::CreateFailed));
        // The message must name the path and the reason, so that it can be shown to the user as it
        // stands.
        EXPECT_NE(error.find(c.path + ": " + c.reason), std::string::npos) << error;
        EXPECT_TRUE(log.contains("EPUB export failed"));
    }
    // The export must not create missing folders on the way to its target.
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
    // Also shows that no temporary file is left in the folder after either failure.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(EpubExport, FailureHalfWayKeepsTheEarlierFileAndLeavesNoPartialOne)
{
    const std::string path = folder.file("book.epub");
    {
        // The inner block closes the stream, so the text is on disk before the export starts.
        std::ofstream earlier(path);
        earlier << "earlier book";
    }
    // A paragraph style the pools never issued makes reading the flow throw.
    book.text("x").end(paraStyle({})).text("y").end(999999);
    ScopedLogCapture log;
    std::string error;
    // The exception does not leave the export; it comes back as a result code with a message.
    EXPECT_EQ(exportStreamToFile(book.document, book.flow, path, &error), static_cast<int>(EpubExportResult::Failed));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readAll(path), "earlier book");
    // One directory entry means that only the earlier book is there, with no half-written file
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              1);
}

/// Exports with files limited to `bytes`, as a full disk would limit them: writes past the
/// limit fail instead of ending the process.
int exportWithFileSizeLimit(Book& book, const std::string& path, rlim_t bytes)
{
    // The default action of this signal ends the process; once it is ignored, the write fails with
    // EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit is lowered too, and an ordinary process cannot raise it again. Call this only
    // in a process that is about to end.
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ScopedLogCapture log;
    std::string error;
    const int result = exportStreamToFile(book.document, book.flow, path, &error);
    // The exit check matches its pattern against the child's stderr, so the message has to be
    // printed there.
    std::fputs(error.c_str(), stderr);
    return result;
}

TEST_F(EpubExport, FullDiskGivesAWriteErrorAndLeavesTheEarlierFile)
{
    const std::string path = folder.file("book.epub");
    {
        std::ofstream earlier(path);
        earlier << "earlier book";
    }
    // Text that deflate cannot shrink much, so the book outgrows the file size limit below.
    std::string text;
    // A fixed seed gives the same text on every run. A letter drawn from 26 carries about 4.7
    // bits, so 20000 letters need some 11700 bytes even when well packed, far above the limit of
    // 4096.
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after short
        // cycles.
        text += static_cast<char>('a' + (seed >> 16) % 26);
    }
    book.text(text).end(paraStyle({}));
    // Only the child process of the exit check sees the limit.
    EXPECT_EXIT(std::_Exit(exportWithFileSizeLimit(book, path, 4096)),
                ::testing::ExitedWithCode(static_cast<int>(EpubExportResult::WriteFailed)),
                std::string("cannot write ") + path + ": " + std::strerror(EFBIG));
    // Back in the parent process, which shares the folder with the child but not its file size
    // limit.
    EXPECT_EQ(readAll(path), "earlier book");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              1);
}

TEST_F(EpubExport, EmptyFlowOrFileNameWritesNothing)
{
    ScopedLogCapture log;
    std::string error;
    EXPECT_EQ(exportStreamToFile(book.document, book.flow, folder.file("a.epub"), &error),
              static_cast<int>(EpubExportResult::BadArguments));
    // The message is the text of the condition that did not hold.
    EXPECT_EQ(error, "!source.isEmpty()");
    book.text("x").end(paraStyle({}));
    EXPECT_EQ(exportStreamToFile(book.document, book.flow, "", &error),
              static_cast<int>(EpubExportResult::BadArguments));
    EXPECT_EQ(error, "!fileName.empty()");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    BookmarkMap bookmarks;
    ChapterMap chapters;
    Book empty;
    // Called directly, the lookahead steps throw on an empty flow, where the export as a whole
    // returns a result code.
    EXPECT_THROW(lookaheadForBookmarks(empty.document, empty.flow, bookmarks), Q7ProgramError);
    EXPECT_THROW(lookaheadForChapters(empty.flow, bookmarks, chapters), Q7ProgramError);
}

// ---------------------------------------------------------------------------------------------

TEST_F(EpubExport, PageAnchorsSitAtTheFirstTextOfTheFirstFrameOnTheLinkedPage)
{
    const int32_t body = paraStyle({});
    const int32_t top = paraStyle({.topOfContainer = true});
    // Page 2 is linked twice in this paragraph but must get only one anchor.
    book.link("a", book.pageURL(2)).link("b", book.pageURL(4)).link("c", book.pageURL(0));
    // The # in an outside address must not be taken for a page identifier.
    book.link("d", book.pageURL(2)).link("e", "https://example.org/#x").end(body); // items 0-5
    book.text("12345").end(body);                                                  // items 6-11
    book.text("67890").end(top);                                                   // items 12-17
    // If master pages counted, this frame would come first in the chain and move the anchor of
    // page 0 to item 16.
    book.frameOnPage(0, 16, /*onMaster=*/true); // a master page is no body page
    book.frameOnPage(0, 1);
    book.frameOnPage(2, -1);  // on page 2 but holds no text
    book.frameOnPage(2, 8);   // the first frame on page 2 with text
    book.frameOnPage(2, 6);   // later in the chain, though earlier in the text
    book.frameOnPage(4, 13);
    book.frameOnPage(3, 12);  // no link leads here

    BookmarkMap bookmarks;
    lookaheadForBookmarks(book.document, book.flow, bookmarks);
    // Item 8 is the "3" of "12345" and item 13 the "7" of "67890". The anchor sits at the item a
    // frame starts with, even in the middle of a paragraph.
    const BookmarkMap expected = {{book.item(1), 0}, {book.item(8), 2}, {book.item(13), 4}};
    EXPECT_EQ(bookmarks, expected);

    ChapterMap chapters;
    // Works from the bookmarks found above, so the two lookaheads have to run in this order.
    lookaheadForChapters(book.flow, bookmarks, chapters);
    // Items 1 and 8 lie in chapter 1. Item 13 is in the paragraph from 12 to 17, whose style is
    // known only from the separator at 17, and that style starts chapter 2.
    EXPECT_EQ(chapters, (ChapterMap{{0, 1}, {2, 1}, {4, 2}}));
}

// ---------------------------------------------------------------------------------------------

/// The book the validators read: two chapters, five paragraph styles, a page-number field, an
/// internal link across chapters and external links.
void buildFixtureBook(Book& book)
{
    // Used by both chapter headings. On the first it opens no extra chapter, so the book has two
    // chapter files.
    const int32_t heading = paraStyle({.fontName = "FakeSans-Bold", .size = 8.0, .topOfContainer = true,
                                       .justification = 2});
    const int32_t body = paraStyle({.fontName = "FakeSerif", .justification = 3, .firstIndent = 5.0});
    const int32_t quote = paraStyle({.fontName = "FakeSans-Italic", .justification = 1, .shadow = true});
    // The one style here without a font, so the validators also see a rule with no font
    // declarations.
    const int32_t note = paraStyle({.fontName = "", .underline = true, .red = 0.5});
    const int32_t footer = paraStyle({.size = 3.0, .strikethrough = true, .subSuperScript = 2});
    const int32_t link = itemStyle({.underline = true, .blue = 1.0});
    const int32_t strong = itemStyle({.fontName = "FakeSans-Bold"});

    book.text("The first chapter").end(heading);
    book.text("It starts on page ").pageNumber().text(" and goes on to ");
    book.link("the second chapter", book.pageURL(3), link).text(". See ");
    book.link("our site", "https://example.org/books?id=1&lang=en", link).text(" or ");
    book.link("write", "mailto:author@example.org", link).text(".").end(body);
    book.text("\xE2\x80\x9CQuoted \xC3\xA9l\xC3\xA8ve,\xE2\x80\x9D she said.").end(quote);
    // An empty paragraph, so that the validators see an empty paragraph element as well.
    book.end(body);
    // The size before the heading is appended is the index of its first letter, so this must stay
    // ahead of the next line.
    const long secondChapter = static_cast<long>(book.flow.size());
    book.text("The second chapter").end(heading);
    // The literal is split before "break" because b is a hex digit and would be drawn into the
    // escape.
    book.text("Some ").text("strong", strong).text(" words, a line\xE2\x80\xA8" "break & more.").end(body);
    book.text("A note.").end(note);
    book.text("Page ").pageNumber(strong).end(footer);
    book.frameOnPage(0, 0);
    // Without this frame the link to page 3 in the first chapter would have no target and become a
    // plain span.
    book.frameOnPage(3, secondChapter);
}

std::vector<std::string> chapterFiles(const std::string& archive)
{
    std::vector<std::string> names;
    for (const std::string& name : archiveEntries(archive)) {
        // Searching backwards from position 0 tests for a prefix, which leaves out the folders,
        // the style sheet and the package files.
        if (name.rfind("OPS/chapter", 0) == 0)
            names.push_back(name);
    }
    return names;
}

/// Every chapter is well-formed XML.
void expectChaptersParse(const std::string& archive, const TemporaryFolder& folder)
{
    const std::string target = folder.file("unpacked");
    // -o overwrites without asking, so unzip cannot stop to wait for an answer. A failed assertion
    // here leaves this helper only; the calling test goes on.
    ASSERT_EQ(runCommand("unzip -q -o '" + archive + "' -d '" + target + "'").status, 0);
    const std::vector<std::string> names = chapterFiles(archive);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const CommandResult lint = runCommand("xmllint --noout '" + target + "/" + name + "'");
        EXPECT_EQ(lint.status, 0) << name << ": " << lint.output;
        // xmllint can print a warning and still return 0, so the output has to be empty too.
        EXPECT_EQ(lint.output, "") << name;
    }
}

void expectEpubcheckAccepts(const std::string& archive)
{
    // Callers must first make sure that the command is not empty, or the shell would try to run
    // the archive itself.
    const CommandResult check = runCommand(epubcheckCommand() + " '" + archive + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    // By default epubcheck returns 0 even when it has warnings, so the status alone is not enough
    // and the output is searched as well.
    EXPECT_EQ(check.output.find("ERROR"), std::string::npos) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("No errors or warnings detected"), std::string::npos) << check.output;
}

TEST_F(EpubExport, FixtureBookChaptersAreWellFormed)
{
    if (!haveTool("xmllint") || !haveTool("unzip"))
        GTEST_SKIP() << "xmllint (libxml2-utils) or unzip is not installed";
    buildFixtureBook(book);
    const std::string path = exportBook(book, folder);
    // An assertion, because the checks below read both chapters.
    ASSERT_EQ(chapterFiles(path).size(), 2u);
    // The link in chapter 1 and the anchor in chapter 2 must agree on the file name and on the
    // page index 3.
    EXPECT_NE(chapter(path, 1).find("href=\"chapter2.xhtml#page3\""), std::string::npos);
    EXPECT_NE(chapter(path, 2).find("<span id=\"page3\"></span>The second chapter"), std::string::npos);
    expectChaptersParse(path, folder);
}

TEST_F(EpubExport, FixtureBookPassesEpubcheck)
{
    if (epubcheckCommand().empty())
        GTEST_SKIP() << "epubcheck is not installed";
    buildFixtureBook(book);
    expectEpubcheckAccepts(exportBook(book, folder));
}

TEST_F(EpubExport, HostileTitleTextAndLinkStillGiveAValidBook)
{
    if (epubcheckCommand().empty() || !haveTool("xmllint") || !haveTool("unzip"))
        GTEST_SKIP() << "epubcheck or xmllint is not installed";
    // The bell character and the encoded U+FFFF at the end are both forbidden in XML and are
    // dropped, but the blank before the latter stays, as the check below expects.
    book.document.title = "Bell\x07 & <Book> \xEF\xBF\xBF";
    // Split after the escape because A is a hex digit and would be read as part of it.
    book.document.author = "\x1B" "A \"B\"";
    const int32_t body = paraStyle({});
    // A control character, an object replacement, a line separator and a byte-order mark.
    book.text("Text\x01 \xEF\xBF\xBC\xE2\x80\xA8\xEF\xBB\xBF with ");
    // The control character in the display text and the quotes in the address would each break the
    // markup if they were copied as they are.
    book.link("a \"link\" & <more>\x02", "https://example.org/?a=1&b=\"2\"").end(body);
    const std::string path = exportBook(book, folder);
    EXPECT_NE(archiveEntry(path, "OPS/epb.opf").find("<dc:title>Bell &amp; &lt;Book&gt; </dc:title>"),
              std::string::npos);
    // Well-formedness is checked first, so a broken chapter is reported by name before epubcheck
    // judges the whole book.
    expectChaptersParse(path, folder);
    expectEpubcheckAccepts(path);
}

} // namespace
