// Geometry that reaches kilometres away, as a damaged or hostile file or a script may give it,
// costs what a small document costs: what lies beyond reach is brought back to it, with a
// warning when a file held it, and nothing else changes.

#include "support/driver_runner.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>

// An address-space limit leaves no room for the sanitizers' shadow memory.
#include "support/sanitized.h"

namespace {

/// The second corner of the book's first text frame, the one a far point replaces.
constexpr const char* kCorner = "<Position x=\"20.000000\" y=\"277.000000\" />";

class FarGeometry : public pw_test::DriverFixture {
protected:
    FarGeometry() : DriverFixture("pw_driver_far_geometry_") {}

    void SetUp() override
    {
        DriverFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(run("gen-book --pages 3 --graphics 2 " + path("book.xml")), 0) << err();
        book = pw_test::readAll(path("book.xml"));
        ASSERT_NE(book.find(kCorner), std::string::npos);
    }

    /// The book with the frame's corner at the depth given.
    std::string withCornerAt(const std::string& y) const
    {
        std::string text = book;
        text.replace(text.find(kCorner), std::string(kCorner).size(),
                     "<Position x=\"20.000000\" y=\"" + y + "\" />");
        return text;
    }

    /// The number of laid-out lines of body flow 0 in a layout dump; -1 without one.
    static long lineCount(const std::string& dump)
    {
        long containers = 0;
        long lines = -1;
        if (std::sscanf(dump.c_str(), "body flow 0: %ld containers, %ld lines", &containers, &lines) != 2)
            return -1;
        return lines;
    }

    /// The driver's exit code with its address space held to the kilobytes given.
    int runWithin(long kilobytes, const std::string& arguments)
    {
        const std::string command = "ulimit -v " + std::to_string(kilobytes) + "; " + driver + " " + arguments +
                                    " >/dev/null 2>" + path("limited-err");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string book;
};

TEST_F(FarGeometry, AFrameReachingKilometresAwayOpensAsTheBookDoesWithAWarning)
{
    ASSERT_EQ(run("layout-dump " + path("book.xml")), 0) << err();
    const long bookLines = lineCount(out());
    ASSERT_GT(bookLines, 100);

    for (const char* y : {"20080020.0", "200080020.0"}) {
        SCOPED_TRACE(y);
        std::ofstream(path("far.xml")) << withCornerAt(y);
        // The frame stops 10 m down: the text lies where the spike is wide enough for words.
        ASSERT_EQ(run("layout-dump " + path("far.xml")), 0) << err();
        EXPECT_NE(err().find("Coordinate found beyond 10000 mm. This has been brought back to 10000 mm."),
                  std::string::npos)
            << err();
        const long lines = lineCount(out());
        EXPECT_GT(lines, bookLines);
        EXPECT_LT(lines, 10 * bookLines) << "a line for every few millimetres of kilometres";
        EXPECT_NE(out().find("no overflow"), std::string::npos);

        // Only the far corner changed: written again, the file is the book with that corner
        // 10 m away.
        ASSERT_EQ(run("roundtrip " + path("far.xml") + " " + path("again.xml")), 0) << err();
        EXPECT_TRUE(pw_test::readAll(path("again.xml")) == withCornerAt("10000.000000"));

#ifndef PW_TEST_SANITIZED
        // Opening it fits in the room a small document needs.
        EXPECT_EQ(runWithin(200 * 1024, "info " + path("far.xml")), 0) << pw_test::readAll(path("limited-err"));
#endif
    }
}

TEST_F(FarGeometry, EditsStretchingAFrameStopAtTenMetres)
{
    std::ofstream(path("steps.txt")) << "select 0\nheight 20080020\n";
    ASSERT_EQ(run("script " + path("book.xml") + " " + path("steps.txt") + " --dump --save " + path("tall.xml")), 0)
        << err();
    EXPECT_NE(out().find("layer 0 graphic 0: graphic bounds 20.000 20.000 170.000 10000.000 angle 0.000 frame flow 0"),
              std::string::npos)
        << out().substr(0, 600);

    std::ofstream(path("steps.txt")) << "select 1\nscale 1 100000 about 20 0\n";
    ASSERT_EQ(run("script " + path("book.xml") + " " + path("steps.txt") + " --dump"), 0) << err();
    EXPECT_NE(out().find("layer 0 graphic 1: graphic bounds 20.000 0.000 30.000 10000.000"), std::string::npos)
        << out().substr(0, 1600);

    for (const char* refused : {"append-shape rectangle 20 20 50 20000000\n", "append-shape rectangle -1e9 0 5 5\n"}) {
        std::ofstream(path("steps.txt")) << refused;
        EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt")), 1) << refused;
        EXPECT_NE(err().find("wants a place and size within 10000 mm"), std::string::npos) << err();
    }
}

} // namespace
