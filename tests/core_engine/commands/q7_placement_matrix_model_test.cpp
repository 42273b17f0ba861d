// Placement commands against an independent model: a small affine matrix (x' = a x + c y + e,
// y' = b x + d y + f, composed as the usual 2-D graphics matrices are) carries the corners of
// a rectangle through every step of a case, and the graphic's outline placed by its location,
// worked out here from position and angle alone, must land on the same points. Undo of every
// case gives back the saved file.

#include "graphic_command_fixture.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/commands/q7_transform_commands.h"
#include "core_engine/geometry/q7_path.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

struct Point {
    double x;
    double y;
};

/// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine rotation(double angle) { return {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0}; }
    static Affine scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }
    /// This after other: (this * other) p = this (other p).
    Affine operator*(const Affine& o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
    }
    Point operator()(const Point& p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Affine inverse() const
    {
        const double det = a * d - b * c;
        const Affine linear{d / det, -b / det, -c / det, a / det, 0, 0};
        const Point t = linear({e, f});
        return {linear.a, linear.b, linear.c, linear.d, -t.x, -t.y};
    }
    static Affine about(const Point& centre, const Affine& m)
    {
        return translation(centre.x, centre.y) * m * translation(-centre.x, -centre.y);
    }
};

/// The model: the rectangle's corners in its own frame and the frame's placement.
struct Model {
    std::array<Point, 4> corners;
    Affine placement;
    double angle = 0.0;

    std::vector<Point> spread() const
    {
        std::vector<Point> points;
        for (const Point& p : corners)
            points.push_back(placement(p));
        return points;
    }
    Point centre() const
    {
        Point sum{0, 0};
        for (const Point& p : spread())
            sum = {sum.x + p.x / 4, sum.y + p.y / 4};
        return sum;
    }
    double minimum(bool y) const
    {
        double low = 1e300;
        for (const Point& p : spread())
            low = std::min(low, y ? p.y : p.x);
        return low;
    }
    void move(double x, double y) { placement = Affine::translation(x, y) * placement; }
    void turn(const Point& about, double by)
    {
        placement = Affine::about(about, Affine::rotation(by)) * placement;
        angle += by;
    }
    /// Scales the outline in its own frame about a point of that frame.
    void scaleShape(const Point& fixed, double x, double y)
    {
        const Affine s = Affine::about(fixed, Affine::scaling(x, y));
        for (Point& p : corners)
            p = s(p);
    }
};

template <class Op>
std::unique_ptr<DocCMD_IF> command(const typename Op::Value& value)
{
    return std::make_unique<SelectionCMD_ModifyGraphics<Op>>(value);
}

class PlacementMatrixModel : public GraphicCommandFixture {
protected:
    /// The outline's corners in the spread, from the graphic's own frame turned by its angle
    /// and moved by its position.
    std::vector<Point> placedCorners()
    {
        DE_IF& square = graphic(kRectangle);
        const PWBounds b = square.getOutline()->bounds();
        const PWLocation location = square.getLocation();
        const double s = std::sin(location.orientation.angle);
        const double c = std::cos(location.orientation.angle);
        std::vector<Point> points;
        const double x0 = b.origin.x, y0 = b.origin.y, x1 = x0 + b.extents.width, y1 = y0 + b.extents.height;
        for (const Point& p : {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}})
            points.push_back({p.x * c - p.y * s + location.position.x, p.x * s + p.y * c + location.position.y});
        return points;
    }

    /// Every model point has an engine point within the tolerance.
    void expectSamePoints(const Model& model, const std::string& what)
    {
        const std::vector<Point> engine = placedCorners();
        for (const Point& p : model.spread()) {
            double nearest = 1e300;
            for (const Point& q : engine)
                nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y));
            EXPECT_LT(nearest, 1e-9) << what << ": model point " << p.x << ", " << p.y;
        }
    }

    /// A scale drag through the stream the pointer tool uses, factors in total since the start.
    void scaleDrag(const PWPosition& fixed, const std::vector<std::pair<double, double>>& steps)
    {
        DE_IF& square = graphic(kRectangle);
        const GraphicsRef ref = context.makeSelectedGraphicsRef();
        auto stream = std::make_unique<GraphicScalerCommandStream>();
        stream->executeCommand(std::make_unique<DocCMD_BeginScaleGraphicAboutPosition>(ref, square), *document, false);
        for (const auto& factors : steps)
            stream->executeCommand(std::make_unique<DocCMD_ScaleGraphicAboutPosition>(ref, square, fixed, factors),
                                   *document, false);
        stream->executeCommand(std::make_unique<DocCMD_EndScaleGraphicAboutPosition>(ref, square), *document, false);
        ASSERT_NE(document->addCommand(std::move(stream)), nullptr);
    }
};

