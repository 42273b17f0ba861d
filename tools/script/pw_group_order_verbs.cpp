// The script verbs that group, ungroup and restack the selected graphics, as the document
// window's arrange actions do.

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_group_order_commands.h"
#include "core_engine/commands/q7_selection_wrappers.h"

using namespace Q7_NS;

namespace pw_tools {

namespace {

// The mode is captured by value because the verb runs long after this function has returned. A new
// command is made on each run, since sending one gives up its ownership.
ScriptVerb orderVerb(std::string usage, int mode)
{
    return ScriptVerb{std::move(usage), [mode](ScriptSession& session, const std::vector<std::string>& arguments) {
                          expectScriptArguments(arguments, 0);
                          sendScriptCommand(session,
                                            std::make_unique<SelectionCMD_OrderGraphics>(createOrderGraphicsDocCMD(mode)));
                      }};
}

const ScriptVerbRegistration kGroup{
    scriptVerbs(), std::string("group"),
    ScriptVerb{"group: put the selected graphics (two or more) into a new group, which becomes the selection",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 0);
                   const std::size_t selected = session.selection.numSelectedGraphics();
                   // Only a selection of exactly one is refused here. An empty one falls through
                   // to sendScriptCommand(), which reports that no graphic is selected, so each
                   // case gets its own message.
                   if (selected == 1)
                       throw ScriptError("fewer than two graphics are selected (one is)");
                   sendScriptCommand(session, std::make_unique<SelectionCMD_GroupGraphics>());
               }}};

const ScriptVerbRegistration kUngroup{
    scriptVerbs(), std::string("ungroup"),
    ScriptVerb{"ungroup: dissolve the selected groups; their members become the selection",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 0);
                   // The count is tested first so that an empty selection is not reported as
                   // lacking a group; sendScriptCommand() gives the message for it. One group
                   // among the selected graphics is enough to pass.
                   if (session.selection.numSelectedGraphics() != 0 && !session.selection.containsGroup())
                       throw ScriptError("no group is selected");
                   sendScriptCommand(session, std::make_unique<SelectionCMD_UngroupGraphics>());
               }}};

// The four restacking verbs differ only in the mode they pass. They take no arguments and need at
// least one selected graphic, which sendScriptCommand() checks when the verb runs.
const ScriptVerbRegistration kFront{scriptVerbs(), std::string("front"),
                                    orderVerb("front: bring the selected graphics to the front", DocCMD_OrderGraphics::kToFront)};
const ScriptVerbRegistration kBack{scriptVerbs(), std::string("back"),
                                   orderVerb("back: send the selected graphics to the back", DocCMD_OrderGraphics::kToBack)};
const ScriptVerbRegistration kForward{
    scriptVerbs(), std::string("forward"),
    orderVerb("forward: bring the selected graphics one step forwards", DocCMD_OrderGraphics::kForwards)};
const ScriptVerbRegistration kBackward{
    scriptVerbs(), std::string("backward"),
    orderVerb("backward: send the selected graphics one step backwards", DocCMD_OrderGraphics::kBackwards)};

} // namespace

} // namespace pw_tools
