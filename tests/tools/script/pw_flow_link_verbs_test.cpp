// The flow link verbs, run as a user's script runs them: frames join and leave flows, and
// undo-all gives back the very file and dump the document started from.

#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class FlowLinkVerbs : public pw_test::ScriptFixture {
protected:
    FlowLinkVerbs() : ScriptFixture("pw_flow_link_verbs_", "gen-book --pages 3 --graphics 4", "book.xml") {}

    std::string dumpAfter(const std::string& steps, const std::string& save)
    {
        return ScriptFixture::dumpAfter(steps, "--dump --save " + path(save));
    }
};

TEST_F(FlowLinkVerbs, LinkedAndUnlinkedFramesUndoToTheVeryFile)
{
    const std::string before = dumpAfter("", "before.xml");
    const std::string linked = dumpAfter("link 1 2\n", "linked.xml");
    EXPECT_NE(linked.find("layer 0 graphic 1: graphic bounds 20.000 0.000 30.000 20.000 angle 0.000 frame flow 1 "),
              std::string::npos)
        << linked;
    EXPECT_NE(linked.find("layer 0 graphic 2: graphic bounds 54.000 0.000 30.000 20.000 angle 0.000 frame flow 1 "),
              std::string::npos);

    const std::string steps = "link 1 2\nspread 1\nlink 0 1\nunlink 0\nspread 0\nlink 2 0\n";
    const std::string changed = dumpAfter(steps, "changed.xml");
    EXPECT_NE(changed, before);
    EXPECT_EQ(dumpAfter(steps + "undo-all\n", "undone.xml"), before);
    EXPECT_EQ(file("undone.xml"), file("before.xml")) << "the saved file is byte for byte the same";
    EXPECT_EQ(dumpAfter(steps + "undo-all\nredo-all\n", "redone.xml"), changed);

    // Linking a frame to the one that follows it already is refused as changing nothing.
    EXPECT_EQ(dumpAfter("link 1 2\nlink 1 2\n", "twice.xml"), linked);
}

} // namespace