TEST_F(PlacementMatrixModel, EveryCaseLandsOnTheModelsPointsAndUndoesToTheFile)
{
    select({kRectangle});
    const PWBounds own = graphic(kRectangle).getOutline()->bounds();
    ASSERT_NEAR(own.extents.width, 40.0, 1e-12);
    ASSERT_NEAR(own.extents.height, 20.0, 1e-12);
    const double quarter = std::numbers::pi / 2.0;
    using Step = std::function<void(Model&)>;
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Each step sends its command and carries the model along.
    const auto translate = [&](double x, double y) -> Step {
        return [=, this](Model& m) {
            ASSERT_NE(send(command<GraphicOp_Translate>(PWPosition(x, y))), nullptr);
            m.move(x, y);
        };
    };
    const auto rotate = [&](double by) -> Step {
        return [=, this](Model& m) {
            ASSERT_NE(send(command<GraphicOp_Rotate>(by)), nullptr);
            m.turn(m.centre(), by);
        };
    };
    const auto setAngle = [&](double to) -> Step {
        return [=, this](Model& m) {
            ASSERT_NE(send(command<GraphicOp_SetAngle>(to)), nullptr);
            m.turn(m.centre(), to - m.angle);
        };
    };
    const auto globalX = [&](double x) -> Step {
        return [=, this](Model& m) {
            ASSERT_NE(send(command<GraphicOp_SetGlobalX>(x)), nullptr);
            m.move(x - m.minimum(false), 0);
        };
    };
    const auto globalY = [&](double y) -> Step {
        return [=, this](Model& m) {
            ASSERT_NE(send(command<GraphicOp_SetGlobalY>(y)), nullptr);
            m.move(0, y - m.minimum(true));
        };
    };
    // Width and height of an unturned graphic: the left or bottom edge stays.
    const auto width = [&](double w) -> Step {
        return [=, this](Model& m) {
            const double now = m.corners[1].x - m.corners[0].x;
            ASSERT_NE(send(command<GraphicOp_SetWidth>(w)), nullptr);
            m.scaleShape(m.corners[0], w / now, 1.0);
        };
    };
    const auto height = [&](double h) -> Step {
        return [=, this](Model& m) {
            const double now = m.corners[3].y - m.corners[0].y;
            ASSERT_NE(send(command<GraphicOp_SetHeight>(h)), nullptr);
            m.scaleShape(m.corners[0], 1.0, h / now);
        };
    };
    const auto drag = [&](Point fixed, std::vector<std::pair<double, double>> steps) -> Step {
        return [=, this](Model& m) {
            scaleDrag(PWPosition(fixed.x, fixed.y), steps);
            m.scaleShape(fixed, steps.back().first, steps.back().second);
        };
    };
    const auto turnTo = [&](Point centre, double to) -> Step {
        return [=, this](Model& m) {
            DE_IF& square = graphic(kRectangle);
            ASSERT_NE(send(std::make_unique<DocCMD_RotateGraphicAboutPosition>(context.makeSelectedGraphicsRef(),
                                                                                square, PWPosition(centre.x, centre.y),
                                                                                to)),
                      nullptr);
            m.turn(m.placement(centre), to - m.angle);
        };
    };

    const std::vector<Case> cases = {
        {"a move", {translate(12.5, -3)}},
        {"four quarter turns keep the corners", {rotate(quarter), rotate(quarter), rotate(quarter), rotate(quarter)}},
        {"an absolute angle, then a move", {setAngle(0.5), translate(5, 5), setAngle(-0.25)}},
        {"a turn, then the outline's left edge at 12.5", {rotate(0.3), globalX(12.5)}},
        {"a turn, then the outline's bottom at -7", {rotate(1.0), globalY(-7)}},
        {"scaled 1.2, 1.6, 2.0 in one drag", {drag({0, 0}, {{1.2, 1.2}, {1.6, 1.6}, {2, 2}})}},
        {"a narrower rectangle, then a move", {width(20), translate(-4, 9)}},
        {"a turned graphic scaled about a point of its frame", {setAngle(0.7), drag({10, 5}, {{1.1, 0.9}, {1.5, 0.5}})}},
        {"the handle on the fixed point, then back out", {drag({0, 0}, {{0.5, 1}, {0, 1}, {0.75, 1.25}})}},
        {"a turned graphic turned to an angle about its corner", {setAngle(0.4), turnTo({0, 0}, 1.2)}},
        {"height with the bottom edge kept, then a turn", {height(33), rotate(-quarter / 3)}},
    };
    const std::string before = written();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PWLocation location = graphic(kRectangle).getLocation();
        Model model{{Point{own.origin.x, own.origin.y}, Point{own.origin.x + 40, own.origin.y},
                     Point{own.origin.x + 40, own.origin.y + 20}, Point{own.origin.x, own.origin.y + 20}},
                    Affine::translation(location.position.x, location.position.y) *
                        Affine::rotation(location.orientation.angle),
                    location.orientation.angle};
        const std::size_t entries = document->getUndoCount();
        for (const Step& step : c.steps) {
            step(model);
            expectSamePoints(model, c.what);
        }
        EXPECT_EQ(document->getUndoCount(), entries + c.steps.size()) << "one entry per step";
        while (document->getUndoCount() != entries)
            ASSERT_NE(document->undo(), nullptr);
        EXPECT_TRUE(written() == before) << c.what;
    }

    // A 20 mm square scaled 1.2, 1.6 and 2.0 in one drag is 40 mm; undo gives 20 mm. The drags
    // above were undone: none of them may leave its starting outline behind for this one.
    ASSERT_NE(send(command<GraphicOp_SetWidth>(20.0)), nullptr);
    ASSERT_NEAR(graphic(kRectangle).getOutline()->bounds().extents.width, 20.0, 1e-9);
    scaleDrag(PWPosition(own.origin.x, own.origin.y), {{1.2, 1.2}, {1.6, 1.6}, {2.0, 2.0}});
    EXPECT_NEAR(graphic(kRectangle).getOutline()->bounds().extents.width, 40.0, 1e-9);
    EXPECT_NEAR(graphic(kRectangle).getOutline()->bounds().extents.height, 40.0, 1e-9);
    ASSERT_NE(document->undo(), nullptr);
    EXPECT_NEAR(graphic(kRectangle).getOutline()->bounds().extents.width, 20.0, 1e-9);
    EXPECT_NEAR(graphic(kRectangle).getOutline()->bounds().extents.height, 20.0, 1e-9);
}

} // namespace
} // namespace Q7_NS::test
