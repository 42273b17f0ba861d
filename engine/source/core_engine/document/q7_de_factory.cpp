#include "core_engine/document/q7_de_factory.h"

#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/shapes/q7_shape.h"

namespace Q7_NS {

namespace {

constexpr double kDefaultTextWidth = 100.0;
constexpr double kDefaultTextHeight = 80.0;
// Image fill type "fit": an image is scaled to lie inside the frame.
constexpr int kImageFit = 1;

std::unique_ptr<PWShape_IF> rectangleShape(const PWExtents& extents)
{
    return std::make_unique<GenericShape>(PWPathDef(PWBounds(extents.width, extents.height)), false);
}

std::unique_ptr<DEGraphic> makeElement(std::unique_ptr<PWShape_IF> shape, std::unique_ptr<RenderImage_IF> image,
                                       bool strokeAndFill)
{
    auto element = std::make_unique<DEGraphic>(std::make_unique<PWGraphic>(std::move(shape)));
    element->setLocation(PWLocation());
    if (image)
        element->setImage(std::move(image));
    GraphicStyle style = element->getGraphicStyle();
    style.has_stroke = strokeAndFill;
    style.has_fill = strokeAndFill;
    style.image_fill_type = kImageFit;
    element->setGraphicStyle(style);
    element->styleChanged();
    return element;
}

} // namespace

std::unique_ptr<DEGraphic> makeDefaultShapeDE(std::unique_ptr<PWShape_IF> shape)
{
    if (!shape)
        throw Q7ProgramError("DEFactory", "makeDefaultShapeDE()", "NULL != shape");
    return makeElement(std::move(shape), nullptr, true);
}

std::unique_ptr<DEGraphic> makeImageDE(std::unique_ptr<RenderImage_IF> image, const PWExtents& largest)
{
    if (!image)
        throw Q7ProgramError("DEFactory", "makeImageDE()", "NULL != image");
    const PWExtents extents = fitExtentsWithin(largest, image->getExtents());
    return makeElement(rectangleShape(extents), std::move(image), false);
}

std::unique_ptr<DEGraphic> makeDefaultTextDE()
{
    return makeElement(rectangleShape(PWExtents(kDefaultTextWidth, kDefaultTextHeight)), nullptr, false);
}

} // namespace Q7_NS
