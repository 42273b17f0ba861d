// The script verbs of the image palette and tool, run as a user's script runs them on a bitmap
// file: each is one entry of the history, and undoing them all gives back the file exactly.

#include "support/bitmap_file.h"
#include "support/driver_runner.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Drives the script command over a generated two-page book to check that picture edits can be
// undone without loss. SetUp writes the book and a small bitmap, and runSteps then starts again
// from that same book.xml, so the tests repeat the whole list of steps instead of carrying on from
// an earlier run. One test compares the dumps and saved files of runs that differ in their steps,
// the other looks at the exit code and the error text.
class ImageVerbs : public pw_test::DriverFixture {
protected:
    ImageVerbs() : DriverFixture("pw_image_verbs_") {}

    void SetUp() override
    {
        DriverFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be asked
        // about here before anything is run.
        if (IsSkipped())
            return;
        ASSERT_EQ(run("gen-book --pages 2 --graphics 6 " + path("book.xml")), 0) << err();
        ASSERT_TRUE(pw_test::writeBitmapFile(path("picture.bmp"), 600, 40, 300));
    }

    int runSteps(const std::string& steps, const std::string& saveAs, const std::string& options = " --dump")
    {
        // The stream is a temporary that dies at the end of this statement, so the steps are
        // flushed and closed before the run reads them.
        std::ofstream(path("steps.txt")) << steps;
        return run("script " + path("book.xml") + " " + path("steps.txt") + options + " --save " + path(saveAs));
    }

    std::string saved(const std::string& name) { return pw_test::readAll(path(name)); }
};

TEST_F(ImageVerbs, EveryVerbIsOneChangeAndUndoAllGivesBackTheFileByteForByte)
{
    ASSERT_EQ(runSteps("", "start.xml"), 0) << err();
    const std::string start = out();
    const std::string placed = "select 1,2\n"
                               "image.place " + path("picture.bmp") + "\n"
                               "image.dpi 150\n";
    ASSERT_EQ(runSteps(placed, "placed.xml"), 0) << err();
    EXPECT_NE(saved("placed.xml").find("user_width_dpi=\"150\""), std::string::npos);
    EXPECT_NE(saved("placed.xml").find("image_fill_type=\"fit\""), std::string::npos);

    const std::string steps = placed + "image.fill manual\n"
                                       "image.align free\n"
                                       "image.scale w 50\n"
                                       "image.lock off\n"
                                       "image.scale h 120\n"
                                       "image.x 3\n"
                                       "image.y 4\n"
                                       "image.angle 20\n"
                                       "image.move 2 1\n"
                                       "image.width 10\n"
                                       "image.height 8\n"
                                       "image.dpi 96\n"
                                       "image.size-reset\n"
                                       "image.dpi-reset\n"
                                       "image.opacity 0.5\n"
                                       "image.flip h on\n"
                                       "image.flip v on\n"
                                       "image.fill tile\n"
                                       "image.align bottom-left\n";
    ASSERT_EQ(runSteps(steps, "changed.xml", " --dump --session"), 0) << err();
    // 21 is the two entries of placed, image.place and image.dpi, plus the 19 lines added after
    // it; select adds none.
    EXPECT_NE(out().find("undo 21 redo 0"), std::string::npos) << out();
    // Removing the picture is one more change on top of the 21, so undo-all has to bring it back
    // before taking the rest away.
    ASSERT_EQ(runSteps(steps + "image.remove\nundo-all\n", "undone.xml"), 0) << err();
    EXPECT_EQ(out(), start);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole files.
    EXPECT_TRUE(saved("undone.xml") == saved("start.xml"));
    ASSERT_EQ(runSteps(steps + "undo-all\nredo-all\n", "redone.xml"), 0) << err();
    EXPECT_TRUE(saved("redone.xml") == saved("changed.xml"));
}

TEST_F(ImageVerbs, AFileThatIsNoBitmapAndUnknownWordsAreErrors)
{
    std::ofstream(path("not-a-picture.bmp")) << "plain text";
    // A braced list in a range-for needs one element type: the first two are strings through
    // path(), so the plain literals are wrapped to match.
    for (const std::string& steps : {"select 1\nimage.place " + path("not-a-picture.bmp") + "\n",
                                    "select 1\nimage.place " + path("missing.png") + "\n",
                                    std::string("select 1\nimage.fill sideways\n"),
                                    std::string("select 1\nimage.flip h maybe\n")}) {
        EXPECT_EQ(runSteps(steps, "bad.xml"), 1) << steps;
        EXPECT_FALSE(err().empty()) << steps;
    }
}

} // namespace
