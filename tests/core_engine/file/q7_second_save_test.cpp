// A document opened and saved, then opened and saved again, writes the same bytes: the styles
// keep the numbers their file gave them whatever the running pool numbers them, a fill picture
// stays where it was, and a value the file cannot hold is made valid once, at the read, with
// the reader's note.

#include "core_engine/file/q7_document_file.h"
#include "core_engine/file/q7_document_writer.h"
#include "core_engine/file/q7_xml_load_context.h"
#include "core_engine/file/q7_xml_reader.h"

#include "core_engine/document/q7_content_reader.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/document/q7_page_settings.h"
#include "core_engine/foundation/q7_number.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"

#include "support/fake_render_image.h"
#include "support/file_round_trip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

std::string written(const Document& document) { return pw_test::writtenDocument(document); }

// Reads a document from text. On failure it records a test failure with the reader's error and the
// file, then returns null, so a caller has to check the pointer before using it.
std::unique_ptr<Document> read(const std::string& file, DocumentOpenReport& report)
{
    std::unique_ptr<Document> document = readDocumentData(file, report);
    EXPECT_TRUE(document != nullptr) << report.error << "\n" << file;
    return document;
}

// Reduces the report to the kinds of its repairs in the order they were noted, so that one
// comparison checks kind, number and order.
std::vector<int> repairKinds(const DocumentOpenReport& report)
{
    std::vector<int> kinds;
    for (const DocumentOpenReport::Repair& repair : report.repairs)
        kinds.push_back(repair.kind);
    return kinds;
}

// Leaves the q7:File element open; the builders below that start with this text close it at their
// end.
const std::string kFileStart = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<q7:File>\n<Header>\n"
                               "<DocumentVersion year=\"2026\" letter=\"a\" />\n</Header>\n";

// Wraps a style in its table entry. The number is the file's own, the one that Para and Text
// elements refer to, and need not match the index the style gets in the running pool.
std::string styleEntry(const char* kind, int number, const std::string& style)
{
    return std::string("<Indexed") + kind + " index=\"" + std::to_string(number) + "\" >\n" + style + "</Indexed" +
           kind + ">\n";
}

// The size goes through formatFixed6, so 4.25 stands in the file as 4.250000 and anything below
// the sixth decimal is lost.
std::string itemStyle(double size)
{
    return "<CSItemStyle tracking=\"0.000000\" >\n<MarkupFont base_size=\"" + formatFixed6(size) +
           "\" >\n<FontName><![CDATA[DejaVuSans]]></FontName>\n</MarkupFont>\n</CSItemStyle>\n";
}

// Nests a character style of size 3.5 in the paragraph style, so paragraph styles made here differ
// from one another by their indent alone.
std::string paraStyle(double leftIndent)
{
    return "<CSParaStyle>\n" + itemStyle(3.5) + "<ParagraphLayoutAttributes left_indent=\"" +
           formatFixed6(leftIndent) + "\" />\n</CSParaStyle>\n";
}

/// One page whose frame holds the story: the style tables, then the story's paragraphs.
std::string storyFile(const std::string& tables, const std::string& paragraphs)
{
    // The flow is written ahead of the spread whose frame refers to it by flow_ID 0. The frame
    // takes index 0, the single place the flow declares.
    return kFileStart + "<Styles>\n" + tables + "</Styles>\n<Document no_of_layers=\"1\">\n" +
           "<Body no_of_pages=\"1\">\n<Flow id=\"0\" no_layout_containers=\"1\">\n" + paragraphs + "</Flow>\n" +
           "<Spread>\n<Layer>\n<DEGraphic x=\"20\" y=\"20\" angle=\"0\">\n<Graphic>\n<GenericShape>\n<Path>\n"
           "<Contour is_closed=\"true\">\n<PolyLine>\n<Position x=\"0\" y=\"0\"/>\n<Position x=\"0\" y=\"40\"/>\n"
           "<Position x=\"90\" y=\"40\"/>\n<Position x=\"90\" y=\"0\"/>\n</PolyLine>\n</Contour>\n</Path>\n"
           "</GenericShape>\n<BoundedLC no_columns=\"1\" flow_ID=\"0\" index_in_flow=\"0\"/>\n</Graphic>\n"
           "</DEGraphic>\n</Layer>\n</Spread>\n</Body>\n</Document>\n</q7:File>\n";
}

