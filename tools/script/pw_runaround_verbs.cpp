// The script verbs of the object palette's text wrap: runaround on or off, its type and
// outset.

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_command_streams.h"

using namespace Q7_NS;

namespace pw_tools {

namespace {

/// The type, and with an outset (millimetres) the outset too, as one entry of the history.
ScriptVerb typeVerb(std::string usage, int type)
{
    // The lambda is kept in the registry long after typeVerb has returned, so it captures the type
    // by value; a reference to the parameter would dangle.
    return ScriptVerb{std::move(usage), [type](ScriptSession& session, const std::vector<std::string>& arguments) {
                          // The outset is optional, so this counts for itself instead of using a
                          // fixed argument count.
                          if (arguments.size() > 1)
                              throw ScriptError("wants at most 1 argument, has " + std::to_string(arguments.size()));
                          // Without an outset the type is sent alone, and the outset the graphics
                          // already have is not written over.
                          if (arguments.empty()) {
                              sendScriptCommand(session, graphicCommand<GraphicOp_SetRunaroundType>(type));
                              return;
                          }
                          // With "runaround.box 3" the list holds the bounding box type and the
                          // outset 3, in that order.
                          auto both = std::make_unique<CommandList>();
                          both->addCommand(graphicCommand<GraphicOp_SetRunaroundType>(type));
                          // Exactly one argument is left at this point, so front() is valid. If it
                          // does not parse, the exception leaves before the send and the type
                          // stays as it was too.
                          both->addCommand(
                              graphicCommand<GraphicOp_SetRunaroundOutset>(parseScriptReal(arguments.front())));
                          sendScriptCommand(session, std::move(both));
                      }};
}

// On and off use the same operation with opposite values fixed at registration, so a script gives
// neither of them an argument.
const ScriptVerbRegistration kOn{
    scriptVerbs(), std::string("runaround.on"),
    fixedValueVerb<GraphicOp_SetRunaroundEnabled>("runaround.on: text wraps around the selected graphics", true)};
const ScriptVerbRegistration kOff{scriptVerbs(), std::string("runaround.off"),
                                  fixedValueVerb<GraphicOp_SetRunaroundEnabled>("runaround.off: no wrap", false)};
// The tight and box verbs share typeVerb and differ in the type constant and the usage text, so a
// further wrap type needs just another registration like these.
const ScriptVerbRegistration kTight{
    scriptVerbs(), std::string("runaround.tight"),
    typeVerb("runaround.tight [MM]: wrap along the outline (an open outline keeps to its box), at the outset given",
             Runaround::kTightShape)};
const ScriptVerbRegistration kBox{
    scriptVerbs(), std::string("runaround.box"),
    typeVerb("runaround.box [MM]: wrap around the bounding box, at the outset given", Runaround::kBoundingBox)};
// Changes the distance without naming a type, for a script that wants the present type kept.
const ScriptVerbRegistration kOutset{
    scriptVerbs(), std::string("runaround.outset"),
    numberVerb<GraphicOp_SetRunaroundOutset>("runaround.outset MM: the distance text keeps")};

} // namespace

} // namespace pw_tools
