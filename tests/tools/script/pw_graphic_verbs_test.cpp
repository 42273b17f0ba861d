// The script verbs of the graphic attribute commands, run as a user's script runs them: each
// change is one entry of the history, and undoing them all gives the dump and the saved file of
// the document the script started from.

#include "support/bitmap_file.h"
#include "support/driver_runner.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// The driver's benchmark book of two pages, whose first spread holds a text frame linked to
/// the next page's, a rectangle and a group of two rectangles.
class GraphicVerbs : public pw_test::DriverFixture {
protected:
    GraphicVerbs() : DriverFixture("pw_graphic_verbs_") {}

    // Builds fixture.xml, which the tests open in place of the generated book. The group is made
    // by editing the saved text, so that graphic 2 of spread 0 is a group before any script runs.
    // A failed assertion here keeps the test body from running on a missing or unedited file.
    void SetUp() override
    {
        DriverFixture::SetUp();
        // A skip in the base class only returns from the base's SetUp, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        ASSERT_EQ(run("gen-book --pages 2 --graphics 6 " + path("book.xml")), 0) << err();
        std::string book = pw_test::readAll(path("book.xml"));
        ASSERT_TRUE(groupTheLastTwoGraphicsOfTheFirstSpread(book));
        std::ofstream(path("fixture.xml")) << book;
    }

    /// The first body layer holds the frame and three rectangles; the last two become a group.
    static bool groupTheLastTwoGraphicsOfTheFirstSpread(std::string& file)
    {
        // Searching from the body tag passes over any layer written before it. If either tag is
        // missing the result is npos, the loop below finds nothing and the function returns false.
        const std::size_t layer = file.find("<Layer>\n", file.find("<Body "));
        std::vector<std::size_t> starts;
        // The space after the tag name keeps longer names from matching, and the search goes on
        // from one past the last hit so as not to find it again.
        for (std::size_t at = file.find("<DEGraphic ", layer); starts.size() < 4 && at != std::string::npos;
             at = file.find("<DEGraphic ", at + 1))
            starts.push_back(at);
        if (layer == std::string::npos || starts.size() != 4)
            return false;
        const std::string close = "</DEGraphic>\n";
        const std::size_t end = file.find(close, starts[3]) + close.size();
        // The later position is filled first. Inserting at starts[2] before this would push the
        // text behind it along and leave end pointing into the middle of the last graphic.
        file.insert(end, "</DEGrouper>\n");
        file.insert(starts[2], "<DEGrouper x=\"0.000000\" y=\"0.000000\" angle=\"0.000000\" >\n");
        return true;
    }

    /// Runs the steps on the fixture; the dump of the document (and the file saved, when a
    /// name is given). Fails the test when the script does not run.
    std::string dumpAfter(const std::string& steps, const std::string& saveAs = "")
    {
        std::ofstream(path("steps.txt")) << steps;
        // With no name the option is left out altogether, so a run made only for its dump writes
        // no document.
        const std::string save = saveAs.empty() ? "" : " --save " + path(saveAs);
        // The random test's script has over a thousand lines, so a failure shows just the first
        // 400 characters of it.
        EXPECT_EQ(run("script " + path("fixture.xml") + " " + path("steps.txt") + " --dump" + save), 0)
            << steps.substr(0, 400) << err();
        return out();
    }

    std::string saved(const std::string& name) { return pw_test::readAll(path(name)); }
};

