/*
 * Feeds XML, from strings and from files on disk, to the document reader and checks what comes
 * back: the objects, the repaired values and the exact wording of refusals. Most tests build a
 * body, wrap it with inFile() and parse it into a fresh XMLLoadContext, which carries the options
 * in and the message, issue lists and detached objects out. Setting keepDetachedObjects before the
 * parse is what lets onlyContour() and onlyFlow() pick up an object that belongs to no document,
 * and textOf() turns a flow into a comparable string. Whole documents go through
 * readDocumentData(), and raw bytes through readDocumentBytes().
 */
#include "core_engine/file/q7_element_handlers.h"
#include "core_engine/file/q7_element_table_p.h"
#include "core_engine/file/q7_url_cache_if.h"
#include "core_engine/file/q7_xml_reader.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_polyline.h"

#include "support/recording_url_cache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace Q7_NS::test {
namespace {

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<q7:File>\n<Header>\n"
                            "<ApplicationVersionNumber major=\"1\" minor=\"0\" revision=\"0\" />\n"
                            "<DocumentVersion year=\"2026\" letter=\"a\" />\n</Header>\n";

std::string inFile(const std::string& body)
{
    return kHeader + body + "</q7:File>\n";
}

// One bad input for the table below. The data is a std::string rather than a C string because some
// inputs hold NUL bytes, which would end a C string early.
struct HostileCase {
    const char* what;
    std::string data;
    const char* message; // a part of the message the read must fail with
};

// The contours are left open on purpose: the read has to stop at the depth limit, long before it
// could notice the missing end tags.
std::string deepNesting()
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "<Contour>";
    return inFile(text);
}

