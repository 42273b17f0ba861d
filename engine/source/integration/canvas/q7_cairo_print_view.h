#pragma once

#include "core_engine/render/q7_print_view.h"
#include "integration/canvas/q7_cairo_targets.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// The print view of PDF export and printing: a styled view writing a PDF file page by page.
using CairoPrintView = PrintView<CairoPDFFileRenderContext>;

extern template class PrintView<CairoPDFFileRenderContext>;

/// The PDF-file render context on the path, a cairo canvas on it and the print view over
/// both, which owns them.
std::unique_ptr<CairoPrintView> makeCairoPrintView(const std::string& path);

} // namespace Q7_NS
