// The attribute commands of the fill, stroke, shadow and corner palettes, and the whole-style,
// shape and hyperlink changes: each on a selection of a rectangle, a group of two differently
// styled rectangles and an image frame; execute sets every graphic, undo gives each its own
// old value back and leaves the document as it was, redo sets them again.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/shapes/q7_shape.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

std::string text(double value)
{
    std::ostringstream out;
    out << std::setprecision(17) << value;
    return out.str();
}

// The number of components shows in the string as well, so colours with different component counts
// do not read as equal.
std::string text(const ColourVal& colour)
{
    std::string components;
    for (std::size_t i = 0; i < colour.getComponentCount(); ++i)
        components += (i ? " " : "") + text(colour.getComponent(i));
    return components;
}

// Comparing two of these texts is an exact comparison of origin and size, with no tolerance, and a
// failure prints all four numbers.
std::string text(const PWBounds& bounds)
{
    return text(bounds.origin.x) + " " + text(bounds.origin.y) + " " + text(bounds.extents.width) + " " +
           text(bounds.extents.height);
}

// Op cannot be deduced from Op::Value, so a caller has to name it, as in
// command<GraphicOp_SetFillType>(1); the argument then converts to that operation's own value
// type. The base pointer lets commands of different operations share one table.
template <class Op>
std::unique_ptr<DocCMD_IF> command(const typename Op::Value& value)
{
    return std::make_unique<SelectionCMD_ModifyGraphics<Op>>(value);
}

/// One operation: how to build its command, how to read what it sets on one graphic, and
/// what every graphic reads after it ran.
struct AttributeCase {
    // Held as a bare pointer, so it has to be a literal or something else that outlives the table.
    const char* name;
    // A factory and not a finished command, because sending a command gives it away, and because
    // runTable wants it built only once the selection is in place.
    std::function<std::unique_ptr<DocCMD_IF>()> make;
    // Reading as text lets flags, numbers, colours and joined values share one comparison.
    std::function<std::string(DE_IF&)> read;
    // One value for all graphics, spelled exactly as text() spells it; a result that depends on
    // the graphic does not fit in this table.
    std::string expected;
};

// The class adds no state: leaves() fixes which graphics are looked at and in what order,
// readAll() turns them into strings, and runTable() compares such lists before and after each
// step.
class GraphicAttributeCommands : public GraphicCommandFixture {
protected:
    /// The graphics the commands change: the rectangle, the group's two members and the image.
    std::vector<DE_IF*> leaves()
    {
        // The order is the same on each call, which lets two lists be compared position by
        // position. The group itself is left out; only its members stand in the list.
        std::vector<DE_IF*> graphics{&graphic(kRectangle)};
        for (DE_IF* member : members(kGroup))
            graphics.push_back(member);
        graphics.push_back(&graphic(kImage));
        return graphics;
    }

    std::vector<std::string> readAll(const AttributeCase& c)
    {
        std::vector<std::string> values;
        // The graphics are looked up again here instead of being kept across execute, undo and
        // redo, so no reading goes through an old pointer.
        for (DE_IF* leaf : leaves())
            values.push_back(c.read(*leaf));
        return values;
    }

    // Each case runs execute, undo, redo and undo, and so ends where it began; the cases do not
    // build on each other and can be reordered. A failed ASSERT leaves this function and skips the
    // remaining cases, but the calling test goes on after it.
    void runTable(const std::vector<AttributeCase>& cases)
    {
        for (const AttributeCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Selected afresh for each case, so that none depends on what the last command or its
            // undo left selected.
            select({kRectangle, kGroup, kImage});
            const std::vector<std::string> before = readAll(c);
            // The whole saved document is kept beside the one attribute, so a side effect on
            // anything else that is saved shows up after undo too.
            const std::string fileBefore = written();
            const std::size_t history = document->getUndoCount();

            ASSERT_NE(send(c.make()), nullptr);
            // However many graphics change, the user gets one undo step. With one step per
            // graphic, the single undo below would bring back only part of the selection.
            EXPECT_EQ(document->getUndoCount(), history + 1);
            // As long as the list read before, so a change in the number of graphics fails as
            // well. With two group members that makes four copies of the expected value.
            const std::vector<std::string> expected(before.size(), c.expected);
            EXPECT_EQ(readAll(c), expected) << "execute reaches every graphic, group members too";

            ASSERT_NE(document->undo(), nullptr);
            // Comparing graphic by graphic catches an undo that remembers one old value and writes
            // it to all of them; this works because the graphics start out with different styles.
            EXPECT_EQ(readAll(c), before) << "undo gives each graphic its own old value";
            // Compared inside EXPECT_TRUE so that a failure does not print two complete documents.
            EXPECT_TRUE(written() == fileBefore) << "undo leaves the document as it was";

            ASSERT_NE(document->redo(), nullptr);
            EXPECT_EQ(readAll(c), expected);
            // This second undo also puts the document back for the next case.
            ASSERT_NE(document->undo(), nullptr);
            EXPECT_TRUE(written() == fileBefore);
        }
    }
};