// Builds nested entity definitions in which each one refers ten times to the one before. The
// entity a is 10 letters, b is 100, and so on up to j, which would expand to 10,000,000,000
// letters from a file of well under a kilobyte.
std::string entityBomb()
{
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE q7:File [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    // Starts at b because each round refers to the letter before it, c - 1; a is the one entity
    // made of plain letters.
    for (char c = 'b'; c <= 'j'; ++c) {
        text += std::string("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; ++i)
            text += std::string("&") + static_cast<char>(c - 1) + ";";
        text += "\">\n";
    }
    return text + "]>\n<q7:File><FontName>&j;</FontName></q7:File>";
}

TEST(XMLReaderTest, HostileAndDamagedFilesAreRefusedWithAMessage)
{
    // The length is given because the text holds NUL bytes: two bytes of byte order mark and two
    // characters of two bytes each make 6. Without it the string would end at the first NUL. The
    // other binary inputs in the table give theirs for the same reason.
    const std::string utf16 = std::string("\xFF\xFE<\0q\0", 6);
    // Well-formed as a whole, so that the truncated case fails only because of the cut. Half its
    // length falls inside a tag of the header.
    const std::string complete = inFile("<Styles>\n</Styles>\n");
    const HostileCase cases[] = {
        {"empty file", "", "The file is empty"},
        {"only blanks", "  \n", "no element found on line 2"},
        {"UTF-16 with a byte order mark", utf16, "UTF-16"},
        {"UTF-16 without a byte order mark", std::string("<\0q\0", 4), "not UTF-8"},
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "does not begin with XML"},
        {"junk after a tag", "<q7:File>\x01\x02</q7:File>", "not well-formed (invalid token) on line 1, character 10"},
        {"truncated file", complete.substr(0, complete.size() / 2), "on line"},
        {"entity bomb", entityBomb(), "defines the entity a, which document files never do on line 3"},
        {"external entity",
         "<!DOCTYPE q7:File [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><q7:File><FontName>&e;</FontName></q7:File>",
         "defines the entity e"},
        {"undefined entity", inFile("<Url>&nbsp;</Url>"), "refers to the entity nbsp, which it does not define"},
        {"undefined entity in an attribute", inFile("<Flow><Para><Text style=\"1&nbsp;\"/></Para></Flow>"),
         "refers to the entity nbsp in an attribute, which it does not define on line 7"},
        {"deep nesting", deepNesting(), "deeper than 256 levels on line 7"},
        {"unknown element", inFile("<Foo/>"), "Unknown XML element Foo on line 7, character 1"},
        {"element name in another case", inFile("<flow/>"), "Unknown XML element flow"},
        {"the name the reader gives a placeholder image", inFile("<Graphic><DeprecatedImage/></Graphic>"),
         "Unknown XML element DeprecatedImage"},
        {"style table index out of range", inFile("<Styles><IndexedCSItemStyle index=\"-4\"/></Styles>"),
         "IndexedCSItemStyle index -4 is out of range"},
        {"a Bezier with too few points",
         inFile("<Contour><CubicBezier><Position x=\"1\" y=\"1\"/></CubicBezier></Contour>"),
         "A CubicBezier curve needs 4 points, the file gives 1"},
        {"a line with too many points",
         inFile("<Contour><LineSeg><Position/><Position/><Position/></LineSeg></Contour>"),
         "A LineSeg curve needs 2 points, the file gives 3"},
        {"a document element outside a whole-document read", inFile("<Document/>"),
         "only read as part of a whole document"},
    };
    for (const HostileCase& hostile : cases) {
        // A new context for each case, so that a message or object left by one input cannot
        // satisfy the checks of the next.
        XMLLoadContext context;
        // Without this the check for an empty object list would say little, since the reader would
        // not have been asked to keep objects.
        context.keepDetachedObjects = true;
        EXPECT_FALSE(parseXMLData(hostile.data, context)) << hostile.what;
        // Looks for a part of the message only, so a case can leave out the position or the
        // wording around it. An empty expected part would match any message.
        EXPECT_NE(context.message.find(hostile.message), std::string::npos)
            << hostile.what << ": " << context.message;
        EXPECT_TRUE(context.detachedObjects.empty()) << hostile.what << ": nothing half-read is handed out";
    }
}

// Checks the table and its lookup against each other: strictly rising names leave no room for
// duplicates, and looking up each name must lead back to that very row.
TEST(XMLReaderTest, EachElementNameHasOneRowInTheTable)
{
    // A name in two families would let one silently shadow the other.
    const auto handlers = element_table::elementHandlers();
    // An empty table would let both loops below pass without checking a thing.
    ASSERT_FALSE(handlers.empty());
    for (std::size_t i = 1; i < handlers.size(); ++i)
        EXPECT_LT(handlers[i - 1].name, handlers[i].name);
    // Has to be a reference: the lookup result is compared by address, and a copy of the row would
    // have another one.
    for (const element_table::ElementHandler& handler : handlers)
        EXPECT_EQ(element_table::findElementHandler(handler.name), &handler) << handler.name;
    // Near misses as well as plain strangers: "Flo" and "Flowx" are one letter short of and one
    // letter past the element name Flow, so a lookup that compares only a prefix would be caught.
    for (const char* unknown : {"", "A", "Flowx", "Flo", "zzz"})
        EXPECT_EQ(element_table::findElementHandler(unknown), nullptr) << unknown;
}

TEST(XMLReaderTest, MessageOfAFailureNamesTheLineAndColumnOfTheFault)
{
    XMLLoadContext context;
    EXPECT_FALSE(parseXMLData(inFile("<Styles>\n  <Bar/>\n</Styles>\n"), context));
    EXPECT_EQ(context.message, "Unknown XML element Bar on line 8, character 3");
}

// Runs pairs of file version and newest readable version through the reader, then pins the wording
// for a file that is too new and for one that is older.
TEST(XMLReaderTest, DocumentVersionsAreCheckedAgainstTheReadableVersion)
{
    struct VersionCase {
        std::string year, letter;
        DocumentFormatVersion readable;
        bool accepted;
        bool older;
    };
    // The year outweighs the letter: 2013a is refused where 2012z is the limit. Case does not help
    // a newer letter through: "B" is refused against "a", although its character code is lower.
    // "a" against "A" is accepted yet counts as older. The last year does not fit a 64-bit integer
    // and must be refused, not wrapped into a small number. A refused file is not flagged as
    // older.
    const VersionCase cases[] = {
        {"2013", "a", {2013, "a"}, true, false}, {"2013", "a", {2013, "b"}, true, true},
        {"2013", "a", {2012, "z"}, false, false}, {"2013", "B", {2013, "a"}, false, false},
        {"2013", "a", {2013, "A"}, true, true},   {"99999999999999999999999", "a", {2026, "a"}, false, false},
    };
    for (const VersionCase& version : cases) {
        XMLLoadContext context(version.readable);
        const std::string file = "<q7:File><Header><DocumentVersion year=\"" + version.year + "\" letter=\"" +
                                 version.letter + "\"/></Header></q7:File>";
        EXPECT_EQ(parseXMLData(file, context), version.accepted) << version.year << version.letter;
        EXPECT_EQ(context.olderVersion, version.older) << version.year << version.letter;
    }

    XMLLoadContext context(DocumentFormatVersion{2012, "z"});
    EXPECT_FALSE(parseXMLData("<q7:File><Header><DocumentVersion year=\"2013\" letter=\"a\"/></Header></q7:File>",
                              context));
    EXPECT_EQ(context.message,
              "The document you are attempting to open is newer than this version of Pagewick Vuzuzuzaz can read.\n\n"
              "Document version (2013a)\n\n"
              "This version of Pagewick Vuzuzuzaz can read documents up to (2012z)\n\n"
              "Please check for updates to make sure you have the latest version of Pagewick Vuzuzuzaz.");

    XMLLoadContext older(DocumentFormatVersion{2013, "b"});
    // The read succeeds and still leaves a message, so a message alone is no sign of failure;
    // callers have to go by the return value.
    EXPECT_TRUE(parseXMLData("<q7:File><Header><DocumentVersion year=\"2013\" letter=\"a\"/></Header></q7:File>", older));
    EXPECT_EQ(older.message, "This document is older than this version of Pagewick Vuzuzuzaz creates.");
}

TEST(XMLReaderTest, FileWithoutAVersionCountsAsOlder)
{
    XMLLoadContext context;
    // Neither a comment before the root element nor a missing Header stops the read. With no
    // version to compare, the file is accepted but treated as older.
    EXPECT_TRUE(parseXMLData("<!-- a comment first --><q7:File/>", context)) << context.message;
    EXPECT_TRUE(context.olderVersion);
}

// Gives the contour of a read that produced exactly one detached object. The reference points into
// what the context holds, so the context must outlive it.
const PWContourDef& onlyContour(const XMLLoadContext& context)
{
    EXPECT_EQ(context.detachedObjects.size(), 1u);
    // at() throws on an empty list, which fails the test with a report instead of reading past the
    // end. The checks around it are EXPECT because the ASSERT macros work only in functions that
    // return void.
    auto* held = dynamic_cast<HeldObject<PWContourDef>*>(context.detachedObjects.at(0).second.get());
    EXPECT_NE(held, nullptr);
    return *held->get();
}

TEST(XMLReaderTest, UnusableCoordinatesAreRepairedAndNoted)
{
    XMLLoadContext context;
    context.keepDetachedObjects = true;
    // Three points with one kind of bad number each: NaN, values out of range, and text that is no
    // number. 1e39 would fit a double but is beyond a float, whose largest value is about 3.4e38.
    ASSERT_TRUE(parseXMLData(inFile("<Contour><PolyLine>"
                                    "<Position x=\"nan\" y=\"2\"/><Position x=\"1e39\" y=\"-inf\"/>"
                                    "<Position x=\"abc\" y=\"3\"/></PolyLine></Contour>"),
                             context))
        << context.message;
    const auto& line = dynamic_cast<const PWPolyLineDef&>(*onlyContour(context).curves().front().get());
    const std::vector<PWPosition> points(line.points().begin(), line.points().end());
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 1.0);
    EXPECT_EQ(points[0].y, 2.0);
    EXPECT_EQ(points[1].x, 1.0);
    EXPECT_EQ(points[1].y, 1.0);
    EXPECT_EQ(points[2].x, 0.0) << "a non-number that is not NaN reads as 0 without a repair";
    // Two X values were replaced, nan and 1e39, and one Y value, -inf. The point with abc adds to
    // neither list.
    ASSERT_EQ(context.issues[kUndefinedXIssue].size(), 2u);
    EXPECT_EQ(context.issues[kUndefinedXIssue][0].second,
              "Coordinate found with an undefined X value. This has been set to 1.");
    ASSERT_EQ(context.issues[kUndefinedYIssue].size(), 1u);
    EXPECT_EQ(context.issues[kUndefinedYIssue][0].second,
              "Coordinate found with an undefined Y value. This has been set to 1.");
}

