// The text tools driven by pw_driver script through the document window's pointer and key
// steps: a text box drawn and typed into, a word selected by a double click and deleted, and
// undo giving back exactly what was typed.

#include "support/bitmap_file.h"
#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class TextToolsScript : public pw_test::ScriptFixture {
protected:
    TextToolsScript() : ScriptFixture("pw_driver_text_tools_", "new --pages 1", "doc.xml") {}
    static std::string line(const std::string& dump, const std::string& key)
    {
        const std::size_t at = dump.find(key);
        return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
    }

    /// A text box from (20, 20) to (80, 60) (the press, the jitter the window swallows, the
    /// drag), then "Hello world" typed into it. The first line's baseline lies 4 mm below the
    /// box's top edge at y 60.
    static constexpr const char* kHello = "tool 16\npress 20 20\ndrag 20 20\ndrag 20 20\ndrag 20 20\ndrag 20 20\n"
                                          "drag 50 40\ndrag 80 60\nrelease 80 60\ntype Hello world\n";
};

TEST_F(TextToolsScript, DoubleClickOnAWordThenBackspaceDeletesItAndUndoGivesItBack)
{
    const std::string typed = dumpAfter(kHello);
    EXPECT_EQ(line(typed, "body flow 0"), "body flow 0 \"Hello world\u00B6\"") << typed;
    EXPECT_EQ(line(typed, "window tool"), "window tool 1 text selection caret flow 0 at 11");

    const std::string selected = dumpAfter(std::string(kHello) + "click 36 57 2\n");
    EXPECT_EQ(line(selected, "window tool"), "window tool 1 text selection range flow 0 from 6 to 11 mode 2");

    const std::string deleted = dumpAfter(std::string(kHello) + "click 36 57 2\nkey backspace\n");
    EXPECT_EQ(line(deleted, "body flow 0"), "body flow 0 \"Hello \u00B6\"") << deleted;
    EXPECT_EQ(line(deleted, "window tool"), "window tool 1 text selection caret flow 0 at 6");

    const std::string undone = dumpAfter(std::string(kHello) + "click 36 57 2\nkey backspace\nundo\n");
    EXPECT_EQ(line(undone, "body flow 0"), "body flow 0 \"Hello world\u00B6\"") << undone;
}

TEST_F(TextToolsScript, ClicksInTheBoxPlaceTheCaretOrSelectTheParagraphAndBesideItGoToThePointer)
{
    const struct {
        const char* steps;
        const char* window;
    } cases[] = {
        {"click 30 57\n", "window tool 1 text selection caret flow 0 at 5"},
        {"click 30 57 3\n", "window tool 1 text selection range flow 0 from 0 to 12 mode 5"},
        {"click 150 150\n", "window tool 0 text selection none"},
    };
    for (const auto& c : cases) {
        const std::string dump = dumpAfter(std::string(kHello) + c.steps);
        EXPECT_EQ(line(dump, "window tool"), c.window) << c.steps;
    }
}

TEST_F(TextToolsScript, AWordDraggedForwardLandsWhereItWasDroppedAndUndoPutsItBack)
{
    // "Hello" (items 0 to 5) dropped behind "world" (index 11): it goes in at 11 - 5.
    const std::string steps = std::string(kHello) + "click 22 57 2\ndrag-text\ndrop 46 57\n";
    const std::string moved = dumpAfter(steps);
    EXPECT_EQ(line(moved, "body flow 0"), "body flow 0 \" worldHello\u00B6\"") << moved;
    EXPECT_EQ(line(moved, "window tool"), "window tool 1 text selection range flow 0 from 6 to 11 mode 2");
    const std::string copied = dumpAfter(std::string(kHello) + "click 22 57 2\ndrag-text\ndrop 46 57 copy\n");
    EXPECT_EQ(line(copied, "body flow 0"), "body flow 0 \"Hello worldHello\u00B6\"") << copied;
    const std::string undone = dumpAfter(steps + "undo\n");
    EXPECT_EQ(line(undone, "body flow 0"), "body flow 0 \"Hello world\u00B6\"") << undone;
}

