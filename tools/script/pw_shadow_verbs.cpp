// The script verbs of the shadow palette: shadow on or off, colour, angle, offset, blur and
// opacity.

#include "script/pw_graphic_verbs.h"

using namespace Q7_NS;

namespace pw_tools {

namespace {

// The unnamed namespace keeps this name local to the file, which is why the stroke verbs can have
// a kOn of their own. On and off send the same operation and differ in the fixed value alone.
const ScriptVerbRegistration kOn{scriptVerbs(), std::string("shadow.on"),
                                 fixedValueVerb<GraphicOp_SetHasShadow>("shadow.on: the selected graphics cast a shadow",
                                                                        true)};
const ScriptVerbRegistration kOff{scriptVerbs(), std::string("shadow.off"),
                                  fixedValueVerb<GraphicOp_SetHasShadow>("shadow.off: no shadow", false)};
const ScriptVerbRegistration kColour{scriptVerbs(), std::string("shadow.colour"),
                                     colourVerb<GraphicOp_SetShadowColour>("shadow.colour #RRGGBB: the shadow's colour")};
// The second argument is the factor from the script's unit to the command's: 90 degrees are about
// 1.571 radians.
const ScriptVerbRegistration kAngle{
    scriptVerbs(), std::string("shadow.angle"),
    numberVerb<GraphicOp_SetShadowAngle>("shadow.angle DEGREES: the direction the shadow falls", kRadiansPerDegree)};
// The script speaks in points and the command in millimetres, so an offset of 10 points is about
// 3.53 mm.
const ScriptVerbRegistration kOffset{
    scriptVerbs(), std::string("shadow.offset"),
    numberVerb<GraphicOp_SetShadowOffset>("shadow.offset POINTS: the shadow's distance", kMillimetresPerPoint)};
// Blur and opacity pass no factor, having no unit to convert.
const ScriptVerbRegistration kBlur{scriptVerbs(), std::string("shadow.blur"),
                                   numberVerb<GraphicOp_SetShadowBlur>("shadow.blur N: the shadow's blur")};
const ScriptVerbRegistration kOpacity{
    scriptVerbs(), std::string("shadow.opacity"),
    numberVerb<GraphicOp_SetShadowAlpha>("shadow.opacity A: the shadow's opacity, 0 to 1")};

} // namespace

} // namespace pw_tools