TEST_F(GraphicVerbs, EveryFamilyChangesTheSelectionAndUndoAllGivesBackTheStart)
{
    // The baseline is the fixture as the driver itself dumps and saves it. The fixture's own text
    // was edited by hand and need not match what the driver writes, so files are compared with
    // start.xml.
    const std::string start = dumpAfter("", "start.xml");
    ASSERT_NE(start.find("graphic 2: group bounds "), std::string::npos) << start;
    // The first select covers a plain rectangle and the group, so each setting up to corner.scoop
    // meets both kinds. The frame is then styled from graphic 1 and given a link, and its shape is
    // pasted back onto the other two.
    const std::string steps = "select 1,2\n"
                              "fill.flat #ff0000\n"
                              "fill.opacity 0.29\n"
                              "stroke.width 2\n"
                              "stroke.dash 3\n"
                              "stroke.start arrow\n"
                              "shadow.on\n"
                              "shadow.angle 45\n"
                              "runaround.tight 3   # type and outset as one change\n"
                              "runaround.on\n"
                              "corner.on\n"
                              "corner.scoop 6\n"
                              "select 0\n"
                              "style.paste 1   # corners too: the frame's text is laid out anew\n"
                              "link.url https://example.org\n"
                              "select 1,2\n"
                              "shape.paste 0\n"
                              "link.clear\n";
    const std::string changed = dumpAfter(steps + "# the history\n", "changed.xml");
    // Lengths given in points are stored in millimetres, so stroke.width 2 becomes 2 x 25.4 / 72 =
    // 0.705556, while the runaround outset stays 3 as typed. Angles go from degrees to radians: 45
    // becomes 0.785398. The colour #ff0000 becomes the components 1, 0, 0.
    for (const char* expected : {"fill_alpha=\"0.290000\"", "comp0=\"1.000000\" comp1=\"0.000000\" comp2=\"0.000000\"",
                                 "stroke_width=\"0.705556\"", "stroke_type=\"dash3\"", "stroke_first_end=\"arrow\"",
                                 "has_shadow=\"true\" shadow_angle=\"0.785398\"",
                                 "<Runaround enabled=\"1\" type=\"tight_shape\" outset=\"3.000000\" />",
                                 "<CornerSpecification type=\"scoop\" units=\"percent\" size=\"6.000000\"",
                                 "link https://example.org"})
        EXPECT_NE(changed.find(expected), std::string::npos) << expected;
    const std::size_t group = changed.find("graphic 2: group");
    // The first enabled runaround after the group's line must lie beyond the start of the next
    // spread. If there is none at all, find gives npos, the largest value, and the check holds
    // too.
    EXPECT_GT(changed.find("<Runaround enabled=\"1\"", group), changed.find("body spread 1", group))
        << "a selected group's runaround, and its members', are left alone";
    // The link was set on graphic 0 and link.clear ran on 1 and 2, so the frame keeps the link
    // found above and none may show from the group onwards.
    EXPECT_EQ(changed.find("link https://example.org", group), std::string::npos) << "cleared again";

    // The history is counted in a run of its own, because dumpAfter leaves out --session. With it,
    // the dumps compared below would differ in their undo and redo counts even when the documents
    // are the same.
    std::ofstream(path("steps.txt")) << steps;
    ASSERT_EQ(run("script " + path("fixture.xml") + " " + path("steps.txt") + " --session"), 0) << err();
    // The script has 18 steps, and the three selects make no entry, which leaves 15. The
    // runaround.tight step sets two things and still counts once.
    EXPECT_NE(out().find("undo 15 redo 0"), std::string::npos) << "one entry per change:\n" << out();

    EXPECT_EQ(dumpAfter(steps + "undo-all\n", "undone.xml"), start);
    // The comparison is made inside EXPECT_TRUE because EXPECT_EQ would print both whole files on
    // a mismatch.
    EXPECT_TRUE(saved("undone.xml") == saved("start.xml")) << "the saved file is the start's, byte for byte";
    EXPECT_EQ(dumpAfter(steps + "undo-all\nredo-all\n", "redone.xml"), changed);
    EXPECT_TRUE(saved("redone.xml") == saved("changed.xml"));
}

