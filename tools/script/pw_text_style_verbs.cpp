// The script verbs that restyle the selected text: its font, size, bold and italic, and the
// justification and leading of the paragraphs the selection or caret touches; its decorations,
// script, tracking and proportions, and the paragraphs' hyphenation, tab stops, indents and
// spacing.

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
    // sendTextCommand() tests this too, but with a general message; testing here first lets the
    // script hear that characters are what is missing.
    if (!command->isValid())
        throw ScriptError("no characters are selected");
    sendTextCommand(std::move(command));
}

/// Sends the paragraph command; it needs a caret or a range.
void sendParagraphCommand(std::unique_ptr<DocCMD_IF> command)
{
    // The same early test as for characters, with a message that fits commands for which a caret
    // is enough.
    if (!command->isValid())
        throw ScriptError("no text selection");
    sendTextCommand(std::move(command));
}

const ScriptVerbRegistration kSize{
    scriptVerbs(), std::string("text.size"),
    ScriptVerb{"text.size PT: the selected characters get the size in points (at least 1)",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   // Comes first because front() may not be called on an empty list; the other
                   // verbs with a fixed number of arguments keep the same order.
                   expectScriptArguments(arguments, 1);
                   const double points = parseScriptReal(arguments.front());
                   // SelectionCMD_ModifyText is the common command for character changes: the type
                   // in angle brackets picks the attribute, and the constructor argument carries
                   // the value. The size stays in points, with no conversion.
                   sendCharacterCommand(std::make_unique<SelectionCMD_ModifyText<CSItemStylerFontSizer>>(points));
               }}};

const ScriptVerbRegistration kAlign{
    scriptVerbs(), std::string("para.align"),
    ScriptVerb{"para.align left|centre|right|justify|force: the justification of the paragraphs at the text selection",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   // The word becomes the justification constant that the command takes. Note the
                   // pair at the end: "justify" leaves a paragraph's last line ragged on the
                   // right, while "force" justifies that line too.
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

// Builds both the bold and the italic verb, which differ in one styler. The flag is captured by
// value because the handler runs long after this function has returned.
ScriptVerb variantVerb(std::string usage, bool italic)
{
    return ScriptVerb{std::move(usage), [italic](ScriptSession&, const std::vector<std::string>& arguments) {
                          expectScriptArguments(arguments, 1);
                          // The words map to 1 and 0, and the comparison turns the number into the
                          // bool that the stylers take.
                          const bool on = parseScriptWord(arguments.front(), {{"on", 1}, {"off", 0}}) != 0;
                          // The styler is a template argument and has to be fixed at compile time,
                          // so a run-time flag can only choose between two commands written out in
                          // full.
                          if (italic)
                              sendCharacterCommand(
                                  std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetFontItalicState>>(on));
                          else
                              sendCharacterCommand(
                                  std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetFontBoldState>>(on));
                      }};
}

// The false at the end makes this the bold verb.
const ScriptVerbRegistration kBold{scriptVerbs(), std::string("bold"),
                                   variantVerb("bold on|off: the selected characters take their font's bold or "
                                               "regular variant, where the family has one",
                                               false)};
// The same builder with true, which makes it the italic verb.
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
                   // There is no size to give: the styler is built without a value and works out
                   // the larger size itself. A stray argument, such as a size meant for text.size,
                   // is refused.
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
                   // The number of words in a font name varies, so there is no fixed count to
                   // check, just that there is at least one.
                   if (arguments.empty())
                       throw ScriptError("no font name");
                   std::string name = arguments.front();
                   // The step was split at blanks, so a name such as Times New Roman arrives as
                   // three arguments and is put together again with single blanks.
                   for (std::size_t i = 1; i < arguments.size(); ++i)
                       name += " " + arguments[i];
                   FontManagerImpl& fonts = FontManagerImpl::instance();
                   // The font's name is tried before its display name, so if the text is one
                   // font's name and another's display name, the first of these wins.
                   Font_IF* font = fonts.getFontByName(name);
                   if (font == nullptr)
                       font = fonts.getFontByDisplayName(name);
                   // Both lookups have failed by now. Stopping here means that no command is built
                   // around a null font.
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
                   // The test is made on the rounded tenths, while they are still a double,
                   // because converting an out-of-range double to int16_t is undefined. A leading
                   // of 12.5 gives 125 and passes, 3276.7 gives 32767 and just passes, 3276.8
                   // gives 32768 and is refused, and 0.04 rounds to 0 and is refused as well.
                   if (tenths < 1.0 || tenths > std::numeric_limits<int16_t>::max())
                       throw ScriptError("a leading runs from 0.1 to 3276.7 points");
                   // The Absolute mode goes along with the number so that it is taken as a fixed
                   // distance.
                   sendParagraphCommand(std::make_unique<SelectionCMD_SetLineSpacing>(
                       static_cast<int16_t>(tenths), static_cast<int>(ParagraphLayoutAttributes::Absolute)));
               }}};

} // namespace

} // namespace pw_tools

