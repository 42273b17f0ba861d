// The driver's script runner, run as a user's script runs it: steps on a document, the
// canonical dump, and the undo exactness check that command scripts rely on.

#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each test writes its steps to steps.txt, runs the driver on a generated book and compares the
// text it printed. Scripts that must succeed go through dumpAfter, which hands back the output as
// one string, so that two states of the document can be compared whole. Scripts that must stop
// call run directly, because they expect status 1 and look for the reason in err(). Both out() and
// err() are read right after the run they belong to, before another run takes place.
class DriverScript : public pw_test::ScriptFixture {
protected:
    // The messages and indices expected below depend on these arguments: the book has spreads 0 to
    // 2, and spread 0 has graphics 0 to 2.
    DriverScript() : ScriptFixture("pw_driver_script_", "gen-book --pages 3 --graphics 4", "book.xml") {}

    /// The dump of the document and the session after the steps; fails the test when the
    /// script does not run.
    std::string dumpAfter(const std::string& steps, const std::string& document = "book.xml")
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the driver reads the file.
        std::ofstream(path("steps.txt")) << steps;
        EXPECT_EQ(run("script " + path(document) + " " + path("steps.txt") + " --dump --session"), 0)
            << steps << err();
        return out();
    }
};

TEST_F(DriverScript, TheDumpIsStableAndAfterUndoAllEqualsTheDumpBeforeTheSteps)
{
    // The session is part of the dump, so the baseline needs the selection that the longer script
    // ends with, or the two texts could not be equal.
    const std::string before = dumpAfter("# the selection the steps start from\nselect 0,2\n");
    EXPECT_NE(before.find("selection 0 2\n"), std::string::npos) << before;
    EXPECT_NE(before.find("undo 0 redo 0\n"), std::string::npos);
    EXPECT_NE(before.find("body spread 2\n  layer 0 graphic 0: graphic bounds "), std::string::npos);
    EXPECT_NE(before.find("  layer 0 graphic 1: graphic bounds "), std::string::npos);
    EXPECT_NE(before.find("style <GraphicStyle "), std::string::npos);
    EXPECT_NE(before.find("body flow 0 \"General condition"), std::string::npos);
    // A printed pointer would differ from run to run and break the comparisons of whole dumps.
    EXPECT_EQ(before.find("0x"), std::string::npos) << "no addresses";

    // The last selection is out of order and names 2 twice, yet has to come out as "selection 0
    // 2". Selecting and changing spread make no history entries, so undo-all and redo-all find
    // nothing to do here and still succeed, where a plain undo would stop the script.
    const std::string steps = "select 0,2\n"
                              "spread 1   # another spread empties the selection\n"
                              "select 1\n"
                              "spread 0\n"
                              "select 2,0,2\n"
                              "undo-all\n"
                              "redo-all\n"
                              "undo-all\n";
    const std::string first = dumpAfter(steps);
    EXPECT_EQ(first, dumpAfter(steps)) << "two runs give the same text";
    EXPECT_EQ(first, before);
    // Without this, a dump that left the selection out would pass the equality checks above.
    EXPECT_NE(dumpAfter("select 1\n"), before) << "the dump shows the selection";
}

