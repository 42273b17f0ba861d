// The script verbs that append a new shape, as a drawing tool does, and delete the selected
// graphics, as the delete key does.

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/shapes/q7_preset_shapes.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using namespace Q7_NS;

namespace pw_tools {

namespace {

/// "5 POINT STAR" is written 5-point-star; a shape tool's identifier is taken as it stands.
std::string presetWord(const char* name)
{
    std::string word(name);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for characters outside ASCII. Only spaces turn into hyphens; other
    // punctuation stays.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return c == ' ' ? '-' : static_cast<char>(std::tolower(c)); });
    return word;
}

// Returns a reference into the list of presets, not a copy. The typed text is compared as it is,
// so "Rectangle" with a capital matches no name.
const PWPresetShape& parsePreset(const std::string& text)
{
    // The first preset that matches by name or by number wins. Numbers are compared as text, so
    // "05" does not find preset 5.
    for (const PWPresetShape& preset : presetShapes())
        if (presetWord(preset.name) == text || std::to_string(preset.id) == text)
            return preset;
    throw ScriptError("no shape \"" + text + "\" (a preset name such as rectangle or 5-point-star, or its number)");
}

/// A new graphic needs no selection to go onto the spread.
void sendAppendCommand(std::unique_ptr<DocCMD_IF> command)
{
    // Must be asked before the command is moved away below, because the pointer is null
    // afterwards.
    if (!command->isValid())
        throw ScriptError("there is no document to draw on");
    ApplicationManager_IF* manager = applicationManager();
    // The null test on the manager comes first and guards the call. A null result from the call
    // counts as failure.
    if (manager == nullptr || manager->sendPCDocCommand(std::move(command)) == nullptr)
        throw ScriptError("the command failed; the document dropped its history");
}

const ScriptVerbRegistration kAppendShape{
    scriptVerbs(), std::string("append-shape"),
    ScriptVerb{"append-shape KIND X Y W H: draw a preset shape (rectangle, ellipse, 5-point-star, ... or its "
               "number) W by H millimetres with its lower left corner at X, Y; it becomes the selection",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 5);
                   const PWPresetShape& preset = parsePreset(arguments[0]);
                   const double x = parseScriptReal(arguments[1]);
                   const double y = parseScriptReal(arguments[2]);
                   const double width = parseScriptReal(arguments[3]);
                   const double height = parseScriptReal(arguments[4]);
                   // Both sizes become numerators of the scale factors below, so zero would
                   // flatten the outline and a negative size would mirror it.
                   if (width <= 0.0 || height <= 0.0)
                       throw ScriptError("wants a positive width and height");
                   // The absolute value is tested, so the limit holds on both sides of zero for X
                   // and Y.
                   for (const double value : {x, y, width, height})
                       if (std::fabs(value) > kLargestCoordinate)
                           throw ScriptError("wants a place and size within " +
                                             std::to_string(static_cast<long>(kLargestCoordinate)) + " mm");
                   auto shape = std::make_unique<GenericShape>(buildPresetOutline(preset.id), false);
                   // A copy of the bounds as built, so the later steps still see the original
                   // origin and size.
                   const PWBounds bounds = shape->getBounds();
                   // Brings the lower left corner to the origin first, so that scaling leaves it
                   // there. An outline from (10, 20) measuring 50 by 25, wanted as 100 by 100,
                   // moves by (-10, -20) and is then scaled by 2 and 4.
                   shape->translate(-bounds.origin);
                   shape->scale({width / bounds.extents.width, height / bounds.extents.height});
                   // Comes after both changes and before the outline is cloned for its style and
                   // handed over.
                   shape->update();
                   // The appearance a drawing tool gives a new shape.
                   const GraphicStyle style = makeDefaultShapeDE(shape->clone())->getGraphicStyle();
                   // X and Y enter only here, as the location, since the outline itself now starts
                   // at the origin. The style was taken from a clone, so the shape is still owned
                   // here and can move into the command.
                   sendAppendCommand(std::make_unique<SelectionCMD_AppendGraphics>(
                                                  createAppendNewGraphicCMD(std::move(shape), style,
                                                                            PWLocation(PWPosition(x, y), PWOrientation()),
                                                                            false),
                                                  0));
               }}};

const ScriptVerbRegistration kDelete{
    scriptVerbs(), std::string("delete"),
    ScriptVerb{"delete: delete the selected graphics (their frames leave their chains; undo puts them back)",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   // A stray word after "delete" is an error rather than being ignored, so nothing
                   // is deleted by a mistyped line.
                   expectScriptArguments(arguments, 0);
                   sendScriptCommand(session,
                                     std::make_unique<SelectionCMD_DeleteGraphics>(createDeleteSelectedGraphicsCMD()));
               }}};

} // namespace

} // namespace pw_tools
