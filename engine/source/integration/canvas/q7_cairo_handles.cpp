/*
 * Concatenates transforms onto a cairo context or a plain matrix, but only once they are known to
 * be usable. The translate, rotate and scale helpers each build one matrix and hand it to the
 * safeTransform overload for their kind of target. That function tests the step by itself and then
 * its product with the current matrix, and changes the target last, so a refusal leaves it as it
 * was.
 */
#include "integration/canvas/q7_cairo_handles.h"

#include <cmath>

namespace Q7_NS {

namespace {

// Below this a matrix is too close to singular for cairo to invert reliably.
constexpr double kSmallestDeterminant = 1e-12;

} // namespace

bool isUsableMatrix(const cairo_matrix_t& m)
{
    const double values[] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    for (double v : values) {
        if (!std::isfinite(v))
            return false;
    }
    // Finite entries can still overflow here, hence the second finite test. Scaling both axes by
    // 1e-7 gives 1e-14 and is refused.
    const double determinant = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(determinant) && std::fabs(determinant) > kSmallestDeterminant;
}

bool safeTransform(cairo_t* context, const cairo_matrix_t& matrix)
{
    if (!isUsableMatrix(matrix))
        return false;
    cairo_matrix_t product;
    cairo_matrix_t current;
    cairo_get_matrix(context, &current);
    // Two usable matrices can make an unusable one: scales of 1e-4 on both axes have determinant
    // 1e-8 each, but their product has 1e-16.
    cairo_matrix_multiply(&product, &matrix, &current);
    if (!isUsableMatrix(product))
        return false;
    cairo_transform(context, &matrix);
    return true;
}

bool safeTransform(cairo_matrix_t& current, const cairo_matrix_t& matrix)
{
    if (!isUsableMatrix(matrix))
        return false;
    cairo_matrix_t product;
    cairo_matrix_multiply(&product, &matrix, &current);
    if (!isUsableMatrix(product))
        return false;
    current = product;
    return true;
}

bool safeTranslate(cairo_matrix_t& current, double x, double y)
{
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, x, y);
    return safeTransform(current, m);
}

bool safeRotate(cairo_matrix_t& current, double angle)
{
    if (!std::isfinite(angle))
        return false;
    cairo_matrix_t m;
    cairo_matrix_init_rotate(&m, angle);
    return safeTransform(current, m);
}

bool safeScale(cairo_matrix_t& current, double x, double y)
{
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, x, y);
    return safeTransform(current, m);
}

bool safeTranslate(cairo_t* context, double x, double y)
{
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, x, y);
    return safeTransform(context, m);
}

bool safeRotate(cairo_t* context, double angle)
{
    if (!std::isfinite(angle))
        return false;
    cairo_matrix_t m;
    cairo_matrix_init_rotate(&m, angle);
    return safeTransform(context, m);
}

bool safeScale(cairo_t* context, double x, double y)
{
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, x, y);
    return safeTransform(context, m);
}

} // namespace Q7_NS
