// The text styling verbs, run as a user's script runs them: the selected characters and
// paragraphs change style, and undo-all gives back the very file.

#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Runs short scripts on a generated three-page book and judges them by two outputs: the dump,
// which shows runs, fonts and sizes, and the saved XML, which shows the stored attributes. Both
// tests first save the book with no steps as before.xml and compare the files saved after undo-all
// with it. Scripts that have to be refused go through run directly, because there an exit status
// of 1 is the expected result.
class TextStyleVerbs : public pw_test::ScriptFixture {
protected:
    TextStyleVerbs() : ScriptFixture("pw_text_style_verbs_", "gen-book --pages 3 --graphics 4", "book.xml") {}

    // The base method is called by its qualified name because this one hides it: unqualified, the
    // call would find this same two-string method and recurse without end.
    std::string dumpAfter(const std::string& steps, const std::string& save)
    {
        return ScriptFixture::dumpAfter(steps, "--dump --session --save " + path(save));
    }
};

TEST_F(TextStyleVerbs, StyledTextUndoesToTheVeryFile)
{
    // The reference is the book as the driver itself saves it, not book.xml, so a difference made
    // by loading and saving alone cannot be taken for something undo left behind.
    dumpAfter("", "before.xml");
    const std::string sized = dumpAfter("select-text 0 5 30\ntext.size 13\n", "sized.xml");
    // The dump gives sizes in millimetres: 13 pt is 13 / 72 * 25.4 = 4.586 mm.
    EXPECT_NE(sized.find("text summary font DejaVuSans size 4.586 "), std::string::npos) << sized;
    // The selection is half-open and cuts the run at 5: items 0 to 4 keep style 0, items 5 to 29
    // get another.
    EXPECT_NE(sized.find("runs [0,5) style 0 custom 0 [5,30) style "), std::string::npos);

    // Nothing is selected here: a paragraph verb takes the paragraph around the caret, at index
    // 900 of flow 0.
    const std::string aligned = dumpAfter("caret 0 900\npara.align centre\n", "aligned.xml");
    EXPECT_NE(aligned.find("justification 2 "), std::string::npos) << aligned;

    const std::string larger = dumpAfter("select-text 0 5 30\ntext.size 12\ntext.size+\n", "larger.xml");
    EXPECT_NE(larger.find("text summary font DejaVuSans size 4.586 "), std::string::npos) << "12 pt, then 13 pt";

    // Bold shows as a change to the bold font; the size stays at 10 pt, which is 10 / 72 * 25.4 =
    // 3.528 mm.
    const std::string bold = dumpAfter("select-text 0 5 30\nbold on\n", "bold.xml");
    EXPECT_NE(bold.find("text summary font DejaVuSans-Bold size 3.528 "), std::string::npos) << bold;

    // Size, bold and italic pile up on the same characters and two paragraphs are aligned, so
    // undo-all has to go back through several styles in between.
    dumpAfter("select-text 0 5 30\ntext.size 13\ntext.size+\nbold on\nitalic on\nbold off\npara.align right\n"
              "caret 0 900\npara.align force\nundo-all\n",
              "undone.xml");
    EXPECT_EQ(file("undone.xml"), file("before.xml"));

    const std::string serif = dumpAfter("select-text 0 5 30\nfont DejaVu Serif\n", "serif.xml");
    EXPECT_NE(serif.find("text summary font DejaVuSerif size 3.528 "), std::string::npos) << serif;
    const std::string led = dumpAfter("caret 0 900\npara.leading 15\n", "led.xml");
    EXPECT_NE(file("led.xml").find("line_spacing=\"150\""), std::string::npos) << "15 pt kept in tenths";
    // Two searches that stop at the same place mean the first run printed for [861,862) has style
    // 1. The caret at 900 lies between the one-item runs at 861 and 1709: the first must stay as
    // it was, the second must have left style 1.
    EXPECT_EQ(led.find("[861,862) style 1 "), led.find("[861,862) style ")) << "the paragraph before keeps its style";
    EXPECT_EQ(led.find("[1709,1710) style 1 "), std::string::npos) << "the caret's paragraph changes";
    dumpAfter("select-text 0 5 30\nfont DejaVuSerif\ncaret 0 900\npara.leading 15\nundo-all\n", "undone2.xml");
    EXPECT_EQ(file("undone2.xml"), file("before.xml"));

    struct Refused {
        const char* steps;
        const char* message;
    };
    // Leadings are kept in tenths: 3276.7 is 32767, the largest signed 16-bit number, and 3276.8
    // would be one more.
    const Refused refused[] = {
        {"select-text 0 5 30\nfont Nowhere Sans\n", "font: no installed font is named \"Nowhere Sans\""},
        {"caret 0 5\npara.leading 3276.8\n", "para.leading: a leading runs from 0.1 to 3276.7 points"},
        {"caret 0 5\npara.leading 0\n", "para.leading: a leading runs from 0.1 to 3276.7 points"},
        {"caret 0 5\nfont DejaVu Serif\n", "font: no characters are selected"},
    };
    for (const Refused& r : refused) {
        // The temporary stream closes at the end of the statement, so the steps are on disk before
        // run reads them.
        std::ofstream(path("steps.txt")) << r.steps;
        EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt")), 1) << r.steps;
        EXPECT_NE(err().find(r.message), std::string::npos) << err();
    }

    std::ofstream(path("steps.txt")) << "caret 0 3\ntext.size 12\n";
    EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt")), 1) << "a caret has no characters to size";
}

} // namespace