// Calls the repair directly, without a parse. It returns whether it replaced a value, writes the
// given default into the attribute list in place, and files a note under the given issue.
TEST(XMLReaderTest, ImagePlacementRepairsUseTheirOwnListsAndDefaults)
{
    XMLLoadContext context;
    AttributeList attributes{{"image_location_x", "nan"}, {"image_scale_factor_y", "1e39"}, {"image_location_y", "2"}};
    EXPECT_TRUE(repairAttribute(context, attributes, "image_location_x", "0.0", kUndefinedImageXIssue, "x"));
    EXPECT_TRUE(repairAttribute(context, attributes, "image_scale_factor_y", "1.0", kUndefinedImageScaleYIssue, "s"));
    EXPECT_FALSE(repairAttribute(context, attributes, "image_location_y", "0.0", kUndefinedImageYIssue, "y"));
    // This attribute is not in the list at all: a missing attribute is not a repair, so the result
    // is false.
    EXPECT_FALSE(repairAttribute(context, attributes, "image_scale_factor_x", "1.0", kUndefinedImageScaleXIssue, "a"));
    EXPECT_EQ(attributes[0].second, "0.0");
    EXPECT_EQ(attributes[1].second, "1.0");
    EXPECT_EQ(attributes[2].second, "2");
    EXPECT_EQ(context.issues[kUndefinedImageXIssue].size(), 1u);
    EXPECT_EQ(context.issues[kUndefinedImageScaleYIssue].size(), 1u);
    EXPECT_TRUE(context.issues[kUndefinedImageYIssue].empty());
}