TEST(SecondSave, StylesKeepTheNumbersTheirFileGaveThemAndANewStyleTakesAFreeOne)
{
    // The tables list styles the text does not use (7 and 4); the running pool, which other
    // documents filled, numbers the others otherwise than the file.
    const std::string tables =
        styleEntry("CSItemStyle", 5, itemStyle(4.25)) + styleEntry("CSItemStyle", 7, itemStyle(5.5)) +
        styleEntry("CSItemStyle", 9, itemStyle(6.75)) + styleEntry("CSParaStyle", 3, paraStyle(2.5)) +
        styleEntry("CSParaStyle", 4, paraStyle(7.5));
    // Paragraph style 3 with character styles 9 and 5 is used in that order, not in table order,
    // and a second paragraph uses style 0, which has no table entry.
    const std::string file =
        storyFile(tables, "<Para style=\"3\" >\n<Text style =\"9\"><![CDATA[Large ]]></Text><Text style =\"5\">"
                          "<![CDATA[small]]></Text></Para>\n<Para style=\"0\" >\n<Text style =\"0\"><![CDATA[plain]]>"
                          "</Text></Para>\n");
    DocumentOpenReport report;
    std::unique_ptr<Document> document = read(file, report);
    ASSERT_TRUE(document);
    const std::string first = written(*document);
    // Both the table entries and the references from the text are looked for: a style listed under
    // its old number helps nobody if the text points to another.
    for (const char* kept : {"<IndexedCSItemStyle index=\"5\" >", "<IndexedCSItemStyle index=\"9\" >",
                             "<IndexedCSParaStyle index=\"3\" >", "<Para style=\"3\" >", "<Text style =\"9\">",
                             "<Text style =\"5\">"})
        EXPECT_NE(first.find(kept), std::string::npos) << kept << "\n" << first;
    for (const char* unused : {"index=\"7\"", "index=\"4\""})
        EXPECT_EQ(first.find(unused), std::string::npos) << unused << " is listed though no text uses it";

    DocumentOpenReport again;
    std::unique_ptr<Document> reread = read(first, again);
    ASSERT_TRUE(reread);
    EXPECT_EQ(written(*reread), first) << "the second save writes the bytes of the first";

    // A style the file did not know takes its pool index, or the smallest number no style of
    // the file holds: never one of theirs.
    CSItemStyle made(nullptr, 9.25);
    // The pool is one instance shared by the whole process, so the index returned here depends on
    // what was registered before. The expected number below is therefore worked out and not
    // written as a constant.
    const uint32_t pooled = ContentStyleManagerImpl::instance().registerCSItemStyle(made);
    Flow& story = reread->getBodyPages().getFlowManager().flowAt(0);
    ContentStream added;
    appendTextRunItems(added, U"new", {static_cast<int32_t>(pooled), 0});
    // Put in front of the first paragraph's text, so the new run stands ahead of the run in style
    // 9.
    story.insert(story.begin(), added.begin(), added.end());
    const std::string edited = written(*reread);
    // Numbers 5 and 9 belong to the file's character styles, so a pool index of 12 is written as
    // 12, but one of 9 falls back to 1, the smallest free number, as 0 is used by the plain text.
    // A pool index of 3 may stay, because paragraph styles are numbered in a table of their own.
    const uint32_t expected = pooled == 5 || pooled == 9 ? 1 : pooled;
    EXPECT_NE(edited.find("<Text style =\"" + std::to_string(expected) + "\"><![CDATA[new"), std::string::npos)
        << edited;
    DocumentOpenReport third;
    std::unique_ptr<Document> editedRead = read(edited, third);
    ASSERT_TRUE(editedRead);
    // The edited document has to settle at once as well: reading it and saving it again changes no
    // byte, the newly numbered style included.
    EXPECT_EQ(written(*editedRead), edited);
}

