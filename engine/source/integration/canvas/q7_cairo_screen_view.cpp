/*
 * Compiles the cairo screen view's template code once, for all includers.
 */
#include "integration/canvas/q7_cairo_screen_view.h"

namespace Q7_NS {

// Pairs with the header's extern declaration; without it, linking can fail.
template class ScreenView<CairoScreenBufferRenderContext>;

} // namespace Q7_NS
