// The script verbs that restyle the selected text: its size, and the justification of the
// paragraphs the selection or caret touches.

#include "script/pw_text_verbs.h"

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_text_style_commands.h"
#include "core_engine/styles/q7_paragraph_layout_attributes.h"

using namespace Q7_NS;

namespace pw_tools {

namespace {

const ScriptVerbRegistration kSize{
    scriptVerbs(), std::string("text.size"),
    ScriptVerb{"text.size PT: the selected characters get the size in points (at least 1)",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   const double millimetres = parseScriptReal(arguments.front()) * 25.4 / 72.0;
                   std::unique_ptr<DocCMD_IF> command =
                       DocCMD_StyleCSItems::create(CSItemStyler(std::make_unique<CSItemStyler_SetSize>(millimetres)));
                   if (command == nullptr)
                       throw ScriptError("no characters are selected");
                   sendTextCommand(std::move(command));
               }}};

const ScriptVerbRegistration kAlign{
    scriptVerbs(), std::string("para.align"),
    ScriptVerb{"para.align left|centre|right|justify|force: the justification of the paragraphs at the text selection",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   const int justification =
                       parseScriptWord(arguments.front(), {{"left", ParagraphLayoutAttributes::LeftRagged},
                                                           {"centre", ParagraphLayoutAttributes::CentreRagged},
                                                           {"right", ParagraphLayoutAttributes::RightRagged},
                                                           {"justify", ParagraphLayoutAttributes::JustifyLastLeftRagged},
                                                           {"force", ParagraphLayoutAttributes::FullJustify}});
                   std::unique_ptr<DocCMD_IF> command = DocCMD_StyleCSParas::create(
                       CSParaStyler(std::make_unique<CSParaStyler_SetJustification>(justification)));
                   if (command == nullptr)
                       throw ScriptError("no text selection");
                   sendTextCommand(std::move(command));
               }}};

} // namespace

} // namespace pw_tools

namespace pw_tools {

namespace {

ScriptVerb variantVerb(std::string usage, bool italic)
{
    return ScriptVerb{std::move(usage), [italic](ScriptSession&, const std::vector<std::string>& arguments) {
                          expectScriptArguments(arguments, 1);
                          const bool on = parseScriptWord(arguments.front(), {{"on", 1}, {"off", 0}}) != 0;
                          std::unique_ptr<DocCMD_IF> command = DocCMD_StyleCSItems::create(
                              CSItemStyler(std::make_unique<CSItemStyler_SetBoldItalic>(italic, on)));
                          if (command == nullptr)
                              throw ScriptError("no characters are selected");
                          sendTextCommand(std::move(command));
                      }};
}

const ScriptVerbRegistration kBold{scriptVerbs(), std::string("bold"),
                                   variantVerb("bold on|off: the selected characters take their font's bold or "
                                               "regular variant, where the family has one",
                                               false)};
const ScriptVerbRegistration kItalic{scriptVerbs(), std::string("italic"),
                                     variantVerb("italic on|off: the selected characters take their font's italic or "
                                                 "upright variant, where the family has one",
                                                 true)};

} // namespace

} // namespace pw_tools

namespace pw_tools {

namespace {

const ScriptVerbRegistration kSizeUp{
    scriptVerbs(), std::string("text.size+"),
    ScriptVerb{"text.size+: the selected characters take the next larger standard size",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 0);
                   std::unique_ptr<DocCMD_IF> command =
                       DocCMD_StyleCSItems::create(CSItemStyler(std::make_unique<CSItemStyler_IncreaseSize>()));
                   if (command == nullptr)
                       throw ScriptError("no characters are selected");
                   sendTextCommand(std::move(command));
               }}};

} // namespace

} // namespace pw_tools
