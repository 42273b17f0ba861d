#include "integration/canvas/q7_spread_png.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_atomic_file.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_full_doc.h"
#include "core_engine/portrayal/q7_overlay_builders.h"
#include "core_engine/render/q7_image_display_quality.h"
#include "core_engine/render/q7_styled_view.h"
#include "core_engine/render/q7_view_2d.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_render_context.h"

#include <cairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// cairo's image surfaces are limited to this many pixels a side.
constexpr double kMaxPixels = 32767.0;
// The view option bits of a normal document view when every view default is as shipped.
constexpr uint64_t kNormalViewDefaults = 0x4 | 0x8 | 0x10 | 0x20 | 0x1000 | 0x2000 | 0x8000 | 0x10000 |
                                         0x20000 | 0x400000;
constexpr int kDefaultImageDisplayQuality = kImageQualityMedium;

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

/// The top-level graphic nodes under the node, in stacking order; a group counts as one.
void collectGraphics(LE_IF& node, std::vector<LE_IF*>& graphics)
{
    auto it = node.getChildIterator();
    for (; it && !it->isAtEnd(); it->next()) {
        LE_IF* child = it->current();
        if (child->supports(kLEGraphicInterface))
            graphics.push_back(child);
        else
            collectGraphics(*child, graphics);
    }
}

/// The controller that the pointer tool shows over a selected graphic: scale handles over an
/// area that is not a two-point line, the nodes otherwise.
std::unique_ptr<LE_IF> selectionController(LE_IF& graphic)
{
    const DE_IF* element = graphic.getDE();
    const bool area = element && element->getBounds().kind == PWBounds::Area && !element->isStraightLine();
    return area ? makeScaleControllerNode(graphic) : makeControllerHolder(graphic, /*flag=*/true);
}

} // namespace

PortrayContext defaultScreenPortrayContext()
{
    PortrayContext context;
    context.options = kNormalViewDefaults;
    context.imageDisplayQuality = kDefaultImageDisplayQuality;
    return context;
}

CairoSurfacePtr renderSpread(Document& document, std::size_t spreadIndex, double zoom, const PortrayContext& context,
                             std::size_t selectedGraphic)
{
    PageManager& body = document.getBodyPages();
    const PWBounds spreadBounds = body.getSpread(spreadIndex).getBounds();
    if (!std::isfinite(zoom) || !(zoom > 0.0))
        throw Q7DomainError("renderSpread", "renderSpread()", "zoom must be a positive number");
    const double width = std::ceil(spreadBounds.extents.width * kPointsPerMillimetre * zoom);
    const double height = std::ceil(spreadBounds.extents.height * kPointsPerMillimetre * zoom);
    if (!(width >= 1.0 && height >= 1.0 && width <= kMaxPixels && height <= kMaxPixels))
        throw Q7DomainError("renderSpread", "renderSpread()", "the image would be larger than 32767 pixels a side");

    CairoSurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw Q7Exception("renderSpread", "renderSpread()", "no image of that size could be made");
    CairoContextPtr cairo(cairo_create(surface.get()));
    CairoRenderContext renderContext(cairo.get(), CairoMapping::Points);
    renderContext.setDeviceExtents(PWExtents(width, height));
    StyledView view(std::make_unique<View2D>(std::make_unique<PWCairoCanvas>(renderContext),
                                             ViewScale{1.0 / zoom, 1.0 / zoom}));
    if (!view.beginDrawing())
        throw Q7Exception("renderSpread", "renderSpread()", "the image cannot be drawn into");

    // Only the spread drawn gets its canvas of the screen model: building every spread's would
    // make drawing one cost in proportion to the document's length.
    LESpreadCanvas canvas(document, body, spreadIndex);
    LE_IF& contents = *canvas.getSpreadContents();
    // The view's lower-left corner is the spread's, wherever the canvas placed the spread.
    PWLocation spreadOrigin;
    spreadOrigin.position = spreadBounds.origin;
    leLocationToGlobal(contents, spreadOrigin);
    view.setLocation(PWLocation(spreadOrigin.position, PWOrientation(0.0)));
    view.activate();
    canvas.portray(view, PWLocation(), context, /*cull=*/true);
    // The graphics exist once the model has been drawn.
    if (selectedGraphic > 0) {
        std::vector<LE_IF*> graphics;
        collectGraphics(body.getSpread(spreadIndex).getWorkspace().getRoot(), graphics);
        if (selectedGraphic > graphics.size())
            throw Q7RangeError("renderSpread", "renderSpread()",
                               "there is no graphic " + std::to_string(selectedGraphic) + " on the spread (it has " +
                                   std::to_string(graphics.size()) + ")");
        LE_IF& graphic = *graphics[selectedGraphic - 1];
        std::unique_ptr<LE_IF> controller = selectionController(graphic);
        // The controller stands where the graphic stands on its spread, and the spread where the
        // model shows it.
        PWLocation placement;
        leLocationToGlobal(graphic, placement);
        controller->setLocation(placement);
        PWLocation spreadPlacement;
        leLocationToGlobal(contents, spreadPlacement);
        controller->portray(view, spreadPlacement, context, /*cull=*/false);
    }
    view.deactivate();
    cairo_surface_flush(surface.get());
    return surface;
}

std::string encodePNG(cairo_surface_t* surface)
{
    std::string png;
    if (cairo_surface_write_to_png_stream(surface, &appendToString, &png) != CAIRO_STATUS_SUCCESS)
        throw Q7Exception("renderSpread", "encodePNG()", "the image could not be encoded as PNG");
    return png;
}

void renderSpreadToPNG(Document& document, std::size_t spreadIndex, double zoom, const std::string& path,
                       const PortrayContext& context, std::size_t selectedGraphic)
{
    CairoSurfacePtr surface = renderSpread(document, spreadIndex, zoom, context, selectedGraphic);
    const std::string png = encodePNG(surface.get());
    AtomicFileWriter file(path);
    if (!file.isOpen())
        throw Q7Exception("renderSpread", "renderSpreadToPNG()", file.error());
    file.stream().write(png.data(), static_cast<std::streamsize>(png.size()));
    if (!file.commit())
        throw Q7Exception("renderSpread", "renderSpreadToPNG()", file.error());
}

} // namespace Q7_NS
