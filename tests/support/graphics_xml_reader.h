#pragma once

#include "support/xml_elements.h"

#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/shapes/q7_shape.h"

#include <memory>

namespace pw_test {

// Read the elements that graphics write, handing attributes and children to the classes'
// readers in the order the document reader does. Curves are read as poly-lines only.

Q7_NS::PWPathDef readPathXML(const XMLElement& path);
/// A "GenericShape" or "StarShape" element; null for another name.
std::unique_ptr<Q7_NS::PWShape_IF> readShapeXML(const XMLElement& shape);
Q7_NS::GraphicStyle readGraphicStyleXML(const XMLElement& style);
Q7_NS::Runaround readRunaroundXML(const XMLElement& runaround);

} // namespace pw_test
