/*
 * Runs the command-line driver on documents in a working folder and checks what its layout
 * listing, messages and exit codes say. Text is imported into a one-page document, which is dumped
 * as it is, edited by a command, or altered as a file by replacing pieces of its markup. The dump
 * is parsed into flows and lines, whose texts are joined again and compared with the input. Output
 * and error text belong to the latest run, so they have to be read before the next command.
 */
#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pw_test::readAll;

/// One line of layout-dump's listing.
struct DumpedLine {
    // Container and line numbers start at 0, the page number at 1, as the listing of a one-page
    // document shows.
    int container = 0;
    int page = 0;
    int line = 0;
    double depth = 0.0;
    std::string text;
};

/// The listing of one flow: its header and its lines.
struct DumpedFlow {
    std::string header;
    std::vector<DumpedLine> lines;
};

// Each line has to match one of two patterns as a whole. A header opens a new flow, and a
// container line is added to the flow opened last. Empty output gives an empty list.
std::vector<DumpedFlow> parseDump(const std::string& output)
{
    // The header is kept as text, and callers search it. Searching for ", overflow" cannot match
    // ", no overflow", because the comma and blank must come directly before the word.
    const std::regex header(R"re((body|master) flow -?[0-9]+: [0-9]+ containers, [0-9]+ lines, (no )?overflow)re");
    // The last group runs to the final quote of the line, so text that itself contains quotes is
    // captured whole. Depth needs exactly two decimals and no sign.
    const std::regex line(R"re(  container ([0-9]+) page ([0-9]+) line ([0-9]+) depth ([0-9]+\.[0-9][0-9]): "(.*)")re");
    std::vector<DumpedFlow> flows;
    std::istringstream in(output);
    std::smatch match;
    for (std::string text; std::getline(in, text);) {
        if (std::regex_match(text, header)) {
            flows.push_back(DumpedFlow{text, {}});
        } else if (!flows.empty() && std::regex_match(text, match, line)) {
            // The match refers into the string being read, so its parts are converted or copied
            // before the next line replaces that string.
            flows.back().lines.push_back(DumpedLine{std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]),
                                                    std::stod(match[4]), match[5]});
        } else {
            // Reached by malformed lines and by a container line before any header. The failure is
            // recorded without leaving the function, which is needed because it returns a value.
            ADD_FAILURE() << "unexpected line: " << text;
        }
    }
    return flows;
}

std::string joinedText(const DumpedFlow& flow)
{
    std::string text;
    // Puts one blank between lines that have text: "a", an empty line and "b" give "a b". This
    // restores the input as long as lines were broken at blanks and are listed without them.
    for (const DumpedLine& line : flow.lines)
        text += (text.empty() || line.text.empty() ? "" : " ") + line.text;
    return text;
}

class DriverLayoutCommands : public pw_test::DriverFixture {
protected:
    DriverLayoutCommands() : DriverFixture("pw_driver_layout_") {}

    /// A one-page document whose frame holds the text.
    std::string documentWith(const std::string& text, const std::string& name = "text.q7")
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the import reads it.
        std::ofstream(path(name + ".txt")) << text;
        // A non-fatal check, because fatal ones cannot be used in a function that returns a value.
        // After a failed import the path is still returned and later steps fail too.
        EXPECT_EQ(run("import-text " + path(name + ".txt") + " " + path(name)), 0) << err();
        return path(name);
    }

    std::vector<DumpedFlow> dump(const std::string& document)
    {
        // The error text is attached to the check, so a failing command explains itself in the
        // test log.
        EXPECT_EQ(run("layout-dump " + document), 0) << err();
        return parseDump(out());
    }
};

