// The typing and deleting verbs, run as a user's script runs them: the text changes where the
// caret is, and undo-all gives back the very dump the document started from.

#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class TextEditVerbs : public pw_test::ScriptFixture {
protected:
    TextEditVerbs() : ScriptFixture("pw_text_edit_verbs_", "gen-book --pages 3 --graphics 4", "book.xml") {}


    /// The first 40 characters of flow 0's text in the dump.
    static std::string flowText(const std::string& dump)
    {
        const std::string marker = "body flow 0 \"";
        const std::size_t at = dump.find(marker);
        return at == std::string::npos ? std::string() : dump.substr(at + marker.size(), 40);
    }
};

TEST_F(TextEditVerbs, TypedAndDeletedTextUndoesToTheStartingDump)
{
    const std::string before = dumpAfter("caret 0 3\n");
    ASSERT_EQ(flowText(before).rfind("General condition", 0), 0u) << before;

    const std::string typed = dumpAfter("caret 0 3\ntype Hi there\\nX\n");
    EXPECT_NE(typed.find("text selection caret flow 0 at 13\n"), std::string::npos) << "the caret follows the typing";
    EXPECT_NE(typed.find("undo 10 redo 0\n"), std::string::npos) << "one command per character";
    EXPECT_EQ(flowText(typed).substr(0, 18), "GenHi there\u00b6Xeral") << typed;

    const std::string steps = "caret 0 3\ntype Hi there\\nX\ndelete-back\ndelete-back\ncaret 0 0\ndelete-forward\n"
                              "select-text 0 2 9\ntype ab\ncaret 0 1\ndelete-range 0 4\n";
    const std::string edited = dumpAfter(steps);
    // X and the break go, then G; "Hi ther" becomes "ab"; "enab" goes.
    EXPECT_EQ(flowText(edited).substr(0, 10), "eeral cond") << edited;

    EXPECT_EQ(documentPart(dumpAfter(steps + "undo-all\n")), documentPart(before));
    EXPECT_EQ(documentPart(dumpAfter(steps + "undo-all\nredo-all\n")), documentPart(edited))
        << "redo gives the same text again";
}

TEST_F(TextEditVerbs, StepsWithNothingToActOnStopTheScript)
{
    for (const char* steps : {"type x\n", "caret 0 0\ndelete-back\n", "caret 0 0\ndelete-range 3 3\n"}) {
        std::ofstream(path("steps.txt")) << steps;
        EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt") + " --dump"), 1) << steps;
    }
}

} // namespace

namespace {

TEST_F(TextEditVerbs, ATextRangeIsLinkedAndUnlinkedOneStepEachAndUndoesToTheStart)
{
    const std::string before = dumpAfter("caret 0 3\n");
    // "General condition": "condition" becomes a link reading "terms", then "General" one
    // reading its own text; clearing both links gives their texts back in place.
    const std::string steps = "select-text 0 8 17\nlink.url https://example.org/terms terms\n"
                              "select-text 0 0 7\nlink.url mailto:ada@example.com\n";
    const std::string linked = dumpAfter(steps);
    EXPECT_NE(linked.find("body flow 0 \"{link mailto:ada@example.com|General} {link https://example.org/terms|terms}"),
              std::string::npos)
        << linked;
    EXPECT_NE(linked.find("undo 2 redo 0\n"), std::string::npos) << "one step per link";

    const std::string cleared = dumpAfter(steps + "select-text 0 0 3\nlink.clear\n");
    EXPECT_EQ(flowText(cleared).rfind("General terms", 0), 0u) << cleared;
    EXPECT_NE(cleared.find("undo 3 redo 0\n"), std::string::npos);

    EXPECT_EQ(documentPart(dumpAfter(steps + "select-text 0 0 3\nlink.clear\nundo-all\n")), documentPart(before));
    EXPECT_EQ(documentPart(dumpAfter(steps + "undo\n")).find("mailto"), std::string::npos) << "one undo, one link";
}

/// A long story: edits near its start leave most of it to be laid out in slices between the
/// steps, as a window's idle time lays it out.
class LongStoryEdits : public pw_test::ScriptFixture {
protected:
    LongStoryEdits() : ScriptFixture("pw_long_story_edits_", "gen-book --pages 40 --graphics 4", "book.xml") {}
};

TEST_F(LongStoryEdits, UndoWhileTheStoryIsStillBeingLaidOutGivesBackTheStartingDump)
{
    const std::string before = dumpAfter("caret 0 0\n");
    const std::string steps = "caret 0 0\ntype \\n\\nA new start\\n\ncaret 0 40\ntype x\\ny\ndelete-back\nundo\n"
                              "caret 0 2\ntype z\\n\n";
    const std::string edited = dumpAfter(steps);
    EXPECT_NE(documentPart(edited), documentPart(before));
    EXPECT_EQ(documentPart(dumpAfter(steps + "undo-all\n")), documentPart(before));
    EXPECT_EQ(documentPart(dumpAfter(steps + "undo-all\nredo-all\n")), documentPart(edited));
}

} // namespace

