// The script verb of the text column palette: the columns and gutter of the selected frame.

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_column_commands.h"

using namespace Q7_NS;

namespace pw_tools {

namespace {

const ScriptVerbRegistration kColumns{
    scriptVerbs(), std::string("columns"),
    ScriptVerb{"columns N GUTTER: the selected text frame (one, with a flow) gets N columns, GUTTER mm apart",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 2);
                   const auto count = static_cast<unsigned long>(parseScriptNumber(arguments[0], 0, 1000));
                   const double gutter = parseScriptReal(arguments[1]);
                   sendScriptCommand(session, std::make_unique<SelectionCMD_ColumnSetting>(
                                                  createColumnDocCMD<DocCMD_SetNumColumns>(count)));
                   sendScriptCommand(session, std::make_unique<SelectionCMD_ColumnSetting>(
                                                  createColumnDocCMD<DocCMD_SetGutterWidth>(gutter)));
               }}};

} // namespace

} // namespace pw_tools
