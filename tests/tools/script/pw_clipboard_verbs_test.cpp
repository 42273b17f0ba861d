// The clipboard verbs and the presentation commands by identifier, run as a user's script runs
// them: repeated pastes step away from the copy, cut text pastes back where the caret is, and
// the selection and caret commands change the session's selection.

#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class ClipboardVerbs : public pw_test::ScriptFixture {
protected:
    ClipboardVerbs() : ScriptFixture("pw_clipboard_verbs_", "gen-book --pages 3 --graphics 4", "book.xml") {}

    static std::string flowText(const std::string& dump)
    {
        const std::string marker = "body flow 0 \"";
        const std::size_t at = dump.find(marker);
        return at == std::string::npos ? std::string() : dump.substr(at + marker.size(), 26);
    }
};

TEST_F(ClipboardVerbs, ThreePastesLandOneTwoAndThreeStepsFromTheCopy)
{
    const std::string before = dumpAfter("select 0\n");
    ASSERT_NE(before.find("graphic 0: graphic bounds 20.000 20.000 170.000 257.000"), std::string::npos) << before;
    const std::string pasted = dumpAfter("select 0\ncopy\npaste\npaste\npaste\n");
    EXPECT_NE(pasted.find("graphic 3: graphic bounds 25.000 15.000 170.000 257.000"), std::string::npos) << pasted;
    EXPECT_NE(pasted.find("graphic 4: graphic bounds 30.000 10.000 170.000 257.000"), std::string::npos) << pasted;
    EXPECT_NE(pasted.find("graphic 5: graphic bounds 35.000 5.000 170.000 257.000"), std::string::npos) << pasted;
    EXPECT_NE(pasted.find("selection 5\n"), std::string::npos) << "the last copy is selected";
    EXPECT_NE(pasted.find("undo 3 redo 0\n"), std::string::npos);
    // Duplicating is a copy and a paste: one step from the graphic it copies.
    const std::string duplicated = dumpAfter("select 1\nduplicate\n");
    EXPECT_NE(duplicated.find("graphic 3: graphic bounds 25.000 -5.000 30.000 20.000"), std::string::npos)
        << duplicated;
}

TEST_F(ClipboardVerbs, CutCopyAndPasteWorkOnTheScriptsSpread)
{
    const std::string deleted = documentPart(dumpAfter("spread 1\nselect 0\ndelete\n"));
    ASSERT_NE(deleted, documentPart(dumpAfter(""))) << "spread 1 has a graphic 0";
    EXPECT_EQ(documentPart(dumpAfter("spread 1\nselect 0\ncut\n")), deleted);
    // Copied on spread 1 and pasted: the copy lands beside its original there, and spread 0
    // stays as it was.
    const auto spreadZero = [](const std::string& dump) {
        const std::size_t from = dump.find("body spread 0\n");
        return dump.substr(from, dump.find("body spread 1\n") - from);
    };
    const std::string original = dumpAfter("");
    for (const char* steps : {"spread 1\nselect 0\ncopy\npaste\n", "spread 1\nselect 0\nduplicate\n"}) {
        const std::string pasted = dumpAfter(steps);
        EXPECT_EQ(spreadZero(pasted), spreadZero(original)) << steps;
        const std::string spreadOne = pasted.substr(pasted.find("body spread 1\n"));
        EXPECT_NE(spreadOne.find("graphic 2: graphic bounds 25.000 15.000 170.000 257.000"), std::string::npos)
            << steps << pasted;
    }
}

TEST_F(ClipboardVerbs, CollapsedTextRangesStayRangesOfNoItems)
{
    // Select All in Flow Container and the extensions at the ends leave two ends that meet.
    EXPECT_NE(dumpAfter("select-text 0 2 8\ndo 5035\n").find("text selection range flow 0 from 2 to 2 mode 1\n"),
              std::string::npos);
    EXPECT_NE(dumpAfter("caret 0 0\ndo 5051\n").find("text selection range flow 0 from 0 to 0 mode 1\n"),
              std::string::npos);
    // A further extension starts from the anchor the empty range kept.
    EXPECT_NE(dumpAfter("select-text 0 2 8\ndo 5035\ndo 5050\n").find("text selection range flow 0 from 2 to 3 mode 1\n"),
              std::string::npos);
}

TEST_F(ClipboardVerbs, CutTextPastesBackAtTheCaretAsOneStepEach)
{
    const std::string moved = dumpAfter("select-text 0 0 8\ncut\ncaret 0 10\npaste\n");
    EXPECT_EQ(flowText(moved), "condition General after ha") << moved;
    EXPECT_NE(moved.find("text selection caret flow 0 at 18\n"), std::string::npos) << "the caret follows the paste";
    EXPECT_NE(moved.find("undo 2 redo 0\n"), std::string::npos);
    EXPECT_EQ(flowText(dumpAfter("select-text 0 0 8\ncut\ncaret 0 10\npaste\nundo-all\n")), "General condition after ha");
}

TEST_F(ClipboardVerbs, PresentationCommandsRunByIdentifier)
{
    // By name or by the number kept in older scripts, the same command.
    for (const char* word : {"caret 0 3\ndo 5030\n", "caret 0 3\ndo SelectWord\n"})
        EXPECT_NE(dumpAfter(word).find("text selection range flow 0 from 0 to 7 mode 2\n"), std::string::npos) << word;
    EXPECT_NE(dumpAfter("caret 0 3\ndo 5100\n").find("text selection caret flow 0 at 7\n"), std::string::npos);
    EXPECT_NE(dumpAfter("do 5002\ndo 5002\n").find("selection 1\n"), std::string::npos)
        << "Tab steps from the front-most graphic towards the back";
    for (const char* steps : {"do 5032\n", "do SelectUnassigned\n", "do selectword\n", "do\n", "do 4001 4002\n"}) {
        std::ofstream(path("steps.txt")) << steps;
        EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt") + " --dump"), 1) << steps;
    }
}

} // namespace