TEST_F(TextToolsScript, ADroppedPictureFillsTheFrameUnderItOrWithShiftIsCentredOnTheDrop)
{
    ASSERT_TRUE(pw_test::writeBitmapFile(path("picture.bmp"), 60, 40, 72));
    const std::string box = "tool 16\npress 20 20\ndrag 20 20\ndrag 20 20\ndrag 20 20\ndrag 20 20\ndrag 80 60\n"
                            "release 80 60\n";
    const std::string into = dumpAfter(box + "drag-file " + path("picture.bmp") + "\ndrop 50 40\n");
    EXPECT_NE(line(into, "layer 0 graphic 0").find(" image"), std::string::npos) << into;
    EXPECT_EQ(line(into, "layer 0 graphic 1"), "");

    const std::string centred = dumpAfter(box + "drag-file " + path("picture.bmp") + "\ndrop 150 150 shift\n");
    const std::string picture = line(centred, "layer 0 graphic 1");
    ASSERT_NE(picture.find(" image"), std::string::npos) << centred;
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(picture.c_str(), "layer 0 graphic 1: graphic bounds %lf %lf %lf %lf", &x, &y, &w, &h), 4);
    EXPECT_NEAR(x + w / 2.0, 150.0, 0.002);
    EXPECT_NEAR(y + h / 2.0, 150.0, 0.002);
}

/// The benchmark book's story, with a caret or range kept in the window while the frame that
/// holds it is laid out anew: the layout it was found in is freed under it.
class KeptCaretAcrossRelayout : public pw_test::ScriptFixture {
protected:
    KeptCaretAcrossRelayout()
        : ScriptFixture("pw_driver_kept_caret_", "gen-book --pages 3 --graphics 2", "book.xml")
    {
    }
    std::string window(const std::string& steps)
    {
        const std::string dump = dumpAfter(steps, "--session");
        const std::size_t at = dump.find("window tool");
        return at == std::string::npos ? dump : dump.substr(at, dump.find('\n', at) - at);
    }
};

TEST_F(KeptCaretAcrossRelayout, AnEllipseResizedUnderItsNewCaretTakesAnArrowKey)
{
    // The ellipse gets a flow of its own, empty, with the caret at its start.
    EXPECT_EQ(window("append-shape ellipse -11.692 29.677 199.398 138.571\nmove -5.343 58.995\n"
                     "click 174.191 159.281 2\nsize 211.732 186.512\nkey up option\n"),
              "window tool 1 text selection caret flow 1 at 0");
}

TEST_F(KeptCaretAcrossRelayout, ArrowKeysAfterTheLinesWereRebuiltMoveAsOverTheLinesTheyReplaced)
{
    // A double click with the pointer puts the caret before item 1747 of the story; a tool's
    // double click selects the word there. Resized and resized back, the frame has lines equal
    // to its first ones, but new: every key must act as if they had never been replaced.
    const std::string caret = "select 0\nclick 100 100 2\n";
    const std::string range = "select 0\ntool 1\nclick 100 100 2\n";
    ASSERT_EQ(window(caret), "window tool 1 text selection caret flow 0 at 1747");
    ASSERT_EQ(window(range), "window tool 1 text selection range flow 0 from 1747 to 1748 mode 2");
    // The keys before the relayout run in both runs; a second line move goes on aiming for the
    // place along the line where the first one started.
    const struct {
        const char* start;
        const char* before;
        const char* relayout;
        const char* keys;
    } cases[] = {
        {"caret", "", "width 80\nundo\n", "key up\n"},
        {"caret", "", "width 80\nundo\n", "key left\n"},
        {"caret", "", "width 80\nundo\n", "key backspace\n"},
        {"caret", "", "size 100 100\nsize 170 257\n", "key down\n"},
        {"caret", "key down\n", "width 80\nundo\n", "key down\n"},
        {"range", "", "width 80\nundo\n", "key down\n"},
    };
    for (const auto& c : cases) {
        const std::string start = (std::string(c.start) == "caret" ? caret : range) + c.before;
        SCOPED_TRACE(std::string(c.start) + " then " + c.before + c.relayout + c.keys);
        const std::string kept = window(start + c.relayout + c.keys);
        EXPECT_EQ(kept.rfind("window tool 1 text selection ", 0), 0u) << kept;
        EXPECT_EQ(kept, window(start + c.keys));
    }
}

TEST_F(KeptCaretAcrossRelayout, ArrowKeysOverLinesOfAnotherWidthFindTheCaretsItem)
{
    // 100 mm wide, the frame breaks its lines elsewhere: the caret is still before item 1747,
    // and the keys step from there.
    const std::string resized = "select 0\nclick 100 100 2\nsize 100 100\n";
    const auto at = [](const std::string& window) {
        const std::size_t found = window.rfind(" at ");
        return found == std::string::npos ? -1L : std::stol(window.substr(found + 4));
    };
    EXPECT_EQ(window(resized + "key left\n"), "window tool 1 text selection caret flow 0 at 1746");
    EXPECT_EQ(window(resized + "key right\n"), "window tool 1 text selection caret flow 0 at 1748");
    EXPECT_LT(at(window(resized + "key up\n")), 1747);
    EXPECT_GT(at(window(resized + "key down\n")), 1747);
}

} // namespace
