// The selection tools driven through the document window's pointer steps: a press, the
// jitter drags the window swallows, real drags and the release move, rotate and reshape a
// graphic as one history entry each, and undo puts back exactly what was there.

#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

/// Four drags the window takes as the hand's jitter, at the press position.
std::string jitter(const std::string& at)
{
    std::string steps;
    // Four is the number of drags the window swallows after a press, so the next drag a test sends
    // is the first that counts. With fewer, a real drag would be lost as jitter.
    for (int i = 0; i < 4; ++i)
        steps += "drag " + at + "\n";
    return steps;
}

// Gives the pointer tests a blank document and helpers that pick single facts out of a dump. A
// test builds its scene again in each script, so a before, a changed and an undone dump come from
// separate runs with the same opening steps and can be compared line by line.
class DriverPointerVerbs : public pw_test::ScriptFixture {
protected:
    DriverPointerVerbs() : ScriptFixture("pw_driver_pointer_", "new", "doc.xml") {}
    /// The "graphic bounds X Y W H angle A" line of graphic i of the first layer.
    static std::string graphicLine(const std::string& dump, int i)
    {
        // The colon closes the key, so graphic 1 does not match the line of graphic 10.
        const std::string key = "layer 0 graphic " + std::to_string(i) + ": ";
        const std::size_t at = dump.find(key);
        // An absent graphic gives an empty string, which the duplicate test uses to show that the
        // copy has gone.
        return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
    }
    // Reads the number after a name, passing over skip values first: on "bounds 20.000 10.000",
    // skip 1 gives 10. A missing name gives NAN, and since comparisons with NAN are false, the
    // expectation fails instead of passing by chance.
    static double field(const std::string& line, const std::string& name, int skip = 0)
    {
        std::size_t at = line.find(name + " ");
        if (at == std::string::npos)
            return NAN;
        at += name.size() + 1;
        for (int i = 0; i < skip; ++i)
            at = line.find(' ', at) + 1;
        // stod stops at the first character that cannot belong to the number, so the rest of the
        // line does no harm.
        return std::stod(line.substr(at));
    }
    // Finds the graphic's own line first and takes the next shape line after it, so the outline
    // belongs to that graphic. Graphic i has to be in the dump: an empty line would match at
    // position 0 and give the first shape there is.
    static std::string shapeOf(const std::string& dump, int i)
    {
        const std::size_t at = dump.find(graphicLine(dump, i));
        const std::size_t shape = dump.find("    shape ", at);
        return dump.substr(shape, dump.find('\n', shape) - shape);
    }
    static int undoDepth(const std::string& dump)
    {
        // The leading line break ties the match to the start of a line; the 6 added below is the
        // length of this key.
        const std::size_t at = dump.find("\nundo ");
        return at == std::string::npos ? -1 : std::stoi(dump.substr(at + 6));
    }

    // The rectangle spans 10 to 50 both ways, so (30, 30) is its centre and (50, 50) a corner; the
    // presses in the tests rely on these two points.
    static constexpr const char* kRectangle = "append-shape rectangle 10 10 40 40\nselect\n";
};

TEST_F(DriverPointerVerbs, ADragMovesTheGraphicAsOneEntryThatUndoTakesBack)
{
    const std::string before = dumpAfter(kRectangle);
    const std::string moved = dumpAfter(std::string(kRectangle) + "tool 0\npress 30 30\n" + jitter("30 30") +
                                        "drag 35 30\ndrag 40 30\nrelease 40 30\n");
    // The pointer goes from x 30 to x 40, so the left edge goes from 10 to 20 while y and the size
    // stay.
    EXPECT_NE(graphicLine(moved, 0).find("bounds 20.000 10.000 40.000 40.000"), std::string::npos) << moved;
    EXPECT_EQ(undoDepth(moved), undoDepth(before) + 1) << moved;

    const std::string undone = dumpAfter(std::string(kRectangle) + "tool 0\npress 30 30\n" + jitter("30 30") +
                                         "drag 35 30\ndrag 40 30\nrelease 40 30\nundo\n");
    EXPECT_EQ(graphicLine(undone, 0), graphicLine(before, 0));
    const std::string redone = dumpAfter(std::string(kRectangle) + "tool 0\npress 30 30\n" + jitter("30 30") +
                                         "drag 35 30\ndrag 40 30\nrelease 40 30\nundo\nredo\n");
    EXPECT_EQ(graphicLine(redone, 0), graphicLine(moved, 0));
}

