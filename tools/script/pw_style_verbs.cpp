// The script verbs that replace a whole part of the selected graphics: another graphic's
// style or shape, as pasting them does, and the hyperlink.

#include "script/pw_graphic_verbs.h"

#include "core_engine/document/q7_de_if.h"

#include <limits>

using namespace Q7_NS;

namespace pw_tools {

namespace {

/// The graphic whose style or shape is pasted: a group lends its first member's.
DE_IF& sourceGraphic(ScriptSession& session, const std::string& index)
{
    DE_IF* graphic = &session.graphicAt(parseScriptNumber(index, 0, std::numeric_limits<long>::max()));
    while (Group_IF* group = asGroup(*graphic)) {
        if (group->getMembers().empty())
            throw ScriptError("graphic " + index + " is an empty group");
        graphic = group->getMembers().front();
    }
    return *graphic;
}

const ScriptVerbRegistration kStyle{
    scriptVerbs(), std::string("style.paste"),
    ScriptVerb{"style.paste I: the selected graphics take the whole style of graphic I of the current spread",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   const GraphicStyle style = sourceGraphic(session, arguments.front()).getGraphicStyle();
                   sendScriptCommand(session, graphicCommand<GraphicOp_SetGraphicStyle>(style));
               }}};

const ScriptVerbRegistration kShape{
    scriptVerbs(), std::string("shape.paste"),
    ScriptVerb{"shape.paste I: the selected graphics (not groups) take the shape of graphic I, fitted to their own "
               "bounds",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   const PWShape_IF* shape = sourceGraphic(session, arguments.front()).getShape();
                   if (shape == nullptr)
                       throw ScriptError("graphic " + arguments.front() + " has no shape");
                   sendScriptCommand(session, graphicCommand<GraphicOp_SetShape>(ShapeCopy(*shape)));
               }}};

const ScriptVerbRegistration kLink{
    scriptVerbs(), std::string("link.url"),
    ScriptVerb{"link.url URL: the selected graphics (a group itself) link to the address",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   sendScriptCommand(session,
                                     graphicCommand<GraphicOp_AddHyperlink>(PWGraphicHyperlink(arguments.front())));
               }}};

const ScriptVerbRegistration kUnlink{
    scriptVerbs(), std::string("link.clear"),
    ScriptVerb{"link.clear: the selected graphics link nowhere",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 0);
                   sendScriptCommand(session, graphicCommand<GraphicOp_ClearHyperlink>(NoValue{}));
               }}};

} // namespace

} // namespace pw_tools
