// A graphic's shape and its geometry: paths, contours, curves and their points.
#include "core_engine/file/q7_element_table_p.h"

#include "core_engine/file/q7_element_handlers.h"

#include "core_engine/document/q7_graphic.h"
#include "core_engine/geometry/q7_bezier.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/geometry/q7_line_segment.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/geometry/q7_polyline.h"
#include "core_engine/shapes/q7_shape.h"

namespace Q7_NS::element_table {

namespace {

/// A curve's gathered points; the curve itself is made once they are all known.
struct CurveRead {
    unsigned requiredPoints; // 0: any number
};

bool startGenericShape(XMLLoadContext&, XMLNodeRecord& record, AttributeList& attributes)
{
    auto shape = std::make_unique<GenericShape>();
    shape->readAttributes(attributes);
    return hold(record, std::move(shape));
}

bool endGenericShape(XMLLoadContext&, XMLNodeRecord& record)
{
    auto* shape = record.objectAs<GenericShape>();
    // The load is completed before either branch, since both the graphic and the star take the
    // outline as finished.
    shape->completeLoad();
    if (record.parentName() == "Graphic") {
        record.parent->objectAs<PWGraphic>()->readShape(record.releaseAs<GenericShape>());
        record.object.reset();
    } else if (record.parentName() == "StarShape") {
        // A star's outline is nested in it as a generic shape. The star only gets a reference, so
        // the record keeps the shape until the reset.
        record.parent->objectAs<StarShape>()->takeOutline(*shape);
        record.object.reset();
    }
    return true;
}

bool startStarShape(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    // The radii rebuild the outline when the points are changed.
    bringAttributeWithinReach(context, attributes, "inner_rad");
    bringAttributeWithinReach(context, attributes, "outer_rad");
    auto star = std::make_unique<StarShape>();
    star->readAttributes(attributes);
    return hold(record, std::move(star));
}

bool endStarShape(XMLLoadContext&, XMLNodeRecord& record)
{
    // An outline nested in the star has already been taken by then, because the child ends first.
    if (record.parentName() == "Graphic") {
        record.parent->objectAs<PWGraphic>()->readShape(record.releaseAs<StarShape>());
        record.object.reset();
    }
    return true;
}

bool startPath(XMLLoadContext&, XMLNodeRecord& record, AttributeList&)
{
    // A path has no attributes of its own to read; it fills up as endContour appends each contour.
    return hold(record, std::make_unique<PWPathDef>());
}

bool endPath(XMLLoadContext& context, XMLNodeRecord& record)
{
    auto* path = record.objectAs<PWPathDef>();
    // The limit comes before the update, so that whatever the update derives matches the points
    // that are kept.
    context.limitPathPoints(*path);
    path->update();
    // The path is assigned into the shape's own path object, so the record's path can go
    // afterwards.
    if (record.parentName() == "GenericShape") {
        *record.parent->objectAs<GenericShape>()->getEditablePath() = *path;
        record.object.reset();
    }
    return true;
}

bool startContour(XMLLoadContext&, XMLNodeRecord& record, AttributeList& attributes)
{
    auto contour = std::make_unique<PWContourDef>();
    contour->readAttributes(attributes);
    return hold(record, std::move(contour));
}

bool endContour(XMLLoadContext&, XMLNodeRecord& record)
{
    auto* contour = record.objectAs<PWContourDef>();
    contour->update();
    if (record.parentName() == "Path") {
        // The contour is up to date by itself, and the path is not refreshed for each one; endPath
        // updates it once when all contours are in.
        record.parent->objectAs<PWPathDef>()->appendContour(*contour, /*update=*/false);
        record.object.reset();
    }
    return true;
}

/// "PolyLine", "ConicBezier", "CubicBezier" and "LineSeg" gather their "Position" children.
bool startCurve(XMLLoadContext&, XMLNodeRecord& record, AttributeList&)
{
    const std::string& name = record.name;
    // A conic curve has two ends and one control point, a cubic one two ends and two control
    // points, and a segment just its ends. 0 is left for "PolyLine".
    const unsigned required = name == "ConicBezier" ? 3 : name == "CubicBezier" ? 4 : name == "LineSeg" ? 2 : 0;
    return hold(record, std::make_unique<CurveRead>(CurveRead{required}));
}

/// Makes the curve from its gathered points; false when their number does not fit the kind.
bool makeCurve(XMLLoadContext& context, XMLNodeRecord& record)
{
    auto* read = record.objectAs<CurveRead>();
    // The points were put here by endPosition, in the order of the file, which is the order along
    // the curve.
    const std::vector<PWPosition>& points = record.points;
    if (read == nullptr)
        return true;
    // A "CubicBezier" with 3 positions is refused as needing 4. This check is also what keeps
    // points[0] and points[1] in range for a segment.
    if (read->requiredPoints != 0 && points.size() != read->requiredPoints)
        return refuse(context, "A " + record.name + " curve needs " + std::to_string(read->requiredPoints) +
                                   " points, the file gives " + std::to_string(points.size()));
    std::unique_ptr<PWCurve_IF> curve;
    if (record.name == "PolyLine") {
        if (points.empty())
            return true; // a poly-line without points draws nothing and is left out
        auto line = std::make_unique<PWPolyLineDef>();
        for (const PWPosition& point : points)
            line->appendPoint(point);
        curve = std::move(line);
    } else if (record.name == "LineSeg") {
        curve = std::make_unique<PWLineSegDef>(points[0], points[1]);
    } else {
        // Only the two Bezier kinds reach this branch, so there are 3 or 4 points, and the curve
        // is sized for them before they are written by index.
        auto bezier = std::make_unique<PWBezierDef>(points.size(), 100);
        for (std::size_t i = 0; i < points.size(); ++i)
            bezier->pointAt(i) = points[i];
        curve = std::move(bezier);
    }
    // The curve is updated once, after its last point and before the contour receives it.
    curve->update();
    if (record.parentName() == "Contour")
        record.parent->objectAs<PWContourDef>()->appendCurve(*curve, /*join=*/false);
    return true;
}

bool endCurve(XMLLoadContext& context, XMLNodeRecord& record)
{
    // The result is kept so that the gathered data is dropped after a refusal too, and only once
    // makeCurve has finished reading it.
    const bool made = makeCurve(context, record);
    record.object.reset();
    return made;
}

bool startPosition(XMLLoadContext& context, XMLNodeRecord& record, AttributeList& attributes)
{
    // Coordinates are repaired in the list first, as restore reads them from there.
    repairCoordinates(context, attributes);
    auto position = std::make_unique<PWPosition>();
    position->restore(attributes);
    return hold(record, std::move(position));
}

bool endPosition(XMLLoadContext&, XMLNodeRecord& record)
{
    // The test looks at what the parent holds and not at its name, so it covers all four curve
    // kinds at once. A position elsewhere stays in its own record.
    if (record.parent != nullptr && record.parent->objectAs<CurveRead>() != nullptr) {
        record.parent->points.push_back(*record.objectAs<PWPosition>());
        record.object.reset();
    }
    return true;
}

// The four curve names share their handlers and are told apart by record.name. A new kind needs a
// row here, a point count in startCurve and a branch in makeCurve.
constexpr ElementHandler kShapeElements[] = {
    {"GenericShape", startGenericShape, endGenericShape},
    {"StarShape", startStarShape, endStarShape},
    {"Path", startPath, endPath},
    {"Contour", startContour, endContour},
    {"PolyLine", startCurve, endCurve},
    {"ConicBezier", startCurve, endCurve},
    {"CubicBezier", startCurve, endCurve},
    {"LineSeg", startCurve, endCurve},
    {"Position", startPosition, endPosition},
};

} // namespace

std::span<const ElementHandler> shapeElements()
{
    return kShapeElements;
}

} // namespace Q7_NS::element_table