namespace pw_tools {

namespace {

/// A verb that turns one character attribute of the selected characters on or off.
template <class Styler>
ScriptVerb switchVerb(std::string usage)
{
    // The lambda captures nothing: the styler is part of its type, so each instantiation is a
    // handler for one attribute.
    return ScriptVerb{std::move(usage), [](ScriptSession&, const std::vector<std::string>& arguments) {
                          expectScriptArguments(arguments, 1);
                          const bool on = parseScriptWord(arguments.front(), {{"on", 1}, {"off", 0}}) != 0;
                          // Off is sent as a command of its own with false, so it is checked and
                          // entered in the history just as on is.
                          sendCharacterCommand(std::make_unique<SelectionCMD_ModifyText<Styler>>(on));
                      }};
}

/// A verb that gives one character attribute of the selected characters a number.
template <class Styler>
ScriptVerb numberVerb(std::string usage)
{
    // Counterpart of switchVerb() for attributes with a value. The number is handed to the styler
    // as the script wrote it, so the usage text has to name the unit that the styler expects.
    return ScriptVerb{std::move(usage), [](ScriptSession&, const std::vector<std::string>& arguments) {
                          expectScriptArguments(arguments, 1);
                          sendCharacterCommand(
                              std::make_unique<SelectionCMD_ModifyText<Styler>>(parseScriptReal(arguments.front())));
                      }};
}

// The four switches from here on differ in styler and usage text alone. A further on/off attribute
// needs just another registration of this form.
const ScriptVerbRegistration kUnderline{
    scriptVerbs(), std::string("underline"),
    switchVerb<CSItemStylerSetTextUnderlineState>("underline on|off: the selected characters are underlined or not")};
const ScriptVerbRegistration kStrikethrough{
    scriptVerbs(), std::string("strikethrough"),
    switchVerb<CSItemStylerSetTextStrikethroughState>(
        "strikethrough on|off: the selected characters are struck through or not")};
const ScriptVerbRegistration kOutline{
    scriptVerbs(), std::string("outline"),
    switchVerb<CSItemStylerSetTextOutlineState>("outline on|off: the selected characters are drawn outlined or filled")};
// Concerns the shadow of characters and goes through the text selection; the shadow.* verbs act on
// selected graphics.
const ScriptVerbRegistration kTextShadow{
    scriptVerbs(), std::string("text.shadow"),
    switchVerb<CSItemStylerSetTextShadowState>("text.shadow on|off: the selected characters cast a shadow or not")};
// Tracking, width and height are percentages and are not divided by 100 on the way: "tracking 5"
// hands the styler 5.0.
const ScriptVerbRegistration kTracking{
    scriptVerbs(), std::string("tracking"),
    numberVerb<CSItemStylerSetTracking>(
        "tracking PERCENT: the room added after each selected character, in hundredths of its size")};
// Width and height are separate stylers, so scaling characters evenly takes two steps and makes
// two commands.
const ScriptVerbRegistration kTextWidth{
    scriptVerbs(), std::string("text.width"),
    numberVerb<CSItemStylerSetCharWidth>("text.width PERCENT: the selected characters' width (100 is normal)")};
const ScriptVerbRegistration kTextHeight{
    scriptVerbs(), std::string("text.height"),
    numberVerb<CSItemStylerSetCharHeight>("text.height PERCENT: the selected characters' height (100 is normal)")};

const ScriptVerbRegistration kScript{
    scriptVerbs(), std::string("script"),
    ScriptVerb{"script sub|super|none: the selected characters are set as subscript, superscript or neither",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   // Three words share one argument because the choices exclude each other; as two
                   // on/off verbs, a script could ask for both at once.
                   const int kind = parseScriptWord(arguments.front(), {{"none", 0}, {"sub", 1}, {"super", 2}});
                   // "none" has no styler of its own. It takes the second branch, where kind == 1
                   // is false, and so switches the subscript state off; "sub" takes the same
                   // branch with true.
                   if (kind == 2)
                       sendCharacterCommand(
                           std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetTextSuperscriptState>>(true));
                   else
                       sendCharacterCommand(
                           std::make_unique<SelectionCMD_ModifyText<CSItemStylerSetTextSubscriptState>>(kind == 1));
               }}};

const ScriptVerbRegistration kHyphenate{
    scriptVerbs(), std::string("para.hyphenate"),
    ScriptVerb{"para.hyphenate on|off: the paragraphs at the text selection are hyphenated or not",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   const bool on = parseScriptWord(arguments.front(), {{"on", 1}, {"off", 0}}) != 0;
                   // Hyphenation belongs to the paragraph, so this goes through
                   // sendParagraphCommand() and a caret is enough.
                   sendParagraphCommand(std::make_unique<SelectionCMD_TextHyphenate>(on));
               }}};

