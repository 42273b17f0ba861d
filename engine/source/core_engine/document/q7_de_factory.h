#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <memory>

namespace Q7_NS {

class DEGraphic;
class PWShape_IF;
class RenderImage_IF;

/// The element made for a shape: stroked and filled, an image fitted. Throws Q7ProgramError
/// ("DEFactory", "makeDefaultShapeDE()", "NULL != shape") for a null shape.
std::unique_ptr<DEGraphic> makeDefaultShapeDE(std::unique_ptr<PWShape_IF> shape);
/// A rectangle frame of the image's natural size, scaled down to fit `largest`, holding the
/// image; no stroke, no fill. Throws Q7ProgramError (... "NULL != image") for a null image.
std::unique_ptr<DEGraphic> makeImageDE(std::unique_ptr<RenderImage_IF> image, const PWExtents& largest);
/// A 100 x 80 mm text frame at the origin in no flow; no stroke, no fill.
std::unique_ptr<DEGraphic> makeDefaultTextDE();

} // namespace Q7_NS