TEST_F(GraphicVerbs, SettingsMadeWhileTheirFeatureIsOffComeBackFromTheFile)
{
    // A flat fill given gradient settings and a shadow that stays off given its own, saved and
    // opened again: the document is the same, and switching them on shows the chosen values.
    const std::string steps = "select 1\n"
                              "fill.primary #00ff00\nfill.gradient radial\nfill.angle 30\n"
                              "shadow.colour #ff0000\nshadow.angle 45\nshadow.offset 5\n";
    const std::string changed = dumpAfter(steps, "off.xml");
    std::ofstream(path("none.txt")) << "";
    // dumpAfter opens fixture.xml, so the saved file is run directly here. With an empty script
    // the dump shows just what loading brought back.
    ASSERT_EQ(run("script " + path("off.xml") + " " + path("none.txt") + " --dump"), 0) << err();
    EXPECT_EQ(out(), changed);
    std::ofstream(path("on.txt")) << "select 1\nfill.type gradient\nshadow.on\n";
    ASSERT_EQ(run("script " + path("off.xml") + " " + path("on.txt") + " --dump"), 0) << err();
    // These values were given before the save and are not set again by on.txt, so they can only
    // come from the file. The angle of 30 degrees reads 0.523599 radians, and the offset of 5
    // points reads 5 x 25.4 / 72 = 1.763889 millimetres.
    for (const char* expected : {"fill_type=\"gradient\"", "gradient_type=\"radial\" gradient_angle=\"0.523599\"",
                                 "<PrimaryFillColour space=\"1\" comp0=\"0.000000\" comp1=\"1.000000\"",
                                 "has_shadow=\"true\" shadow_angle=\"0.785398\"", "shadow_offset=\"1.763889\"",
                                 "<ShadowColour space=\"1\" comp0=\"1.000000\" comp1=\"0.000000\""})
        EXPECT_NE(out().find(expected), std::string::npos) << expected << "\n" << out();
}

TEST_F(GraphicVerbs, FiveHundredRandomStepsUndoToTheStartAndRedoToTheEnd)
{
    ASSERT_TRUE(pw_test::writeBitmapFile(path("picture.bmp"), 120, 80, 150));
    // An entry has to succeed on any of the selections below and after any other entry, since one
    // refused step stops the whole script and fails the test. It must also leave graphics 0 to 2
    // on spread 0 for the next select. An entry may hold several steps, parted by line breaks.
    const std::vector<std::string> verbs = {
        "fill.on", "fill.off", "fill.type gradient", "fill.flat #336699", "fill.opacity 0.4", "fill.primary #ff8800",
        "fill.secondary-opacity 1.5", "fill.gradient radial", "fill.angle 30", "stroke.on", "stroke.off",
        "stroke.dot", "stroke.dash 2", "stroke.join bevel", "stroke.start blob", "stroke.end round",
        "stroke.width -1", "stroke.colour #00ff00", "stroke.opacity 0.8", "shadow.on", "shadow.colour #101010",
        "shadow.offset 4", "shadow.blur 7", "shadow.opacity 0.5", "runaround.on", "runaround.off",
        "runaround.box 2", "runaround.tight", "runaround.outset 5", "corner.on", "corner.off", "corner.notch 12",
        "corner.ear", "corner.size 8", "corner.units exact", "corner.smoothing 30", "corner.match on",
        "corner.angles 3", "style.paste 1", "style.paste 0", "shape.paste 0", "shape.paste 2", "link.url https://a.b",
        "link.clear", "move 3 -2", "x 15", "y 40", "size 25 12", "width 0", "height 33", "angle 15", "rotate 90",
        "rotate -5", "flip h", "flip v", "opacity 0.6", "image.place " + path("picture.bmp"), "image.remove",
        "image.fill manual", "image.fill fit", "image.align free", "image.align top-right", "image.dpi 300",
        "image.dpi-reset", "image.scale w 40", "image.width 12", "image.size-reset", "image.x 2", "image.angle 30",
        "image.move 3 1", "image.flip v on", "image.opacity 0.5", "image.lock off", "append-shape ellipse 20 30 15 10", "align left", "align middle", "distribute right",
        "distribute centre", "scale 1.3 0.7", "scale 0.5 2 about 40 60", "nudge left", "image.nudge up",
        "image.drag right 3 1",
        // Page structure changes, each leaving spread 0 current with its three graphics.
        "page.insert 1\nspread 0", "page.insert 2 3\nspread 0", "spread.copy 0 1\nspread 0",
        "spread.copy 0 2\npage.delete 2\nspread 0", "spread.copy 0 1\nspread.move 1 0\nspread 0",
        "page.insert 1 2\npage.delete 1 2\nspread 0", "spread.move 1 0\nspread.move 0 1\nspread 0",
        "page.start 2", "page.number 5"};
    const std::vector<std::string> selections = {"select 0", "select 1", "select 2", "select 0,1", "select 1,2",
                                                 "select 0,1,2"};
    // The seed is fixed and the standard lays down this generator's sequence, so each run builds
    // the same script. The remainder is used to pick entries because the results of the standard
    // distributions differ between libraries.
    std::mt19937 random(31);
    std::ostringstream steps;
    for (int i = 0; i < 500; ++i) {
        // The selection is made anew before each verb, as the one before may have changed it.
        steps << selections[random() % selections.size()] << "\n" << verbs[random() % verbs.size()] << "\n";
        // About 20 of the 500 rounds also undo and redo their last change, so later steps build on
        // a redone state as well as on a fresh one.
        if (random() % 25 == 0)
            steps << "undo\nredo\nspread 0\n"; // a redone page step shows its own spread
    }
    const std::string start = dumpAfter("", "start.xml");
    const std::string changed = dumpAfter(steps.str(), "changed.xml");
    // If the steps changed nothing, the comparisons after undo-all and redo-all would hold without
    // proving anything.
    ASSERT_NE(changed, start);
    // Undone and redone in one run, saving on the way.
    const std::string redone =
        dumpAfter(steps.str() + "undo-all\nsave " + path("undone.xml") + "\nredo-all\n", "redone.xml");
    // The option --dump prints the document as it stands at the end, after redo-all, so the undone
    // state is checked through the file saved midway.
    EXPECT_TRUE(saved("undone.xml") == saved("start.xml")) << "undo-all saves the start's file, byte for byte";
    EXPECT_EQ(redone, changed);
    EXPECT_TRUE(saved("redone.xml") == saved("changed.xml"));
}

