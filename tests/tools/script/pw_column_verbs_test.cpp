// The column verb, run as a user's script runs it: the frame's columns change and undo-all
// gives back the starting dump; a frame without a flow is refused.

#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class ColumnVerbs : public pw_test::DriverFixture {
protected:
    ColumnVerbs() : DriverFixture("pw_column_verbs_") {}

    void SetUp() override
    {
        DriverFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(run("gen-book --pages 3 --graphics 4 " + path("book.xml")), 0) << err();
    }

    int runSteps(const std::string& steps, const std::string& save)
    {
        std::ofstream(path("steps.txt")) << steps;
        return run("script " + path("book.xml") + " " + path("steps.txt") + " --save " + path(save));
    }

    std::string file(const std::string& name)
    {
        std::ifstream in(path(name));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(ColumnVerbs, ColumnsChangeTheFrameAndUndoToTheVeryFile)
{
    ASSERT_EQ(runSteps("", "before.xml"), 0) << err();
    ASSERT_EQ(runSteps("select 0\ncolumns 3 6\n", "columns.xml"), 0) << err();
    EXPECT_NE(file("columns.xml").find("no_columns=\"3\" gutter=\"6.000000\""), std::string::npos);
    ASSERT_EQ(runSteps("select 0\ncolumns 3 6\nundo-all\n", "undone.xml"), 0) << err();
    EXPECT_EQ(file("undone.xml"), file("before.xml"));

    EXPECT_EQ(runSteps("select 1\ncolumns 2 5\n", "refused.xml"), 1) << "a rectangle without a flow has no columns";
}

} // namespace
