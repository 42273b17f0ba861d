// The script verbs of the document itself: the spread steps work on, the selection, the undo
// history and saving.

#include "script/pw_script.h"
#include "script/pw_script_window.h"

#include "pw_command_support.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"

#include <limits>
#include <sstream>

using namespace Q7_NS;

namespace pw_tools {

namespace {

// Drives the document's own state from a script: which spread is current, which graphics are
// selected, how far the undo history is wound, and when the document is written to a file. The
// verbs register themselves during static initialisation and act on the ScriptSession they are
// handed, whose selection and current spread carry over from one step to the next. Undo and redo,
// single or complete, go through one helper, so they share its checks and its clearing of the
// window's selection. Failures are reported by throwing ScriptError.
constexpr long kLargest = std::numeric_limits<long>::max();

void expectArguments(const std::vector<std::string>& arguments, std::size_t count)
{
    // Too many arguments are refused as well as too few; three where one is expected gives "wants
    // 1 argument, has 3".
    if (arguments.size() != count)
        throw ScriptError("wants " + std::to_string(count) + " argument" + (count == 1 ? "" : "s") + ", has " +
                          std::to_string(arguments.size()));
}

void selectGraphics(ScriptSession& session, const std::vector<std::string>& arguments)
{
    if (arguments.size() > 1)
        throw ScriptError("wants the indices as one list, such as 0,2");
    // Every index is checked before the selection changes, so a bad list changes nothing.
    std::vector<LE_IF*> graphics;
    // With no argument the list stays empty, and the code below then just clears the selection.
    if (!arguments.empty()) {
        std::istringstream list(arguments.front());
        // The text is split at commas: "0,2" gives the items "0" and "2", looked up in that order.
        // An empty text gives no items and so acts like no argument.
        for (std::string item; std::getline(list, item, ',');) {
            DE_IF& element = session.graphicAt(parseScriptNumber(item, 0, kLargest));
            // The selection holds layout nodes, not document elements, so the element found by its
            // index is traced to its node under the current layer's root.
            LE_IF* node = graphicUnderIndex(element, session.currentLayer().getLayoutRoot());
            if (node == nullptr)
                throw ScriptError("graphic " + item + " has no layout node");
            graphics.push_back(node);
        }
    }
    session.selection.clearGraphicSelection(/*notify=*/false);
    for (LE_IF* node : graphics)
        session.selection.addGraphic(node, /*notify=*/false);
}

/// One undo or redo; ScriptError when there was nothing to do or the command failed (the
/// document then dropped its history).
void step(ScriptSession& session, bool undo)
{
    Document& document = session.document;
    // Testing the count first keeps the two failures apart: after this, a null result from undo or
    // redo means that the command failed, not that the history was empty.
    if ((undo ? document.getUndoCount() : document.getRedoCount()) == 0)
        throw ScriptError(std::string("nothing to ") + (undo ? "undo" : "redo"));
    // The history's selection steps reach the run's context, not the window's: the window lets
    // go of graphics that the step may take out of the document.
    if (session.window)
        session.window->context().selection().clearGraphicSelection(/*notify=*/true);
    // A null result ends the step with an error, which also ends a running undo-all or redo-all.
    if ((undo ? document.undo() : document.redo()) == nullptr)
        throw ScriptError("the command failed; the document dropped its history");
}

void stepAll(ScriptSession& session, bool undo)
{
    // The count is read again before each step, so the loop follows the history as it shrinks.
    // With three commands to undo, step runs three times and the fourth test ends the loop. An
    // empty history is no error here, unlike in a single undo or redo.
    while ((undo ? session.document.getUndoCount() : session.document.getRedoCount()) != 0)
        step(session, undo);
}

const ScriptVerbRegistration kSpread{
    scriptVerbs(), std::string("spread"),
    ScriptVerb{"spread N: the steps that follow work on body spread N (from 0); the selection empties",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectArguments(arguments, 1);
                   session.setCurrentSpread(parseScriptNumber(arguments.front(), 0, kLargest));
               }}};

const ScriptVerbRegistration kSelect{
    scriptVerbs(), std::string("select"),
    ScriptVerb{"select [I,J,...]: select the graphics at these stacking indices of the current spread "
               "(0 the back-most); none empties the selection",
               selectGraphics}};

const ScriptVerbRegistration kUndo{
    scriptVerbs(), std::string("undo"),
    ScriptVerb{"undo: undo the last command", [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectArguments(arguments, 0);
                   step(session, true);
               }}};

const ScriptVerbRegistration kRedo{
    scriptVerbs(), std::string("redo"),
    ScriptVerb{"redo: redo the last command undone",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectArguments(arguments, 0);
                   step(session, false);
               }}};

const ScriptVerbRegistration kUndoAll{
    scriptVerbs(), std::string("undo-all"),
    ScriptVerb{"undo-all: undo every command in the history",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectArguments(arguments, 0);
                   stepAll(session, true);
               }}};

const ScriptVerbRegistration kRedoAll{
    scriptVerbs(), std::string("redo-all"),
    ScriptVerb{"redo-all: redo every command undone",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectArguments(arguments, 0);
                   stepAll(session, false);
               }}};

const ScriptVerbRegistration kSave{
    scriptVerbs(), std::string("save"),
    ScriptVerb{"save PATH: write the document as it is now",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectArguments(arguments, 1);
                   // A false result becomes a ScriptError, so a failed write does not pass
                   // unnoticed.
                   if (!saveDocumentFile(session.document, arguments.front()))
                       throw ScriptError(arguments.front() + " was not written");
               }}};

} // namespace

} // namespace pw_tools
