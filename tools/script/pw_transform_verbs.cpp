// The script verb of the pointer tool's scale drag.

#include "script/pw_graphic_verbs.h"
#include "script/pw_headless_selection.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/commands/q7_transform_commands.h"

using namespace Q7_NS;

namespace pw_tools {

namespace {

/// The spread point in the graphic's own coordinates.
PWPosition intoGraphic(const DE_IF& graphic, const PWPosition& point)
{
    // An example, with angles counted from x towards y: for a frame at (10, 20) turned by a
    // quarter turn, the spread point (10, 25) gives the offset (0, 5), and turning that back gives
    // (5, 0).
    PWLocation frame;
    deLocationToGlobal(&graphic, frame);
    const PWPosition offset = point - frame.position;
    // The offset is taken before the turn because the rotation goes about the frame's position,
    // not about the spread's origin. An angle within the tolerance counts as none, and the offset
    // is used as it is.
    return std::abs(frame.orientation.angle) < kPWTolerance ? offset : offset.rotated(-frame.orientation.angle);
}

const ScriptVerbRegistration kScale{
    scriptVerbs(), std::string("scale"),
    ScriptVerb{"scale SX SY [about X Y]: scale each selected graphic by SX, SY about the spread point X, Y (its "
               "outline's lower left corner when not given), as one drag of its handle",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   // Two forms pass: "2 0.5" has two arguments, "2 0.5 about 10 20" has five with
                   // the keyword third. The size is tested first, so arguments[2] is read only
                   // when it exists.
                   if (arguments.size() != 2 && !(arguments.size() == 5 && arguments[2] == "about"))
                       throw ScriptError("wants SX SY, or SX SY about X Y");
                   const std::pair<double, double> factors(parseScriptReal(arguments[0]),
                                                           parseScriptReal(arguments[1]));
                   DocPresentationContext_IF* context = actingPresentationContext();
                   if (context == nullptr)
                       throw ScriptError("there is no document");
                   const GraphicsRef ref = context->makeSelectedGraphicsRef();
                   auto drags = std::make_unique<CommandList>();
                   for (DE_IF* graphic : session.selection.selectedElements()) {
                       // The fixed point is wanted in the graphic's own coordinates. A given X, Y
                       // is therefore converted anew for each graphic, since each has its own
                       // frame, while the origin of its bounds needs no conversion.
                       const PWPosition fixed =
                           arguments.size() == 5
                               ? intoGraphic(*graphic, PWPosition(parseScriptReal(arguments[3]),
                                                                  parseScriptReal(arguments[4])))
                               : graphic->getBounds().origin;
                       // Each graphic gets its own begin, scale and end, in that order.
                       drags->addCommand(std::make_unique<DocCMD_BeginScaleGraphicAboutPosition>(ref, *graphic));
                       drags->addCommand(
                           std::make_unique<DocCMD_ScaleGraphicAboutPosition>(ref, *graphic, fixed, factors));
                       drags->addCommand(std::make_unique<DocCMD_EndScaleGraphicAboutPosition>(ref, *graphic));
                   }
                   // The list goes out once, after the loop, so an exception thrown while it is
                   // being built leaves the document as it was.
                   sendScriptCommand(session, std::move(drags));
               }}};

} // namespace

} // namespace pw_tools
