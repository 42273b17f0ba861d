// The drag steps as the tools run them through a stream: a scale drag scales the outline the
// drag started with, and undo gives back that exact outline, also after a factor of zero.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_transform_commands.h"
#include "core_engine/geometry/q7_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using TransformCommands = GraphicCommandFixture;

/// A scale drag run as the pointer tool runs it: begin, steps, end, then into the history.
class ScaleDrag {
public:
    ScaleDrag(Document& document, DE_IF& graphic, GraphicsRef ref)
        : m_Document(document), m_Graphic(graphic), m_Ref(std::move(ref))
    {
        m_Stream->executeCommand(std::make_unique<DocCMD_BeginScaleGraphicAboutPosition>(m_Ref, m_Graphic),
                                 m_Document, false);
    }
    void step(const PWPosition& fixed, double x, double y)
    {
        m_Stream->executeCommand(
            std::make_unique<DocCMD_ScaleGraphicAboutPosition>(m_Ref, m_Graphic, fixed, std::make_pair(x, y)),
            m_Document, false);
    }
    DocCMD_IF* finish()
    {
        m_Stream->executeCommand(std::make_unique<DocCMD_EndScaleGraphicAboutPosition>(m_Ref, m_Graphic), m_Document,
                                 false);
        return m_Document.addCommand(std::move(m_Stream));
    }

private:
    Document& m_Document;
    DE_IF& m_Graphic;
    GraphicsRef m_Ref;
    std::unique_ptr<GraphicScalerCommandStream> m_Stream = std::make_unique<GraphicScalerCommandStream>();
};

TEST_F(TransformCommands, AScaleDragScalesTheStartingOutlineAndUndoGivesItBack)
{
    // A first drag makes the 40 x 20 rectangle a 20 mm square: both steps halve the width the
    // drag started with.
    DE_IF& square = graphic(kRectangle);
    select({kRectangle});
    ScaleDrag first(*document, square, context.makeSelectedGraphicsRef());
    const PWPosition corner = square.getBounds().origin;
    first.step(corner, 0.5, 1.0);
    first.step(corner, 0.5, 1.0);
    ASSERT_NE(first.finish(), nullptr);
    ASSERT_NEAR(square.getBounds().extents.width, 20.0, 1e-12);
    ASSERT_NEAR(square.getBounds().extents.height, 20.0, 1e-12);
    const std::string before = written();

    ScaleDrag drag(*document, square, context.makeSelectedGraphicsRef());
    for (const double factor : {1.2, 1.6, 2.0})
        drag.step(corner, factor, factor);
    ASSERT_NE(drag.finish(), nullptr);
    EXPECT_NEAR(square.getBounds().extents.width, 40.0, 1e-12) << "each step starts from the 20 mm outline";
    EXPECT_NEAR(square.getBounds().extents.height, 40.0, 1e-12);
    EXPECT_EQ(square.getBounds().origin, corner) << "the fixed point stays";
    const std::string after = written();
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
    ASSERT_NE(document->redo(), nullptr);
    EXPECT_TRUE(written() == after);
    ASSERT_NE(document->undo(), nullptr);

    // The handle dragged onto the fixed point: a factor of zero leaves finite numbers, and undo
    // the exact outline.
    ScaleDrag flat(*document, square, context.makeSelectedGraphicsRef());
    flat.step(corner, 0.0, 0.0);
    ASSERT_NE(flat.finish(), nullptr);
    EXPECT_TRUE(std::isfinite(square.getBounds().extents.width));
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
}

TEST_F(TransformCommands, RotationIsToAnAbsoluteAngleAndAVertexMoveUndoesToAnEqualShape)
{
    select({kRectangle});
    DE_IF& rectangle = graphic(kRectangle);
    const std::string before = written();
    const PWPosition centre = rectangle.getBounds().centre;
    auto turn = [&](double angle) {
        return document->executeCommand(std::make_unique<DocCMD_RotateGraphicAboutPosition>(
            context.makeSelectedGraphicsRef(), rectangle, centre, angle));
    };
    ASSERT_NE(turn(0.3), nullptr);
    ASSERT_NE(turn(0.5), nullptr);
    EXPECT_NEAR(rectangle.getLocation().orientation.angle, 0.5, 1e-15);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_NEAR(rectangle.getLocation().orientation.angle, 0.3, 1e-15);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before) << "the exact location, position included";

    ASSERT_NE(document->executeCommand(std::make_unique<DocCMD_MoveGraphicCtlVertexToPosition>(
                  context.makeSelectedGraphicsRef(), rectangle, PWPosition(-7.0, 3.0), 0, 0)),
              nullptr);
    EXPECT_NE(written(), before);
    EXPECT_NEAR(rectangle.getBounds().origin.x, -7.0, 1e-12);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_TRUE(written() == before);
    EXPECT_FALSE(std::make_unique<DocCMD_MoveGraphicCtlVertexToPosition>(context.makeSelectedGraphicsRef(), rectangle,
                                                                         PWPosition(), 99, 0)
                     ->isValid())
        << "no such control";
}

} // namespace
} // namespace Q7_NS::test
