// The page structure verbs, run as a user's script runs them: pages and spreads are inserted,
// duplicated, moved and deleted, numbering changes, each change is one entry of the history,
// and undo-all gives back the very file the document started from.

#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Runs page and spread steps on a generated three-page book and judges them by the head of the
// dump, the session lines and the saved file. The local dumpAfter adds a save to the fixture's
// own, so one run yields both a dump and a file to compare. Refused changes go through run
// directly, since there the exit code and the message matter.
class PageVerbs : public pw_test::ScriptFixture {
protected:
    PageVerbs() : ScriptFixture("pw_page_verbs_", "gen-book --pages 3 --graphics 3", "book.xml") {}

    std::string dumpAfter(const std::string& steps, const std::string& save, const std::string& options = "--dump")
    {
        // The qualified name is needed: a plain dumpAfter with two strings would pick this
        // overload again and recurse without end.
        return ScriptFixture::dumpAfter(steps, options + " --save " + path(save));
    }
};

TEST_F(PageVerbs, PagesAndSpreadsChangeAndUndoToTheVeryFile)
{
    const std::string before = dumpAfter("", "before.xml");
    // rfind from position 0 can match only at the very start, so this is a test for a prefix.
    ASSERT_EQ(before.rfind("document pages 3 spreads 3", 0), 0u) << before.substr(0, 80);
    const std::string steps =
        "page.insert 1 2\nspread.copy 0 1\nspread.move 1 3\npage.delete 4\npage.start 2\npage.number 7\n";
    const std::string changed = dumpAfter(steps, "changed.xml");
    // Three pages and two inserted make 5, the copied spread makes 6, and deleting one page leaves
    // 5; the move changes no count.
    EXPECT_EQ(changed.rfind("document pages 5 spreads 5", 0), 0u) << changed.substr(0, 80);
    EXPECT_NE(file("changed.xml").find("start_page=\"2\" start_page_num=\"7\""), std::string::npos);

    EXPECT_EQ(dumpAfter(steps + "undo-all\n", "undone.xml"), before);
    EXPECT_EQ(file("undone.xml"), file("before.xml")) << "the saved file is byte for byte the same";
    EXPECT_EQ(dumpAfter(steps + "undo-all\nredo-all\n", "redone.xml"), changed);
    EXPECT_EQ(file("redone.xml"), file("changed.xml"));
}

TEST_F(PageVerbs, DeletingEveryPageButTheFirstIsOneEntry)
{
    const std::string session = dumpAfter("page.delete 1 2\n", "one.xml", "--dump --session");
    EXPECT_EQ(session.rfind("document pages 1 spreads 1", 0), 0u) << session.substr(0, 80);
    EXPECT_NE(session.find("undo 1 redo 0"), std::string::npos) << session;
    EXPECT_NE(session.find("current spread 0"), std::string::npos);
}

TEST_F(PageVerbs, AChangeTheDocumentDoesNotAllowStopsTheScript)
{
    struct Case {
        const char* steps;
        const char* message;
    };
    const Case cases[] = {
        {"page.delete 0 3\n", "steps.txt:1: page.delete: the document does not allow that change"},
        {"page.delete 1 2\npage.delete 0\n", "steps.txt:2: page.delete: the document does not allow that change"},
        {"page.to-single\n", "steps.txt:1: page.to-single: the last spread has no second page to remove"},
        {"spread.move 0 3\n", "steps.txt:1: spread.move: "},
        {"page.start 0\n", "steps.txt:1: page.start: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        // The cases share one directory, so a file left by an earlier one would fail the check
        // below; the result is ignored because there is usually nothing to remove.
        std::remove(path("out.xml").c_str());
        std::ofstream(path("steps.txt")) << c.steps;
        EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt") + " --dump --save " + path("out.xml")), 1);
        EXPECT_NE(err().find(c.message), std::string::npos) << err();
        // The save option was given, yet a script that stops must not write the file.
        EXPECT_FALSE(exists("out.xml"));
    }
}

} // namespace