namespace {

/// A new document, as a user starts one: frames drawn with the text box tool and typed into.
class NewDocumentEdits : public pw_test::ScriptFixture {
protected:
    NewDocumentEdits() : ScriptFixture("pw_new_document_edits_", "new --pages 1", "blank.xml") {}

    /// A text frame drawn from (x, y), 60 by 40.
    static std::string frameDrawn(int x, int y)
    {
        const std::string from = std::to_string(x) + " " + std::to_string(y);
        const std::string to = std::to_string(x + 60) + " " + std::to_string(y + 40);
        // The window takes the first four drags after the press as jitter.
        std::string steps = "tool 16\npress " + from + "\n";
        for (int jitter = 0; jitter < 4; ++jitter)
            steps += "drag " + from + "\n";
        return steps + "drag " + to + "\nrelease " + to + "\n";
    }
};

TEST_F(NewDocumentEdits, ADeletedFrameAndTypedFieldCodePointsGiveBackTheSavedBytesAndText)
{
    // A frame typed into at 30 pt and deleted (its story kept for the undo), and a frame holding
    // U+E666 and U+E667 typed as characters (private-use code points that icon fonts use).
    const std::string steps = frameDrawn(20, 20) + "type abc\nselect-text 0 0 3\ntext.size 30\nselect 0\ndelete\n" +
                              frameDrawn(20, 100) + "type \uE666 icon \uE667\n";
    const std::string before = dumpAfter("", "--dump");
    const std::string edited = dumpAfter(steps, "--dump --save " + path("saved.xml"));
    EXPECT_NE(edited.find("\"{58982} icon {58983}\u00B6\""), std::string::npos) << edited;
    EXPECT_EQ(edited.find("{page}"), std::string::npos) << "a typed character is no page number";

    ASSERT_EQ(run("roundtrip " + path("saved.xml") + " " + path("again.xml")), 0) << err();
    EXPECT_TRUE(file("again.xml") == file("saved.xml")) << "the save after the open writes the same bytes";
    std::ofstream(path("none.txt")) << "";
    ASSERT_EQ(run("script " + path("saved.xml") + " " + path("none.txt") + " --dump"), 0) << err();
    // The same frames and text; the deleted frame's story, which only the undo needed, is left out.
    std::string shown = documentPart(edited);
    const std::size_t deleted = shown.find("body flow 0 \"abc\u00B6\"\n");
    ASSERT_NE(deleted, std::string::npos) << edited;
    shown.erase(deleted, shown.find("body flow 1 ", deleted) - deleted);
    EXPECT_EQ(documentPart(out()), shown);

    EXPECT_EQ(documentPart(dumpAfter(steps + "undo-all\n", "--dump")), documentPart(before));
}

} // namespace
