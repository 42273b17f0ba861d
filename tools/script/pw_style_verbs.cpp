// The script verbs that replace a whole part of the selected graphics: another graphic's
// style or shape, as pasting them does, and the hyperlink of graphics or of text.

#include "script/pw_graphic_verbs.h"

#include "core_engine/commands/q7_text_link_commands.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_doc_cmd_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/text/q7_flow_cursor.h"
#include "core_engine/text/q7_flow_words.h"
#include "core_engine/text/q7_style_at_position.h"

#include <limits>

using namespace Q7_NS;

namespace pw_tools {

namespace {

/// The graphic whose style or shape is pasted: a group lends its first member's.
DE_IF& sourceGraphic(ScriptSession& session, const std::string& index)
{
    // The index may be anything from 0 up here; graphicAt() is left to deal with one that names no
    // graphic.
    DE_IF* graphic = &session.graphicAt(parseScriptNumber(index, 0, std::numeric_limits<long>::max()));
    // Loops instead of looking once because a first member may be a group too: for a group holding
    // a group holding a box, two rounds lead to the box.
    while (Group_IF* group = asGroup(*graphic)) {
        // Must come before front(), which is undefined on an empty list.
        if (group->getMembers().empty())
            throw ScriptError("graphic " + index + " is an empty group");
        graphic = group->getMembers().front();
    }
    return *graphic;
}

const ScriptVerbRegistration kStyle{
    scriptVerbs(), std::string("style.paste"),
    ScriptVerb{"style.paste I: the selected graphics take the whole style of graphic I of the current spread",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   // Held by value, so the command has its own style to work from even when the
                   // source graphic is among the selected ones it changes.
                   const GraphicStyle style = sourceGraphic(session, arguments.front()).getGraphicStyle();
                   sendScriptCommand(session, graphicCommand<GraphicOp_SetGraphicStyle>(style));
               }}};

const ScriptVerbRegistration kShape{
    scriptVerbs(), std::string("shape.paste"),
    ScriptVerb{"shape.paste I: the selected graphics (not groups) take the shape of graphic I, fitted to their own "
               "bounds",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   expectScriptArguments(arguments, 1);
                   // This is a pointer into the source graphic and may be null, so it is tested
                   // before ShapeCopy dereferences it to make the command's value.
                   const PWShape_IF* shape = sourceGraphic(session, arguments.front()).getShape();
                   if (shape == nullptr)
                       throw ScriptError("graphic " + arguments.front() + " has no shape");
                   sendScriptCommand(session, graphicCommand<GraphicOp_SetShape>(ShapeCopy(*shape)));
               }}};

/// The selected text, when no graphic is selected: a range or a caret; null otherwise.
const TextSelection* selectedText(ScriptSession& session)
{
    // Graphics take precedence: a single selected graphic makes the link verbs act on graphics,
    // whatever the text selection holds.
    if (session.selection.numSelectedGraphics() != 0)
        return nullptr;
    return session.selection.manager().getTextSelection();
}

void addDocStream(std::unique_ptr<DocCMDStream_IF> stream)
{
    // The link functions return a command stream, which this hands to the application manager
    // together with its ownership. A null stream counts as a failed command and is reported before
    // anything is added.
    ApplicationManager_IF* manager = applicationManager();
    if (stream == nullptr || manager == nullptr)
        throw ScriptError("the command failed; the document dropped its history");
    manager->addDocCommand(std::move(stream));
}

void linkSelection(ScriptSession& session, const std::vector<std::string>& arguments)
{
    const TextSelection* text = selectedText(session);
    // A call without arguments is sent this way even when text is selected, so that the count
    // check below raises the usual error. For graphics exactly one argument is accepted, so
    // display words are refused there.
    if (text == nullptr || arguments.empty()) {
        expectScriptArguments(arguments, 1);
        sendScriptCommand(session, graphicCommand<GraphicOp_AddHyperlink>(PWGraphicHyperlink(arguments.front())));
        return;
    }
    // The display text: the words given, else the selected text itself.
    std::string display;
    // Argument 0 is the address, so the display text starts at 1. The words "Read" and "more"
    // become "Read more", with one blank between them however the script spaced them.
    for (std::size_t i = 1; i < arguments.size(); ++i)
        display += (display.empty() ? "" : " ") + arguments[i];
    Flow* flow = text->getStart().getFlow();
    const ContentPosition start = text->getStart().getIterator().position();
    // A caret has no text between its start and end, so this fallback leaves the display empty and
    // the next check stops the verb; a range yields its own characters.
    if (display.empty())
        display = utf8Text(start, text->getEnd().getIterator().position());
    if (display.empty())
        throw ScriptError("wants the display text at a caret");
    // For a range, the style is asked for one item past the start, which is just behind the first
    // selected item; for a caret, at the caret itself. Without a flow the index is 0.
    const int32_t style = flow != nullptr ? insertionStyleIndexAt('a', *flow, text->isRange() ? std::next(start) : start) : 0;
    addDocStream(linkSelectedText(session.document, text->isRange(), display, arguments.front(), style));
}

void unlinkSelection(ScriptSession& session, const std::vector<std::string>& arguments)
{
    // Checked before the selection is looked at, so stray arguments are refused alike for text and
    // for graphics.
    expectScriptArguments(arguments, 0);
    const TextSelection* text = selectedText(session);
    // Null covers two cases, selected graphics and no selection at all; both go to the graphic
    // command.
    if (text == nullptr) {
        sendScriptCommand(session, graphicCommand<GraphicOp_ClearHyperlink>(NoValue{}));
        return;
    }
    // A caret encloses no links, so it is refused here and not passed on as an empty range.
    if (!text->isRange())
        throw ScriptError("wants a text range or graphics");
    addDocStream(unlinkSelectedText(session.document, text->getStart().getIterator().position(),
                                    text->getEnd().getIterator().position()));
}

// The handler reads the selection when the verb runs, not when it is registered, so one verb
// serves graphics, ranges and carets.
const ScriptVerbRegistration kLink{
    scriptVerbs(), std::string("link.url"),
    ScriptVerb{"link.url URL [DISPLAY...]: the selected graphics (a group itself) link to the address; a selected "
               "text range becomes one link showing DISPLAY (its own text when none is given), a caret gets a new "
               "link showing DISPLAY",
               linkSelection}};

const ScriptVerbRegistration kUnlink{
    scriptVerbs(), std::string("link.clear"),
    ScriptVerb{"link.clear: the selected graphics link nowhere; the links of a selected text range become their "
               "display texts",
               unlinkSelection}};

} // namespace

} // namespace pw_tools
