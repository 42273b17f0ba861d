/*
 * Supplies the scale factors between millimetres and device units, fixed at 72 to the inch for
 * points and read from the screen resolution for screens, and the starting colours of a drawing
 * state.
 */
#include "core_engine/render/q7_render_context.h"

#include "core_engine/render/q7_screen_resolution.h"

namespace Q7_NS {

double mmToPointMapper::unitsPerMillimetre()
{
    // Rounded to single precision before widening, so double arithmetic on 72 / 25.4 gives a
    // slightly different value.
    return static_cast<float>(72.0f / 25.4f);
}

double mmToPointMapper::millimetresPerUnit()
{
    return static_cast<float>(25.4f / 72.0f);
}

double mmToScreenMapper::unitsPerMillimetre()
{
    return getScreenPixelsPerMillimetre();
}

double mmToScreenMapper::millimetresPerUnit()
{
    return getScreenMillimetresPerPixel();
}

namespace {

constexpr int kStockWhite = 0;
constexpr int kStockBlack = 1;

} // namespace

RenderContextState::RenderContextState()
{
    ColourManagerBody& colours = ColourManagerBody::instance();
    shadow.colour = colours.getStockColour(kStockBlack);
    strokeColour = colours.getStockColour(kStockBlack);
    fillColour = colours.getStockColour(kStockWhite);
    secondaryFillColour = colours.getStockColour(kStockWhite);
}

} // namespace Q7_NS