// Collects one code point per item of the stream, so items that are not letters, such as links or
// the paragraph end, show up in the result too.
CodepointString textOf(const ContentStream_IF& content)
{
    CodepointString text;
    for (auto item = content.begin(); item != content.end(); ++item)
        text.push_back(static_cast<char32_t>((*item)->getCodePoint()));
    return text;
}

// The counterpart of onlyContour() for flows: the body must yield a single top-level object, and
// the reference is good only as long as the context.
const Flow& onlyFlow(const XMLLoadContext& context)
{
    EXPECT_EQ(context.detachedObjects.size(), 1u);
    auto* held = dynamic_cast<HeldObject<Flow>*>(context.detachedObjects.at(0).second.get());
    EXPECT_NE(held, nullptr);
    return *held->get();
}

TEST(XMLReaderTest, TextIsGatheredAcrossSectionsAndReferences)
{
    XMLLoadContext context;
    context.keepDetachedObjects = true;
    // Mixes the ways text can be written: character data sections, plain text between them,
    // hexadecimal and decimal references and a named entity. The reader has to join them in order
    // into one run.
    const std::string flow = "<Flow id=\"3\" no_layout_containers=\"0\">\n<Para style=\"0\">"
                             "<Text style =\"0\"><![CDATA[a]]>]]&gt;<![CDATA[b]]>&#x41;&#66;&lt;"
                             "<![CDATA[ ]]>\n</Text><PageNumber style=\"0\" />\n"
                             "<TextLink><Url><![CDATA[https://example.org/?a=1&b=2]]></Url>"
                             "<DisplayText style=\"9\"><![CDATA[link]]></DisplayText></TextLink>"
                             "</Para>\n</Flow>\n";
    ASSERT_TRUE(parseXMLData(inFile(flow), context)) << context.message;
    // The "]]>" comes from plain brackets and &gt; between two sections. The blank inside a
    // section is kept, while the line break before the closing Text tag is dropped. The page
    // number and the link take one private-use character each, so the link's display text is not
    // part of the flow's own text, and the paragraph ends with U+2029.
    EXPECT_EQ(textOf(onlyFlow(context)), U"a]]>bAB< \uE666\uE667\u2029");
}

