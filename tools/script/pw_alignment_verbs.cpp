// The script verbs of the window's align and distribute actions.

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_alignment_commands.h"
#include "core_engine/commands/q7_selection_wrappers.h"

using namespace Q7_NS;

namespace pw_tools {

namespace {

// Turns an edge or centre word into an alignment mode and sends the matching align or distribute
// command for the selected graphics. Both verbs register themselves while the static objects are
// built and run later, when a script names them. A run checks the argument count, looks the word
// up in this shared table, builds the command and hands it to sendScriptCommand. Since both verbs
// read the same table, a word added here becomes valid for both.
const std::vector<std::pair<std::string, int>> kModes = {
    {"top", kAlignModeTop},        {"right", kAlignModeRight},       {"bottom", kAlignModeBottom},
    {"left", kAlignModeLeft},      {"centre", kAlignModeHCentre},    {"middle", kAlignModeVMiddle}};

const ScriptVerbRegistration kAlign{
    scriptVerbs(), std::string("align"),
    ScriptVerb{"align top|right|bottom|left|centre|middle: line the selected graphics up by that edge or centre "
               "(one graphic lines up with its page)",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   // The word is resolved before the command is built; centre gives
                   // kAlignModeHCentre, while middle gives kAlignModeVMiddle.
                   const int mode = parseScriptWord(arguments.front(), kModes);
                   sendScriptCommand(session,
                                     std::make_unique<SelectionCMD_AlignGraphics>(createAlignSelectedGraphicsCMD(mode)));
               }}};
const ScriptVerbRegistration kDistribute{
    scriptVerbs(), std::string("distribute"),
    ScriptVerb{"distribute top|right|bottom|left|centre|middle: space that edge or centre of the selected graphics "
               "evenly between the outermost two",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   const int mode = parseScriptWord(arguments.front(), kModes);
                   sendScriptCommand(session, std::make_unique<SelectionCMD_DistributeGraphics>(
                                                  createDistributeSelectedGraphicsCMD(mode)));
               }}};

} // namespace

} // namespace pw_tools
