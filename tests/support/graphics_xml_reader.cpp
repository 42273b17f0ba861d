/*
 * Rebuilds paths, shapes, graphic styles and runarounds from a parsed element tree. Each reader
 * hands over the element's own attributes before it turns to the children. Paths and generic
 * shapes then need a closing update or completeLoad call, made once their contents are in place.
 */
#include "support/graphics_xml_reader.h"

#include "core_engine/geometry/q7_polyline.h"

#include <gtest/gtest.h>

#include <string>

namespace pw_test {

using namespace Q7_NS;

namespace {

PWPolyLineDef readPolyLine(const XMLElement& line)
{
    PWPolyLineDef polyLine;
    // Each child is taken as a point, whatever its name.
    for (const XMLElement& point : line.children) {
        PWPosition position;
        position.restore(point.attributes);
        polyLine.appendPoint(position);
    }
    polyLine.update();
    return polyLine;
}

std::unique_ptr<GenericShape> readGenericShape(const XMLElement& element)
{
    auto shape = std::make_unique<GenericShape>();
    shape->readAttributes(element.attributes);
    // A shape without a Path child keeps the path it was constructed with.
    if (element.hasChild("Path"))
        *shape->getEditablePath() = readPathXML(element.child("Path"));
    shape->completeLoad();
    return shape;
}

} // namespace

PWPathDef readPathXML(const XMLElement& path)
{
    PWPathDef result;
    for (const XMLElement& contourElement : path.children) {
        PWContourDef contour;
        contour.readAttributes(contourElement.attributes);
        for (const XMLElement& curve : contourElement.children) {
            // The failure is non-fatal, so the test is marked failed while the remaining curves
            // and contours are still read.
            if (curve.name != "PolyLine") {
                ADD_FAILURE() << "only poly-lines are read here, not " << curve.name;
                continue;
            }
            contour.appendCurve(readPolyLine(curve), /*join=*/false);
        }
        contour.update();
        // Updating is put off here and done once, after the last contour is in.
        result.appendContour(contour, /*update=*/false);
    }
    result.update();
    return result;
}

std::unique_ptr<PWShape_IF> readShapeXML(const XMLElement& shape)
{
    if (shape.name == "GenericShape")
        return readGenericShape(shape);
    if (shape.name != "StarShape")
        return nullptr;
    auto star = std::make_unique<StarShape>();
    star->readAttributes(shape.attributes);
    // The nested outline is a temporary that lives only until the end of this statement.
    if (shape.hasChild("GenericShape"))
        star->takeOutline(*readGenericShape(shape.child("GenericShape")));
    return star;
}

GraphicStyle readGraphicStyleXML(const XMLElement& element)
{
    GraphicStyle style;
    style.readAttributes(element.attributes);
    for (const XMLElement& child : element.children) {
        // The contour-wide attributes are restored first, then the nested corner, if present, is
        // set on top; the style receives the finished specification.
        if (child.name == "ContourCornerSpecification") {
            PWContourFilletSpecification corners;
            corners.restore(child.attributes);
            if (child.hasChild("CornerSpecification")) {
                PWFilletSpecification corner;
                corner.restore(child.child("CornerSpecification").attributes);
                corners.setCorner(corner);
            }
            style.readCorners(corners);
            continue;
        }
        // Stays 0 when the child has no "space" attribute. Text that does not start with a number
        // makes std::stoll throw.
        int64_t space = 0;
        for (const Attribute& attribute : child.attributes)
            if (attribute.first == "space")
                space = std::stoll(attribute.second);
        // Any child other than the corner specification is handed on as a colour, identified by
        // its element name.
        style.readColour(child.name, child.attributes, space);
    }
    return style;
}

Runaround readRunaroundXML(const XMLElement& element)
{
    Runaround runaround;
    runaround.readAttributes(element.attributes);
    runaround.completeLoad();
    return runaround;
}

} // namespace pw_test
