// The script verbs that type and delete text at the text selection, as the text tool's keys
// and the delete command do: every typed character is one command of the history.

#include "script/pw_text_verbs.h"

#include "script/pw_graphic_verbs.h"
#include "script/pw_script_window.h"

#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/foundation/q7_text.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/text/q7_flow_cursor.h"

#include <limits>

using namespace Q7_NS;

namespace pw_tools {

// Stands outside the unnamed namespace because the text style verbs send through it as well.
// Validity is tested first to tell two failures apart: an invalid command had nothing to work on,
// while a null result from the manager means that the command was sent and failed. The command
// belongs to the manager once it is sent.
void sendTextCommand(std::unique_ptr<DocCMD_IF> command)
{
    if (!command->isValid())
        throw ScriptError("nothing to act on at the text selection");
    ApplicationManager_IF* manager = applicationManager();
    if (manager == nullptr || manager->sendPCDocCommand(std::move(command)) == nullptr)
        throw ScriptError("the command failed; the document dropped its history");
}

namespace {

/// The words of the step again, one blank between them; "\n" is a paragraph break.
CodepointString typedText(const std::vector<std::string>& arguments)
{
    std::string joined;
    for (const std::string& word : arguments)
        joined += (joined.empty() ? "" : " ") + word;
    CodepointString text;
    // Each round decodes the text up to the next escape and then adds one paragraph separator. For
    // "one\\ntwo" the first round takes "one" and moves on from 3 to 5, and the second takes "two"
    // and leaves the loop. An escape at the very end still adds its separator, after which the
    // loop condition ends the work.
    for (std::size_t at = 0; at < joined.size();) {
        // Looks for the two characters backslash and n, not for a line break. Searching the
        // undecoded bytes works because UTF-8 never uses ASCII bytes inside a longer character.
        const std::size_t escape = joined.find("\\n", at);
        const std::size_t stop = escape == std::string::npos ? joined.size() : escape;
        const CodepointString part = decodeUTF8(std::string_view(joined).substr(at, stop - at));
        text.insert(text.end(), part.begin(), part.end());
        if (escape == std::string::npos)
            break;
        text.push_back(ContentStreamItem_IF::kParagraphSeparator);
        // Steps over both characters of the escape.
        at = escape + 2;
    }
    return text;
}

/// Typed into the window's text tool, key by key, while the window's context is the current
/// one, as the keyboard of a document window does.
void typeIntoWindow(ScriptWindow& window, const CodepointString& text)
{
    DocPresentationContext& context = window.context();
    ApplicationManager_IF* manager = applicationManager();
    // Read before the switch below, so that the context the other verbs send their commands
    // through can be put back. Without an application manager the keys are still typed, with no
    // switch.
    DocPresentationContext_IF* previous = manager ? manager->getCurrentPC() : nullptr;
    if (manager)
        manager->activatePC(context);
    for (const int32_t codePoint : text)
        context.keyTyped(static_cast<uint32_t>(codePoint));
    if (manager && previous)
        manager->activatePC(*previous);
}

// There are two routes. With a text tool in the window, the characters go in as key events and the
// window's own selection must hold a caret; otherwise they go in as commands at the session's
// selection.
void typeText(ScriptSession& session, const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        throw ScriptError("wants the text to type");
    // The tests run from left to right: a session may have no window, and a window no tool, so
    // each pointer is checked before the next step uses it.
    if (session.window != nullptr && session.window->context().getTool() != nullptr &&
        session.window->context().getTool()->isTextTool()) {
        // Asks the window's context and not session.selection, because the keys act on the
        // window's caret.
        if (session.window->context().selection().getTextCursor() == nullptr)
            throw ScriptError("no caret in the window");
        typeIntoWindow(*session.window, typedText(arguments));
        return;
    }
    // Checked up front, so a missing caret gets its own message before any text is deleted or
    // inserted.
    if (session.selection.getTextCursor() == nullptr)
        throw ScriptError("no caret");
    // Typing over a range replaces it; the range's last paragraph mark stays for the new text.
    if (session.selection.getSecondCursor() != nullptr &&
        !(*session.selection.getSecondCursor() == *session.selection.getTextCursor()))
        sendTextCommand(std::make_unique<SelectionCMD_DeleteSelectedText>(
                                       SelectionCMD_DeleteSelectedText::createDocCMD(true)));
    // One command for each code point, so "ab" makes two entries in the history. If one fails, the
    // error ends the loop and the characters already inserted stay.
    for (const int32_t codePoint : typedText(arguments))
        sendTextCommand(std::make_unique<SelectionCMD_InsertCodepoint>(codePoint));
}

// The text selection serves to name the flow and nothing more; what is deleted comes from the
// arguments, so a caret will do.
void deleteRange(ScriptSession& session, const std::vector<std::string>& arguments)
{
    expectScriptArguments(arguments, 2);
    const FlowCursor* cursor = session.selection.getTextCursor();
    if (cursor == nullptr || cursor->getFlow() == nullptr)
        throw ScriptError("no text selection to name the flow");
    Flow& flow = *cursor->getFlow();
    const auto size = static_cast<long>(flow.size());
    const long from = parseScriptNumber(arguments[0], 0, size);
    // FROM is the lower limit for TO, which keeps the range in order. In a flow of 10 items with
    // FROM 4, TO may run from 4 to 10, and 4 is then refused below as empty.
    const long to = parseScriptNumber(arguments[1], from, size);
    if (from == to)
        throw ScriptError("an empty range");
    // The range is half open: FROM 2 and TO 5 delete items 2, 3 and 4.
    sendTextCommand(std::make_unique<SelectionCMD_DeleteText>(
                                   flow.iteratorAt(static_cast<std::size_t>(from)),
                                   flow.iteratorAt(static_cast<std::size_t>(to)), flow, session.document, 0));
}

// The doubled backslash in the usage text prints as a single one, the form that typedText() looks
// for.
const ScriptVerbRegistration kType{
    scriptVerbs(), std::string("type"),
    ScriptVerb{"type TEXT: type the words at the caret, one command per character (\\n a paragraph break); a "
               "selected range is replaced; with the window's text tool current, typed into the window",
               typeText}};

const ScriptVerbRegistration kDeleteBack{
    scriptVerbs(), std::string("delete-back"),
    ScriptVerb{"delete-back: the backward delete key: the selected range, or the item before the caret",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 0);
                   // The command is given no range and the session is unused: it finds the
                   // selection itself, and sendTextCommand() reports when there is nothing to
                   // delete.
                   sendTextCommand(std::make_unique<SelectionCMD_DeleteTextBackwards>());
               }}};

const ScriptVerbRegistration kDeleteForward{
    scriptVerbs(), std::string("delete-forward"),
    ScriptVerb{"delete-forward: the forward delete key: the selected range, or the item at the caret (never the "
               "flow's final paragraph mark)",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 0);
                   // Built without arguments like the backward delete, so the choice between range
                   // and single item lies with the command and not with the verb.
                   sendTextCommand(std::make_unique<SelectionCMD_DeleteTextForwards>());
               }}};

const ScriptVerbRegistration kDeleteRange{
    scriptVerbs(), std::string("delete-range"),
    ScriptVerb{"delete-range F T: delete the items F up to T of the flow that holds the text selection",
               deleteRange}};

} // namespace

} // namespace pw_tools
