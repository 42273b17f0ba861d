// The script verb of the text column palette: the columns and gutter of the selected frame.

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_column_commands.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_layout_containers.h"

using namespace Q7_NS;

namespace pw_tools {

namespace {

// Registers one verb that checks the selection, then sends the column count and the gutter width
// as two commands, count first. Both numbers are parsed before the selection is looked at, and the
// selection is checked before the first command goes out, so a step refused by these checks leaves
// the frame as it was.
const ScriptVerbRegistration kColumns{
    scriptVerbs(), std::string("columns"),
    ScriptVerb{"columns N GUTTER: the selected text frame (one, with a flow) gets N columns, GUTTER mm apart",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 2);
                   // The lower bound of 0 matters for the cast: a negative number would turn into
                   // a huge unsigned count.
                   const auto count = static_cast<unsigned long>(parseScriptNumber(arguments[0], 0, 1000));
                   const double gutter = parseScriptReal(arguments[1]);
                   const std::vector<DE_IF*> selected = session.selection.selectedElements();
                   if (selected.size() > 1)
                       throw ScriptError("more than one graphic is selected: columns belong to one text frame");
                   if (selected.size() == 1) {
                       // Groups are tested first so that they get their own message rather than
                       // the one about a missing flow.
                       if (selected.front()->isGroup())
                           throw ScriptError("the selected graphic is a group, not a text frame");
                       const BoundedLayoutContainer* frame = selected.front()->getBoundedLayoutContainer();
                       // The null test has to stay in front, because hasFlow is called through
                       // this pointer.
                       if (frame == nullptr || !frame->hasFlow())
                           throw ScriptError("the selected frame has no flow");
                   }
                   sendScriptCommand(session, std::make_unique<SelectionCMD_ColumnSetting>(
                                                  createColumnDocCMD<DocCMD_SetNumColumns>(count)));
                   sendScriptCommand(session, std::make_unique<SelectionCMD_ColumnSetting>(
                                                  createColumnDocCMD<DocCMD_SetGutterWidth>(gutter)));
               }}};

} // namespace

} // namespace pw_tools