TEST_F(DriverLayoutCommands, LayoutDumpListsTheLinesOfAnOpenedDocument)
{
    std::string paragraph;
    for (int i = 0; i < 40; ++i)
        paragraph += "word" + std::to_string(i) + " ";
    // Drops the blank after the last word. The text is compared exactly later, and a trailing
    // blank would not come back from the listing.
    paragraph.pop_back();
    const std::vector<DumpedFlow> flows = dump(documentWith(paragraph + "\nShort second paragraph."));
    ASSERT_EQ(flows.size(), 1u) << out();
    const DumpedFlow& flow = flows[0];
    EXPECT_NE(flow.header.find("body flow"), std::string::npos);
    EXPECT_NE(flow.header.find(", no overflow"), std::string::npos) << flow.header;
    // Two lines at least for the wrapped paragraph and one for the short one.
    ASSERT_GE(flow.lines.size(), 3u) << out();

    // The long paragraph wraps; the text reads back whole, in order, on page 1.
    EXPECT_TRUE(flow.lines[0].text.starts_with("word0 word1 word2")) << flow.lines[0].text;
    EXPECT_EQ(joinedText(flow), paragraph + " Short second paragraph.");
    for (std::size_t i = 0; i < flow.lines.size(); ++i) {
        EXPECT_EQ(flow.lines[i].container, 0) << i;
        EXPECT_EQ(flow.lines[i].page, 1) << i;
        EXPECT_EQ(flow.lines[i].line, static_cast<int>(i));
        if (i > 0) {
            // Strictly increasing depth shows that the listing follows the layout from top to
            // bottom and that no two lines share a place.
            EXPECT_GT(flow.lines[i].depth, flow.lines[i - 1].depth) << i;
        }
    }
    EXPECT_GT(flow.lines[0].depth, 0.0);
}

TEST_F(DriverLayoutCommands, LayoutDumpReportsOverflowAndDocumentsWithoutText)
{
    std::string text;
    // 4000 words of 11 characters each make 44000 characters, far more than a one-page frame
    // holds.
    for (int i = 0; i < 4000; ++i)
        text += "overmatter ";
    const std::vector<DumpedFlow> flows = dump(documentWith(text));
    ASSERT_EQ(flows.size(), 1u);
    EXPECT_NE(flows[0].header.find(", overflow"), std::string::npos) << flows[0].header;
    EXPECT_FALSE(flows[0].lines.empty());

    ASSERT_EQ(run("new " + path("empty.q7")), 0) << err();
    // A document without text is listed as no flows at all, not as a flow with no lines.
    EXPECT_TRUE(dump(path("empty.q7")).empty()) << out();
}

TEST_F(DriverLayoutCommands, TextWhoseFrameNamesAMissingFlowIsLaidOutInThatFrame)
{
    const std::string document = documentWith("A paragraph that must not vanish.\nAnd a second one.");
    const std::vector<DumpedFlow> intact = dump(document);
    ASSERT_EQ(intact.size(), 1u);
    std::string file = readAll(document);
    const std::string link = "flow_ID=\"0\"";
    // Checked first, since replacing at a position that was not found would throw instead of
    // failing with the file's content.
    ASSERT_NE(file.find(link), std::string::npos) << file;
    // Changes the first link from flow 0 to 9, while the flow itself keeps its number, so the
    // frame now refers to a flow the file does not contain.
    file.replace(file.find(link), link.size(), "flow_ID=\"9\"");
    std::ofstream(path("damaged.q7")) << file;

    const std::vector<DumpedFlow> repaired = dump(path("damaged.q7"));
    ASSERT_EQ(repaired.size(), 1u) << out();
    // Equal headers mean the same kind and number of flow, and the same container count, line
    // count and overflow state as before the damage.
    EXPECT_EQ(repaired[0].header, intact[0].header);
    EXPECT_EQ(joinedText(repaired[0]), "A paragraph that must not vanish. And a second one.");
    EXPECT_NE(err().find("Text found whose frames name a missing flow. It has been placed in those frames."),
              std::string::npos)
        << err();
}

/// The text between the first `from` and the end of the first `to` after it.
std::string slice(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t start = text.find(from);
    // The search begins at the first character of `from`, so `to` must not occur inside it. If
    // `from` is absent, this search fails as well and the result is empty.
    const std::size_t end = text.find(to, start);
    if (start == std::string::npos || end == std::string::npos)
        return {};
    // Both markers are included: cutting "a<b>c" from "<" to ">" gives "<b>".
    return text.substr(start, end + to.size() - start);
}