TEST_F(DriverPointerVerbs, ADragOntoTheNextSpreadTakesTheGraphicThereAndUndoBringsItBack)
{
    // Replaces the fixture's document with one of two pages, so that there is a second spread to
    // drag onto.
    ASSERT_EQ(run("new --pages 2 " + path("doc.xml")), 0) << err();
    const std::string before = dumpAfter(kRectangle);
    // Zoomed out so that both spreads are in view; the centre passes onto spread 1 on the way.
    const std::string steps = std::string(kRectangle) + "zoom 10\ntool 0\npress 30 30\n" + jitter("30 30") +
                              "drag 30 -100\ndrag 30 -250\ndrag 30 -300\nrelease 30 -300\n";
    const std::string moved = dumpAfter(steps);
    const std::size_t second = moved.find("body spread 1");
    ASSERT_NE(second, std::string::npos) << moved;
    EXPECT_NE(moved.find("layer 0 graphic 0", second), std::string::npos) << "the graphic is on spread 1:\n" << moved;
    // The first match in the whole dump is also the first after the heading of spread 1, so no
    // such line stands before it.
    EXPECT_EQ(moved.find("layer 0 graphic 0"), moved.find("layer 0 graphic 0", second)) << "and only there";
    EXPECT_EQ(undoDepth(moved), undoDepth(before) + 1);
    const std::string undone = dumpAfter(steps + "undo\n");
    EXPECT_LT(undone.find("layer 0 graphic 0"), undone.find("body spread 1")) << undone;
    EXPECT_EQ(graphicLine(undone, 0), graphicLine(before, 0));
    const std::string redone = dumpAfter(steps + "undo\nredo\n");
    EXPECT_EQ(graphicLine(redone, 0), graphicLine(moved, 0));
    EXPECT_GT(redone.find("layer 0 graphic 0"), redone.find("body spread 1")) << redone;
}

TEST_F(DriverPointerVerbs, ArrowKeysNudgeTheSelectionOneEntryAKey)
{
    const std::string before = dumpAfter(kRectangle);
    const std::string steps = std::string(kRectangle) + "tool 0\nclick 30 30\nkey right\nkey up\n";
    const std::string nudged = dumpAfter(steps);
    const std::string line = graphicLine(nudged, 0);
    // Both coordinates must grow, since y runs upwards here; the step length is left open.
    EXPECT_GT(field(line, "bounds"), 10.0) << line;
    EXPECT_GT(field(line, "bounds", 1), 10.0) << line;
    // Two keys, two entries: nudges are not merged, so the check below needs two undos.
    EXPECT_EQ(undoDepth(nudged), undoDepth(before) + 2);
    EXPECT_EQ(graphicLine(dumpAfter(steps + "undo\nundo\n"), 0), graphicLine(before, 0));
}

TEST_F(DriverPointerVerbs, ClicksAndDragsThatChangeNothingLeaveTheHistoryAlone)
{
    const std::string before = dumpAfter(kRectangle);
    // The three cases are a press with no drag, a release one unit away after nothing but jitter,
    // and a real drag that starts at (100, 150), outside the rectangle.
    const struct {
        const char* name;
        std::string steps;
    } cases[] = {
        {"a click selects", "press 30 30\nrelease 30 30\n"},
        {"only jitter drags", "press 30 30\n" + jitter("31 31") + "release 31 31\n"},
        {"a rectangle on empty canvas", "press 100 150\n" + jitter("100 150") + "drag 120 170\nrelease 120 170\n"},
    };
    for (const auto& c : cases) {
        const std::string after = dumpAfter(std::string(kRectangle) + "tool 0\n" + c.steps);
        EXPECT_EQ(undoDepth(after), undoDepth(before)) << c.name << "\n" << after;
        EXPECT_EQ(graphicLine(after, 0), graphicLine(before, 0)) << c.name;
    }
}

TEST_F(DriverPointerVerbs, OptionDragDuplicatesAndUndoRemovesTheCopy)
{
    const std::string steps = std::string(kRectangle) + "tool 0\npress 30 30 option\n" + jitter("30 30 option") +
                              "drag 50 30 option\nrelease 50 30 option\n";
    const std::string copied = dumpAfter(steps);
    // The original keeps its place as graphic 0, and the copy, graphic 1, is moved by 50 - 30 =
    // 20, from x 10 to x 30.
    EXPECT_NE(graphicLine(copied, 0).find("bounds 10.000 10.000"), std::string::npos) << copied;
    EXPECT_NE(graphicLine(copied, 1).find("bounds 30.000 10.000"), std::string::npos) << copied;
    const std::string undone = dumpAfter(steps + "undo\n");
    EXPECT_EQ(graphicLine(undone, 1), "") << undone;
    EXPECT_NE(graphicLine(undone, 0).find("bounds 10.000 10.000"), std::string::npos) << undone;
}