// The archiver writes a CR of the text as a reference between two sections, where it is the
// only character: it is text all the same, not the white space between elements.
TEST(XMLReaderTest, ACarriageReturnWrittenAsAReferenceIsKept)
{
    struct Case {
        const char* what;
        std::string run;
        std::u32string text;
    };
    // XML turns a carriage return written directly in a file into a line feed, so only a reference
    // can bring one through. In the last case the line feed between the two references stays,
    // because it is part of a run that holds more than white space.
    const Case cases[] = {
        {"between letters", "<![CDATA[a]]>&#13;<![CDATA[b]]>", U"a\rb"},
        {"alone", "<![CDATA[]]>&#13;<![CDATA[]]>", U"\r"},
        {"two, and a line end of the file", "&#13;\n&#xD;", U"\r\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XMLLoadContext context;
        context.keepDetachedObjects = true;
        const std::string flow = "<Flow id=\"3\"><Para style=\"0\"><Text style =\"0\">" + c.run + "</Text></Para></Flow>";
        ASSERT_TRUE(parseXMLData(inFile(flow), context)) << context.message;
        EXPECT_EQ(textOf(onlyFlow(context)), c.text + U"\u2029");
    }
    DocumentOpenReport report;
    const std::string file = kHeader + "<Document><DocumentTitle><![CDATA[A]]>&#13;<![CDATA[B]]></DocumentTitle>"
                                       "<Body no_of_pages=\"1\"/></Document></q7:File>";
    // The title takes another way through the reader than the text of a flow, so the same carriage
    // return is checked there as well.
    const std::unique_ptr<Document> document = readDocumentData(file, report);
    ASSERT_NE(document, nullptr) << report.error;
    EXPECT_EQ(document->title, "A\rB");
}

TEST(XMLReaderTest, ValidLinkURLsGoToTheURLCacheAndEveryLinkKeepsItsURL)
{
    // Declared before the context, which keeps only a pointer to it, so that it is destroyed after
    // the context.
    RecordingURLCache cache;
    XMLLoadContext context;
    context.keepDetachedObjects = true;
    context.urlCache = &cache;
    std::string para;
    for (const char* url : {"https://example.org/a", "not a url", "mailto:someone@example.org", "://x", ""})
        para += std::string("<TextLink><Url><![CDATA[") + url + "]]></Url><DisplayText style=\"0\"><![CDATA[d]]>"
                "</DisplayText></TextLink>";
    ASSERT_TRUE(parseXMLData(inFile("<Flow><Para>" + para + "</Para></Flow>"), context)) << context.message;
    // Of the five links only two have a usable address. The plain words, the one without a scheme
    // and the empty one must not reach the cache, and the order is that of the file.
    EXPECT_EQ(cache.urls, (std::vector<std::string>{"https://example.org/a", "mailto:someone@example.org"}));
    const Flow& flow = onlyFlow(context);
    // Five links and the paragraph end. All five links are there, whether or not their address was
    // valid.
    ASSERT_EQ(flow.size(), 6u);
    // The second item is the link whose address was refused by the cache check; it must still
    // carry its text unchanged.
    const auto* link = PWHyperlinkCSItem::from(*std::next(flow.begin()));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->url(), "not a url");
}

TEST(XMLReaderTest, QuoteEntitiesAreKnownWithOrWithoutADefinitionFileAndOthersRefused)
{
    // For XML an undeclared entity is an error when no external definitions are named, but not
    // when they are. The three openings can therefore take different ways through a parser, and
    // the reader has to give the same answer for each.
    for (const std::string doctype : {"<!DOCTYPE q7:File SYSTEM \"q7.dtd\">\n", "<!DOCTYPE q7:File>\n", ""}) {
        XMLLoadContext context;
        context.keepDetachedObjects = true;
        ASSERT_TRUE(parseXMLData(doctype + "<Flow><Para><Text style=\"0\">&ldquo;x&rdquo;</Text></Para></Flow>",
                                 context))
            << doctype << context.message;
        EXPECT_EQ(textOf(onlyFlow(context)), U"\u201Cx\u201D\u2029") << doctype;

        XMLLoadContext refused;
        EXPECT_FALSE(parseXMLData(doctype + "<Flow><Para><Text style=\"0\">&nbsp;</Text></Para></Flow>", refused));
        EXPECT_NE(refused.message.find("The file refers to the entity nbsp, which it does not define on line"),
                  std::string::npos)
            << doctype << refused.message;

        // The parser would drop them from the value unseen.
        XMLLoadContext inAttribute;
        // The same entity that is accepted in text is refused inside an attribute, even though the
        // reader knows what it stands for.
        EXPECT_FALSE(parseXMLData(doctype + "<Flow><Para><Text style=\"&ldquo;1\"/></Para></Flow>", inAttribute));
        EXPECT_NE(inAttribute.message.find("entity ldquo in an attribute"), std::string::npos)
            << doctype << inAttribute.message;
    }
}

TEST(XMLReaderTest, WholeDocumentWithoutADoctypeReadsQuoteEntities)
{
    DocumentOpenReport report;
    const std::string file = kHeader + "<Document><DocumentTitle>&ldquo;A&rdquo; &amp; B</DocumentTitle>"
                                       "<Body no_of_pages=\"1\"/></Document></q7:File>";
    const std::unique_ptr<Document> document = readDocumentData(file, report);
    ASSERT_NE(document, nullptr) << report.error;
    // The title is compared as UTF-8 bytes. &amp; is one of XML's own entities and is resolved
    // alongside the two quotes.
    EXPECT_EQ(document->title, "\u201CA\u201D & B");
}

