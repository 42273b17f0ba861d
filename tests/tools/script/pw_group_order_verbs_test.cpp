// The arrange verbs, run as a user's script runs them: graphics group, ungroup and change
// places, and undo-all gives back the dump the document started from.

#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class GroupOrderVerbs : public pw_test::ScriptFixture {
protected:
    GroupOrderVerbs() : ScriptFixture("pw_group_order_verbs_", "gen-book --pages 3 --graphics 4", "book.xml") {}
};

TEST_F(GroupOrderVerbs, ArrangedGraphicsUndoToTheStartingDump)
{
    const std::string before = dumpAfter("");
    const std::string grouped = dumpAfter("select 0,2\ngroup\n");
    EXPECT_NE(grouped.find("  layer 0 graphic 1: group bounds 20.000 0.000 170.000 277.000 angle 0.000 members 2\n"),
              std::string::npos)
        << grouped;
    EXPECT_NE(grouped.find("selection 1\n"), std::string::npos) << "the group is selected";

    const std::string front = dumpAfter("select 0\nfront\n");
    EXPECT_NE(front.find("body spread 0\n  layer 0 graphic 0: graphic bounds 20.000 0.000 30.000 20.000"),
              std::string::npos)
        << "the frame went above the rectangle";

    const std::string steps = "select 0,2\ngroup\nselect 0\nfront\nbackward\nselect 1\nungroup\nselect 0\nforward\n"
                              "back\n";
    const std::string arranged = dumpAfter(steps);
    EXPECT_NE(documentPart(arranged), documentPart(before));
    EXPECT_EQ(documentPart(dumpAfter(steps + "undo-all\n")), documentPart(before));
    EXPECT_EQ(documentPart(dumpAfter(steps + "undo-all\nredo-all\n")), documentPart(arranged));

    for (const char* refused : {"select 0\ngroup\n", "select 0\nungroup\n", "front\n"}) {
        std::ofstream(path("steps.txt")) << refused;
        EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt")), 1) << refused;
    }
}

TEST_F(GroupOrderVerbs, UndoAllBesideAFarAwayGraphicGivesBackTheFileByteForByte)
{
    // The document has a rectangle off the page's bottom edge and one a hair left of zero.
    std::ofstream(path("steps.txt")) << "select 1\nmove -20.0000001 240.123\nselect 2\nmove 0 180.5\n";
    ASSERT_EQ(run("script " + path("book.xml") + " " + path("steps.txt") + " --save " + path("start.xml")), 0) << err();
    const std::string start = file("start.xml");
    EXPECT_EQ(start.find("\"-0.000000\""), std::string::npos) << "a value that rounds to zero is written as zero";
    const auto saved = [this](const std::string& steps, const std::string& name) {
        std::ofstream(path("steps.txt")) << steps;
        EXPECT_EQ(run("script " + path("start.xml") + " " + path("steps.txt") + " --save " + path(name)), 0)
            << steps << err();
        return file(name);
    };
    // A graphic sent 1e20 mm away, grouped with the others, cut and put back: in a group that
    // reaches so far the others' own places round away, and undo must not need them.
    const std::string steps = "select 0\nmove 0 -1e20\nselect 0,1,2\ngroup\nundo\nselect 0\ncut\nselect 0,1\n"
                              "undo\nselect 0,1,2\ngroup\nselect 0\nmove 3.3 0.7\n";
    const std::string changed = saved(steps, "changed.xml");
    EXPECT_NE(changed, start);
    EXPECT_TRUE(saved(steps + "undo-all\n", "undone.xml") == start) << "undo-all gives back the file";
    EXPECT_TRUE(saved(steps + "undo-all\nredo-all\n", "redone.xml") == changed) << "redo-all gives the changes back";
}

TEST_F(GroupOrderVerbs, RefusalsSayWhy)
{
    const struct {
        const char* steps;
        const char* reason;
    } cases[] = {
        {"select 0\ngroup\n", "fewer than two graphics are selected"},
        {"group\n", "no graphic is selected"},
        {"select 0,1\nungroup\n", "no group is selected"},
        {"select 1\ncolumns 2 5\n", "the selected frame has no flow"},
        {"select 0,1\ncolumns 2 5\n", "more than one graphic is selected"},
    };
    for (const auto& c : cases) {
        std::ofstream(path("steps.txt")) << c.steps;
        EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt")), 1) << c.steps;
        EXPECT_NE(err().find(c.reason), std::string::npos) << c.steps << err();
    }
}

} // namespace