TEST_F(GraphicAttributeCommands, FillOperations)
{
    // The angle of 7.0 is more than a full turn of about 6.283 and has to read back as 7, not as
    // the 0.717 left after taking one turn off.
    runTable({
        {"has fill", [] { return command<GraphicOp_SetHasFill>(false); },
         [](DE_IF& g) { return text(g.getHasFill()); }, "0"},
        {"fill type", [] { return command<GraphicOp_SetFillType>(1); },
         [](DE_IF& g) { return text(g.getFillType()); }, "1"},
        {"flat colour", [] { return command<GraphicOp_SetFlatFillColour>(rgb(0.25, 0.5, 0.75)); },
         [](DE_IF& g) { return text(g.getFlatFillColour()); }, text(rgb(0.25, 0.5, 0.75))},
        {"flat alpha", [] { return command<GraphicOp_SetFlatFillAlpha>(0.29); },
         [](DE_IF& g) { return text(g.getFlatFillAlpha()); }, text(0.29)},
        {"primary colour", [] { return command<GraphicOp_SetPrimaryFillColour>(rgb(0, 1, 0)); },
         [](DE_IF& g) { return text(g.getPrimaryFillColour()); }, text(rgb(0, 1, 0))},
        {"primary alpha", [] { return command<GraphicOp_SetPrimaryFillAlpha>(0.5); },
         [](DE_IF& g) { return text(g.getPrimaryFillAlpha()); }, "0.5"},
        {"secondary colour", [] { return command<GraphicOp_SetSecondaryFillColour>(rgb(1, 1, 0)); },
         [](DE_IF& g) { return text(g.getSecondaryFillColour()); }, text(rgb(1, 1, 0))},
        {"secondary alpha", [] { return command<GraphicOp_SetSecondaryFillAlpha>(0.125); },
         [](DE_IF& g) { return text(g.getSecondaryFillAlpha()); }, "0.125"},
        {"gradient type", [] { return command<GraphicOp_SetGradType>(1); },
         [](DE_IF& g) { return text(g.getGradType()); }, "1"},
        {"gradient angle beyond a turn", [] { return command<GraphicOp_SetGradAngle>(7.0); },
         [](DE_IF& g) { return text(g.getGradAngle()); }, "7"},
    });
}

TEST_F(GraphicAttributeCommands, StrokeOperations)
{
    // The expected string is what the getter answers, not always what was sent: the first end is
    // sent 7 and reads 4, while the last end is sent 1 and reads 1.
    runTable({
        {"has stroke", [] { return command<GraphicOp_SetHasStroke>(false); },
         [](DE_IF& g) { return text(g.getHasStroke()); }, "0"},
        {"stroke type", [] { return command<GraphicOp_SetStrokeType>(3); },
         [](DE_IF& g) { return text(g.getStrokeType()); }, "3"},
        {"join", [] { return command<GraphicOp_SetJoinStyle>(2); },
         [](DE_IF& g) { return text(g.getJoinStyle()); }, "2"},
        {"first end arrow", [] { return command<GraphicOp_SetFirstCombinedEndStyle>(7); },
         [](DE_IF& g) { return text(g.getFirstCombinedEndStyle()); }, "4"},
        {"last end projecting", [] { return command<GraphicOp_SetLastCombinedEndStyle>(1); },
         [](DE_IF& g) { return text(g.getLastCombinedEndStyle()); }, "1"},
        {"width", [] { return command<GraphicOp_SetStrokeWidth>(2.5); },
         [](DE_IF& g) { return text(g.getStrokeWidth()); }, "2.5"},
        {"colour", [] { return command<GraphicOp_SetStrokeColour>(rgb(0.5, 0, 0.5)); },
         [](DE_IF& g) { return text(g.getStrokeColour()); }, text(rgb(0.5, 0, 0.5))},
        {"alpha", [] { return command<GraphicOp_SetStrokeAlpha>(0.75); },
         [](DE_IF& g) { return text(g.getStrokeAlpha()); }, "0.75"},
    });
}

