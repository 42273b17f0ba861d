#pragma once

namespace Q7_NS {

/// Registers the drawing tools by identifier: the straight line (10), multi-line (11),
/// scribble (13) and image (15) tools, and one shape tool per preset shape (100 to 799). Start-up
/// calls it; calling it again adds nothing.
void registerDrawingTools();

} // namespace Q7_NS
