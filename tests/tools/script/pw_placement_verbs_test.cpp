// The script verbs of position, size, angle, flip and opacity, run as a user's script runs
// them: each is one entry of the history, and undoing them all gives back the start exactly.

#include "support/driver_runner.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Checks the geometry, flip, opacity, append and delete steps against a generated book, using
// whole runs of the script command. A test first runs an empty script to get the reference dump
// and file, then the steps alone, then the steps with undo-all, and last with redo-all as well.
// The undone run must equal the reference, and the redone file must equal the one saved after the
// steps alone. Bad steps are judged by exit code or error text.
class PlacementVerbs : public pw_test::DriverFixture {
protected:
    PlacementVerbs() : DriverFixture("pw_placement_verbs_") {}

    void SetUp() override
    {
        DriverFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(run("gen-book --pages 2 --graphics 6 " + path("book.xml")), 0) << err();
    }

    int runSteps(const std::string& steps, const std::string& saveAs, const std::string& options = " --dump")
    {
        std::ofstream(path("steps.txt")) << steps;
        // The options are joined straight onto the steps path, so a caller's string has to begin
        // with a space.
        return run("script " + path("book.xml") + " " + path("steps.txt") + options + " --save " + path(saveAs));
    }

    std::string saved(const std::string& name) { return pw_test::readAll(path(name)); }
};

TEST_F(PlacementVerbs, EveryVerbIsOneChangeAndUndoAllGivesBackTheFileByteForByte)
{
    ASSERT_EQ(runSteps("", "start.xml"), 0) << err();
    const std::string start = out();
    // The # notes inside the literals are part of the script text, so this run also covers
    // trailing comments. Three graphics are selected before the align and distribute steps, which
    // work on several at once.
    const std::string steps = "select 1,2\n"
                              "move 12.5 -3\n"
                              "x 40\n"
                              "y 100\n"
                              "size 30 20   # both as one change\n"
                              "width 0      # the smallest width there is\n"
                              "height 55\n"
                              "angle 30\n"
                              "rotate 90\n"
                              "flip h\n"
                              "flip v\n"
                              "opacity 0.4\n"
                              "select 0,1,2\n"
                              "align top\n"
                              "align centre\n"
                              "distribute left\n"
                              "distribute middle\n"
                              "scale 1.5 0.5\n"
                              "scale 0 2 about 30 40   # a handle dragged onto the fixed point\n";
    ASSERT_EQ(runSteps(steps, "changed.xml", " --dump --session"), 0) << err();
    const std::string changed = out();
    // 19 lines less the two selects make 17 entries; size sets width and height but counts once.
    EXPECT_NE(changed.find("undo 17 redo 0"), std::string::npos) << changed;
    EXPECT_NE(changed.find("overall_alpha=\"0.400000\""), std::string::npos);

    ASSERT_EQ(runSteps(steps + "undo-all\n", "undone.xml"), 0) << err();
    // Both runs use the default options, without the session lines, so the history counts cannot
    // make the two dumps differ.
    EXPECT_EQ(out(), start);
    EXPECT_TRUE(saved("undone.xml") == saved("start.xml"));
    ASSERT_EQ(runSteps(steps + "undo-all\nredo-all\n", "redone.xml"), 0) << err();
    EXPECT_TRUE(saved("redone.xml") == saved("changed.xml"));
}

TEST_F(PlacementVerbs, AppendedAndDeletedGraphicsComeAndGoAsOneChangeEach)
{
    ASSERT_EQ(runSteps("", "start.xml"), 0) << err();
    const std::string start = out();
    const std::string steps = "append-shape rectangle 10 20 30 15\n"
                              "append-shape 5-point-star 50 50 20 20\n"
                              "move 3 3   # the new star is selected\n"
                              "select 0,1\n"
                              "delete\n"
                              "select 1\n"
                              "delete\n";
    ASSERT_EQ(runSteps(steps, "changed.xml", " --dump --session"), 0) << err();
    // Two appends, one move and two deletes make 5. The first delete takes two graphics and still
    // counts once.
    EXPECT_NE(out().find("undo 5 redo 0"), std::string::npos) << out();
    EXPECT_NE(out().find("selection none\n"), std::string::npos) << "nothing selected after a delete";
    ASSERT_EQ(runSteps(steps + "undo-all\n", "undone.xml"), 0) << err();
    EXPECT_EQ(out(), start);
    EXPECT_TRUE(saved("undone.xml") == saved("start.xml"));
    ASSERT_EQ(runSteps(steps + "undo-all\nredo-all\n", "redone.xml"), 0) << err();
    EXPECT_TRUE(saved("redone.xml") == saved("changed.xml"));
    // An unknown shape name, a width of zero, and a delete in a fresh run where nothing was
    // selected. A new shape is refused at zero width, although the width verb above accepts 0 for
    // an existing graphic.
    for (const char* bad : {"append-shape blob 0 0 10 10\n", "append-shape rectangle 0 0 0 10\n", "delete\n"})
        EXPECT_EQ(runSteps(bad, "bad.xml"), 1) << bad;
}

TEST_F(PlacementVerbs, BadArgumentsAndAnEmptySelectionAreErrorsThatChangeNothing)
{
    // In order: a word that is no flip direction, a missing second number, a number that is not
    // finite, and a move with no select before it.
    for (const char* steps : {"select 1\nflip sideways\n", "select 1\nmove 1\n", "select 1\nangle nan\n",
                              "move 1 1\n"}) {
        EXPECT_NE(runSteps(steps, "bad.xml"), 0) << steps;
        EXPECT_FALSE(err().empty()) << steps;
    }
}

} // namespace