TEST(SecondSave, StylesWrittenAlikeAreOneStyleOfTheFile)
{
    // Two styles made in the program that differ only below what the file keeps (a size
    // converted from points, an indent typed in inches) are one style to the reader: listed
    // once, and the text of both written as one.
    DocumentOpenReport report;
    std::unique_ptr<Document> document =
        read(storyFile(styleEntry("CSParaStyle", 3, paraStyle(2.5)),
                       "<Para style=\"3\" >\n<Text style =\"0\"><![CDATA[kept]]></Text></Para>\n"),
             report);
    ASSERT_TRUE(document);
    ContentStyleManagerImpl& pool = ContentStyleManagerImpl::instance();
    CSParaStyle made;
    made.layout.left_indent = 7.25;
    made.updateLineHeight();
    const uint32_t first = pool.registerCSParaStyle(made);
    // The difference of 1e-9 lies below the sixth decimal, so both indents are written as 7.250000
    // although the pool holds two styles.
    made.layout.left_indent = 7.25 + 1e-9;
    const uint32_t second = pool.registerCSParaStyle(made);
    // A precondition of the test: if the pool already took the two for one style, the single entry
    // found below would say nothing about the writer.
    ASSERT_NE(first, second);
    // Two character styles alike, one run after the other: the reader makes one run of them.
    const int32_t size = static_cast<int32_t>(pool.registerCSItemStyle(CSItemStyle(nullptr, 5.25)));
    const int32_t sizeAlike = static_cast<int32_t>(pool.registerCSItemStyle(CSItemStyle(nullptr, 5.25 + 1e-9)));
    ASSERT_NE(size, sizeAlike);
    ContentStream added;
    // The word is split between the two alike styles, o in one and ne in the other. It can be
    // found whole in the saved text only if the writer joins the two runs.
    appendTextRunItems(added, U"o", {sizeAlike, 0});
    appendTextRunItems(added, U"ne", {size, 0});
    // The separator comes after the text of its paragraph and carries the paragraph style. So the
    // first paragraph gets the second indent and the next one the first, and both have to end up
    // at one table entry.
    added.appendParagraphSeparator(static_cast<int32_t>(second));
    appendTextRunItems(added, U"two", {0, 0});
    added.appendParagraphSeparator(static_cast<int32_t>(first));
    Flow& story = document->getBodyPages().getFlowManager().flowAt(0);
    story.insert(story.begin(), added.begin(), added.end());

    const std::string saved = written(*document);
    std::size_t listed = 0;
    // Counts the places where the indent is written. Each search starts one character past the
    // last hit, and the loop ends when nothing more is found.
    for (std::size_t at = saved.find("left_indent=\"7.250000\""); at != std::string::npos;
         at = saved.find("left_indent=\"7.250000\"", at + 1))
        ++listed;
    EXPECT_EQ(listed, 1U) << saved;
    EXPECT_NE(saved.find("<![CDATA[one]]>"), std::string::npos) << "one run\n" << saved;
    // Searching from the front and from the back must lead to the same place, so the size is not
    // listed a second time.
    EXPECT_EQ(saved.find("base_size=\"5.250000\""), saved.rfind("base_size=\"5.250000\"")) << saved;
    EXPECT_NE(saved.find("<IndexedCSParaStyle index=\"3\" >"), std::string::npos) << "the file's own style kept";

    DocumentOpenReport again;
    std::unique_ptr<Document> reread = read(saved, again);
    ASSERT_TRUE(reread);
    // Had the writer listed the alike styles separately, the reader would have merged them and
    // this save would come out shorter than the one before.
    EXPECT_EQ(written(*reread), saved) << "the save after the open writes the bytes of the save before it";
}

/// The story's text, a page-number field shown apart from a character of its code point.
std::string storyText(Document& document)
{
    std::string text;
    const Flow& story = document.getBodyPages().getFlowManager().flowAt(0);
    for (auto at = story.begin(); at != story.end(); ++at) {
        const ContentStreamItem_IF& item = **at;
        // The type of the item is asked before its code point, because a field and a typed
        // character can share a code point. Going by the code point alone, the two would look the
        // same in the result.
        if (PageNumberCSItem::from(&item) != nullptr)
            text += "{page}";
        else if (item.isParagraphSeparator())
            text += "|";
        else
            text += encodeUTF8(CodepointString(1, static_cast<char32_t>(item.getCodePoint())));
    }
    return text;
}

