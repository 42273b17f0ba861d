#pragma once

namespace Q7_NS {

/// Adds the text (1), text-on-path (5) and text box (16) tools to the tool registry; a second
/// call adds nothing. Engine start-up calls it.
void registerTextTools();

} // namespace Q7_NS
