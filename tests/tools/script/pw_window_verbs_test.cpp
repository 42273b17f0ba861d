// The driver's document-window steps: the view moved and zoomed, pages shown, the pointer and
// the keyboard reaching the window, and steps it cannot carry out refused with their reason.

#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Sends window steps to the driver on a three-page book and reads the outcome from the session
// dump. The helpers split that dump in two: the line with zoom, page and view, and the document
// part ahead of the current spread. A test can so check that the window moved while the document
// stayed the same, or the reverse. Steps to be refused use runSteps for its exit status; the
// others use dumpAfter, which requires status 0.
class DriverWindowVerbs : public pw_test::ScriptFixture {
protected:
    DriverWindowVerbs() : ScriptFixture("pw_driver_window_", "gen-book --pages 3 --graphics 4", "book.xml") {}

    int runSteps(const std::string& steps)
    {
        std::ofstream(path("steps.txt")) << steps;
        return run("script " + path("book.xml") + " " + path("steps.txt") + " --dump --session");
    }
    /// The dump after the steps; fails the test when the script does not run.
    std::string dumpAfter(const std::string& steps)
    {
        EXPECT_EQ(runSteps(steps), 0) << steps << err();
        return out();
    }
    /// The "zoom ... page ... view ..." line of the session dump.
    static std::string windowLine(const std::string& dump)
    {
        // The leading newline ties the match to the start of a line; at + 1 then leaves it out of
        // the result.
        const std::size_t at = dump.find("\nzoom ");
        return at == std::string::npos ? std::string() : dump.substr(at + 1, dump.find('\n', at + 1) - at - 1);
    }
    // What follows "current spread " is window state, which undo does not put back, so it is cut
    // off before two documents are compared.
    static std::string documentPart(const std::string& dump) { return dump.substr(0, dump.find("current spread ")); }
};

TEST_F(DriverWindowVerbs, ZoomScrollAndPagesMoveTheWindowAndTheCurrentSpread)
{
    // The window opens with the first page fitted.
    const std::string start = windowLine(dumpAfter(""));
    EXPECT_EQ(start.rfind("zoom ", 0), 0u) << start;
    EXPECT_NE(start.find(" page 0 view "), std::string::npos) << start;

    const std::string zoomed = dumpAfter("zoom 250\n");
    EXPECT_EQ(windowLine(zoomed).rfind("zoom 250.000 page 0 ", 0), 0u) << zoomed;

    // Zoom and page stay the same here, so a differing line can come only from the view's
    // position.
    const std::string scrolled = windowLine(dumpAfter("zoom 250\nscroll 10 -20\n"));
    EXPECT_EQ(scrolled.rfind("zoom 250.000 page 0 ", 0), 0u) << scrolled;
    EXPECT_NE(scrolled, windowLine(zoomed)) << "scrolling moves the visible area";

    // Pages count from 0, so this is the last of the three.
    const std::string paged = dumpAfter("goto-page 2\n");
    const std::string pagedLine = windowLine(paged);
    EXPECT_EQ(pagedLine.substr(pagedLine.find(" page ")).rfind(" page 2 view ", 0), 0u) << paged;
    // Compared from " view " onwards, because the page number alone would already make the lines
    // differ.
    EXPECT_NE(pagedLine.substr(pagedLine.find(" view ")), start.substr(start.find(" view ")))
        << "the page is brought into view";
    EXPECT_NE(paged.find("current spread 2\n"), std::string::npos) << "one page a spread in the book:\n" << paged;
}

TEST_F(DriverWindowVerbs, PointerAndKeyStepsLeaveADocumentThatUndoAllRestores)
{
    const std::string before = dumpAfter("");
    const std::string after = dumpAfter("zoom 200\n"
                                        "goto-page 1\n"
                                        "press 20 30\n"
                                        "drag 25 35\n"
                                        "drag 40 50 shift\n"
                                        "drag 2000 50 shift+option   # beyond the view: one scroll step\n"
                                        "release 40 50\n"
                                        "click 300 200 @view 2\n"
                                        "key a\n"
                                        "key left shift\n"
                                        "undo-all\n");
    EXPECT_EQ(documentPart(after), documentPart(before));
    // The drag moved what it was pressed on: undone, it waits to be redone.
    EXPECT_NE(after.find("undo 0 redo "), std::string::npos) << after;
    // undo-all takes back the document's changes but leaves the zoom and page set by the first two
    // steps.
    EXPECT_EQ(windowLine(after).rfind("zoom 200.000 page 1 ", 0), 0u) << after;
}

// Compares three runs with the same press and release. After four small drags, a fifth either
// stays in the view or leaves it; in the third run the far drag comes first and has to be
// swallowed, so that view must equal the one that never scrolled.
TEST_F(DriverWindowVerbs, ADragBeyondTheViewScrollsItOnceTheJitterDragsAreSwallowed)
{
    const std::string press = "zoom 400\npress 960 540 @view\n";
    const std::string jitter = "drag 961 540 @view\ndrag 962 540 @view\ndrag 963 540 @view\ndrag 964 540 @view\n";
    const std::string still = windowLine(dumpAfter(press + jitter + "drag 965 540 @view\nrelease 965 540 @view\n"));
    const std::string right = windowLine(dumpAfter(press + jitter + "drag 2100 540 @view\nrelease 965 540 @view\n"));
    const std::string swallowed = windowLine(dumpAfter(press + "drag 2100 540 @view\nrelease 965 540 @view\n"));
    // Skips the six characters of " view "; stod stops at the space after the first number, the
    // view's x.
    const auto viewX = [](const std::string& line) { return std::stod(line.substr(line.find(" view ") + 6)); };
    EXPECT_GT(viewX(right), viewX(still)) << still << "\n" << right;
    EXPECT_EQ(swallowed, still) << "the first drags after a press are taken as jitter";
}

TEST_F(DriverWindowVerbs, StepsTheWindowCannotTakeAreRefusedWithTheirReason)
{
    // Several rows lie just past a limit: page 3 of pages 0 to 2, zoom 0 below 1, and 4 clicks
    // where 3 is the most.
    const struct {
        const char* steps;
        const char* reason;
    } cases[] = {
        {"tool 9999\n", "no tool 9999 is registered"},
        {"press 1 2 hyper\n", "no modifier \"hyper\""},
        {"press 1\n", "wants X Y"},
        {"drag 1 x\n", "\"x\" is not a number"},
        {"zoom 0\n", "\"0\" is not a whole number from 1 to 10000"},
        {"goto-page 3\n", "\"3\" is not a whole number from 0 to 2"},
        {"key F13\n", "neither one printable character nor a key name"},
        {"click 1 2 4\n", "from 1 to 3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runSteps(c.steps), 1) << c.steps;
        // The reason is checked as well as the status, since a step refused on other grounds would
        // also give 1.
        EXPECT_NE(err().find(c.reason), std::string::npos) << c.steps << err();
    }
}

} // namespace
