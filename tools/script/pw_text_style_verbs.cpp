// The script verbs that restyle the selected text: its font, size, bold and italic, and the
// justification and leading of the paragraphs the selection or caret touches.

#include "script/pw_text_verbs.h"

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/styles/q7_font_manager.h"
#include "core_engine/styles/q7_paragraph_layout_attributes.h"

#include <cmath>
#include <limits>

using namespace Q7_NS;

namespace pw_tools {

namespace {

/// Sends the character command; a caret has no characters to restyle.
void sendCharacterCommand(std::unique_ptr<DocCMD_IF> command)
{
    if (!command->isValid())
        throw ScriptError("no characters are selected");
    sendTextCommand(std::move(command));
}

/// Sends the paragraph command; it needs a caret or a range.
void sendParagraphCommand(std::unique_ptr<DocCMD_IF> command)
{
    if (!command->isValid())
        throw ScriptError("no text selection");
    sendTextCommand(std::move(command));
}

const ScriptVerbRegistration kSize{
    scriptVerbs(), std::string("text.size"),
    ScriptVerb{"text.size PT: the selected characters get the size in points (at least 1)",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   const double points = parseScriptReal(arguments.front());
                   sendCharacterCommand(std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontSizer>>(points));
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
                   sendParagraphCommand(std::make_unique<SelectionCMD_SetJustification>(justification));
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
                          if (italic)
                              sendCharacterCommand(
                                  std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetFontItalicState>>(on));
                          else
                              sendCharacterCommand(
                                  std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetFontBoldState>>(on));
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
                   sendCharacterCommand(std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontSizeIncreaser>>());
               }}};

} // namespace

} // namespace pw_tools

namespace pw_tools {

namespace {

const ScriptVerbRegistration kFont{
    scriptVerbs(), std::string("font"),
    ScriptVerb{"font NAME: the selected characters take the installed font of that name or display name",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   if (arguments.empty())
                       throw ScriptError("no font name");
                   std::string name = arguments.front();
                   for (std::size_t i = 1; i < arguments.size(); ++i)
                       name += " " + arguments[i];
                   FontManagerImpl& fonts = FontManagerImpl::instance();
                   Font_IF* font = fonts.getFontByName(name);
                   if (font == nullptr)
                       font = fonts.getFontByDisplayName(name);
                   if (font == nullptr)
                       throw ScriptError("no installed font is named \"" + name + "\"");
                   sendCharacterCommand(std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontFace>>(font));
               }}};

const ScriptVerbRegistration kLeading{
    scriptVerbs(), std::string("para.leading"),
    ScriptVerb{"para.leading PT: the paragraphs at the text selection get a fixed line spacing in points "
               "(0.1 to 3276.7)",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   // Kept in tenths of a point, in 16 bits.
                   const double tenths = std::round(parseScriptReal(arguments.front()) * 10.0);
                   if (tenths < 1.0 || tenths > std::numeric_limits<int16_t>::max())
                       throw ScriptError("a leading runs from 0.1 to 3276.7 points");
                   sendParagraphCommand(std::make_unique<SelectionCMD_SetLineSpacing>(
                       static_cast<int16_t>(tenths), static_cast<int>(ParagraphLayoutAttributes::Absolute)));
               }}};

} // namespace

} // namespace pw_tools
