/*
 * Builds the PDF print view from the inside out, context, canvas, then view, and holds the
 * template instance its header declares extern.
 */
#include "integration/canvas/q7_cairo_print_view.h"

#include "integration/canvas/q7_cairo_canvas.h"

namespace Q7_NS {

template class PrintView<CairoPDFFileRenderContext>;

std::unique_ptr<CairoPrintView> makeCairoPrintView(const std::string& path)
{
    auto context = std::make_unique<CairoPDFFileRenderContext>(path);
    auto canvas = std::make_unique<PWCairoCanvas>(*context);
    return std::make_unique<CairoPrintView>(std::move(canvas), std::move(context));
}

} // namespace Q7_NS
