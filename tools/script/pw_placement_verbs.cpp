// The script verbs of the object palette's position, size, angle and opacity, and of the
// window's flip and rotate items: each change is one entry of the history.

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_placement_ops.h"

#include <numbers>

using namespace Q7_NS;

namespace pw_tools {

namespace {

// One degree in radians, handed to numberVerb by the two verbs whose argument is typed in degrees;
// 90 times this factor is about 1.5708.
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Constructing this object at program start is what adds the verb; nothing else refers to it by
// name. The name is the registry key, so it must differ from the names in the other verb files, or
// scriptCommand refuses to run at all.
const ScriptVerbRegistration kMove{
    scriptVerbs(), std::string("move"),
    ScriptVerb{"move DX DY: move the selected graphics by DX, DY millimetres as the spread sees it (y grows upwards)",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   // The count has to be checked before the two lines of indexing, since
                   // operator[] on the vector does no bounds check of its own.
                   expectScriptArguments(arguments, 2);
                   // Both numbers are parsed before a command exists, so an error in DY cannot
                   // leave the graphics moved along x alone.
                   const PWPosition offset(parseScriptReal(arguments[0]), parseScriptReal(arguments[1]));
                   sendScriptCommand(session, graphicCommand<GraphicOp_Translate>(offset));
               }}};
const ScriptVerbRegistration kX{
    scriptVerbs(), std::string("x"),
    numberVerb<GraphicOp_SetGlobalX>("x MM: the left edge of each selected graphic's outline on the spread")};
const ScriptVerbRegistration kY{
    scriptVerbs(), std::string("y"),
    numberVerb<GraphicOp_SetGlobalY>("y MM: the bottom edge of each selected graphic's outline on the spread")};
const ScriptVerbRegistration kWidth{
    scriptVerbs(), std::string("width"),
    numberVerb<GraphicOp_SetWidth>("width MM: the width, at least 0.01 mm; the left edge stays")};
const ScriptVerbRegistration kHeight{
    scriptVerbs(), std::string("height"),
    numberVerb<GraphicOp_SetHeight>("height MM: the height, at least 0.01 mm; the bottom edge stays")};
const ScriptVerbRegistration kSize{
    scriptVerbs(), std::string("size"),
    ScriptVerb{"size W H: width and height in millimetres, as one change",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 2);
                   // Sent one by one, the two commands would be two steps to undo; gathered in a
                   // list they go out in a single send.
                   auto both = std::make_unique<CommandList>();
                   // Parsing happens while the list is still private to this function. If the
                   // second number throws, the unique_ptr discards the list and the width is not
                   // changed either.
                   both->addCommand(graphicCommand<GraphicOp_SetWidth>(parseScriptReal(arguments[0])));
                   both->addCommand(graphicCommand<GraphicOp_SetHeight>(parseScriptReal(arguments[1])));
                   sendScriptCommand(session, std::move(both));
               }}};
// This sets the angle where the next verb adds to it: "angle 30" given twice leaves a graphic at
// 30 degrees, while "rotate 30" given twice turns it by 60.
const ScriptVerbRegistration kAngle{
    scriptVerbs(), std::string("angle"),
    numberVerb<GraphicOp_SetAngle>("angle DEG: the angle on the spread, about each graphic's centre", kRadiansPerDegree)};
const ScriptVerbRegistration kRotate{
    scriptVerbs(), std::string("rotate"),
    numberVerb<GraphicOp_Rotate>("rotate DEG: turn each selected graphic about its centre", kRadiansPerDegree)};
// The list pairs each word the script may use with the number that stands for it in the flip
// operation, so a new word needs its number here and a mention in the usage text.
const ScriptVerbRegistration kFlip{
    scriptVerbs(), std::string("flip"),
    wordVerb<GraphicOp_Flip>("flip h|v: mirror left-right (h) or top-bottom (v) about the centre; groups stay",
                             {{"h", 0}, {"v", 1}})};
const ScriptVerbRegistration kOpacity{
    scriptVerbs(), std::string("opacity"),
    numberVerb<GraphicOp_SetOverallAlpha>("opacity A: the overall opacity, 0 to 1")};

} // namespace

} // namespace pw_tools