// Changes the first occurrence only and returns the text as it was if there is none. It works on
// its own copy, so calls can be nested. An empty `what` is found at position 0 and puts `with` in
// front, which is why callers check their slices first.
std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    const std::size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

// Whatever holds a frame or a path, the document lays the flows out once its layout nodes exist.
TEST_F(DriverLayoutCommands, OpenedDocumentsLayOutFramesInGroupsOnMastersAlongPathsAndAroundGraphics)
{
    const std::string text = "Hello world, this is a first paragraph that wraps across a few lines of the frame, "
                             "whose column is one hundred and eighty millimetres wide.\nSecond paragraph here.";
    const std::string plainFile = readAll(documentWith(text, "plain.q7"));
    const std::string frame = slice(plainFile, "<DEGraphic", "</DEGraphic>");
    const std::string flow = slice(plainFile, "<Flow ", "</Flow>");
    ASSERT_FALSE(frame.empty());
    ASSERT_FALSE(flow.empty());
    // The master element's start up to its first layer.
    const std::string masterStart = slice(plainFile, "<Master ", "<Layer>");
    const std::string boundedLC = slice(frame, "<BoundedLC", "/>");
    const std::string pathLC = slice(frame, "<PathLC", "/>");
    ASSERT_FALSE(boundedLC.empty());
    // A box over the frame's top left corner, with runaround.
    const std::string box =
        "<DEGraphic x=\"0\" y=\"0\" angle=\"0\"><Graphic><GenericShape><Path><Contour is_closed=\"true\"><PolyLine>"
        "<Position x=\"10\" y=\"260\"/><Position x=\"10\" y=\"290\"/><Position x=\"100\" y=\"290\"/>"
        "<Position x=\"100\" y=\"260\"/></PolyLine></Contour></Path></GenericShape></Graphic>"
        "<Runaround enabled=\"1\" type=\"bounding_box\" outset=\"2\"/></DEGraphic>";

    struct Case {
        const char* what;
        std::string file;
    };
    // Each case rewrites the plain file. For the master page, flow and frame are first taken out
    // of the body; then the flow goes in front of the master's spread and the frame directly
    // behind its first layer tag. For the path, the frame's column settings are made neutral and
    // its path settings get distances and the link to flow 0.
    const Case cases[] = {
        {"plain", plainFile},
        {"grouped", replaced(plainFile, frame, "<DEGrouper x=\"0\" y=\"0\" angle=\"0\">" + frame + "</DEGrouper>")},
        {"on a master page", replaced(replaced(replaced(plainFile, flow, ""), frame, ""), masterStart,
                                      replaced(masterStart, "<Spread>", flow + "<Spread>") + frame)},
        {"along a path",
         replaced(plainFile, frame,
                  replaced(replaced(frame, boundedLC, "<BoundedLC inset=\"0\" no_columns=\"1\" gutter=\"0\"/>"),
                           pathLC, "<PathLC start_dist=\"10\" end_dist=\"5\" flow_ID=\"0\" index_in_flow=\"0\"/>"))},
        {"beside a graphic with runaround", replaced(plainFile, "</DEGraphic>", "</DEGraphic>" + box)},
    };
    std::vector<std::vector<DumpedFlow>> dumps;
    for (const Case& c : cases) {
        // The same file name is used for each case, which works because it is dumped before the
        // next case overwrites it. Binary mode keeps line ends as they were read.
        std::ofstream(path("case.q7"), std::ios::binary) << c.file;
        dumps.push_back(dump(path("case.q7")));
        // Stopping here on a wrong count is what makes the later access by case number and first
        // flow valid.
        ASSERT_EQ(dumps.back().size(), 1u) << c.what << "\n" << out() << err();
    }
    const DumpedFlow& plain = dumps[0][0];
    ASSERT_GE(plain.lines.size(), 3u);
    EXPECT_TRUE(plain.header.starts_with("body flow"));
    // The text has a single newline, so replacing the first occurrence is enough to compare it
    // with the joined lines.
    EXPECT_EQ(joinedText(plain), replaced(text, "\n", " "));
    EXPECT_EQ(joinedText(dumps[1][0]), joinedText(plain)) << "grouped";
    EXPECT_EQ(dumps[1][0].lines.size(), plain.lines.size()) << "grouped";
    EXPECT_TRUE(dumps[2][0].header.starts_with("master flow")) << dumps[2][0].header;
    EXPECT_EQ(joinedText(dumps[2][0]), joinedText(plain)) << "master";
    // One line around the frame's outline, which the first paragraph does not fill; the
    // second is left over.
    const DumpedFlow& onPath = dumps[3][0];
    ASSERT_EQ(onPath.lines.size(), 1u) << "path";
    EXPECT_EQ(onPath.lines[0].text, text.substr(0, text.find('\n'))) << "path";
    EXPECT_NE(onPath.header.find(", overflow"), std::string::npos) << onPath.header;
    // The box narrows the first lines: more of them, the same text.
    const DumpedFlow& wrapped = dumps[4][0];
    EXPECT_EQ(joinedText(wrapped), joinedText(plain)) << "runaround";
    // The box ends at x 100 and its outset adds 2. The frame runs from 15 to 195, so the first
    // lines have about 93 of 180 mm.
    EXPECT_LT(wrapped.lines[0].text.size(), plain.lines[0].text.size()) << "runaround";
    EXPECT_GT(wrapped.lines.size(), plain.lines.size()) << "runaround";
}

