// pw_shape_icons OUT.cpp: writes the table of shape-library icons, one SVG picture per preset
// outline of the engine, fitted into the icons' 24 by 24 box. A build step of the desktop layer.
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_curve.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/shapes/q7_preset_shapes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

using namespace Q7_NS;

namespace {

constexpr double kBox = 24.0;
// Room for the outline's stroke inside the box.
constexpr double kPad = 2.0;

/// Maps engine millimetres (y up) into the icon box (y down), keeping the outline's proportions.
struct Fit {
    double scale = 1.0;
    double dx = 0.0;
    double dy = 0.0;
    double top = 0.0;

    explicit Fit(const PWBounds& bounds)
    {
        const double w = bounds.extents.width;
        const double h = bounds.extents.height;
        const double longest = std::max(w, h);
        scale = longest > 0.0 ? (kBox - 2.0 * kPad) / longest : 1.0;
        dx = (kBox - w * scale) / 2.0 - bounds.origin.x * scale;
        top = bounds.origin.y + h;
        dy = (kBox - h * scale) / 2.0;
    }
    double x(const PWPosition& p) const { return p.x * scale + dx; }
    double y(const PWPosition& p) const { return (top - p.y) * scale + dy; }
};

std::string number(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

std::string point(const Fit& fit, const PWPosition& p)
{
    return number(fit.x(p)) + " " + number(fit.y(p));
}

std::string pathData(const PWPathDef& path, const Fit& fit)
{
    std::string d;
    for (const PWContour_IFWrapper& contour : path.contours()) {
        if (contour.isEmpty())
            continue;
        d += "M" + point(fit, contour.startPosition());
        for (const PWCurve_IFWrapper& curve : contour.curves()) {
            const size_t count = curve.pointCount();
            if (curve.typeCode() == PWCurveType::Bezier && count >= 4) {
                d += "C" + point(fit, curve.pointAt(1)) + " " + point(fit, curve.pointAt(2)) + " " +
                     point(fit, curve.pointAt(3));
                continue;
            }
            for (size_t i = 1; i < count; ++i)
                d += "L" + point(fit, curve.pointAt(i));
        }
        if (contour.isClosed())
            d += "Z";
    }
    return d;
}

/// Closed outlines are drawn as filled silhouettes, open ones (the lines) as strokes; the ink
/// colour is the one the desktop layer swaps for the dark appearance.
std::string svgFor(int id)
{
    PWPathDef path = buildPresetOutline(id);
    path.update();
    const Fit fit(path.bounds());
    const bool closed = path.allClosed();
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">";
    svg += "<path d=\"" + pathData(path, fit) + "\"";
    if (closed)
        svg += " fill=\"#9a9a9a\" fill-rule=\"evenodd\" stroke=\"#333333\" stroke-width=\"1\" stroke-linejoin=\"round\"";
    else
        svg += " fill=\"none\" stroke=\"#333333\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
    svg += "/></svg>";
    return svg;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pw_shape_icons OUT.cpp\n");
        return 2;
    }
    try {
        std::string text = "// Written by pw_shape_icons from the engine's preset outlines.\n"
                           "#include \"ui/widgets/ShapeIcons.h\"\n\nnamespace Q7_NS {\n\n"
                           "const ShapeIconEntry kShapeIconEntries[] = {\n";
        size_t count = 0;
        for (const PWPresetShape& shape : presetShapes()) {
            text += "    {" + std::to_string(shape.id) + ", R\"svg(" + svgFor(shape.id) + ")svg\"},\n";
            ++count;
        }
        text += "};\nconst std::size_t kShapeIconCount = " + std::to_string(count) + ";\n\n} // namespace Q7_NS\n";
        // Written beside the target and renamed over it, so a failed run leaves no half table.
        const std::string temporary = std::string(argv[1]) + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out.flush()) {
                std::fprintf(stderr, "pw_shape_icons: cannot write %s\n", temporary.c_str());
                return 1;
            }
        }
        if (std::rename(temporary.c_str(), argv[1]) != 0) {
            std::fprintf(stderr, "pw_shape_icons: cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pw_shape_icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
