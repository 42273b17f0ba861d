// The script verbs of the arrow keys, vertex and image handle drags and drags onto another
// spread, and a long random run that adds, deletes, moves, scales, turns, aligns, reshapes and
// migrates graphics and changes images: undoing it all gives back the saved file byte for byte.

#include "support/bitmap_file.h"
#include "support/driver_runner.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs scripts that reshape, move and migrate graphics in a generated three-page book, and reads
// the results back from the dump and the saved file. One test checks single verbs against worked
// numbers; the other writes a random script while keeping its own count of graphics per spread,
// then compares that count with the dump. Both save the book with no steps as start.xml first,
// since undo-all has to reproduce exactly that file.
class TransformVerbs : public pw_test::ScriptFixture {
protected:
    TransformVerbs() : ScriptFixture("pw_transform_verbs_", "gen-book --pages 3 --graphics 6", "book.xml") {}

    /// The dump after the steps (the file saved as saveAs); fails the test when they do not run.
    std::string dumpAfter(const std::string& steps, const std::string& saveAs)
    {
        return ScriptFixture::dumpAfter(steps, "--dump --save " + path(saveAs));
    }

    std::string saved(const std::string& name) { return pw_test::readAll(path(name)); }

    /// "x y w h" of a top-level graphic of a body spread in the dump.
    static std::string bounds(const std::string& dump, int spread, int graphic)
    {
        // The newline in the search text keeps spread 1 from matching spread 10; the colon in the
        // key below does the same for graphics.
        const std::size_t at = dump.find("body spread " + std::to_string(spread) + "\n");
        const std::string key = "  layer 0 graphic " + std::to_string(graphic) + ": graphic bounds ";
        const std::size_t line = dump.find(key, at);
        // Start of the following spread's section. A key found beyond it belongs to another
        // spread, so the answer is "none" rather than that graphic's bounds.
        const std::size_t next = dump.find("body spread", at + 1);
        if (at == std::string::npos || line == std::string::npos || (next != std::string::npos && line > next))
            return "none";
        const std::size_t start = line + key.size();
        return dump.substr(start, dump.find(" angle", start) - start);
    }

    /// The number of top-level graphics on each body spread of the dump.
    static std::vector<int> counts(const std::string& dump)
    {
        std::vector<int> result;
        std::istringstream lines(dump);
        for (std::string line; std::getline(lines, line);) {
            // rfind from position 0 tests for a prefix only. A header opens a new count at 0, so
            // an empty spread still has its place in the result, and graphic lines before the
            // first header are passed over.
            if (line.rfind("body spread ", 0) == 0)
                result.push_back(0);
            else if (!result.empty() && line.rfind("  layer 0 graphic ", 0) == 0)
                ++result.back();
        }
        return result;
    }
};