TEST_F(GraphicVerbs, AVerbThatCannotRunStopsTheScriptWithItsReason)
{
    struct Case {
        const char* steps;
        const char* message;
    };
    // The cases cover a missing selection, malformed values, values out of range and wrong
    // argument counts. "#12345g" has the right length but a letter that is no hex digit, and "nan"
    // is refused although number parsers commonly accept it.
    const Case cases[] = {
        {"fill.on\n", "steps.txt:1: fill.on: no graphic is selected"},
        {"select 1\nfill.flat red\n", "fill.flat: \"red\" is not a colour such as #ff0000"},
        {"select 1\nfill.flat #12345g\n", "is not a colour such as #ff0000"},
        {"select 1\nstroke.join pointy\n", "stroke.join: \"pointy\" is not one of mitre, round, bevel"},
        {"select 1\nfill.opacity nan\n", "fill.opacity: \"nan\" is not a finite number"},
        {"select 1\nstroke.dash 4\n", "stroke.dash: \"4\" is not a whole number from 1 to 3"},
        {"select 1\ncorner.scoop 1 2\n", "corner.scoop: wants at most 1 argument, has 2"},
        {"select 1\nstyle.paste 9\n", "style.paste: no graphic 9 on spread 0"},
        {"select 1\nlink.url\n", "link.url: wants 1 argument, has 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        std::ofstream(path("steps.txt")) << c.steps;
        EXPECT_EQ(run("script " + path("fixture.xml") + " " + path("steps.txt") + " --save " + path("out.xml")), 1);
        EXPECT_NE(err().find(c.message), std::string::npos) << err();
        // The cases share one output name, so the file must be absent after each of them. In all
        // but the first, a select has already succeeded when the script stops.
        EXPECT_FALSE(exists("out.xml"));
    }
}

} // namespace
