#pragma once

namespace Q7_NS {

/// Adds the pointer (0), rotate (3) and reshape (6) tools to the tool registry; a second call
/// adds nothing. Engine start-up calls it, so that no static initialiser has to survive the
/// linker.
void registerSelectionTools();

} // namespace Q7_NS
