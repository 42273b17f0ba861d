// The script verbs that select text and every graphic, as a window's text tool and select-all
// command do.

#include "script/pw_script.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_flow_manager.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/text/q7_flow_cursor.h"

#include <limits>

using namespace Q7_NS;

namespace pw_tools {

namespace {

// Used where the script names something by number and the lookup, not a range, decides whether it
// exists.
constexpr long kLargest = std::numeric_limits<long>::max();

void expectArguments(const std::vector<std::string>& arguments, std::size_t count)
{
    if (arguments.size() != count)
        throw ScriptError("wants " + std::to_string(count) + " arguments, has " + std::to_string(arguments.size()));
}

Flow& bodyFlow(ScriptSession& session, const std::string& text)
{
    // Parsing admits numbers from 0 up, and findFlow then settles whether a body flow has that
    // number; a null result becomes a script error, so callers get a reference they need not
    // check.
    const long id = parseScriptNumber(text, 0, kLargest);
    Flow* flow = session.document.getBodyPages().getFlowManager().findFlow(id);
    if (flow == nullptr)
        throw ScriptError("no flow " + text);
    return *flow;
}

/// A cursor before the item at the index; `last` is the largest index allowed.
FlowCursor cursorAt(Flow& flow, const std::string& text, long last)
{
    // The limits 0 and last go to the parser while the value is still signed, ahead of the cast to
    // size_t, where a negative number would turn into a huge index.
    const long index = parseScriptNumber(text, 0, last);
    FlowCursor cursor(&flow);
    cursor.setIterator(flow.iteratorAt(static_cast<std::size_t>(index)));
    return cursor;
}

// FROM and TO are positions between items, so both may equal the flow's size. In a flow of 5
// items, "0 5" takes in all five and "1 3" takes items 1 and 2.
void selectText(ScriptSession& session, const std::vector<std::string>& arguments)
{
    expectArguments(arguments, 3);
    Flow& flow = bodyFlow(session, arguments[0]);
    const auto size = static_cast<long>(flow.size());
    const FlowCursor from = cursorAt(flow, arguments[1], size);
    const FlowCursor to = cursorAt(flow, arguments[2], size);
    // The graphics are dropped silently and the text change notifies, so listeners hear once, when
    // both changes are in place.
    session.selection.clearGraphicSelection(/*notify=*/false);
    session.selection.setTextRangeSelection(from, to, /*notify=*/true, SelectionManager_IF::kCharacterMode);
}

// The largest position is one less than select-text allows: a flow of 5 items takes 0 to 4 here.
void placeCaret(ScriptSession& session, const std::vector<std::string>& arguments)
{
    expectArguments(arguments, 2);
    Flow& flow = bodyFlow(session, arguments[0]);
    // A caret stands before an item, never after the flow's final paragraph mark.
    const FlowCursor caret = cursorAt(flow, arguments[1], static_cast<long>(flow.size()) - 1);
    // Silent for the same reason as in selectText: the notification comes with the caret.
    session.selection.clearGraphicSelection(/*notify=*/false);
    session.selection.setTextSelection(caret, /*notify=*/true);
}

void selectAll(ScriptSession& session, const std::vector<std::string>& arguments)
{
    expectArguments(arguments, 0);
    // Both selections are emptied first, so graphics selected earlier on another layer do not stay
    // in the result.
    session.selection.clearTextSelection(/*notify=*/false);
    session.selection.clearGraphicSelection(/*notify=*/false);
    LE_IF& layer = session.currentLayer().getLayoutRoot();
    // Just the direct children of the layer's root are visited; something nested inside a child is
    // not added on its own. Children without the graphic interface are skipped.
    for (auto child = layer.getChildIterator(); !child->isAtEnd(); child->next()) {
        if (child->current()->supports(kLEGraphicInterface))
            session.selection.addGraphic(child->current(), /*notify=*/false);
    }
}

// Being a constant at namespace scope, this is constructed during static initialisation, and that
// is when the verb's name, usage text and handler are handed to the registry. No other code here
// refers to the constant.
const ScriptVerbRegistration kSelectText{
    scriptVerbs(), std::string("select-text"),
    ScriptVerb{"select-text FLOW FROM TO: select the items FROM up to TO of body flow FLOW by characters; "
               "the graphics are let go",
               selectText}};

const ScriptVerbRegistration kCaret{
    scriptVerbs(), std::string("caret"),
    ScriptVerb{"caret FLOW AT: put the caret before item AT of body flow FLOW; the graphics are let go",
               placeCaret}};

const ScriptVerbRegistration kSelectAll{
    scriptVerbs(), std::string("select-all"),
    ScriptVerb{"select-all: select every graphic of the current spread's layer; the text selection is let go",
               selectAll}};

} // namespace

} // namespace pw_tools