TEST_F(TransformVerbs, ArrowKeysVerticesImageHandlesAndSpreadsMoveWhatTheySay)
{
    ASSERT_TRUE(pw_test::writeBitmapFile(path("picture.bmp"), 120, 80, 150));
    const std::string start = dumpAfter("", "start.xml");
    ASSERT_EQ(bounds(start, 0, 1), "20.000 0.000 30.000 20.000");
    ASSERT_EQ(counts(start), (std::vector<int>{3, 3, 3}));

    // The run's view is near 100 %: one press is a tenth of the 5 mm grid.
    EXPECT_EQ(bounds(dumpAfter("select 1\nnudge right\nnudge up\nnudge up\n", "a.xml"), 0, 1),
              "20.500 1.000 30.000 20.000");
    // The box runs from 20 to 50 across and from 0 to 20 up. Moving its lower left vertex by (-4,
    // -2) makes that 16 to 50 and -2 to 20, so 34 wide and 22 high.
    EXPECT_EQ(bounds(dumpAfter("select 1\nvertex 0 -4 -2\n", "b.xml"), 0, 1), "16.000 -2.000 34.000 22.000");
    // The picture of 120 x 80 pixels at 150 dpi, placed freely with its aspect unlocked.
    const std::string image =
        "select 1\nimage.place " + path("picture.bmp") + "\nimage.fill manual\nimage.align free\nimage.lock off\n";
    const std::string placed = dumpAfter(image, "c.xml");
    const std::string dragged = dumpAfter(image + "image.drag right 10 0\nimage.drag bottom-left 4 2\n", "d.xml");
    EXPECT_NE(placed, dragged);
    const std::regex scale("image_scale_factor_x=\"([0-9.]+)\" image_scale_factor_y=\"([0-9.]+)\"");
    // Reads the two scale factors of the first graphic 1 in the dump, which is the one on spread
    // 0. The text is cut off at "runaround" so that a later graphic's factors cannot match; with
    // no match the test fails and the pair is zero.
    const auto factors = [&scale](const std::string& dump) {
        std::smatch match;
        const std::size_t graphic1 = dump.find("layer 0 graphic 1:");
        const std::string style = dump.substr(graphic1, dump.find("runaround", graphic1) - graphic1);
        EXPECT_TRUE(std::regex_search(style, match, scale)) << style;
        return match.size() == 3 ? std::make_pair(std::stod(match[1]), std::stod(match[2])) : std::make_pair(0.0, 0.0);
    };
    // The right edge out by 10 mm, then the lower left corner in by 4 and up by 2.
    const double width = 120.0 / 150.0 * 25.4;
    const double height = 80.0 / 150.0 * 25.4;
    // The width grows by 10 - 4 = 6 mm, which adds 6 / 20.32 = 0.295 to the factor. The height
    // loses 2 mm, or 2 / 13.547 = 0.148, on its own because the aspect is unlocked.
    EXPECT_NEAR(factors(dragged).first, factors(placed).first + 6.0 / width, 1e-5);
    EXPECT_NEAR(factors(dragged).second, factors(placed).second - 2.0 / height, 1e-5);

    // Graphics 1 and 2 leave spread 0 and join the three on spread 2, where they become 3 and 4.
    // Only the x values are compared with fixed numbers, as the migration shifts the bounds.
    const std::string migrated = dumpAfter("select 1,2\nmigrate 2\n", "e.xml");
    EXPECT_EQ(counts(migrated), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(bounds(migrated, 2, 3).substr(0, 6), "20.000") << "on top, in their order";
    EXPECT_EQ(bounds(migrated, 2, 4).substr(0, 6), "54.000");
    EXPECT_NE(bounds(migrated, 2, 3), bounds(start, 0, 1)) << "shifted by the distance between the spreads";

    // Ten steps here change the document: nudge, vertex, the four image steps, image.drag,
    // image.nudge, migrate and delete. Selecting and changing the spread must add no undo entry.
    // After the migration spread 0 has one graphic left, hence select 0.
    const std::string all = "select 1\nnudge left\nvertex 2 1 1\n" + image +
                            "image.drag top-right -3 5\nimage.nudge down\nselect 1,2\nmigrate 1\nspread 0\nselect 0\n"
                            "delete\n";
    std::ofstream(path("steps.txt")) << all;
    // Run directly because the undo and redo counts are asked for with --session, which this
    // fixture's dumpAfter does not pass.
    ASSERT_EQ(run("script " + path("book.xml") + " " + path("steps.txt") + " --session"), 0) << err();
    EXPECT_NE(out().find("undo 10 redo 0"), std::string::npos) << "one entry per change:\n" << out();
    dumpAfter(all + "undo-all\n", "undone.xml");
    // Comparing inside EXPECT_TRUE keeps two whole files out of the failure output.
    EXPECT_TRUE(saved("undone.xml") == saved("start.xml")) << "the start's file, byte for byte";

    // Each script has one bad step: migrate 3, for example, goes past the last spread, 2, and the
    // last script nudges with nothing selected.
    for (const char* bad : {"select 1\nnudge sideways\n", "select 1\nvertex 9 1 1\n", "select 1\nmigrate 3\n",
                            "select 1\nimage.drag middle 1 1\n", "nudge up\n"}) {
        std::ofstream(path("steps.txt")) << bad;
        EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt")), 1) << bad;
    }
}

TEST_F(TransformVerbs, FiveHundredRandomStepsWithGraphicsComingAndGoingUndoToTheStart)
{
    ASSERT_TRUE(pw_test::writeBitmapFile(path("picture.bmp"), 90, 60, 120));
    const std::string start = dumpAfter("", "start.xml");
    std::vector<int> count = counts(start);
    ASSERT_EQ(count.size(), 3u);
    // Picked without regard to the selection, so an image verb can meet a graphic that has no
    // image; the script still has to run to its end. A bare "migrate" gets its target spread when
    // it is written out.
    const std::vector<std::string> verbs = {
        "move 3 -2", "scale 1.3 0.7", "scale 0.5 2 about 40 60", "rotate 30", "rotate -90", "angle 15",
        "align left", "align top", "distribute centre", "nudge up", "nudge right", "vertex 0 2 -3",
        "image.place " + path("picture.bmp"), "image.fill manual", "image.align free", "image.fill fit",
        "image.drag right 4 1", "image.drag bottom-left 3 -2", "image.drag top 0 5", "image.nudge left",
        "image.dpi 300", "image.move 2 2", "image.width 15", "image.remove", "fill.flat #336699",
        "runaround.on", "append-shape ellipse 20 30 15 10", "append-shape rectangle 60 80 25 10", "delete",
        "migrate"};
    // A fixed seed with plain remainders gives the same script on every platform; the results of
    // the standard distributions may differ between libraries.
    std::mt19937 random(41);
    std::ostringstream steps;
    int spread = 0;
    for (int i = 0; i < 500; ++i) {
        if (random() % 10 == 0) {
            spread = static_cast<int>(random() % count.size());
            steps << "spread " << spread << "\n";
        }
        // The picks below take a remainder by this count, so it must not be zero, and select needs
        // a graphic to name.
        if (count[spread] == 0) {
            steps << "append-shape rectangle 30 40 20 20\n";
            ++count[spread];
        }
        // One to three of the spread's graphics.
        std::vector<int> chosen;
        // Never more than the spread holds, or the loop below, which skips repeated picks, could
        // not end.
        const int wanted = 1 + static_cast<int>(random() % std::min(3, count[spread]));
        while (static_cast<int>(chosen.size()) < wanted) {
            const int index = static_cast<int>(random() % count[spread]);
            if (std::find(chosen.begin(), chosen.end(), index) == chosen.end())
                chosen.push_back(index);
        }
        std::sort(chosen.begin(), chosen.end());
        steps << "select ";
        for (std::size_t k = 0; k < chosen.size(); ++k)
            steps << (k == 0 ? "" : ",") << chosen[k];
        steps << "\n";
        const std::string& verb = verbs[random() % verbs.size()];
        const int selected = static_cast<int>(chosen.size());
        if (verb == "migrate") {
            // Adds 1 or 2 to the spread, modulo 3, so the target is never the spread itself: from
            // 2 it is 0 or 1.
            const int to = (spread + 1 + static_cast<int>(random() % (count.size() - 1))) % static_cast<int>(count.size());
            steps << "migrate " << to << "\n";
            count[spread] -= selected;
            count[to] += selected;
            // The current spread follows the migrated graphics, so the next select names graphics
            // on the target.
            spread = to;
        } else {
            steps << verb << "\n";
            if (verb == "delete")
                count[spread] -= selected;
            else if (verb.rfind("append-shape", 0) == 0)
                ++count[spread];
        }
        // An undo followed by its redo leaves the graphics as they were, so the counts need no
        // change.
        if (random() % 25 == 0)
            steps << "undo\nredo\n";
    }
    const std::string changed = dumpAfter(steps.str(), "changed.xml");
    ASSERT_NE(changed, start);
    EXPECT_EQ(counts(changed), count) << "the run's own count of graphics per spread";
    // The save between undo-all and redo-all lets one run deliver both the undone file and the
    // redone state.
    const std::string redone =
        dumpAfter(steps.str() + "undo-all\nsave " + path("undone.xml") + "\nredo-all\n", "redone.xml");
    EXPECT_TRUE(saved("undone.xml") == saved("start.xml")) << "undo-all saves the start's file, byte for byte";
    EXPECT_EQ(redone, changed);
    EXPECT_TRUE(saved("redone.xml") == saved("changed.xml"));
}

} // namespace
