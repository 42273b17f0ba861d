// A document opened and saved, then opened and saved again, each time by a new run of the
// driver (whose style pool starts afresh, as the program's does), writes the same bytes the
// second time: the documents of the tests, generated books, a document whose tables list styles
// its text does not use, pictures in shapes with corners, and a document of values the file
// cannot hold, whose dump shows nothing that is not a number.

#include "support/bitmap_file.h"
#include "support/driver_runner.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

class SavedTwice : public pw_test::DriverFixture {
protected:
    SavedTwice() : DriverFixture("pw_driver_saved_twice_") {}

    static std::filesystem::path sourceDir()
    {
        const char* source = std::getenv("PW_SOURCE_DIR");
        return source != nullptr ? source : ".";
    }

    void write(const std::string& name, const std::string& text) { std::ofstream(path(name)) << text; }

    /// The text with its first `from` replaced (a test's own mistake when there is none).
    static std::string replacedOnce(std::string text, const std::string& from, const std::string& to)
    {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }

    /// Opens and saves the document twice in runs of their own: the second save must write the
    /// bytes of the first.
    void expectSavedTwiceTheSame(const std::string& name)
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(run("roundtrip " + path(name) + " " + path("first.xml")), 0) << err();
        ASSERT_EQ(run("roundtrip " + path("first.xml") + " " + path("second.xml")), 0) << err();
        const std::string first = pw_test::readAll(path("first.xml"));
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == pw_test::readAll(path("second.xml"))) << "the second save differs from the first";
    }

    /// The book's first style table entry of the kind, its index replaced.
    static std::string tableEntry(const std::string& book, const std::string& kind, int index)
    {
        const std::string open = "<Indexed" + kind + " index=\"";
        const std::size_t start = book.find(open);
        const std::string close = "</Indexed" + kind + ">\n";
        const std::size_t end = book.find(close, start);
        if (start == std::string::npos || end == std::string::npos)
            return {};
        std::string entry = book.substr(start, end + close.size() - start);
        const std::size_t number = open.size();
        entry.replace(number, entry.find('"', number) - number, std::to_string(index));
        return entry;
    }
};

TEST_F(SavedTwice, EveryDocumentOfTheTestsAndGeneratedBooks)
{
    std::vector<std::string> names;
    // The reader's fuzzing corpus holds fragments besides whole documents: only these open.
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir() / "tests/fuzz/corpus/document_reader")) {
        const std::string name = "corpus-" + entry.path().filename().string();
        std::filesystem::copy_file(entry.path(), path(name));
        if (run("info " + path(name)) == 0)
            names.push_back(name);
    }
    EXPECT_GE(names.size(), 3u);
    // The writer's recorded file, its styles numbered as a run of the program numbers them.
    std::string varied = pw_test::readAll(sourceDir() / "tests/core_engine/file/recorded/varied_document.xml");
    ASSERT_FALSE(varied.empty());
    for (const auto& [name, number] : {std::pair{"@ITEM1@", "1"}, {"@ITEM2@", "2"}, {"@PARA1@", "1"}, {"@PARA2@", "2"}})
        for (std::size_t at = varied.find(name); at != std::string::npos; at = varied.find(name))
            varied.replace(at, std::string(name).size(), number);
    write("varied.xml", varied);
    names.push_back("varied.xml");

    ASSERT_EQ(run("gen-book --pages 200 --graphics 20 " + path("book.xml")), 0) << err();
    ASSERT_EQ(run("gen-book --pages 3 --graphics 0 " + path("small.xml")), 0) << err();
    ASSERT_EQ(run("import-text " + (sourceDir() / "tests/tools/layout_outputs/styled.txt").string() + " " +
                  path("imported.xml")),
              0)
        << err();
    const std::string script = (sourceDir() / "tests/tools/layout_outputs/styled.script").string();
    ASSERT_EQ(run("script " + path("imported.xml") + " " + script + " --save " + path("styled.xml")), 0) << err();
    names.insert(names.end(), {"book.xml", "small.xml", "styled.xml"});
    for (const std::string& name : names)
        expectSavedTwiceTheSame(name);
}

TEST_F(SavedTwice, ADocumentWhoseTablesListStylesItsTextDoesNotUse)
{
    ASSERT_EQ(run("gen-book --pages 3 --graphics 2 " + path("book.xml")), 0) << err();
    std::string book = pw_test::readAll(path("book.xml"));
    const std::string para = tableEntry(book, "CSParaStyle", 1);
    ASSERT_FALSE(para.empty());
    // Before the text's paragraph style, now 3, come a character style and a paragraph style
    // no text uses; one run of the text takes a character style of its own, 4.
    const std::string unusedPara =
        replacedOnce(tableEntry(book, "CSParaStyle", 1), "left_indent=\"0.000000\"", "left_indent=\"5.000000\"");
    const std::size_t item = para.find("<CSItemStyle");
    const std::string itemStyle = para.substr(item, para.find("</CSItemStyle>\n") + 15 - item);
    const auto itemEntry = [&](int index) {
        const std::string number = std::to_string(index);
        return "<IndexedCSItemStyle index=\"" + number + "\" >\n" + itemStyle + "</IndexedCSItemStyle>\n";
    };
    const std::string unusedItem = replacedOnce(itemEntry(2), "tracking=\"0.000000\"", "tracking=\"0.250000\"");
    const std::string usedItem = replacedOnce(itemEntry(4), "underline=\"false\"", "underline=\"true\"");
    book = replacedOnce(book, para, unusedItem + usedItem + unusedPara + tableEntry(book, "CSParaStyle", 3));
    const std::string paragraph = "<Para style=\"1\" >";
    while (book.find(paragraph) != std::string::npos)
        book = replacedOnce(book, paragraph, "<Para style=\"3\" >");
    book = replacedOnce(book, "<Text style =\"0\">", "<Text style =\"4\">");
    write("unused.xml", book);
    expectSavedTwiceTheSame("unused.xml");
    // The styles the text uses keep their numbers from the first save on.
    const std::string first = pw_test::readAll(path("first.xml"));
    EXPECT_NE(first.find("<IndexedCSItemStyle index=\"4\" >"), std::string::npos) << first.substr(0, 3000);
    EXPECT_NE(first.find("<Para style=\"3\" >"), std::string::npos);
    EXPECT_EQ(first.find("<IndexedCSItemStyle index=\"2\" >"), std::string::npos);
}

