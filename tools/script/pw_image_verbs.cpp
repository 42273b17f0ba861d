// The script verbs of the image palette and the image tool: placing and removing images, fill
// type and alignment, opacity, flips, resolution, position, angle, drags and size.

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_image_ops.h"
#include "integration/q7_qt_services.h"

#include <numbers>

using namespace Q7_NS;

namespace pw_tools {

namespace {

// Builds the verbs of the image palette and tool as namespace-scope constants, each made from the
// table scriptVerbs() returns, a verb name and a ScriptVerb with its usage text and handler. Verbs
// that pass one word, number or fixed value to an operation come from the shared templates; those
// with two arguments, or a file to read, have a handler of their own. Such a handler checks the
// argument count, parses, wraps the value in graphicCommand and hands it to sendScriptCommand with
// the session. The document changes only in that last step, so an error thrown earlier leaves it
// as it was.
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// This table and kAlignments must stay above the registrations. Objects in one source file are
// constructed from top to bottom, and kFill passes this table to wordVerb during its own
// construction; further down, the table would not exist yet.
const std::vector<std::pair<std::string, int>> kFillTypes = {{"original", kImageOriginalSize}, {"fit", kImageFit},
                                                             {"fill", kImageFill},         {"stretch", kImageStretch},
                                                             {"tile", kImageTile},         {"manual", kImageManual}};
// The word "free" stands for kAlignFit, so word and constant differ here. It has nothing to do
// with the fill type "fit" above, which is kImageFit.
const std::vector<std::pair<std::string, int>> kAlignments = {
    {"top", kAlignTop},          {"right", kAlignRight},
    {"bottom", kAlignBottom},    {"left", kAlignLeft},
    {"top-left", kAlignTopLeft}, {"top-right", kAlignTopRight},
    {"bottom-left", kAlignBottomLeft}, {"bottom-right", kAlignBottomRight},
    {"hcentre", kAlignHCentre},  {"vcentre", kAlignVCentre},
    {"centre", kAlignCentre},    {"free", kAlignFit}};

/// A verb without arguments for an operation that takes no value.
template <class Op>
ScriptVerb plainVerb(std::string usage)
{
    // NoValue takes the place of the value, so an operation without one can share the path of the
    // fixed-value verbs.
    return fixedValueVerb<Op>(std::move(usage), NoValue());
}

const ScriptVerbRegistration kPlace{
    scriptVerbs(), std::string("image.place"),
    ScriptVerb{"image.place FILE: put a copy of the bitmap in FILE into every selected graphic (one without an "
               "image fits it)",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   // Has to come first: front() on an empty argument list is undefined.
                   expectScriptArguments(arguments, 1);
                   // The file is read on each run of the verb, before any command is made.
                   std::unique_ptr<RenderImage_IF> image = qtServices().rasterImageFromFile(arguments.front());
                   // Tested while the image is still held here, so an unreadable file ends the
                   // verb with its path in the message and nothing is sent.
                   if (!image->isValid())
                       throw ScriptError("cannot read a bitmap from \"" + arguments.front() + "\"");
                   // The image moves into the ImageCopy, which leaves the local pointer null; it
                   // must not be used after this line.
                   sendScriptCommand(session, graphicCommand<GraphicOp_SetImage>(ImageCopy(std::move(image))));
               }}};
// Removing is the same operation as placing, given a default-constructed ImageCopy that was handed
// no image.
const ScriptVerbRegistration kRemove{
    scriptVerbs(), std::string("image.remove"),
    fixedValueVerb<GraphicOp_SetImage>("image.remove: take the images out of the selected graphics", ImageCopy())};
const ScriptVerbRegistration kFill{
    scriptVerbs(), std::string("image.fill"),
    wordVerb<GraphicOp_SetImageFillType>("image.fill original|fit|fill|stretch|tile|manual: how the image fills",
                                         kFillTypes)};
const ScriptVerbRegistration kAlign{
    scriptVerbs(), std::string("image.align"),
    wordVerb<GraphicOp_SetImageAlignType>("image.align top|right|bottom|left|top-left|top-right|bottom-left|"
                                          "bottom-right|hcentre|vcentre|centre|free: where the image sits",
                                          kAlignments)};
const ScriptVerbRegistration kOpacity{
    scriptVerbs(), std::string("image.opacity"), numberVerb<GraphicOp_SetImageAlpha>("image.opacity A: 0 to 1")};
const ScriptVerbRegistration kFlip{
    scriptVerbs(), std::string("image.flip"),
    ScriptVerb{"image.flip h|v on|off: mirror the image left-right (h) or top-bottom (v)",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 2);
                   // Each word becomes a number and is compared with 1, so "v on" gives vertical
                   // and on both true, and "h off" gives both false.
                   const bool vertical = parseScriptWord(arguments[0], {{"h", 0}, {"v", 1}}) == 1;
                   const bool on = parseScriptWord(arguments[1], {{"off", 0}, {"on", 1}}) == 1;
                   // The value sent is the wanted state and not a toggle. The command names one
                   // axis only. Both arms of the conditional must have a common type, which
                   // graphicCommand provides for either operation.
                   sendScriptCommand(session, vertical ? graphicCommand<GraphicOp_SetImageVFlip>(on)
                                                       : graphicCommand<GraphicOp_SetImageHFlip>(on));
               }}};
