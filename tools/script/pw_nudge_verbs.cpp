// The script verbs of the arrow keys, a vertex drag, an image handle drag and a drag of the
// selected graphics onto another spread.

#include "script/pw_graphic_verbs.h"
#include "script/pw_headless_selection.h"

#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_migration_commands.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/commands/q7_transform_commands.h"
#include "core_engine/commands/q7_transform_selection_commands.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/geometry/q7_contour.h"
#include "core_engine/shapes/q7_vertex_group_controls.h"

#include <limits>

using namespace Q7_NS;

namespace pw_tools {

namespace {

// Turns typed directions, handles, indices and distances into commands on the selected graphics.
// The nudges and the migration make a single selection command without looking at the graphics.
// The vertex and image handle drags instead walk the selected elements, make one document command
// for each and collect them in a CommandList. Those commands share one record of the selection,
// taken by selectedRecord() before the loop. Each handler sends once, at its end, so an error
// thrown while parsing or collecting leaves the document unchanged.
const std::vector<std::pair<std::string, int>> kDirections = {
    {"up", kNudgeUp}, {"down", kNudgeDown}, {"left", kNudgeLeft}, {"right", kNudgeRight}};

/// The image's own axes: left is its smallest x, bottom its smallest y.
const std::vector<std::pair<std::string, int>> kHandles = {
    {"bottom-left", kImageHandleMinXMinY}, {"top-left", kImageHandleMinXMaxY},
    {"top-right", kImageHandleMaxXMaxY},   {"bottom-right", kImageHandleMaxXMinY},
    {"left", kImageHandleMinX},            {"top", kImageHandleMaxY},
    {"right", kImageHandleMaxX},           {"bottom", kImageHandleMinY}};

// Makes the record of the selected graphics that the drag commands carry. A handler calls it once
// and gives the same record to each command in its list, so they all refer to one selection.
GraphicsRef selectedRecord()
{
    DocPresentationContext_IF* context = actingPresentationContext();
    // Tested before use, so a drag without a document ends here with a message, before any command
    // is made.
    if (context == nullptr)
        throw ScriptError("there is no document");
    return context->makeSelectedGraphicsRef();
}

const ScriptVerbRegistration kNudge{
    scriptVerbs(), std::string("nudge"),
    ScriptVerb{"nudge up|down|left|right: move the selected graphics as the arrow key does (a tenth of the grid "
               "at 100 %)",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   // Only the direction is handed over; the distance is not worked out here.
                   sendScriptCommand(session, std::make_unique<SelectionCMD_NudgeGraphics>(
                                                  parseScriptWord(arguments.front(), kDirections)));
               }}};

const ScriptVerbRegistration kImageNudge{
    scriptVerbs(), std::string("image.nudge"),
    ScriptVerb{"image.nudge up|down|left|right: move the images of the selected graphics as the image tool's "
               "arrow key does",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   // Shares the direction table with nudge but makes a different command, which
                   // moves the images and not their graphics.
                   sendScriptCommand(session, std::make_unique<SelectionCMD_NudgeImage>(
                                                  parseScriptWord(arguments.front(), kDirections)));
               }}};