// Stored values that leave no room for text open as overmatter, never as a crash or a hang.
TEST_F(DriverLayoutCommands, FramesAndPathsWithoutRoomInAFileLeaveTheirTextAsOvermatter)
{
    const std::string plainFile = readAll(documentWith("Some words for the frame.\nAnd more."));
    const std::string boundedLC = slice(plainFile, "<BoundedLC", "/>");
    const std::string pathLC = slice(plainFile, "<PathLC", "/>");
    ASSERT_FALSE(boundedLC.empty());
    ASSERT_FALSE(pathLC.empty());
    struct Case {
        const char* what;
        std::string file;
    };
    // Each case leaves no room at all. Insets of 200 on both sides exceed the frame's 180 by 267
    // mm; 40 columns need 39 gutters of 10, or 390; and distances of 600 and 500 exceed the
    // outline's length of 2 * (180 + 267) = 894. A replacement that found nothing would leave the
    // plain file, and the overflow check would then fail.
    const Case cases[] = {
        {"an inset larger than the frame",
         replaced(plainFile, boundedLC, replaced(boundedLC, "inset=\"0.000000\"", "inset=\"200\""))},
        {"gutters wider than the frame",
         replaced(plainFile, boundedLC,
                  replaced(replaced(boundedLC, "no_columns=\"1\"", "no_columns=\"40\""), "gutter=\"0.000000\"",
                           "gutter=\"10\""))},
        {"a path shorter than its distances",
         replaced(replaced(plainFile, boundedLC, "<BoundedLC inset=\"0\" no_columns=\"1\" gutter=\"0\"/>"), pathLC,
                  "<PathLC start_dist=\"600\" end_dist=\"500\" flow_ID=\"0\" index_in_flow=\"0\"/>")},
    };
    for (const Case& c : cases) {
        std::ofstream(path("case.q7"), std::ios::binary) << c.file;
        const std::vector<DumpedFlow> flows = dump(path("case.q7"));
        ASSERT_EQ(flows.size(), 1u) << c.what << "\n" << out() << err();
        EXPECT_NE(flows[0].header.find(", overflow"), std::string::npos) << c.what << ": " << flows[0].header;
        // Compares the joined text and not the line count, so lines without text are acceptable
        // here.
        EXPECT_EQ(joinedText(flows[0]), "") << c.what;
        // The text is all still there: a copy written from the opened document holds it.
        ASSERT_EQ(run("roundtrip " + path("case.q7") + " " + path("copy.q7")), 0) << c.what << err();
        EXPECT_NE(readAll(folder / "copy.q7").find("Some words for the frame."), std::string::npos) << c.what;
    }
}