const ScriptVerbRegistration kLock{
    scriptVerbs(), std::string("image.lock"),
    wordVerb<GraphicOp_LockImageScaleAspect>("image.lock on|off: whether scaling keeps the image's proportions",
                                             {{"off", 0}, {"on", 1}})};
// The minimum of 72 for bitmaps in the usage text is not among the limits given here, which are 0
// and 100000.
const ScriptVerbRegistration kDPI{
    scriptVerbs(), std::string("image.dpi"),
    integerVerb<GraphicOp_SetImageUserDPI>("image.dpi N: the resolution that sizes the image (a bitmap takes at least "
                                           "72); tile and manual images keep their drawn size",
                                           0, 100000)};
const ScriptVerbRegistration kDPIReset{
    scriptVerbs(), std::string("image.dpi-reset"),
    plainVerb<GraphicOp_ResetImageUserDPI>("image.dpi-reset: the resolution the image file gives")};
const ScriptVerbRegistration kX{
    scriptVerbs(), std::string("image.x"),
    numberVerb<GraphicOp_SetImageUserXPos>("image.x MM: the image's left edge in the graphic's frame")};
const ScriptVerbRegistration kY{
    scriptVerbs(), std::string("image.y"),
    numberVerb<GraphicOp_SetImageUserYPos>("image.y MM: the image's bottom edge in the graphic's frame")};
// The user types degrees and the operation gets radians through this factor: 90 becomes about
// 1.5708.
const ScriptVerbRegistration kAngle{
    scriptVerbs(), std::string("image.angle"),
    numberVerb<GraphicOp_SetImageAngle>("image.angle DEG: the image's angle in the graphic's frame", kRadiansPerDegree)};
const ScriptVerbRegistration kMove{
    scriptVerbs(), std::string("image.move"),
    ScriptVerb{"image.move DX DY: drag the images by DX, DY millimetres as the spread sees it",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 2);
                   // An offset relative to the present place and along the spread's axes, whereas
                   // image.x and image.y give a place in the graphic's own frame.
                   const PWPosition offset(parseScriptReal(arguments[0]), parseScriptReal(arguments[1]));
                   sendScriptCommand(session, graphicCommand<GraphicOp_ImageTranslate>(offset));
               }}};
const ScriptVerbRegistration kWidth{
    scriptVerbs(), std::string("image.width"),
    numberVerb<GraphicOp_SetImageWidth>("image.width MM: the drawn width (tile and manual images)")};
const ScriptVerbRegistration kHeight{
    scriptVerbs(), std::string("image.height"),
    numberVerb<GraphicOp_SetImageHeight>("image.height MM: the drawn height (tile and manual images)")};
const ScriptVerbRegistration kScale{
    scriptVerbs(), std::string("image.scale"),
    ScriptVerb{"image.scale w|h PERCENT: the width or height scale of tile and manual images (100 the natural size)",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 2);
                   const bool height = parseScriptWord(arguments[0], {{"w", 0}, {"h", 1}}) == 1;
                   // The operations take a factor and the user types a percentage: 150 becomes
                   // 1.5, and 100 becomes 1, the natural size.
                   const double factor = parseScriptReal(arguments[1]) * 0.01;
                   sendScriptCommand(session, height ? graphicCommand<GraphicOp_SetImageHeightScale>(factor)
                                                     : graphicCommand<GraphicOp_SetImageWidthScale>(factor));
               }}};
const ScriptVerbRegistration kSizeReset{
    scriptVerbs(), std::string("image.size-reset"),
    plainVerb<GraphicOp_ResetImageSize>("image.size-reset: the natural size, whatever the lock")};

} // namespace

} // namespace pw_tools