TEST_F(GraphicAttributeCommands, ShadowOperations)
{
    // Negative input is kept as given: an angle of -1 is not turned into about 5.283, and an
    // offset of -2 is not cut off at 0.
    runTable({
        {"has shadow", [] { return command<GraphicOp_SetHasShadow>(true); },
         [](DE_IF& g) { return text(g.getHasShadow()); }, "1"},
        {"colour", [] { return command<GraphicOp_SetShadowColour>(rgb(0.1, 0.2, 0.3)); },
         [](DE_IF& g) { return text(g.getShadowColour()); }, text(rgb(0.1, 0.2, 0.3))},
        {"angle below zero", [] { return command<GraphicOp_SetShadowAngle>(-1.0); },
         [](DE_IF& g) { return text(g.getShadowAngle()); }, "-1"},
        {"negative offset", [] { return command<GraphicOp_SetShadowOffset>(-2.0); },
         [](DE_IF& g) { return text(g.getShadowOffset()); }, "-2"},
        {"blur", [] { return command<GraphicOp_SetShadowBlur>(9.0); },
         [](DE_IF& g) { return text(g.getShadowBlur()); }, "9"},
        {"alpha", [] { return command<GraphicOp_SetShadowAlpha>(0.3); },
         [](DE_IF& g) { return text(g.getShadowAlpha()); }, text(0.3)},
    });
}

TEST_F(GraphicAttributeCommands, CornerOperationsRebuildEveryOutline)
{
    // Each graphic's outline with the corners it has after the change: read per graphic, so
    // the table sees that geometry followed the setting, not only the setting itself.
    const auto outline = [](DE_IF& g) {
        // Cutting or rounding a rectangle's corners leaves its bounding box as it is, so the
        // bounds alone would miss the change; the number of curves in the first contour shows it.
        // The outline needs at least one contour, since front() is called unchecked.
        return text(g.getOutline()->bounds()) + " curves " +
               text(static_cast<double>(g.getOutline()->contours().front().curves().size()));
    };
    // The literals fix the numeric values of the enumerators too: the chamfer type reads 2, exact
    // units read 1, and the two angle flags or-ed together read 3.
    runTable({
        {"corners on", [] { return command<GraphicOp_SetHasFillets>(true); },
         [](DE_IF& g) { return text(g.getHasFillets()); }, "1"},
        {"type", [] { return command<GraphicOp_SetFilletType>(PWCornerChamfer); },
         [](DE_IF& g) { return text(g.getFilletType()); }, "2"},
        {"smoothing", [] { return command<GraphicOp_SetFilletSmoothing>(40); },
         [](DE_IF& g) { return text(g.getSmoothing()); }, "40"},
        {"units", [] { return command<GraphicOp_SetSizeUnits>(PWCornerExact); },
         [](DE_IF& g) { return text(g.getSizeUnits()); }, "1"},
        {"size", [] { return command<GraphicOp_SetFilletSize>(3.0); },
         [](DE_IF& g) { return text(g.getFilletSize()); }, "3"},
        {"match smallest", [] { return command<GraphicOp_SetMatchSmallest>(true); },
         [](DE_IF& g) { return text(g.getMatchSmallest()); }, "1"},
        {"angle ranges", [] { return command<GraphicOp_SetFilletAngleRange>(PWAngleRight | PWAngleAcute); },
         [](DE_IF& g) { return text(g.getFilletAngleRange()); }, "3"},
    });

    // The rectangle's area shrinks when corners come on and is the same again after undo.
    select({kRectangle});
    // The table has undone all its cases by now, so this is the outline the rectangle had at the
    // start of the test.
    const std::string square = outline(graphic(kRectangle));
    ASSERT_NE(send(command<GraphicOp_SetHasFillets>(true)), nullptr);
    // No update is asked for between sending and reading, so getOutline has to answer with the new
    // corners by itself.
    EXPECT_NE(outline(graphic(kRectangle)), square);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(outline(graphic(kRectangle)), square);
}