TEST(SecondSave, TypedFieldCodePointsAndAStoryNoFrameShowsReadBackToTheSameBytesAndText)
{
    // U+E666 and U+E667 typed as characters (private-use code points of icon fonts) beside a
    // page-number field; a story no frame shows (a deleted frame's, kept for the undo) whose
    // text alone uses a character style.
    DocumentOpenReport report;
    std::unique_ptr<Document> document =
        read(storyFile("", "<Para style=\"0\" >\n<Text style =\"0\"><![CDATA[kept]]></Text></Para>\n"), report);
    ASSERT_TRUE(document);
    ContentStyleManagerImpl& pool = ContentStyleManagerImpl::instance();
    // Used by the hidden story alone, so that its appearance in the saved style table would show
    // that the writer had gone through that story.
    const auto hidden = static_cast<int32_t>(pool.registerCSItemStyle(CSItemStyle(nullptr, 10.5)));
    FlowManager& flows = document->getBodyPages().getFlowManager();
    ContentStream deleted;
    appendTextRunItems(deleted, U"abc", {hidden, 0});
    // Adds a second flow to the manager without giving it a frame. The visible story stays flow 0,
    // which the lines below and storyText rely on.
    flows.createFlowWithContent(deleted);
    ContentStream typed;
    appendTextRunItems(typed, U"icon ", {0, 0});
    // Put in one by one as character items, so the stream holds U+E666 and U+E667 as plain
    // characters next to the real field item that follows.
    for (const char32_t character : {U'\uE666', U'\uE667', U'x', U'\uE666'})
        typed.appendItem(std::make_unique<CodePointCSItem>(static_cast<int32_t>(character), 0, 0));
    typed.appendItem(makePageNumberItem({0, 0}));
    // A character outside ASCII right behind the field shows whether the text after a field is
    // picked up again correctly.
    appendTextRunItems(typed, U"\u00e9", {0, 0});
    Flow& story = flows.flowAt(0);
    story.insert(story.begin(), typed.begin(), typed.end());
    const std::string text = storyText(*document);
    // Checked before the save, so that a fault in building the story is not mistaken for one of
    // the writer or the reader. The inserted text runs straight into kept, the paragraph that came
    // from the file.
    ASSERT_EQ(text, "icon \uE666\uE667x\uE666{page}\u00e9kept|");

    const std::string first = written(*document);
    // The visible text uses style 0 throughout, which gets no entry, so no character style may be
    // listed at all.
    EXPECT_EQ(first.find("<IndexedCSItemStyle"), std::string::npos)
        << "the style of a story the file leaves out is not listed\n" << first;
    DocumentOpenReport again;
    std::unique_ptr<Document> reread = read(first, again);
    ASSERT_TRUE(reread);
    EXPECT_EQ(storyText(*reread), text) << "the characters come back as characters, the field as a field";
    EXPECT_EQ(written(*reread), first) << "the save after the open writes the bytes of the save before it";
}

/// The graphic's element on the body's first layer, its group when it is one.
DE_IF& firstElement(Document& document)
{
    // Goes by way of the first spread and its layer 0. The iterator's current element is used
    // without a check, so the document must have at least one element there.
    DE_IF* root = document.getBodyPages().getSpread(0).getWorkspace().getLayer(0).getDocumentRoot().asDE();
    return *root->getChildIterator()->current();
}

/// One page: the document's attributes and settings, then in the body its stories and on the
/// first layer its elements.
std::string pageFile(const std::string& documentAttributes, const std::string& settings, const std::string& stories,
                     const std::string& elements)
{
    // The attributes are joined directly to the layer count, so text passed for them has to begin
    // with a space, as in the page width case below.
    return kFileStart + "<Document no_of_layers=\"1\"" + documentAttributes + ">\n" + settings +
           "<Body no_of_pages=\"1\">\n" + stories + "<Spread>\n<Layer>\n" + elements +
           "</Layer>\n</Spread>\n</Body>\n</Document>\n</q7:File>\n";
}

