// The script verbs of the corners palette: corners on or off, their kind (with a size), size,
// units, smoothing, matching the smallest and the angle ranges they act on.

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_command_streams.h"

using namespace Q7_NS;

namespace pw_tools {

namespace {

/// The kind of corner, and with a size the size too, as one entry of the history.
ScriptVerb typeVerb(const std::string& name, int type)
{
    // The eight kinds of corner share this function. The name goes into the usage text, and the
    // type is captured by value because the lambda runs long after typeVerb has returned.
    return ScriptVerb{"corner." + name + " [SIZE]: " + name + " corners, of the size given (percent or millimetres "
                                                              "by the units)",
                      [type](ScriptSession& session, const std::vector<std::string>& arguments) {
                          if (arguments.size() > 1)
                              throw ScriptError("wants at most 1 argument, has " + std::to_string(arguments.size()));
                          // Without a size only the kind is sent, so this verb sends no size
                          // command and the list is not needed.
                          if (arguments.empty()) {
                              sendScriptCommand(session, graphicCommand<GraphicOp_SetFilletType>(type));
                              return;
                          }
                          // The list is what makes kind and size undo together; two separate sends
                          // would need two undo steps.
                          auto both = std::make_unique<CommandList>();
                          both->addCommand(graphicCommand<GraphicOp_SetFilletType>(type));
                          // For "corner.radius 5" the list holds PWCornerRadius and then the size
                          // 5. The number is passed on as typed, since its unit is a separate
                          // setting.
                          both->addCommand(graphicCommand<GraphicOp_SetFilletSize>(parseScriptReal(arguments.front())));
                          // Sending comes last, so if the size cannot be parsed and an exception
                          // leaves the lambda, the unfinished list is freed and nothing has been
                          // sent.
                          sendScriptCommand(session, std::move(both));
                      }};
}

// On and off are the same operation with a fixed true or false, so neither verb has a value to
// read from the script.
const ScriptVerbRegistration kOn{scriptVerbs(), std::string("corner.on"),
                                 fixedValueVerb<GraphicOp_SetHasFillets>("corner.on: decorate the corners", true)};
const ScriptVerbRegistration kOff{scriptVerbs(), std::string("corner.off"),
                                  fixedValueVerb<GraphicOp_SetHasFillets>("corner.off: plain corners (the kind is kept)",
                                                                          false)};
// The names passed to typeVerb lack the "corner." prefix, which it adds itself for the usage text;
// the registered name has to spell it out.
const ScriptVerbRegistration kRadius{scriptVerbs(), std::string("corner.radius"), typeVerb("radius", PWCornerRadius)};
const ScriptVerbRegistration kScoop{scriptVerbs(), std::string("corner.scoop"), typeVerb("scoop", PWCornerScoop)};
const ScriptVerbRegistration kChamfer{scriptVerbs(), std::string("corner.chamfer"),
                                      typeVerb("chamfer", PWCornerChamfer)};
const ScriptVerbRegistration kNotch{scriptVerbs(), std::string("corner.notch"), typeVerb("notch", PWCornerNotch)};
const ScriptVerbRegistration kTwist{scriptVerbs(), std::string("corner.twist"), typeVerb("twist", PWCornerTwist)};
const ScriptVerbRegistration kEar{scriptVerbs(), std::string("corner.ear"), typeVerb("ear", PWCornerEar)};
const ScriptVerbRegistration kKnot{scriptVerbs(), std::string("corner.knot"), typeVerb("knot", PWCornerKnot)};
const ScriptVerbRegistration kSwirl{scriptVerbs(), std::string("corner.swirl"), typeVerb("swirl", PWCornerSwirl)};
// This sends the same operation as the optional size of the kind verbs, but leaves the kind alone.
const ScriptVerbRegistration kSize{
    scriptVerbs(), std::string("corner.size"),
    numberVerb<GraphicOp_SetFilletSize>("corner.size SIZE: percent or millimetres by the units")};
// Because the size is not converted, a size of 10 set as a percentage is read as 10 millimetres
// after a switch to exact.
const ScriptVerbRegistration kUnits{
    scriptVerbs(), std::string("corner.units"),
    wordVerb<GraphicOp_SetSizeUnits>("corner.units percent|exact: how the size is read (it is not converted)",
                                     {{"percent", PWCornerPercent}, {"exact", PWCornerExact}})};
const ScriptVerbRegistration kSmoothing{
    scriptVerbs(), std::string("corner.smoothing"),
    integerVerb<GraphicOp_SetFilletSmoothing>("corner.smoothing N: the rounding of cut corners, 0 to 100", 0, 100)};
// The words stand for the integers 1 and 0, which wordVerb takes from this table.
const ScriptVerbRegistration kMatch{
    scriptVerbs(), std::string("corner.match"),
    wordVerb<GraphicOp_SetMatchSmallest>("corner.match on|off: every corner the size of the smallest",
                                         {{"on", 1}, {"off", 0}})};
// The value is a bit set: 3 is 1 plus 2, acute and right corners, and 5 is 1 plus 4, acute and
// obtuse. The lower bound of 0 admits an empty set, and PWAngleAll is the upper bound.
const ScriptVerbRegistration kAngles{
    scriptVerbs(), std::string("corner.angles"),
    integerVerb<GraphicOp_SetFilletAngleRange>(
        "corner.angles BITS: the corner angles decorated, a sum of 1 acute, 2 right, 4 obtuse, 8, 16 and 32 reflex",
        0, PWAngleAll)};

} // namespace

} // namespace pw_tools