namespace {

// Uses the table twice: row by row, to find each attribute in the saved file, then with all rows
// in one script, to have undo-all take back the whole pile.
TEST_F(TextStyleVerbs, EachAttributeVerbStoresItsValueAndUndoesToTheVeryFile)
{
    dumpAfter("", "before.xml");
    struct Case {
        const char* steps;
        // The text looked for in the saved XML, which also pins the unit: text.width 70 is a
        // percentage, stored as the factor 0.700000.
        const char* stored;
    };
    // Characters 5 to 30 of the book's first paragraph, or that paragraph.
    const Case cases[] = {
        {"select-text 0 5 30\nunderline on\n", "underline=\"true\""},
        {"select-text 0 5 30\nstrikethrough on\n", "strikethrough=\"true\""},
        {"select-text 0 5 30\noutline on\n", "outline=\"true\""},
        {"select-text 0 5 30\ntext.shadow on\n", "has_shadow=\"true\""},
        {"select-text 0 5 30\ntracking 25\n", "tracking=\"25.000000\""},
        {"select-text 0 5 30\ntext.width 70\n", "width_stretch=\"0.700000\""},
        {"select-text 0 5 30\ntext.height 150\n", "height_stretch=\"1.500000\""},
        {"select-text 0 5 30\nscript super\n", "sub_super_script=\"super_script\""},
        {"select-text 0 5 30\nscript sub\n", "sub_super_script=\"sub_script\""},
        {"caret 0 5\npara.hyphenate on\n", "hyphenate=\"true\""},
        {"caret 0 5\npara.tab 17\n", "tab_stop=\"17.000000\""},
        {"caret 0 5\npara.indent first 6\n", "first_indent=\"6.000000\""},
        {"caret 0 5\npara.indent left 3\n", "left_indent=\"3.000000\""},
        {"caret 0 5\npara.indent right 4\n", "right_indent=\"4.000000\""},
        {"caret 0 5\npara.space before 4\n", "padding_before=\"4.000000\""},
        {"caret 0 5\npara.space after 2.5\n", "padding_after=\"2.500000\""},
    };
    std::string all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        // Without this check a book that already held the value would let the row pass even if its
        // verb did nothing.
        EXPECT_EQ(file("before.xml").find(c.stored), std::string::npos) << "the book has it already";
        dumpAfter(c.steps, "styled.xml");
        EXPECT_NE(file("styled.xml").find(c.stored), std::string::npos);
        all += c.steps;
    }
    // The rows now build on one another, script sub replacing script super for instance, and a
    // single undo-all has to unwind them all.
    dumpAfter(all + "undo-all\n", "undone.xml");
    EXPECT_EQ(file("undone.xml"), file("before.xml"));
    // "script none" takes a superscript back to the plain text's style.
    dumpAfter("select-text 0 5 30\nscript super\nscript none\n", "plain.xml");
    EXPECT_EQ(file("plain.xml").find("sub_super_script=\"super_script\""), std::string::npos);

    std::ofstream(path("steps.txt")) << "caret 0 3\nunderline on\n";
    EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt")), 1) << "a caret has no characters";
    std::ofstream(path("steps.txt")) << "caret 0 3\npara.indent middle 3\n";
    EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt")), 1) << "no such indent";
}

} // namespace