/// A rectangle's element with the location given (x, y and angle) and what its graphic holds
/// besides the shape.
std::string rectangle(const std::string& location, const std::string& graphic = "")
{
    // The location is passed as attribute text and not as numbers, so a case can write what no
    // number would produce, such as nan or an angle beyond the range.
    return "<DEGraphic " + location + ">\n<Graphic>\n<GenericShape>\n<Path>\n<Contour is_closed=\"true\">\n"
           "<PolyLine>\n<Position x=\"0\" y=\"0\"/>\n<Position x=\"0\" y=\"40\"/>\n<Position x=\"50\" y=\"40\"/>\n"
           "<Position x=\"50\" y=\"0\"/>\n</PolyLine>\n</Contour>\n</Path>\n</GenericShape>\n" + graphic +
           "</Graphic>\n</DEGraphic>\n";
}

std::string cornered(const std::string& angleRanges)
{
    // Takes the ranges as text as well, which lets a case pass -5 or a value too large for an int.
    // The radius of 5 fits well within the rectangle of 50 by 40.
    return rectangle("x=\"20\" y=\"30\" angle=\"0\"",
                     "<GraphicStyle has_corners=\"true\" >\n<ContourCornerSpecification angle_ranges=\"" + angleRanges +
                         "\" >\n<CornerSpecification type=\"radius\" size=\"5\" />\n</ContourCornerSpecification>\n"
                         "</GraphicStyle>\n");
}

