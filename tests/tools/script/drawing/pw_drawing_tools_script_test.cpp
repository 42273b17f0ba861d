// The drawing tools driven by pw_driver script on a new document: the graphic each gesture
// leaves in the canonical dump, as one history entry.

#include "support/bitmap_file.h"
#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

/// The context takes the first drags after a press as the hand's jitter.
const char* const kJitter = "drag {x} {y}\ndrag {x} {y}\ndrag {x} {y}\ndrag {x} {y}\n";

// Each test writes a whole gesture as step text, hands it to dumpAfter and searches the dump it
// gets back. A run keeps nothing from the one before, so a test that goes further repeats the
// earlier steps in its text.
class DrawingToolsScript : public pw_test::ScriptFixture {
protected:
    DrawingToolsScript() : ScriptFixture("pw_driver_drawing_", "new --pages 1", "doc.xml") {}

    /// A press at x y with the jitter drags after it.
    static std::string pressAt(double x, double y, const std::string& mods = "")
    {
        // The point is written with six decimals, so 10 becomes 10.000000.
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        std::string steps = "press " + at + (mods.empty() ? "" : " " + mods) + "\n";
        std::string jitter = kJitter;
        // Braces are quantifiers in a regular expression, hence the escapes. All four jitter drags
        // get the press point itself, so they add no movement; they carry no modifiers either,
        // even when the press does.
        steps += std::regex_replace(jitter, std::regex("\\{x\\} \\{y\\}"), at);
        return steps;
    }
    /// The positions of the dumped shapes' outlines, in order.
    static std::vector<std::pair<double, double>> positions(const std::string& dump)
    {
        std::vector<std::pair<double, double>> points;
        // The iterator keeps a pointer to this expression, so it must be a named object that
        // outlives the loop.
        const std::regex position("<Position x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"");
        for (auto it = std::sregex_iterator(dump.begin(), dump.end(), position); it != std::sregex_iterator(); ++it)
            points.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
        return points;
    }
    // Counts the graphics by the text that follows each one's index, as in "graphic 0: graphic
    // bounds".
    static long graphics(const std::string& dump)
    {
        long count = 0;
        for (std::size_t at = dump.find(": graphic bounds"); at != std::string::npos;
             at = dump.find(": graphic bounds", at + 1))
            ++count;
        return count;
    }
};

TEST_F(DrawingToolsScript, RectangleToolSpansTheDragWithTheDefaultStrokeAndFill)
{
    // From 10 10 to the release at 40 30 the bounds are 30 wide and 20 high; the drag through 30
    // 25 must leave no trace.
    const std::string dump = dumpAfter("tool 102\n" + pressAt(10, 10) + "drag 30 25\ndrag 40 30\nrelease 40 30\n");
    EXPECT_NE(dump.find("graphic 0: graphic bounds 10.000 10.000 30.000 20.000 angle 0.000"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("stroke_width=\"0.352778\""), std::string::npos) << dump;
    // Looking for the absence of "false" passes whether the dump writes the attribute as true or
    // leaves it out.
    EXPECT_EQ(dump.find("has_stroke=\"false\""), std::string::npos) << dump;
    EXPECT_EQ(dump.find("has_fill=\"false\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("undo 1 redo 0"), std::string::npos) << dump;
    // Undoing the drawing leaves the document as it was.
    EXPECT_EQ(graphics(dumpAfter("tool 102\n" + pressAt(10, 10) + "drag 40 30\nrelease 40 30\nundo\n")), 0);
}

TEST_F(DrawingToolsScript, TheToolGoesBackToThePointerUnlessCapsLockHoldsIt)
{
    const auto twoRectangles = [](const std::string& mods) {
        // The leading space belongs to the modifier, so that a step without one ends right after
        // its coordinates.
        const std::string m = mods.empty() ? "" : " " + mods;
        return "tool 102\n" + pressAt(10, 10, mods) + "drag 40 30" + m + "\nrelease 40 30" + m + "\n" +
               pressAt(60, 60, mods) + "drag 90 90" + m + "\nrelease 90 90" + m + "\n";
    };
    EXPECT_EQ(graphics(dumpAfter(twoRectangles(""))), 1) << "the second drag belongs to the pointer tool";
    EXPECT_EQ(graphics(dumpAfter(twoRectangles("capslock"))), 2);
}

TEST_F(DrawingToolsScript, ShiftLineAt47DegreesIsDrawnAt45WithItsLength)
{
    // The end lies 40 from 10 10 at 47 degrees, about 37.28 39.25. Turned to 45 degrees at full
    // length it becomes about 38.28 38.28; a mere projection onto that direction would be 39.976
    // long and fail the length check below.
    const double x = 10 + 40 * std::cos(47.0 * M_PI / 180.0);
    const double y = 10 + 40 * std::sin(47.0 * M_PI / 180.0);
    const std::string end = std::to_string(x) + " " + std::to_string(y);
    const std::string dump = dumpAfter("tool 10\nclick 10 10\npress " + end + " shift\nrelease " + end + " shift\n");
    ASSERT_EQ(graphics(dump), 1) << dump;
    const auto points = positions(dump);
    ASSERT_GE(points.size(), 2u) << dump;
    const double dx = points[1].first - points[0].first;
    const double dy = points[1].second - points[0].second;
    char angle[16];
    // Two decimals allow for the rounding of the dumped coordinates. The sign also checks the
    // order of the points: a line stored from its end would give -135.00.
    std::snprintf(angle, sizeof angle, "%.2f", std::atan2(dy, dx) * 180.0 / M_PI);
    EXPECT_STREQ(angle, "45.00") << dump;
    EXPECT_NEAR(std::hypot(dx, dy), 40.0, 1e-3) << dump;
}

TEST_F(DrawingToolsScript, MultiLineEndingWithinTheClosingDistanceIsClosed)
{
    // The last point is 0.3 from the first, and the outline closes; in the second script it is 20
    // away, and the outline stays open.
    const std::string closed =
        dumpAfter("tool 11\nclick 10 10\nclick 50 10\nclick 50 50\nclick 10.3 10\nclick 10.3 10 2\n");
    ASSERT_EQ(graphics(closed), 1) << closed;
    EXPECT_NE(closed.find("is_closed=\"true\""), std::string::npos) << closed;
    const std::string open = dumpAfter("tool 11\nclick 10 10\nclick 50 10\nclick 50 50\nclick 10 30\nclick 10 30 2\n");
    ASSERT_EQ(graphics(open), 1) << open;
    EXPECT_EQ(open.find("is_closed=\"true\""), std::string::npos) << open;
}

TEST_F(DrawingToolsScript, StraightScribbleGivesTwoPoints)
{
    // The 25 drags from x 12 to 60 all lie on y 10, so every point between the ends is redundant.
    std::string steps = "tool 13\n" + pressAt(10, 10);
    for (int x = 12; x <= 60; x += 2)
        steps += "drag " + std::to_string(x) + " 10\n";
    const std::string dump = dumpAfter(steps + "release 60 10\n");
    ASSERT_EQ(graphics(dump), 1) << dump;
    EXPECT_EQ(positions(dump).size(), 2u) << dump;
}

/// The value of a style attribute of the first graphic in the dump; the style leaves out a
/// value of 0.
double attribute(const std::string& dump, const std::string& name)
{
    // The space before the name keeps a shorter name from matching the tail of a longer one. The 3
    // added below skips that space, the equals sign and the opening quote, and the conversion
    // stops at the closing quote.
    const std::size_t at = dump.find(" " + name + "=\"");
    return at == std::string::npos ? 0.0 : std::stod(dump.substr(at + name.size() + 3));
}

TEST_F(DrawingToolsScript, ImageToolRefitsMovesAndRemovesTheImageOfAFrame)
{
    ASSERT_TRUE(pw_test::writeBitmapFile(path("picture.bmp"), 60, 40, 72));
    const std::string fitted = "append-shape rectangle 20 20 60 40\nimage.place " + path("picture.bmp") + "\n";
    const std::string before = dumpAfter(fitted);
    EXPECT_NE(before.find("image_fill_type=\"fit\""), std::string::npos) << before;

    // The frame spans 20 to 80 across and 20 to 60 down, so 50 40 is its centre.
    const std::string manual = fitted + "tool 15\nclick 50 40 2\n";
    const std::string refitted = dumpAfter(manual);
    EXPECT_NE(refitted.find("image_fill_type=\"manual\" image_align_type=\"fit\""), std::string::npos) << refitted;
    // The shape, the picture and the click make one entry each; choosing the tool makes none.
    EXPECT_NE(refitted.find("undo 3 redo 0"), std::string::npos) << refitted;

    const std::string dragged = manual + pressAt(50, 40) + "drag 55 42\ndrag 60 45\nrelease 60 45\n";
    const std::string moved = dumpAfter(dragged);
    EXPECT_NE(moved.find("undo 4 redo 0"), std::string::npos) << "one entry for the whole drag\n" << moved;
    // The drag runs from 50 40 to 60 45, so the picture moves by 10 and 5. Comparing with the
    // refitted dump avoids assuming where the fit put it.
    EXPECT_NEAR(attribute(moved, "image_location_x") - attribute(refitted, "image_location_x"), 10.0, 1e-3) << moved;
    EXPECT_NEAR(attribute(moved, "image_location_y") - attribute(refitted, "image_location_y"), 5.0, 1e-3) << moved;

    const std::string removed = dumpAfter(dragged + "key delete\n");
    EXPECT_EQ(graphics(removed), 1) << removed;
    // The line break at the end of the searched text matters: it shows that nothing about an image
    // follows on the frame's line.
    EXPECT_NE(removed.find("graphic bounds 20.000 20.000 60.000 40.000 angle 0.000 frame flow none path flow none\n"),
              std::string::npos)
        << "the frame stays without its image\n" << removed;
}

} // namespace
