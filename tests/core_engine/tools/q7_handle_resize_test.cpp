#include "core_engine/tools/q7_handle_resize.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Q7_NS::test {
namespace {

PWBounds area(double x, double y, double w, double h) { return PWBounds(PWPosition(x, y), PWPosition(x + w, y + h)); }

/// The resize told another way: the anchor stays, and the handle's own place is carried onto
/// the pointer along the axes it drags (along one axis, the other following, when the
/// proportions are kept).
HandleResizeResult model(const PWBounds& b, std::uint16_t code, const PWPosition& p, bool keep, bool centre)
{
    const double x0 = b.origin.x, y0 = b.origin.y, x1 = x0 + b.extents.width, y1 = y0 + b.extents.height;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    if (code < 10 || code > 17)
        code = 12;
    // The handle's place, its opposite, and which axes it drags.
    const PWPosition handles[8] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, cy}, {cx, y1}, {x1, cy}, {cx, y0}};
    const PWPosition opposite[8] = {{x1, y1}, {x1, y0}, {x0, y0}, {x0, y1}, {x1, cy}, {cx, y0}, {x0, cy}, {cx, y1}};
    const bool dragsX[8] = {true, true, true, true, true, false, true, false};
    const bool dragsY[8] = {true, true, true, true, false, true, false, true};
    const int i = code - 10;
    const PWPosition h = handles[i];
    const PWPosition a = centre ? PWPosition(cx, cy) : opposite[i];
    HandleResizeResult r;
    r.anchor = a;
    const double sx = (p.x - a.x) / (h.x - a.x);
    const double sy = (p.y - a.y) / (h.y - a.y);
    if (keep) {
        r.sx = r.sy = dragsX[i] ? sx : sy;
    } else {
        r.sx = dragsX[i] ? sx : 1.0;
        r.sy = dragsY[i] ? sy : 1.0;
    }
    return r;
}

TEST(HandleResizeTest, AgreesWithTheModelOverHandlesFlipsAndConstraints)
{
    const PWBounds bounds = area(2, 3, 10, 20);
    HandleResizeContext context;
    initHandleResize(context, bounds);
    // Inside, outside, and past the opposite side (a mirrored result) on either axis; none
    // brings an extent within the 0.01 clamp.
    const PWPosition pointers[] = {{9, 17}, {15, 30}, {-7, 19}, {4, -12}, {-20, -40}, {13.5, 4.25}};
    const std::uint16_t codes[] = {10, 11, 12, 13, 14, 15, 16, 17, 0, 99};
    int mirrored = 0;
    for (const std::uint16_t code : codes)
        for (const PWPosition& p : pointers)
            for (const bool keep : {false, true})
                for (const bool centre : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "code " << code << " at (" << p.x << ", " << p.y << ")"
                                                    << (keep ? " keep" : "") << (centre ? " centre" : ""));
                    const HandleResizeResult got = computeHandleResize(context, code, p, keep, centre);
                    const HandleResizeResult want = model(bounds, code, p, keep, centre);
                    EXPECT_NEAR(got.sx, want.sx, 1e-9);
                    EXPECT_NEAR(got.sy, want.sy, 1e-9);
                    EXPECT_NEAR(got.anchor.x, want.anchor.x, 1e-9);
                    EXPECT_NEAR(got.anchor.y, want.anchor.y, 1e-9);
                    mirrored += got.sx < 0 || got.sy < 0;
                }
    EXPECT_GT(mirrored, 0) << "the table must reach past the opposite side";
}

TEST(HandleResizeTest, PointsOnTheHandleOrTheAnchor)
{
    const PWBounds bounds = area(0, 0, 10, 10);
    HandleResizeContext context;
    initHandleResize(context, bounds);
    struct Case {
        std::uint16_t code;
        PWPosition pointer;
        bool keep, centre;
        double sx, sy;
        PWPosition anchor;
    };
    const Case cases[] = {
        {12, {10, 10}, false, false, 1.0, 1.0, {0, 0}},
        {15, {5, 10}, false, false, 1.0, 1.0, {5, 0}},
        // On its own anchor a corner keeps a sliver of 0.01 rather than vanishing.
        {12, {0, 0}, false, false, 0.001, 0.001, {0, 0}},
        {16, {0, 5}, false, false, 0.001, 1.0, {0, 5}},
        {12, {8, 7}, false, true, 0.6, 0.4, {5, 5}},
        // Edge 16 leaves the height alone whatever the pointer's y, unless proportions are kept.
        {16, {15, -40}, false, false, 1.5, 1.0, {0, 5}},
        {16, {15, -40}, true, false, 1.5, 1.5, {0, 5}},
        {11, {4, 99}, true, false, 0.6, 0.6, {10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const HandleResizeResult r = computeHandleResize(context, c.code, c.pointer, c.keep, c.centre);
        EXPECT_NEAR(r.sx, c.sx, 1e-12);
        EXPECT_NEAR(r.sy, c.sy, 1e-12);
        EXPECT_EQ(r.anchor, c.anchor);
    }
}

TEST(HandleResizeTest, AFlatGraphicGetsAHundredthOfAMillimetreAboutItsMiddle)
{
    PWBounds line(PWPosition(0, 4), PWPosition(30, 4));
    ASSERT_EQ(line.kind, PWBounds::Line);
    HandleResizeContext context;
    initHandleResize(context, line);
    EXPECT_DOUBLE_EQ(context.extents.width, 30.0);
    EXPECT_NEAR(context.extents.height, 0.01, 1e-15);
    EXPECT_NEAR(context.bounds.origin.y, 3.995, 1e-12);
    EXPECT_EQ(context.bounds.kind, PWBounds::Area);
    // Stretching the line to twice its length leaves its thickness alone.
    const HandleResizeResult r = computeHandleResize(context, 16, PWPosition(60, 10), false, false);
    EXPECT_NEAR(r.sx, 2.0, 1e-12);
    EXPECT_NEAR(r.sy, 1.0, 1e-9);
}

} // namespace
} // namespace Q7_NS::test