TEST_F(DriverScript, SelectsTextAndEveryGraphicAndDumpsWhatTheSelectionSummarises)
{
    // The ends are given backwards and come out in order, 10 to 50. Selecting text also drops the
    // graphic selected just before.
    const std::string range = dumpAfter("select 0\nselect-text 0 50 10\n");
    EXPECT_NE(range.find("selection none\ntext selection range flow 0 from 10 to 50 mode 1\n"
                         "text summary font DejaVuSans size 3.528 justification 0 mixed none overrides no\n"
                         "graphic summary none\n"),
              std::string::npos)
        << range;

    // A caret takes the place of the range, and its summary line ends after "mixed none", without
    // the overrides entry that a range has.
    const std::string caret = dumpAfter("select-text 0 10 50\ncaret 0 3\n");
    EXPECT_NE(caret.find("text selection caret flow 0 at 3\ntext summary font DejaVuSans size 3.528 justification 0 "
                         "mixed none\n"),
              std::string::npos)
        << caret;
    EXPECT_NE(dumpAfter("select-text 0 7 7\n").find("text selection caret flow 0 at 7\n"), std::string::npos)
        << "an empty range is a caret";

    const std::string all = dumpAfter("caret 0 3\nselect-all\n");
    EXPECT_NE(all.find("selection 0 1 2\ntext selection none\ntext summary none\ngraphic summary mixed "),
              std::string::npos)
        << all;
    // The summary names the attributes whose values differ among the selected graphics, so a
    // shared one must be absent, and a single graphic gives "mixed none".
    EXPECT_NE(all.find(" getStrokeWidth"), std::string::npos) << "the text frame and the rectangles differ";
    EXPECT_EQ(all.find(" getStrokeType"), std::string::npos) << "and share their stroke type";
    EXPECT_NE(dumpAfter("select 1\n").find("graphic summary mixed none\n"), std::string::npos);

    struct Case {
        const char* steps;
        const char* message;
    };
    const Case cases[] = {
        {"select-text 9 0 1\n", "select-text: no flow 9"},
        {"select-text 0 1\n", "select-text: wants 3 arguments, has 2"},
        {"select-text 0 0 99999999\n", "select-text: \"99999999\" is not a whole number from 0 to "},
        {"caret 0 -1\n", "caret: \"-1\" is not a whole number from 0 to "},
        {"select-all 1\n", "select-all: wants 0 arguments, has 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        std::ofstream(path("steps.txt")) << c.steps;
        EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt") + " --dump"), 1);
        EXPECT_NE(err().find(c.message), std::string::npos) << err();
    }
}

TEST_F(DriverScript, ASavedDocumentDumpsAsTheOneItWasSavedFrom)
{
    const std::string original = dumpAfter("spread 2\n");
    std::ofstream(path("steps.txt")) << "spread 2\nsave " << path("saved.xml") << "\n";
    // The save step and the --save option are both covered by one run; the dumps below need both
    // files, hence the assertion.
    ASSERT_EQ(run("script " + path("book.xml") + " " + path("steps.txt") + " --save " + path("end.xml")), 0) << err();
    EXPECT_TRUE(out().empty()) << "nothing is printed without --dump";
    EXPECT_EQ(dumpAfter("spread 2\n", "saved.xml"), original);
    EXPECT_EQ(dumpAfter("spread 2\n", "end.xml"), original);
}

TEST_F(DriverScript, AStepThatCannotBeCarriedOutStopsTheScriptAndNothingIsSaved)
{
    struct Case {
        const char* steps;
        const char* message;
    };
    const Case cases[] = {
        {"select 0\nselect 0,7\n", "steps.txt:2: select: no graphic 7 on spread 0 (it has 3)"},
        {"# nothing yet\n\nundo\n", "steps.txt:3: undo: nothing to undo"},
        {"spread 3\n", "steps.txt:1: spread: no spread 3 (the document has 3)"},
        {"spread -1\n", "steps.txt:1: spread: \"-1\" is not a whole number from 0 up"},
        {"select 0 2\n", "steps.txt:1: select: wants the indices as one list"},
        {"redo-all extra\n", "steps.txt:1: redo-all: wants 0 arguments, has 1"},
        {"spin 0 45\n", "steps.txt:1: no verb \"spin\" (known: align, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        std::ofstream(path("steps.txt")) << c.steps;
        EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt") + " --dump --save " + path("out.xml")), 1);
        EXPECT_NE(err().find(c.message), std::string::npos) << err();
        EXPECT_TRUE(out().empty()) << "no dump of a script that stopped";
        EXPECT_FALSE(exists("out.xml"));
    }
    // The unknown verb's message lists every verb once, in order, from every family.
    std::ofstream(path("steps.txt")) << "spin 0 45\n";
    EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt")), 1);
    const std::string message = err();
    const std::size_t open = message.find("(known: ");
    const std::size_t close = message.find(')', open);
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << message;
    std::vector<std::string> verbs;
    // The 8 is the length of "(known: ". For "(known: align, bold)" the bracket closes at 19, so
    // 19 - 0 - 8 = 11 characters are taken: "align, bold".
    std::istringstream list(message.substr(open + 8, close - open - 8));
    for (std::string verb; std::getline(list, verb, ',');)
        verbs.push_back(verb.substr(verb.front() == ' ' ? 1 : 0));
    EXPECT_TRUE(std::is_sorted(verbs.begin(), verbs.end()));
    // is_sorted lets equal neighbours pass, so repeats need their own check; in a sorted list they
    // stand side by side.
    EXPECT_EQ(std::adjacent_find(verbs.begin(), verbs.end()), verbs.end());
    for (const char* verb : {"align", "bold", "corner.radius", "delete-back", "fill.flat", "image.dpi", "link", "move",
                             "page.insert", "para.leading", "press", "redo-all", "select-text", "spread.move",
                             "stroke.width", "text.size+", "tool", "type", "undo-all", "vertex", "nudge", "copy", "paste", "do", "drag-text", "drop", "zoom"})
        EXPECT_NE(std::find(verbs.begin(), verbs.end(), verb), verbs.end()) << verb;
    EXPECT_EQ(run("script " + path("book.xml") + " " + path("missing.txt")), 1);
    EXPECT_NE(err().find("cannot read"), std::string::npos);
    // A missing argument ends with status 2, unlike the 1 of a script that cannot be read or
    // carried out.
    EXPECT_EQ(run("script " + path("book.xml")), 2) << "usage";
}

} // namespace