TEST(SecondSave, AValueTheFileCannotHoldIsMadeValidOnceAtTheRead)
{
    using Probe = std::function<double(Document&)>;
    // Each probe reduces a document to one number, so a single table and a single loop can serve
    // cases as different as an angle, a page width and a story's length.
    const Probe angle = [](Document& document) { return firstElement(document).getLocation().orientation.angle; };
    const Probe x = [](Document& document) { return firstElement(document).getLocation().position.x; };
    const Probe ranges = [](Document& document) {
        return double(firstElement(document).getGraphicStyle().getFilletSpecification().angle_ranges);
    };
    // Returns -1 unless exactly one flow exists, a value no story length can have, so a story that
    // was dropped or doubled fails the comparison.
    const Probe storyLength = [](Document& document) {
        FlowManager& flows = document.getBodyPages().getFlowManager();
        return flows.size() == 1 ? double(flows.flowAt(0).size()) : -1.0;
    };
    // The smallest value above zero that six decimals can show, parsed to single precision the way
    // the file is read. The double 0.000001 differs slightly and would fail the exact comparison.
    const double smallestKept = parseSingle("0.000001");
    // The story has the id -1 while the frame asks for flow 0. The read must still bring the two
    // together: the expected length of 5 is the four letters of kept and the paragraph separator.
    const std::string story = "<Flow id=\"-1\" no_layout_containers=\"1\">\n<Para style=\"0\" >\n<Text style =\"0\">"
                              "<![CDATA[kept]]></Text></Para>\n</Flow>\n";
    const std::string frame =
        rectangle("x=\"20\" y=\"30\" angle=\"0\"", "<BoundedLC no_columns=\"1\" flow_ID=\"0\" index_in_flow=\"0\"/>\n");
    // An angle of -1e300 fits a double but not single precision, which ends near 3.4e38, so it is
    // treated like nan and inf and becomes 0.
    const auto turned = [](const char* angleText) {
        return pageFile("", "", "", rectangle("x=\"20\" y=\"30\" angle=\"" + std::string(angleText) + "\""));
    };
    // Widths and intervals such as 1e-7 and 4.9e-7 would be written as 0.000000, so the read
    // raises them to 0.000001. The two grid intervals leave one note between them, and their sum
    // is twice that value.
    const struct {
        const char* what;
        std::string file;
        // An empty list means that no note is expected: corner ranges of -5 become 0 without one,
        // and 4294967295, the largest unsigned 32-bit value, is kept as it is.
        std::vector<int> repairs;
        Probe probe;
        double value;
    } cases[] = {
        {"grid intervals written as 0",
         pageFile("", "<Grid horiz_interval=\"1e-7\" vert_interval=\"4.9e-7\"/>\n", "", ""),
         {kSmallGridIntervalIssue},
         [](Document& document) { return document.getGrid().horizontalInterval + document.getGrid().verticalInterval; },
         2 * smallestKept},
        {"page width written as 0", pageFile(" page_width=\"1e-7\"", "", "", ""), {kSmallPageSizeIssue},
         [](Document& document) { return document.getPageSize().width; }, smallestKept},
        {"angle beyond single precision", turned("-1e300"), {kUndefinedAngleIssue}, angle, 0.0},
        {"angle not a number", turned("nan"), {kUndefinedAngleIssue}, angle, 0.0},
        {"angle infinite", turned("inf"), {kUndefinedAngleIssue}, angle, 0.0},
        {"group angle infinite",
         pageFile("", "", "",
                  "<DEGrouper x=\"5\" y=\"5\" angle=\"-inf\">\n" + rectangle("x=\"20\" y=\"30\" angle=\"0\"") +
                      "</DEGrouper>\n"),
         {kUndefinedAngleIssue}, angle, 0.0},
        {"far place", pageFile("", "", "", rectangle("x=\"25000\" y=\"30\" angle=\"0.5\"")), {kFarCoordinateIssue}, x,
         10000.0},
        {"story under the id that names none", pageFile("", "", story, frame), {kRelinkedFlowIssue}, storyLength, 5.0},
        {"corner angle ranges below 0", pageFile("", "", "", cornered("-5")), {}, ranges, 0.0},
        {"corner angle ranges beyond int", pageFile("", "", "", cornered("4294967295")), {}, ranges, 4294967295.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentOpenReport report;
        std::unique_ptr<Document> document = read(c.file, report);
        // The failure is already recorded by read(), so the loop goes on and the remaining cases
        // still run.
        if (!document)
            continue;
        EXPECT_EQ(repairKinds(report), c.repairs);
        // Compared exactly, without a tolerance: the value has to be right after the first read
        // and the same after the second.
        EXPECT_EQ(c.probe(*document), c.value);
        const std::string first = written(*document);

        DocumentOpenReport again;
        std::unique_ptr<Document> reread = read(first, again);
        if (!reread)
            continue;
        // If the repaired value were written in a form the reader rejects again, the same note
        // would come back at each opening.
        EXPECT_EQ(repairKinds(again), std::vector<int>{}) << "the file as first saved needs no repair";
        EXPECT_EQ(c.probe(*reread), c.value);
        EXPECT_EQ(written(*reread), first) << "the second save writes the bytes of the first";
    }
}

/// A star of the given number of points (its first one as far as given), holding a picture
/// placed by hand.
std::unique_ptr<PWGraphic> pictureInStar(std::size_t points, double firstX, bool corners)
{
    // Builds the outline from the inside out: the line is updated before it joins the contour, and
    // the contour is closed and updated before it joins the path.
    PWPolyLineDef line;
    for (std::size_t i = 0; i < points; ++i) {
        const double turn = 2.0 * 3.14159265358979 * double(i) / double(points);
        // Even points lie at radius 40 and odd ones at 18 around (40, 40). With 10 points, point 0
        // is (40, 80) and point 1, turned by 36 degrees, is about (50.6, 54.6). An even number of
        // points keeps tips and notches alternating where the outline closes.
        const double radius = i % 2 == 0 ? 40.0 : 18.0;
        const PWPosition around(40.0 + radius * std::sin(turn), 40.0 + radius * std::cos(turn));
        // A firstX of 0 leaves the star regular; any other value moves the first point to that x
        // at height 40, as -25000 does for the far-point case.
        line.appendPoint(i == 0 && firstX != 0.0 ? PWPosition(firstX, 40.0) : around);
    }
    line.update();
    PWContourDef contour;
    contour.appendCurve(line, false);
    contour.setClosed(true);
    contour.update();
    PWPathDef path;
    path.clear();
    path.appendContour(contour, /*update=*/true);
    auto graphic = std::make_unique<PWGraphic>(std::make_unique<GenericShape>(path, false));
    if (corners) {
        graphic->setHasFillets(true);
        graphic->setFilletSize(4.0);
    }
    // The picture measures 60 by 40, the same as those the tests' factories return, so a graphic
    // read back holds a picture of equal size.
    graphic->setImage(std::make_unique<pw_test::FakeRenderImage>(60, 40));
    graphic->setImageFillType(kImageManual);
    graphic->setImageAlignType(kAlignFit);
    // With the manual fill type the place is given by hand: 7 and 5 with a turn of 0.25. Three
    // different values other than zero make a lost or swapped part visible.
    graphic->setImageLocation(PWLocation(PWPosition(7.0, 5.0), PWOrientation(0.25)));
    // Called after the fillets, the picture and its placing are set, so the graphic handed out is
    // up to date with them.
    graphic->update();
    return graphic;
}

std::string written(const PWGraphic& graphic) { return pw_test::writtenGraphics({&graphic}); }

// Returns the first graphic of the file, or null after recording a failure. The picture is made by
// the installed factory, so a caller needs to have one in place whenever the file holds an image.
std::unique_ptr<PWGraphic> readGraphic(const std::string& file)
{
    XMLLoadContext context;
    std::vector<std::unique_ptr<PWGraphic>> graphics = pw_test::readGraphics(file, context);
    if (graphics.empty()) {
        ADD_FAILURE() << "no graphic read";
        return nullptr;
    }
    return std::move(graphics.front());
}

TEST(SecondSave, AShapeDrawnInTheProgramReadsBackToTheBytesItWasSavedWith)
{
    // The star's corners are wider than the file's coordinates, which the reader narrows: the
    // save after an open writes what the first save wrote.
    const RenderImageFactorySeam::Scoped images{[](const std::string&) -> std::unique_ptr<RenderImage_IF> {
        return std::make_unique<pw_test::FakeRenderImage>(60, 40);
    }};
    const std::unique_ptr<PWGraphic> made = pictureInStar(10, 0.0, false);
    const std::string first = written(*made);
    const std::unique_ptr<PWGraphic> reread = readGraphic(first);
    ASSERT_TRUE(reread);
    // Stricter than equality from the second save on: the very first save of a shape that never
    // came from a file must already be in its final form.
    EXPECT_EQ(written(*reread), first);
}

TEST(SecondSave, AFillPictureStaysWhereItWasAtEveryRead)
{
    const RenderImageFactorySeam::Scoped images{[](const std::string&) -> std::unique_ptr<RenderImage_IF> {
        return std::make_unique<pw_test::FakeRenderImage>(60, 40);
    }};
    // The corners and the changed outlines are combined on purpose: thinning 12002 points or
    // bringing a point back from -25000 alters the shape the picture lies in, and its place must
    // not follow.
    const struct {
        const char* what;
        std::size_t points;
        double firstX;
        bool corners;
    } cases[] = {
        {"a star", 10, 0.0, false},
        {"a star with round corners", 10, 0.0, true},
        {"a star the reader thins, with corners", 12002, 0.0, true},
        {"a star with a point the reader brings back, with corners", 10, -25000.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<PWGraphic> made = pictureInStar(c.points, c.firstX, c.corners);
        // Taken from the graphic before any save and used as the reference in all passes, so a
        // small shift at each read cannot add up unnoticed.
        const PWLocation placed = made->getGraphicStyle().getImageLocation();
        std::unique_ptr<PWGraphic> graphic = readGraphic(written(*made));
        for (int pass = 1; pass <= 3 && graphic; ++pass) {
            SCOPED_TRACE("read " + std::to_string(pass));
            // Where it was, to the file's precision.
            const PWLocation location = graphic->getGraphicStyle().getImageLocation();
            // The file keeps six decimals, so a tolerance of ten times the last one allows for
            // rounding and no more.
            EXPECT_NEAR(location.position.x, placed.position.x, 1e-5);
            EXPECT_NEAR(location.position.y, placed.position.y, 1e-5);
            EXPECT_NEAR(location.orientation.angle, placed.orientation.angle, 1e-5);
            const std::string saved = written(*graphic);
            // The graphic just read replaces the old one and is the start of the next pass, so
            // three passes make a chain of reads and not three reads of the same text.
            graphic = readGraphic(saved);
            ASSERT_TRUE(graphic);
            EXPECT_EQ(written(*graphic), saved) << "the next save writes the same bytes";
        }
    }
}

} // namespace
} // namespace Q7_NS::test