TEST_F(GraphicAttributeCommands, StyleAndHyperlinkOperations)
{
    // A copy of the line's style with two fields changed; the line is not selected and keeps its
    // own. The third value read, the corner flag, is not set here but comes along from the line,
    // which shows that the whole style is pasted.
    GraphicStyle pasted = graphic(kLine).getGraphicStyle();
    pasted.setFlatFillColour(rgb(0.9, 0.8, 0.7));
    pasted.setStrokeWidth(4.0);
    runTable({
        {"paste style",
         [pasted] { return command<GraphicOp_SetGraphicStyle>(pasted); },
         [](DE_IF& g) { return text(g.getFlatFillColour()) + " / " + text(g.getStrokeWidth()) + " / " +
                               text(g.getHasFillets()); },
         text(rgb(0.9, 0.8, 0.7)) + " / 4 / 0"},
    });

    // Hyperlinks belong to the element: the group's own, not its members'.
    select({kRectangle, kGroup});
    // Set directly and not through a command, so it adds no undo step. It has to come before the
    // snapshot on the next line, or the last comparison of this test would fail.
    graphic(kGroup).getHyperlink().setURL("https://example.org/before");
    const std::string before = written();
    // One command meets two different old states, a rectangle without a link and a group that has
    // one, and its undo must restore both.
    ASSERT_NE(send(command<GraphicOp_AddHyperlink>(PWGraphicHyperlink("https://example.org"))), nullptr);
    EXPECT_EQ(graphic(kRectangle).getHyperlink().getURL(), "https://example.org");
    EXPECT_EQ(graphic(kGroup).getHyperlink().getURL(), "https://example.org");
    // Unlike the attributes in the tables, the link does not go down to the members.
    EXPECT_EQ(members(kGroup)[0]->getHyperlink().getURL(), "");
    // The operation needs no argument, but the command template still takes a value, so an empty
    // one is passed.
    ASSERT_NE(send(command<GraphicOp_ClearHyperlink>(NoValue{})), nullptr);
    EXPECT_FALSE(graphic(kGroup).getHyperlink().hasURL());
    // The two undo steps run backwards: this one brings back the link that was cleared, the next
    // one the state before any link command.
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(graphic(kGroup).getHyperlink().getURL(), "https://example.org");
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_EQ(graphic(kRectangle).getHyperlink().getURL(), "") << "undo of the first link leaves none";
    EXPECT_EQ(graphic(kGroup).getHyperlink().getURL(), "https://example.org/before");
    EXPECT_TRUE(written() == before);
}

TEST_F(GraphicAttributeCommands, APastedShapeTakesEachGraphicsBoundsAndUndoBringsTheOldShapeBack)
{
    // A triangle twice as high as wide, pasted onto the 40 x 20 rectangle and the line.
    const PWContourDef contour = segmentContour({PWPosition(0, 0), PWPosition(5, 10), PWPosition(-5, 10)}, true);
    auto triangle = std::make_unique<GenericShape>(contour, false);
    // Counted now because the triangle is destroyed before the command runs. The count serves as
    // the mark of the pasted shape, as the bounds stay those of the old one.
    const std::size_t triangleCurves = triangle->getPath().contours().front().curves().size();
    const std::size_t memberCurves = members(kGroup)[0]->getPath()->contours().front().curves().size();

    select({kRectangle, kGroup, kLine});
    const PWBounds rectangleBounds = graphic(kRectangle).getBounds();
    const std::string before = written();
    {
        // The shape is copied while the triangle still exists. A command that kept only a
        // reference would read freed memory when sent.
        auto paste = std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetShape>>(ShapeCopy(*triangle));
        triangle.reset(); // the clipboard's shape goes; the command holds its own
        ASSERT_NE(send(std::move(paste)), nullptr);
    }
    // The triangle's points span 10 by 10, so filling 40 x 20 stretches them by 4 across and by 2
    // in height.
    EXPECT_EQ(text(graphic(kRectangle).getBounds()), text(rectangleBounds)) << "fitted into the old bounds";
    EXPECT_EQ(graphic(kRectangle).getPath()->contours().front().curves().size(), triangleCurves);
    // The same fit flattens the triangle onto the line: 10 times 5 gives its width of 50, and 10
    // times 0 its height of 0. The tolerance allows for rounding.
    EXPECT_NEAR(graphic(kLine).getBounds().extents.height, 0.0, 1e-9) << "a line's zero height is kept";
    EXPECT_NEAR(graphic(kLine).getBounds().extents.width, 50.0, 1e-9);
    // The group was selected too, yet it is neither replaced by the shape nor are its members
    // reshaped, as the first member's unchanged curve count shows.
    EXPECT_TRUE(asGroup(graphic(kGroup)) != nullptr) << "a group keeps its members";
    EXPECT_EQ(members(kGroup)[0]->getPath()->contours().front().curves().size(), memberCurves);

    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
    ASSERT_NE(document->redo(), nullptr);
    // The command needs its shape a second time here, so neither execute nor undo may use it up.
    EXPECT_EQ(graphic(kRectangle).getPath()->contours().front().curves().size(), triangleCurves);
}

} // namespace
} // namespace Q7_NS::test
