#pragma once

#include "core_engine/render/q7_screen_view.h"
#include "integration/canvas/q7_cairo_targets.h"

namespace Q7_NS {

/// The screen view of the desktop's document and ruler views: a styled view drawing through
/// the cairo screen buffer.
using CairoScreenView = ScreenView<CairoScreenBufferRenderContext>;

extern template class ScreenView<CairoScreenBufferRenderContext>;

} // namespace Q7_NS