const ScriptVerbRegistration kTabStop{
    scriptVerbs(), std::string("para.tab"),
    ScriptVerb{"para.tab MM: the distance between the tab stops of the paragraphs at the text selection",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   // The distance stays in millimetres; unlike the leading, it is neither scaled
                   // nor rounded here.
                   sendParagraphCommand(
                       std::make_unique<SelectionCMD_SetParagraphTabStopDist>(parseScriptReal(arguments.front())));
               }}};

const ScriptVerbRegistration kIndent{
    scriptVerbs(), std::string("para.indent"),
    ScriptVerb{"para.indent first|left|right MM: an indent of the paragraphs at the text selection",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   // With exactly two arguments, front() is the side and back() is the distance,
                   // and neither can be missing.
                   expectScriptArguments(arguments, 2);
                   const int which = parseScriptWord(arguments.front(), {{"first", 0}, {"left", 1}, {"right", 2}});
                   // Read before the branches, so the whole step has been parsed by the time a
                   // command is built.
                   const double millimetres = parseScriptReal(arguments.back());
                   // Each side has a command class of its own, so one step changes one indent. For
                   // example, "left 10" reaches the second branch with which at 1 and sends 10 mm.
                   if (which == 0)
                       sendParagraphCommand(std::make_unique<SelectionCMD_SetParagraphFirstIndent>(millimetres));
                   else if (which == 1)
                       sendParagraphCommand(std::make_unique<SelectionCMD_SetParagraphLeftIndent>(millimetres));
                   else
                       sendParagraphCommand(std::make_unique<SelectionCMD_SetParagraphRightIndent>(millimetres));
               }}};

const ScriptVerbRegistration kSpacing{
    scriptVerbs(), std::string("para.space"),
    ScriptVerb{"para.space before|after MM: the room before or after the paragraphs at the text selection",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   // Takes a word and a number like para.indent, in that order.
                   expectScriptArguments(arguments, 2);
                   const bool before = parseScriptWord(arguments.front(), {{"before", 1}, {"after", 0}}) != 0;
                   const double millimetres = parseScriptReal(arguments.back());
                   // Before and after are separate commands too: giving a paragraph room on both
                   // sides takes two steps and leaves two entries in the history.
                   if (before)
                       sendParagraphCommand(std::make_unique<SelectionCMD_SetSpaceBeforeParagraph>(millimetres));
                   else
                       sendParagraphCommand(std::make_unique<SelectionCMD_SetSpaceAfterParagraph>(millimetres));
               }}};

} // namespace

} // namespace pw_tools
