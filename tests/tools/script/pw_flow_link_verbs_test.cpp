// The flow link verbs, run as a user's script runs them: frames join and leave flows, empty
// stories joined add no paragraph, and undo-all gives back the very file and dump the document
// started from.

#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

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

/// Three text frames drawn with the text box tool before any text is typed, each with its own
/// empty story, as a designer draws the frames of a layout before linking them.
class EmptyStoryLinkVerbs : public pw_test::ScriptFixture {
protected:
    EmptyStoryLinkVerbs() : ScriptFixture("pw_empty_story_link_verbs_", "new --pages 1", "blank.xml") {}

    void SetUp() override
    {
        ScriptFixture::SetUp();
        if (IsSkipped())
            return;
        std::string steps;
        for (const auto& [x, y] : {std::pair{20, 20}, std::pair{20, 100}, std::pair{100, 100}}) {
            const std::string from = std::to_string(x) + " " + std::to_string(y);
            const std::string to = std::to_string(x + 60) + " " + std::to_string(y + 40);
            // The window takes the first four drags after the press as jitter.
            steps += "tool 16\npress " + from + "\n";
            for (int jitter = 0; jitter < 4; ++jitter)
                steps += "drag " + from + "\n";
            steps += "drag " + to + "\nrelease " + to + "\n";
        }
        const std::string drawn = ScriptFixture::dumpAfter(steps, "--dump --save " + path("frames.xml"));
        ASSERT_NE(drawn.find("body flow 2 \"\u00B6\""), std::string::npos) << drawn;
    }

    std::string dumpAfter(const std::string& steps)
    {
        std::ofstream(path("steps.txt")) << steps;
        EXPECT_EQ(run("script " + path("frames.xml") + " " + path("steps.txt") + " --dump"), 0) << steps << err();
        return out();
    }

    /// The laid-out lines of every flow once the steps have run.
    std::string linesAfter(const std::string& steps)
    {
        std::ofstream(path("steps.txt")) << steps;
        EXPECT_EQ(run("script " + path("frames.xml") + " " + path("steps.txt") + " --save " + path("after.xml")), 0)
            << steps << err();
        EXPECT_EQ(run("layout-dump " + path("after.xml")), 0) << err();
        return out();
    }

    /// The flow the text frame of the graphic shows, as the dump names it ("none" for none).
    static std::string frameFlow(const std::string& dump, int graphic)
    {
        const std::size_t line = dump.find("layer 0 graphic " + std::to_string(graphic) + ": ");
        const std::size_t flow = dump.find(" frame flow ", line);
        if (line == std::string::npos || flow == std::string::npos || flow > dump.find('\n', line))
            return "?";
        const std::size_t from = flow + std::string(" frame flow ").size();
        return dump.substr(from, dump.find(' ', from) - from);
    }
};

TEST_F(EmptyStoryLinkVerbs, LinkedEmptyStoriesMakeOneParagraphAndUndoAllGivesBackTheFrames)
{
    // The three frames, each with its empty story, linked first to second to third: one story of
    // one paragraph mark, which all three show.
    const std::string links = "link 0 1\nlink 1 2\n";
    const std::string linked = dumpAfter(links);
    for (int graphic = 0; graphic < 3; ++graphic)
        EXPECT_EQ(frameFlow(linked, graphic), "0") << "graphic " << graphic << "\n" << linked;
    EXPECT_NE(linked.find("body flow 0 \"\u00B6\"\n"), std::string::npos) << linked;

    // Typed at the start of that story: the text and the one mark, in the first frame of the chain.
    const std::string steps = links + "caret 0 0\ntype abc\n";
    const std::string typed = dumpAfter(steps);
    EXPECT_NE(typed.find("body flow 0 \"abc\u00B6\"\n"), std::string::npos) << typed;
    const std::string lines = linesAfter(steps);
    EXPECT_NE(lines.find("body flow 0: 3 containers, 1 lines, no overflow\n  container 0 page 1 line 0 "),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find(": \"abc\"\n"), std::string::npos) << lines;
    EXPECT_EQ(dumpAfter(steps + "undo-all\n"), dumpAfter(""));
}

} // namespace