TEST(XMLReaderTest, TextInPiecesAcrossReadBuffersIsNotLost)
{
    // Large enough to reach the parser in many pieces.
    const std::string letters(300000, 'x');
    const std::string path = ::testing::TempDir() + "q7_reader_pieces.xml";
    {
        // The inner block closes the stream before the read starts; otherwise the last part of the
        // text could still sit in its buffer.
        std::ofstream out(path, std::ios::binary);
        // Half of the letters are in a character data section and half are plain text, so both
        // kinds are split over pieces.
        out << inFile("<Flow id=\"1\"><Para><Text style=\"0\"><![CDATA[" + letters + "]]>" + letters +
                      "</Text></Para></Flow>");
    }
    XMLLoadContext context;
    context.keepDetachedObjects = true;
    ASSERT_TRUE(parseXMLDocument(path, context)) << context.message;
    // 300,000 letters twice and the paragraph end make 600,001. A piece lost or read twice at a
    // buffer edge would change the count.
    EXPECT_EQ(textOf(onlyFlow(context)).size(), 2 * letters.size() + 1);
    std::remove(path.c_str());
}

// A start tag far longer than the pieces the file reaches the parser in: read whole, from a
// file and from memory. (How long it takes is the document file benchmark's to show.)
TEST(XMLReaderTest, AnAttributeLongerThanManyReadPiecesIsReadWhole)
{
    // Three million zeros before the 3 make the value show whether the whole attribute was read:
    // cut short anywhere, it would be 0 and not 3.
    const std::string id = std::string(3000000, '0') + "3";
    const std::string data =
        inFile("<Flow id=\"" + id + "\" note=\"" + std::string(2000000, 'n') + "\"><Para><Text style=\"0\">ab</Text>"
               "</Para></Flow>");
    const std::string path = ::testing::TempDir() + "q7_reader_long_attribute.xml";
    // The stream is a temporary, so it is closed and its data written out by the end of this
    // statement, before the first read.
    std::ofstream(path, std::ios::binary) << data;
    for (const bool fromFile : {true, false}) {
        XMLLoadContext context;
        context.keepDetachedObjects = true;
        ASSERT_TRUE(fromFile ? parseXMLDocument(path, context) : parseXMLData(data, context)) << context.message;
        EXPECT_EQ(onlyFlow(context).id(), 3) << fromFile;
        EXPECT_EQ(textOf(onlyFlow(context)), U"ab\u2029") << fromFile;
    }
    std::remove(path.c_str());
}

TEST(XMLReaderTest, MissingFileIsReported)
{
    XMLLoadContext context;
    EXPECT_FALSE(parseXMLDocument("/nonexistent/folder/doc.q7", context));
    EXPECT_NE(context.message.find("cannot be opened"), std::string::npos) << context.message;
}

// The bytes read whole for an open elsewhere (a worker) are refused as the reader refuses the
// file, in its words, and are the file's own; a read given up keeps nothing.
TEST(XMLReaderTest, TheBytesOfAnOpenAreRefusedAsTheReaderRefusesTheFileAndAreTheFilesOwn)
{
    const std::string folder = ::testing::TempDir() + "q7_reader_bytes";
    // Clears what an earlier run may have left, since mkfifo() fails if the name already exists.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/a folder");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. Both
    // functions have to refuse it rather than hang.
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    for (const char* name : {"missing", "a folder", "pipe"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        XMLLoadContext context;
        EXPECT_FALSE(parseXMLDocument(path, context));
        std::string error;
        EXPECT_FALSE(readDocumentBytes(path, error));
        // Compares the two messages with each other and not with fixed words, so the wording may
        // change as long as it changes in both places.
        EXPECT_EQ(error, context.message);
    }
    // Several of the read's pieces long.
    const std::string data = inFile("<Flow id=\"1\"><Para><Text style=\"0\">" + std::string(3300000, 'x') +
                                    "</Text></Para></Flow>");
    const std::string path = folder + "/whole.xml";
    std::ofstream(path, std::ios::binary) << data;
    // Starts with text in it to show that a successful read clears the error.
    std::string error = "left over";
    const std::optional<std::string> bytes = readDocumentBytes(path, error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(*bytes, data);
    int asked = 0;
    // The callback returns true to stop. It says so on its third call, after two pieces were let
    // through, so the file must be more than two pieces long for this to work.
    EXPECT_FALSE(readDocumentBytes(path, error, [&asked] { return ++asked > 2; }));
    EXPECT_EQ(asked, 3) << "asked before each piece, and no further once it said stop";
    EXPECT_NE(error.find("stopped"), std::string::npos) << error;
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Q7_NS::test