const ScriptVerbRegistration kVertex{
    scriptVerbs(), std::string("vertex"),
    ScriptVerb{"vertex I DX DY: move vertex I (from 0) of each selected graphic's outline by DX, DY millimetres "
               "of its own frame, as one drag of that vertex",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 3);
                   // The upper limit only keeps the index within an int. Whether the vertex exists
                   // is decided in the loop, as each graphic has its own number of controls.
                   const long index = parseScriptNumber(arguments[0], 0, std::numeric_limits<int>::max());
                   const PWPosition delta(parseScriptReal(arguments[1]), parseScriptReal(arguments[2]));
                   // Taken before the loop because every command added there needs it.
                   const GraphicsRef ref = selectedRecord();
                   auto drags = std::make_unique<CommandList>();
                   // The whole selection is checked before anything is sent. If the second graphic
                   // lacks the vertex, the throw discards the list, and the first graphic does not
                   // move either.
                   for (DE_IF* graphic : session.selection.selectedElements()) {
                       // One control per vertex; its first group is the vertex itself.
                       const PWVertexGroupControl_IF* control =
                           graphic->isGroup() || static_cast<unsigned long>(index) >= graphic->getControlCount()
                               ? nullptr
                               : graphic->getControl(static_cast<std::size_t>(index));
                       // The order of the tests matters: each one makes the next call valid, down
                       // to front() on the points below. Groups and indices past the end arrive
                       // here as null, so for a graphic with four controls index 3 is the last
                       // accepted.
                       if (control == nullptr || control->groupCount() == 0 || control->getGroup(0).points.empty())
                           throw ScriptError("a selected graphic has no vertex " + arguments[0]);
                       // The command takes a target position, not an offset, so the delta is added
                       // to where the vertex is now: a vertex at (10, 5) dragged by (1, -2) goes
                       // to (11, 3).
                       drags->addCommand(std::make_unique<DocCMD_MoveGraphicCtlVertexToPosition>(
                           ref, *graphic, *control->getGroup(0).points.front() + delta, index, 0));
                   }
                   // The list goes out as one command, which is what makes the moves of several
                   // graphics a single step. With nothing selected the loop adds nothing and an
                   // empty list is passed on.
                   sendScriptCommand(session, std::move(drags));
               }}};

const ScriptVerbRegistration kImageDrag{
    scriptVerbs(), std::string("image.drag"),
    ScriptVerb{"image.drag left|right|top|bottom|bottom-left|top-left|top-right|bottom-right DX DY: drag that "
               "handle of each selected graphic's image by DX, DY spread millimetres, as the image tool does",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 3);
                   const int handle = parseScriptWord(arguments[0], kHandles);
                   // The same offset serves every graphic in the selection, in spread millimetres,
                   // unlike the vertex verb's, which is in each graphic's own frame.
                   const PWPosition delta(parseScriptReal(arguments[1]), parseScriptReal(arguments[2]));
                   const GraphicsRef ref = selectedRecord();
                   auto drags = std::make_unique<CommandList>();
                   for (DE_IF* graphic : session.selection.selectedElements()) {
                       // Decided for each graphic separately, so one list can hold both kinds of
                       // command. Both take the same handle and offset.
                       if (isImageScaledAboutPosition(*graphic))
                           drags->addCommand(
                               std::make_unique<DocCMD_ScaleImageAboutPosition>(ref, *graphic, handle, delta));
                       else
                           drags->addCommand(std::make_unique<DocCMD_ScaleImage>(ref, *graphic, handle, delta));
                   }
                   sendScriptCommand(session, std::move(drags));
               }}};

const ScriptVerbRegistration kMigrate{
    scriptVerbs(), std::string("migrate"),
    ScriptVerb{"migrate N: move the selected graphics onto body spread N (from 0), on top of its graphics, as a "
               "drag onto that spread does; the spread becomes current",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   // Converted to a signed type so that it compares directly with the parsed
                   // index.
                   const long spreads = static_cast<long>(session.document.getBodyPages().getSpreadCount());
                   // The limit is wider than the document on purpose of the check below, which can
                   // then answer with the actual spread count.
                   const long to = parseScriptNumber(arguments[0], 0, std::numeric_limits<int>::max());
                   // Indices start at 0, so with three spreads 0 to 2 pass, and 3 is refused with
                   // the message that the document has 3.
                   if (to >= spreads)
                       throw ScriptError("no spread " + arguments[0] + " (the document has " +
                                         std::to_string(spreads) + ")");
                   // createDocCMD makes the inner document command from the index, and the
                   // selection command is built around it.
                   sendScriptCommand(session, std::make_unique<SelectionCMD_MigrateGraphicsToSpread>(
                                                  SelectionCMD_MigrateGraphicsToSpread::createDocCMD(to)));
               }}};

} // namespace

} // namespace pw_tools
