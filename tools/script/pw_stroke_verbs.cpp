// The script verbs of the stroke palette: stroke on or off, solid, dotted or dashed, join,
// line ends, width, colour and opacity.

#include "script/pw_graphic_verbs.h"

using namespace Q7_NS;

namespace pw_tools {

namespace {

/// The end styles as the stroke palette's menus list them: the shared cap, or a decoration.
const std::vector<std::pair<std::string, int>> kEndWords = {
    {"butt", 0}, {"projecting", 1}, {"round", 2}, {"blob", 3}, {"arrow", 4}};

// The value is fixed when the verb is registered, so the script supplies none; stroke.off is the
// same operation with false.
const ScriptVerbRegistration kOn{scriptVerbs(), std::string("stroke.on"),
                                 fixedValueVerb<GraphicOp_SetHasStroke>("stroke.on: stroke the selected graphics", true)};
const ScriptVerbRegistration kOff{scriptVerbs(), std::string("stroke.off"),
                                  fixedValueVerb<GraphicOp_SetHasStroke>("stroke.off: no stroke", false)};
// Solid, dotted and dashed are values of one stroke type, not separate switches, so choosing one
// replaces the last. Solid is 0, dotted 1, and the dash patterns follow from 2.
const ScriptVerbRegistration kSolid{scriptVerbs(), std::string("stroke.solid"),
                                    fixedValueVerb<GraphicOp_SetStrokeType>("stroke.solid: a continuous line", 0)};
const ScriptVerbRegistration kDot{scriptVerbs(), std::string("stroke.dot"),
                                  fixedValueVerb<GraphicOp_SetStrokeType>("stroke.dot: a dotted line", 1)};
const ScriptVerbRegistration kDash{
    scriptVerbs(), std::string("stroke.dash"),
    ScriptVerb{"stroke.dash N: dash pattern N, 1 to 3",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   // The count is checked first because front() on an empty vector is undefined.
                   expectScriptArguments(arguments, 1);
                   const long pattern = parseScriptNumber(arguments.front(), 1, 3);
                   // Adding 1 steps over the values for solid and dotted: pattern 1 is sent as
                   // type 2, and pattern 3 as type 4.
                   sendScriptCommand(session, graphicCommand<GraphicOp_SetStrokeType>(static_cast<int>(pattern) + 1));
               }}};
// The word is turned into the number the join operation takes, so "bevel" sends 2. The numbers
// belong to the operation and must not be reordered with the words.
const ScriptVerbRegistration kJoin{
    scriptVerbs(), std::string("stroke.join"),
    wordVerb<GraphicOp_SetJoinStyle>("stroke.join mitre|round|bevel: how corners are joined",
                                     {{"mitre", 0}, {"round", 1}, {"bevel", 2}})};
// Constants in one file are initialised from top to bottom, so kEndWords must stay above this
// line, or the verb would be built from a table that does not exist yet.
const ScriptVerbRegistration kStart{
    scriptVerbs(), std::string("stroke.start"),
    wordVerb<GraphicOp_SetFirstCombinedEndStyle>(
        "stroke.start butt|projecting|round|blob|arrow: the first line end (a cap is shared by both ends)",
        kEndWords)};
// Shares the word table with stroke.start, so both ends accept the same words; the operation alone
// decides which end changes.
const ScriptVerbRegistration kEnd{
    scriptVerbs(), std::string("stroke.end"),
    wordVerb<GraphicOp_SetLastCombinedEndStyle>("stroke.end butt|projecting|round|blob|arrow: the last line end",
                                                kEndWords)};
// Converted from points to millimetres like the shadow's offset: a 2 point line is about 0.71 mm
// wide.
const ScriptVerbRegistration kWidth{
    scriptVerbs(), std::string("stroke.width"),
    numberVerb<GraphicOp_SetStrokeWidth>("stroke.width POINTS: the line's width", kMillimetresPerPoint)};
const ScriptVerbRegistration kColour{scriptVerbs(), std::string("stroke.colour"),
                                     colourVerb<GraphicOp_SetStrokeColour>("stroke.colour #RRGGBB: the line's colour")};
const ScriptVerbRegistration kOpacity{
    scriptVerbs(), std::string("stroke.opacity"),
    numberVerb<GraphicOp_SetStrokeAlpha>("stroke.opacity A: the line's opacity, 0 to 1")};

} // namespace

} // namespace pw_tools