TEST_F(DriverLayoutCommands, EditInsertsTextThroughTheFlowAndWritesTheDocument)
{
    const std::string original = documentWith("Hello world.\nSecond line.");
    // Kept to show at the end that the edit command writes to its target and leaves the source
    // file unchanged.
    const std::string before = readAll(original);
    struct Case {
        const char* what;
        int at;
        std::string insert;
        std::vector<std::string> lines;
    };
    // Indexes count characters, with one for each paragraph mark. "Hello world." takes 0 to 11 and
    // its mark 12; "Second line." takes 13 to 24 and the final mark 25. Inserting at 13 thus comes
    // before the second paragraph, and at 25 before the last mark.
    const Case cases[] = {
        {"a word inside the first paragraph", 6, "big ", {"Hello big world.", "Second line."}},
        {"at the very start", 0, "Oh, ", {"Oh, Hello world.", "Second line."}},
        {"before the final paragraph mark", 25, " Done.", {"Hello world.", "Second line. Done."}},
        {"a paragraph split", 6, "new\n", {"Hello new", "world.", "Second line."}},
        {"a paragraph of its own", 13, "Middle.\n", {"Hello world.", "Middle.", "Second line."}},
        {"characters beyond ASCII", 5, " \xc3\xa9t\xc3\xa9 \xe4\xb8\xad", {"Hello \xc3\xa9t\xc3\xa9 \xe4\xb8\xad world.", "Second line."}},
    };
    for (const Case& c : cases) {
        const std::string edited = path("edited.q7");
        // Removes the previous case's output, so a command that wrote nothing cannot pass by way
        // of an old file.
        std::filesystem::remove(edited);
        // The quotes keep blanks and newlines of the inserted text together as one argument, so a
        // case's text must not contain a single quote itself.
        ASSERT_EQ(run("edit " + original + " --at " + std::to_string(c.at) + " --insert '" + c.insert + "' " + edited),
                  0)
            << c.what << ": " << err();
        const std::vector<DumpedFlow> flows = dump(edited);
        ASSERT_EQ(flows.size(), 1u) << c.what;
        std::vector<std::string> texts;
        for (const DumpedLine& line : flows[0].lines)
            if (!line.text.empty())
                texts.push_back(line.text);
        EXPECT_EQ(texts, c.lines) << c.what;
    }
    EXPECT_EQ(readAll(original), before);
}

TEST_F(DriverLayoutCommands, UnusableEditsFailAndWriteNothing)
{
    const std::string original = documentWith("Hello world.");
    ASSERT_EQ(run("new " + path("empty.q7")), 0) << err();
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        const char* message;
    };
    // Status 2 is for a command line that cannot be used: a missing option or an index that is no
    // number. Status 1 is for a well-formed request that cannot be carried out. With 12 characters
    // the final mark has index 12, so 13 is the first one outside. The comma in "U+1," keeps a
    // longer code starting with 1 from matching.
    const Case cases[] = {
        {"an index past the final paragraph mark", "--at 13 --insert x " + original, 1, "outside the flow"},
        {"an index that is no number", "--at -1 --insert x " + original, 2, "--at wants"},
        {"text that is not UTF-8", "--at 0 --insert '\xff' " + original, 1, "not UTF-8"},
        {"a control character", "--at 0 --insert '\x01' " + original, 1, "U+1,"},
        {"a page-number field character", "--at 0 --insert '\xee\x99\xa6' " + original, 1, "U+E666"},
        {"a document without text", "--at 0 --insert x " + path("empty.q7"), 1, "no text"},
        {"a file that does not exist", "--at 0 --insert x " + path("missing.q7"), 1, "missing.q7"},
        {"no text to insert", "--at 0 " + original, 2, "usage"},
        {"no index", "--insert x " + original, 2, "usage"},
    };
    // All cases share this target, and its absence is checked after each of them, so a file
    // written by any case shows up at once.
    const std::string target = path("never.q7");
    for (const Case& c : cases) {
        EXPECT_EQ(run("edit " + c.arguments + " " + target), c.status) << c.what;
        EXPECT_NE(err().find(c.message), std::string::npos) << c.what << ": " << err();
        EXPECT_FALSE(std::filesystem::exists(target)) << c.what;
    }
}

