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
    // A graphic sent 1e20 mm away, then grouped with others, cut and put back: in a group that
    // reaches so far the others' own places round away, and undo must not need them. A graphic
    // nudged to a hair left of zero is written as zero, never "-0.000000".
    dumpAfter("", "--save " + path("start.xml"));
    const std::string steps = "select 1\nmove -20.0000001 0\nselect 2\nmove 0 -1e20\nselect 0,1,2\ngroup\nundo\n"
                              "select 2\ncut\nselect 0,1\nundo\nselect 0,1,2\ngroup\nselect 0\nmove 3.3 0.7\n";
    dumpAfter(steps, "--save " + path("changed.xml"));
    const std::string changed = file("changed.xml");
    EXPECT_NE(changed, file("start.xml"));
    EXPECT_EQ(changed.find("\"-0.000000\""), std::string::npos);
    dumpAfter(steps + "undo-all\n", "--save " + path("undone.xml"));
    EXPECT_TRUE(file("undone.xml") == file("start.xml")) << "undo-all gives back the file";
    dumpAfter(steps + "undo-all\nredo-all\n", "--save " + path("redone.xml"));
    EXPECT_TRUE(file("redone.xml") == changed) << "redo-all gives back the changed file";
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