TEST_F(SavedTwice, PicturesInShapesWithCornersStayWhereTheyWere)
{
    ASSERT_TRUE(pw_test::writeBitmapFile(path("picture.bmp"), 60, 40, 72));
    ASSERT_EQ(run("new --pages 1 " + path("blank.xml")), 0) << err();
    write("steps.txt", "append-shape 5-point-star 30 40 80 60\nselect 0\nimage.place " + path("picture.bmp") +
                           "\nimage.fill manual\nimage.align free\nimage.x 7\nimage.y 5\n"
                           "corner.on\ncorner.radius 10\n");
    ASSERT_EQ(run("script " + path("blank.xml") + " " + path("steps.txt") + " --dump --save " + path("star.xml")), 0)
        << err();
    const std::regex style("\n    style [^\n]*");
    std::smatch placed;
    const std::string made = out();
    ASSERT_TRUE(std::regex_search(made, placed, style)) << made;
    ASSERT_NE(placed.str().find("image_location_x=\""), std::string::npos) << placed.str();
    // The outline's points come back to the file's precision; the picture and its style exactly.
    ASSERT_EQ(run("script " + path("star.xml") + " /dev/null --dump"), 0) << err();
    const std::string readBack = out();
    std::smatch read;
    ASSERT_TRUE(std::regex_search(readBack, read, style));
    EXPECT_EQ(read.str(), placed.str());
    expectSavedTwiceTheSame("star.xml");

    // The star's outline as 12,000 points, which the reader thins.
    std::string star = pw_test::readAll(path("star.xml"));
    const std::size_t from = star.find("<PolyLine>");
    const std::size_t to = star.find("</PolyLine>");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << star;
    std::string points;
    for (int i = 0; i < 12000; ++i) {
        const double turn = 2 * 3.14159265358979 * i / 12000;
        points += "<Position x=\"" + std::to_string(40 + 40 * std::cos(turn) + 0.3 * std::sin(37 * turn)) + "\" y=\"" +
                  std::to_string(30 + 30 * std::sin(turn)) + "\" />\n";
    }
    star.replace(from, to - from, "<PolyLine>\n" + points);
    write("thinned.xml", star);
    expectSavedTwiceTheSame("thinned.xml");
}

TEST_F(SavedTwice, ValuesTheFileCannotHoldAreMadeValidOnce)
{
    ASSERT_EQ(run("gen-book --pages 3 --graphics 2 " + path("book.xml")), 0) << err();
    std::string book = pw_test::readAll(path("book.xml"));
    // Three graphics turned by angles that are not numbers, and a grid too fine to keep.
    const std::regex graphic("(<DEGraphic x=\"[-0-9.]+\" y=\"[-0-9.]+\" angle=\")0\\.000000\"");
    std::string hostile;
    std::size_t copied = 0;
    int turned = 0;
    for (std::sregex_iterator it(book.begin(), book.end(), graphic), end; it != end && turned < 3; ++it, ++turned) {
        const auto at = static_cast<std::size_t>(it->position());
        const char* value = turned == 0 ? "-1e300" : turned == 1 ? "nan" : "inf";
        hostile += book.substr(copied, at - copied) + it->str(1) + value + "\"";
        copied = at + static_cast<std::size_t>(it->length());
    }
    hostile += book.substr(copied);
    ASSERT_EQ(turned, 3);
    const std::string grid = "horiz_interval=\"5.000000\"";
    ASSERT_NE(hostile.find(grid), std::string::npos);
    hostile.replace(hostile.find(grid), grid.size(), "horiz_interval=\"1e-7\"");
    write("hostile.xml", hostile);

    ASSERT_EQ(run("roundtrip " + path("hostile.xml") + " " + path("repaired.xml")), 0) << err();
    EXPECT_NE(err().find("Angle found with an undefined value. This has been set to 0. (3 times)"), std::string::npos)
        << err();
    EXPECT_NE(err().find("Grid found with an interval too small to keep."), std::string::npos) << err();
    ASSERT_EQ(run("script " + path("hostile.xml") + " /dev/null --dump"), 0) << err();
    const std::string dump = out();
    EXPECT_FALSE(std::regex_search(dump, std::regex("\\b(inf|nan)\\b"))) << dump;
    expectSavedTwiceTheSame("hostile.xml");
}

} // namespace