/// The flow's text read back from its lines: a line ending in a hyphen runs on into the next,
/// any other line ends a word.
std::string unhyphenated(const DumpedFlow& flow)
{
    std::string text;
    // Remembers whether the previous line with text ended in a hyphen. "inter-", "national" and
    // "law" become "international law": no blank before the second line, one before the third.
    bool runsOn = false;
    for (const DumpedLine& line : flow.lines) {
        // Skipping empty lines keeps the access to the last character valid, and leaves the flag
        // untouched so that a word can run on across them.
        if (line.text.empty())
            continue;
        if (!text.empty() && !runsOn)
            text += ' ';
        // Any hyphen at a line's end counts as a break, so the result is exact just for texts
        // without hyphens of their own.
        runsOn = line.text.back() == '-';
        text += runsOn ? line.text.substr(0, line.text.size() - 1) : line.text;
    }
    return text;
}

// An opened document's paragraphs reach the hyphenation patterns, not only the lines command's.
TEST_F(DriverLayoutCommands, AJustifiedParagraphInANarrowColumnBreaksWordsWithHyphens)
{
    const std::string text = "Internationalization of extraordinarily incomprehensible characteristics";
    const std::string plainFile = readAll(documentWith(text));
    // A frame 30 mm wide, its paragraphs justified, hyphenation on or off.
    const std::string narrow = replaced(replaced(plainFile, "<Position x=\"195.000000\" y=\"282.000000\" />",
                                                 "<Position x=\"45.000000\" y=\"282.000000\" />"),
                                        "<Position x=\"195.000000\" y=\"15.000000\" />",
                                        "<Position x=\"45.000000\" y=\"15.000000\" />");
    // Shows that the markup was found at all. Moving the two right-hand corners from x 195 to 45,
    // with the left edge at 15, narrows the frame from 180 to 30 mm.
    ASSERT_NE(narrow, plainFile);
    const std::string ragged = "justification_type=\"left_ragged\" hyphenate=\"false\"";
    ASSERT_NE(narrow.find(ragged), std::string::npos);
    // The two files differ in the hyphenate value alone, so differences between their dumps come
    // from hyphenation and not from justification.
    std::ofstream(path("hyphenated.q7")) << replaced(narrow, ragged,
                                                     "justification_type=\"full_justify\" hyphenate=\"true\"");
    std::ofstream(path("unhyphenated.q7")) << replaced(narrow, ragged,
                                                       "justification_type=\"full_justify\" hyphenate=\"false\"");

    const std::vector<DumpedFlow> hyphenated = dump(path("hyphenated.q7"));
    ASSERT_EQ(hyphenated.size(), 1u) << out();
    int hyphens = 0;
    for (const DumpedLine& line : hyphenated[0].lines) {
        if (!line.text.empty() && line.text.back() == '-') {
            ++hyphens;
            // The patterns leave at least two letters before a break.
            const std::size_t wordStart = line.text.find_last_of(' ') + 1; // 0 without a blank
            // The hyphen and everything before the last word are left out of the count: in "of
            // extra-" the size is 9 and the word starts at 3, which gives 5 letters.
            EXPECT_GE(line.text.size() - 1 - wordStart, 2u) << line.text;
        }
    }
    EXPECT_GE(hyphens, 2) << out();
    // Every word is whole once the hyphens are taken out: none was cut without one.
    EXPECT_EQ(unhyphenated(hyphenated[0]), text) << out();

    // Without hyphenation the long words do not fit and are cut bare.
    const std::vector<DumpedFlow> plain = dump(path("unhyphenated.q7"));
    ASSERT_EQ(plain.size(), 1u) << out();
    // Needed because the loop below would pass without checking anything if there were no lines.
    ASSERT_FALSE(plain[0].lines.empty()) << out();
    for (const DumpedLine& line : plain[0].lines)
        EXPECT_TRUE(line.text.empty() || line.text.back() != '-') << line.text;
    // A word cut without a hyphen is read back with a blank in its middle, so the result has to
    // differ from the input.
    EXPECT_NE(unhyphenated(plain[0]), text) << out();
}

} // namespace
