// The script verbs of the fill palette: fill on or off, type, flat colour and opacity, the
// gradient's colours, opacities, type and angle.

#include "script/pw_graphic_verbs.h"

using namespace Q7_NS;

namespace pw_tools {

namespace {

// Each constant registers its verb in its constructor, before any script line can name it. No
// other code refers to these constants, so the verbs exist only if this object file is linked into
// the program.
const ScriptVerbRegistration kOn{scriptVerbs(), std::string("fill.on"),
                                 fixedValueVerb<GraphicOp_SetHasFill>("fill.on: fill the selected graphics", true)};
const ScriptVerbRegistration kOff{scriptVerbs(), std::string("fill.off"),
                                  fixedValueVerb<GraphicOp_SetHasFill>("fill.off: no fill", false)};
// The number beside a word is handed to the operation as its value: "fill.type gradient" sends 1.
// The numbers must therefore agree with the operation's own numbering, while the order of the
// entries only shapes the error message.
const ScriptVerbRegistration kType{
    scriptVerbs(), std::string("fill.type"),
    wordVerb<GraphicOp_SetFillType>("fill.type flat|gradient|image: the kind of fill (the fill stays off if it is)",
                                    {{"flat", 0}, {"gradient", 1}, {"image", 2}})};
const ScriptVerbRegistration kFlat{scriptVerbs(), std::string("fill.flat"),
                                   colourVerb<GraphicOp_SetFlatFillColour>("fill.flat #RRGGBB: the flat fill colour")};
// The verb itself doesn't check the range. Any finite number is parsed, so 1.5 gets as far as the
// command, whose isValid() decides whether it is refused.
const ScriptVerbRegistration kOpacity{
    scriptVerbs(), std::string("fill.opacity"),
    numberVerb<GraphicOp_SetFlatFillAlpha>("fill.opacity A: the flat fill's opacity, 0 to 1")};
const ScriptVerbRegistration kPrimary{
    scriptVerbs(), std::string("fill.primary"),
    colourVerb<GraphicOp_SetPrimaryFillColour>("fill.primary #RRGGBB: the gradient's first colour")};
const ScriptVerbRegistration kPrimaryOpacity{
    scriptVerbs(), std::string("fill.primary-opacity"),
    numberVerb<GraphicOp_SetPrimaryFillAlpha>("fill.primary-opacity A: its opacity, 0 to 1")};
const ScriptVerbRegistration kSecondary{
    scriptVerbs(), std::string("fill.secondary"),
    colourVerb<GraphicOp_SetSecondaryFillColour>("fill.secondary #RRGGBB: the gradient's second colour")};
const ScriptVerbRegistration kSecondaryOpacity{
    scriptVerbs(), std::string("fill.secondary-opacity"),
    numberVerb<GraphicOp_SetSecondaryFillAlpha>("fill.secondary-opacity A: its opacity, 0 to 1")};
const ScriptVerbRegistration kGradient{
    scriptVerbs(), std::string("fill.gradient"),
    wordVerb<GraphicOp_SetGradType>("fill.gradient linear|radial: the gradient's type", {{"linear", 0}, {"radial", 1}})};
// The script gives degrees and the operation receives radians: 90 becomes 90 * pi / 180, about
// 1.5708. Negative angles and those above 360 are passed on without wrapping.
const ScriptVerbRegistration kAngle{
    scriptVerbs(), std::string("fill.angle"),
    numberVerb<GraphicOp_SetGradAngle>("fill.angle DEGREES: the gradient's angle", kRadiansPerDegree)};

} // namespace

} // namespace pw_tools
