#include "integration/fonts/q7_glyph_outline.h"

namespace Q7_NS {

namespace {

struct Walker {
    GlyphOutline outline;
    OutlineContour open;
    PWPosition current;

    void closeOpenContour()
    {
        if (!open.segments.empty())
            outline.push_back(std::move(open));
        open.segments.clear();
    }
};

PWPosition toPosition(const FT_Vector* v)
{
    return PWPosition(static_cast<double>(v->x), static_cast<double>(v->y));
}

Walker& walkerOf(void* user)
{
    return *static_cast<Walker*>(user);
}

int moveTo(const FT_Vector* to, void* user)
{
    // FreeType starts every contour with a move and closes none explicitly: a move ends the
    // contour before it.
    Walker& w = walkerOf(user);
    w.closeOpenContour();
    w.current = toPosition(to);
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    // FreeType closes each contour with a line back to its start, even when the last point
    // is the start already; that line has no length and no use.
    Walker& w = walkerOf(user);
    if (toPosition(to) == w.current)
        return 0;
    OutlineSegment segment;
    segment.kind = OutlineSegment::Line;
    segment.points[0] = w.current;
    segment.points[1] = toPosition(to);
    w.open.segments.push_back(segment);
    w.current = segment.points[1];
    return 0;
}

int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
{
    Walker& w = walkerOf(user);
    OutlineSegment segment;
    segment.kind = OutlineSegment::Cubic;
    segment.points[0] = w.current;
    segment.points[1] = toPosition(control1);
    segment.points[2] = toPosition(control2);
    segment.points[3] = toPosition(to);
    w.open.segments.push_back(segment);
    w.current = segment.points[3];
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    // The cubic through the same points: each inner control point lies two thirds of the
    // way from its end point towards the quadratic's control point.
    Walker& w = walkerOf(user);
    const PWPosition start = w.current;
    const PWPosition q = toPosition(control);
    const PWPosition end = toPosition(to);
    OutlineSegment segment;
    segment.kind = OutlineSegment::Cubic;
    segment.points[0] = start;
    segment.points[1] = start + (q - start) * (2.0 / 3.0);
    segment.points[2] = end + (q - end) * (2.0 / 3.0);
    segment.points[3] = end;
    w.open.segments.push_back(segment);
    w.current = end;
    return 0;
}

} // namespace

GlyphOutline decomposeOutline(const FT_Outline& outline)
{
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;
    funcs.shift = 0;
    funcs.delta = 0;

    Walker walker;
    FT_Outline copy = outline;
    if (FT_Outline_Decompose(&copy, &funcs, &walker) != 0)
        return GlyphOutline();
    walker.closeOpenContour();
    return std::move(walker.outline);
}

} // namespace Q7_NS
