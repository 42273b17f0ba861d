/*
 * Converts colours both ways between the engine's ColourVal and Qt's QColor, meeting in calibrated
 * RGB and carrying no alpha in either direction.
 */
#include "ui/palettes/PaletteColours.h"

#include "integration/colour/q7_platform_colour.h"
#include "integration/colour/q7_platform_colour_space.h"

#include <algorithm>

namespace Q7_NS {

namespace {

// For example, 1.0004 becomes 1 and -0.0002 becomes 0, so QColor::fromRgbF gets components within
// its normal range.
float unitComponent(double value)
{
    // A colour from another space may land a hair outside 0 to 1 after conversion.
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

} // namespace

QColor wellColourFromEngineColour(const ColourVal& colour)
{
    const Colour_IF* engine = colour.get();
    // A null engine colour shows as a white well, and must be caught before the dereference below.
    if (engine == nullptr)
        return QColor(Qt::white);
    const std::unique_ptr<Colour_IF> rgb = ColourManagerBody::instance().platform().convertToCalibratedRGB(*engine);
    return QColor::fromRgbF(unitComponent(rgb->getComponent(0)), unitComponent(rgb->getComponent(1)),
                            unitComponent(rgb->getComponent(2)), 1.0F);
}

ColourVal engineColourFromWellColour(const QColor& colour)
{
    // A QColor may hold HSV or CMYK; converting once gives all three reads below the same RGB
    // form.
    const QColor rgb = colour.toRgb();
    const PlatformColourValue value =
        PlatformColourValue::make(PlatformColourSpace::standard(PlatformColourSpace::Kind::CalibratedRGB),
                                  {rgb.redF(), rgb.greenF(), rgb.blueF()});
    return ColourManagerBody::instance().colourFromPlatformColour(&value);
}

} // namespace Q7_NS
