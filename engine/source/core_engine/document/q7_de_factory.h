#pragma once

#include "core_engine/foundation/q7_value_types.h"

#include <memory>
#include <vector>

namespace Q7_NS {

class DE_IF;
class DEGraphic;
class FlowManager;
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
/// Clones of the elements whose text frames keep their links among themselves: each flow the
/// originals' frames run through gets a new flow in flows, holding a copy of its text, and
/// the clones' frames join it in the originals' chain order. Frames of a flow that none of the
/// originals is in stay out of any flow.
std::vector<std::unique_ptr<DE_IF>> cloneDEGraphicsWithLinks(const std::vector<const DE_IF*>& elements,
                                                             FlowManager& flows);

} // namespace Q7_NS
