#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/styles/q7_colour.h"

#include <cstdint>

namespace Q7_NS {

class Font_IF;

/// Millimetres to PDF and print points: 72/25.4 held in single precision, as those
/// contexts have always used (2.8346457481384277, not 2.834645669291339).
struct mmToPointMapper {
    static double unitsPerMillimetre();
    static double millimetresPerUnit();
};

/// Millimetres to screen pixels of the main screen, read once per render context.
struct mmToScreenMapper {
    static double unitsPerMillimetre();
    static double millimetresPerUnit();
};

/// The draw mode that paints over what is there.
inline constexpr uint16_t kNormalDrawMode = 0;
/// Draw modes from this value up blend by difference and draw strokes and fills white.
inline constexpr uint16_t kDifferenceDrawMode = 256;

/// The complete drawing state a render context keeps, so that it can be applied again in
/// one step after anything resets the drawing layer (a restore, a new page, a new layer).
/// Colours are owned clones; the font is not owned.
struct RenderContextState {
    /// The defaults of a new render context; needs the colour manager for the stock colours.
    RenderContextState();

    PWExtents extentsInMillimetres;
    double unitsPerMillimetreX = 1.0;
    double unitsPerMillimetreY = 1.0;
    double millimetresPerUnitX = 1.0;
    double millimetresPerUnitY = 1.0;
    uint16_t drawMode = 0;
    ShadowAttributes shadow;
    StrokeAttributes stroke;
    ColourVal strokeColour;
    FillAttributes fill;
    ColourVal fillColour;          ///< the flat colour and a gradient's start colour
    ColourVal secondaryFillColour; ///< a gradient's end colour
    float alpha = 1.0f;
    bool antialias = true;
    const Font_IF* font = nullptr;
    GlyphRenderAttributes textAttributes;

    /// Sets both scale pairs from a mapper.
    template <class Mapper>
    void setMapping()
    {
        unitsPerMillimetreX = unitsPerMillimetreY = Mapper::unitsPerMillimetre();
        millimetresPerUnitX = millimetresPerUnitY = Mapper::millimetresPerUnit();
    }

    PWPosition toDevice(const PWPosition& millimetres) const
    {
        return PWPosition(millimetres.x * unitsPerMillimetreX, millimetres.y * unitsPerMillimetreY);
    }
    PWPosition toMillimetres(const PWPosition& device) const
    {
        return PWPosition(device.x * millimetresPerUnitX, device.y * millimetresPerUnitY);
    }
    /// Device extents converted to millimetres (the extents a canvas reports).
    PWExtents extentsFromDevice(const PWExtents& device) const
    {
        return PWExtents(device.width * millimetresPerUnitX, device.height * millimetresPerUnitY);
    }
    bool usesDifferenceBlending() const { return drawMode >= kDifferenceDrawMode; }
};

} // namespace Q7_NS
