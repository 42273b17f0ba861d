#pragma once

namespace Q7_NS {

/// Registers one shape tool per preset shape under the preset's identifier (100 to 799), each
/// made with its preset's outline, name, fill and corners (the other drawing tools are rows of
/// the tool table). Start-up calls it; calling it again adds nothing.
void registerDrawingTools();

} // namespace Q7_NS
