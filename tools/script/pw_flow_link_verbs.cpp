// The script verbs of the flow link tool: link a graphic's text frame to another's, and cut a
// chain after a frame. Graphics are named by their stacking index on the current spread.

#include "script/pw_text_verbs.h"

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_flow_link_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_workspace.h"

#include <limits>

using namespace Q7_NS;

namespace pw_tools {

namespace {

// Two views of one graphic, its node in the layout tree and its text frame. Both pointers are
// borrowed, so a Picked is used at once and not kept across commands.
struct Picked {
    LE_IF* node;
    LayoutContainer_IF* frame;
};

// Looks the graphic up twice by the same index, once in the document and once in the layout,
// because the flow commands want both the frame and the node.
Picked pick(ScriptSession& session, const std::string& text)
{
    const long index = parseScriptNumber(text, 0, std::numeric_limits<long>::max());
    DE_IF& graphic = session.graphicAt(index);
    LayoutContainer_IF* frame = graphic.getBoundedLayoutContainer();
    if (frame == nullptr)
        throw ScriptError("graphic " + text + " has no text frame");
    // The iterator has no indexed access here, so it is stepped from the first child: index 2
    // takes two steps and stands on the third. This relies on the layout root holding its children
    // in the same order as graphicAt() counts them.
    auto it = session.currentLayer().getLayoutRoot().getChildIterator();
    for (long step = 0; step < index && !it->isAtEnd(); ++step)
        it->next();
    // The loop also stops when the children run out, so this test must come before current() is
    // read.
    if (it->isAtEnd())
        throw ScriptError("graphic " + text + " is not laid out");
    return Picked{it->current(), frame};
}

const ScriptVerbRegistration kLink{
    scriptVerbs(), std::string("link"),
    ScriptVerb{"link A B: the text frame of graphic B continues the flow of graphic A's frame, right after it",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 2);
                   // Both graphics are resolved before the command is built, so a bad second index
                   // throws with the document unchanged.
                   const Picked source = pick(session, arguments[0]);
                   const Picked dest = pick(session, arguments[1]);
                   const auto spread = static_cast<long>(session.currentSpread());
                   // The indexes count on the current spread, so the same spread is given for
                   // source and destination. The graphics are named by argument, whereas
                   // sendScriptCommand() would insist on a selected graphic.
                   sendTextCommand(std::make_unique<SelectionCMD_LinkFlowContainers>(
                       SelectionCMD_LinkFlowContainers::createDocCMD(&session.document.getBodyPages(), spread,
                                                                     source.node, source.frame, spread, dest.node,
                                                                     dest.frame)));
               }}};

const ScriptVerbRegistration kUnlink{
    scriptVerbs(), std::string("unlink"),
    ScriptVerb{"unlink A: cut the flow after graphic A's text frame; the frames after it start an empty flow",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   const Picked picked = pick(session, arguments[0]);
                   sendTextCommand(std::make_unique<SelectionCMD_UnlinkFlowContainer>(
                       SelectionCMD_UnlinkFlowContainer::createDocCMD(&session.document.getBodyPages(),
                                                                      static_cast<long>(session.currentSpread()),
                                                                      picked.node, picked.frame)));
               }}};

} // namespace

} // namespace pw_tools