TEST_F(DriverPointerVerbs, ShiftRotationEndsOnAMultipleOfFiveDegreesInOneEntry)
{
    const std::string before = dumpAfter(kRectangle);
    // Corner handle (50, 50) dragged round the centre (30, 30) by an angle that is not a multiple of 5.
    const std::string steps = std::string(kRectangle) + "tool 3\nclick 30 30\npress 50 50 shift\n" +
                              jitter("50 50 shift") + "drag 45 54 shift\ndrag 40 58 shift\nrelease 40 58 shift\n";
    const std::string turned = dumpAfter(steps);
    const double angle = field(graphicLine(turned, 0), "angle") * 180.0 / M_PI;
    // Zero is a multiple of 5 too, so without this a graphic that never turned would pass the next
    // check.
    EXPECT_GT(angle, 1.0) << turned;
    // The dump gives the angle in radians to three decimals.
    EXPECT_NEAR(std::remainder(angle, 5.0), 0.0, 0.03) << angle;
    EXPECT_EQ(undoDepth(turned), undoDepth(before) + 1);
    const std::string undone = dumpAfter(steps + "undo\n");
    EXPECT_EQ(graphicLine(undone, 0), graphicLine(before, 0));
}

TEST_F(DriverPointerVerbs, ANodeDragUndoesToTheExactOutline)
{
    const std::string before = dumpAfter(kRectangle);
    const std::string steps = std::string(kRectangle) + "tool 6\nclick 30 30\npress 50 50\n" + jitter("50 50") +
                              "drag 55 52\ndrag 63.3 57.7\nrelease 63.3 57.7\n";
    const std::string reshaped = dumpAfter(steps);
    // The outline is compared as well as the bounds, because a node can move without the graphic
    // line telling the whole change.
    EXPECT_NE(shapeOf(reshaped, 0), shapeOf(before, 0)) << reshaped;
    EXPECT_EQ(undoDepth(reshaped), undoDepth(before) + 1);
    const std::string undone = dumpAfter(steps + "undo\n");
    EXPECT_EQ(shapeOf(undone, 0), shapeOf(before, 0));
    EXPECT_EQ(graphicLine(undone, 0), graphicLine(before, 0));
}

TEST_F(DriverPointerVerbs, ChoosingAnotherToolMidDragFilesWhatTheDragChanged)
{
    const std::string before = dumpAfter(kRectangle);
    // In each case the tool changes between the last drag and the release, so the edit has to be
    // filed by the tool change and the late release must not add a second entry.
    const struct {
        const char* name;
        std::string steps;
    } cases[] = {
        {"move", "tool 0\npress 30 30\n" + jitter("30 30") + "drag 40 30\ntool 6\nrelease 40 30\n"},
        {"resize", "tool 0\nclick 30 30\npress 50 50\n" + jitter("50 50") + "drag 60 60\ntool 6\nrelease 60 60\n"},
        {"rotate", "tool 3\nclick 30 30\npress 50 50\n" + jitter("50 50") + "drag 40 58\ntool 0\nrelease 40 58\n"},
        {"reshape", "tool 6\nclick 30 30\npress 50 50\n" + jitter("50 50") + "drag 60 55\ntool 0\nrelease 60 55\n"},
    };
    for (const auto& c : cases) {
        const std::string changed = dumpAfter(std::string(kRectangle) + c.steps);
        EXPECT_NE(graphicLine(changed, 0), graphicLine(before, 0)) << c.name << "\n" << changed;
        EXPECT_EQ(undoDepth(changed), undoDepth(before) + 1) << c.name << "\n" << changed;
        const std::string undone = dumpAfter(std::string(kRectangle) + c.steps + "undo\n");
        // Bounds and angle are on the graphic line and the outline is on the shape line, so both
        // are needed to show that all four kinds of drag were fully taken back.
        EXPECT_EQ(graphicLine(undone, 0), graphicLine(before, 0)) << c.name;
        EXPECT_EQ(shapeOf(undone, 0), shapeOf(before, 0)) << c.name;
    }
}

} // namespace
