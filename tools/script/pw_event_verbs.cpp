// The script verbs of the document window: choosing a tool, the pointer and the keyboard, and
// moving the view. Positions are millimetres of the current spread, or view pixels after "@view".

#include "script/pw_script.h"
#include "script/pw_script_window.h"
#include "script/pw_window_steps.h"

#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/tools/q7_tool_registry.h"

#include <cmath>
#include <limits>
#include <map>
#include <sstream>

using namespace Q7_NS;

namespace pw_tools {

namespace {

// Plays the part of a user at the document window by turning script steps into the mouse, key,
// tool and view calls of its presentation context. Pointer steps share one parser, which yields a
// view position and modifier flags before the event is delivered. Press, drag and release are
// separate steps, so a gesture is written as a press, some drags and a release, in that order;
// click sends its own pairs of down and up. Tool, pointer and key steps hold a WindowIsCurrent
// guard while they call the context.
constexpr long kLargest = std::numeric_limits<long>::max();

/// Modifier names joined by "+", such as shift+option.
uint64_t parseModifiers(const std::string& text)
{
    // The table is static, so it is built once, on the first call, and reused by later steps.
    static const std::map<std::string, uint64_t> kNames{
        {"shift", kModShift},     {"control", kModControl},   {"option", kModOption},
        {"command", kModCommand}, {"fn", kModFunction},       {"capslock", kModCapsLock}};
    uint64_t flags = 0;
    std::istringstream list(text);
    // "shift+option" is split into two names whose bits are combined. Repeating a name changes
    // nothing, because the bits are joined with OR, and an empty text gives no flags. An empty
    // name, as in "shift++option", is refused as unknown.
    for (std::string name; std::getline(list, name, '+');) {
        const auto found = kNames.find(name);
        if (found == kNames.end())
            throw ScriptError("no modifier \"" + name + "\" (known: shift, control, option, command, fn, capslock)");
        flags |= found->second;
    }
    return flags;
}

/// X Y [@view] [MODS] of a pointer step.
struct PointerStep {
    // Held in view coordinates however the step gave it, so the event verbs need not know whether
    // @view was used.
    PWPosition view;
    // Stays 0, meaning no modifiers, when the step names none.
    uint64_t flags = 0;
};

// Reads the arguments from left to right with next as the index of the first one not yet used. For
// "10 20 @view shift", next goes from 2 to 3 after @view and to 4 after the modifiers, which
// equals the argument count. Nothing is sent to the window here, so a malformed step fails before
// its event starts.
PointerStep pointerStep(ScriptSession& session, const std::vector<std::string>& arguments)
{
    if (arguments.size() < 2 || arguments.size() > 4)
        throw ScriptError("wants X Y, then @view and modifiers if any");
    std::size_t next = 2;
    // @view counts only as the third argument; anywhere later it would be read as modifiers and
    // refused.
    const bool inView = arguments.size() > next && arguments[next] == "@view";
    if (inView)
        ++next;
    PointerStep step;
    if (arguments.size() > next)
        step.flags = parseModifiers(arguments[next++]);
    // Catches a leftover fourth argument: in "10 20 shift option" the word shift is taken as the
    // modifiers and option remains. Several modifiers have to be joined by + instead.
    if (next != arguments.size())
        throw ScriptError("wants X Y, then @view and modifiers if any");
    // The inView flag tells viewPosition which kind of coordinates it has been given.
    step.view = scriptWindowOf(session).viewPosition(
        PWPosition(parseScriptMillimetres(arguments[0]), parseScriptMillimetres(arguments[1])), inView);
    return step;
}

void press(ScriptSession& session, const std::vector<std::string>& arguments)
{
    const PointerStep step = pointerStep(session, arguments);
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this line,
    // before the event is delivered.
    const WindowIsCurrent current(scriptWindowOf(session));
    scriptWindowOf(session).context().mouseDown(step.view, step.flags, 1);
}

void drag(ScriptSession& session, const std::vector<std::string>& arguments)
{
    const PointerStep step = pointerStep(session, arguments);
    ScriptWindow& window = scriptWindowOf(session);
    const WindowIsCurrent current(window);
    DocPresentationContext& context = window.context();
    // The second argument is the offset from the context's view position as it stands before this
    // event: a step to (15, 12) with the context at (10, 10) passes (5, 2).
    context.mouseDragged(step.view, step.view - context.getViewPosition(), step.flags);
    // A drag outside the view scrolls once, as the window's timer would while the mouse rests.
    window.fireTimers();
}

void release(ScriptSession& session, const std::vector<std::string>& arguments)
{
    const PointerStep step = pointerStep(session, arguments);
    const WindowIsCurrent current(scriptWindowOf(session));
    // The last argument is the click count, 1 as in press, so the two events form a single click.
    scriptWindowOf(session).context().mouseUp(step.view, step.flags, 1);
}

void click(ScriptSession& session, const std::vector<std::string>& arguments)
{
    if (arguments.size() < 2 || arguments.size() > 4)
        throw ScriptError("wants X Y, then @view and the number of clicks if any");
    // Only the position is handed on to pointerStep, so the number of clicks is never mistaken for
    // modifiers. "10 20 @view 2" becomes the position 10 20 @view and two clicks.
    std::vector<std::string> position(arguments.begin(), arguments.begin() + 2);
    long clicks = 1;
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        if (arguments[i] == "@view" && i == 2)
            position.push_back("@view");
        else
            clicks = parseScriptNumber(arguments[i], 1, 3);
    }
    // Parsing happens once, before the first event, so all the clicks land on the same view
    // position.
    const PointerStep step = pointerStep(session, position);
    const WindowIsCurrent current(scriptWindowOf(session));
    DocPresentationContext& context = scriptWindowOf(session).context();
    // The click count rises with each pair: for 2 clicks the context gets down and up with 1, then
    // down and up with 2, which is how a double click differs from two single ones. The flags are
    // 0 throughout, as this verb takes no modifiers.
    for (long n = 1; n <= clicks; ++n) {
        context.mouseDown(step.view, 0, static_cast<int>(n));
        context.mouseUp(step.view, 0, static_cast<int>(n));
    }
}

void key(ScriptSession& session, const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments.size() > 2)
        throw ScriptError("wants a key, then modifiers if any");
    DocPresentationContext& context = scriptWindowOf(session).context();
    const uint64_t flags = arguments.size() == 2 ? parseModifiers(arguments[1]) : 0;
    // Named keys map to methods of the context instead of character codes, so a new one needs an
    // entry here and its name in the messages.
    static const std::map<std::string, void (DocPresentationContext::*)()> kNamed{
        {"left", &DocPresentationContext::moveLeft},
        {"right", &DocPresentationContext::moveRight},
        {"up", &DocPresentationContext::moveUp},
        {"down", &DocPresentationContext::moveDown},
        {"delete", &DocPresentationContext::deleteForward},
        {"backspace", &DocPresentationContext::deleteBackward},
        {"escape", &DocPresentationContext::cancelOperation}};
    const std::string& name = arguments.front();
    const auto named = kNamed.find(name);
    // Outside the named keys, one byte from 0x20 (space) to 0x7e (tilde) is accepted. A character
    // that UTF-8 stores in several bytes fails the size test. The casts to unsigned char keep
    // bytes above 0x7f from being compared as negative numbers.
    if (named == kNamed.end() && (name.size() != 1 || static_cast<unsigned char>(name[0]) < 0x20 ||
                                  static_cast<unsigned char>(name[0]) > 0x7e))
        throw ScriptError("\"" + name + "\" is neither one printable character nor a key name (left, right, up, "
                          "down, delete, backspace, escape)");
    const WindowIsCurrent current(scriptWindowOf(session));
    // The modifiers are set before the key, as if they were already held down when it is struck,
    // since neither call below takes flags of its own.
    context.flagsChanged(flags);
    if (named != kNamed.end())
        (context.*(named->second))();
    else
        context.keyTyped(static_cast<uint32_t>(static_cast<unsigned char>(name[0])));
    // Lets go of the modifiers, so that they do not carry over into the next key.
    context.flagsChanged(0);
}

const ScriptVerbRegistration kTool{
    scriptVerbs(), std::string("tool"),
    ScriptVerb{"tool ID: the window's events go to the registered tool of this identifier",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   if (arguments.size() != 1)
                       throw ScriptError("wants the tool's identifier");
                   const long id = parseScriptNumber(arguments.front(), 0, kLargest);
                   // The factory is looked up first, so an unknown identifier is reported as an
                   // error and setTool is not called with it.
                   if (toolFactories().find(id) == nullptr)
                       throw ScriptError("no tool " + arguments.front() + " is registered");
                   const WindowIsCurrent current(scriptWindowOf(session));
                   scriptWindowOf(session).context().setTool(id);
               }}};

const ScriptVerbRegistration kPress{
    scriptVerbs(), std::string("press"),
    ScriptVerb{"press X Y [@view] [MODS]: the mouse button goes down at X Y (modifiers joined by +)", press}};

const ScriptVerbRegistration kDrag{
    scriptVerbs(), std::string("drag"),
    ScriptVerb{"drag X Y [@view] [MODS]: the mouse moves to X Y with the button down (the first four "
               "drags after a press are taken as the hand's jitter)", drag}};

const ScriptVerbRegistration kRelease{
    scriptVerbs(), std::string("release"),
    ScriptVerb{"release X Y [@view] [MODS]: the mouse button comes up at X Y", release}};

const ScriptVerbRegistration kClick{
    scriptVerbs(), std::string("click"),
    ScriptVerb{"click X Y [@view] [N]: N clicks (1 to 3) at X Y", click}};

const ScriptVerbRegistration kKey{
    scriptVerbs(), std::string("key"),
    ScriptVerb{"key KEY [MODS]: one printable character typed, or left, right, up, down, delete, backspace "
               "or escape pressed",
               key}};

const ScriptVerbRegistration kZoom{
    scriptVerbs(), std::string("zoom"),
    ScriptVerb{"zoom PERCENT: the window's zoom (1 to 10000)",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   if (arguments.size() != 1)
                       throw ScriptError("wants the zoom in percent");
                   // The percentage is passed on unscaled: "zoom 150" sets 150.0, not 1.5.
                   scriptWindowOf(session).context().setZoom(
                       static_cast<double>(parseScriptNumber(arguments.front(), 1, 10000)));
               }}};

const ScriptVerbRegistration kScroll{
    scriptVerbs(), std::string("scroll"),
    ScriptVerb{"scroll DX DY: the view moves by DX DY millimetres",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   if (arguments.size() != 2)
                       throw ScriptError("wants DX DY");
                   scriptWindowOf(session).context().scrollBy(parseScriptMillimetres(arguments[0]),
                                                        parseScriptMillimetres(arguments[1]));
               }}};

const ScriptVerbRegistration kGotoPage{
    scriptVerbs(), std::string("goto-page"),
    ScriptVerb{"goto-page N: body page N (from 0) is shown and its spread becomes current",
               [](ScriptSession& session, const std::vector<std::string>& arguments) {
                   if (arguments.size() != 1)
                       throw ScriptError("wants the page index");
                   PageManager& pages = session.document.getBodyPages();
                   // The test for no pages has to come first: with a count of 0 the upper bound
                   // below would be -1, under the lower bound of 0.
                   if (pages.getPageCount() == 0)
                       throw ScriptError("the document has no body pages");
                   // Page indices start at 0, so a document of three pages takes 0 to 2.
                   const long page = parseScriptNumber(arguments.front(), 0,
                                                       static_cast<long>(pages.getPageCount()) - 1);
                   scriptWindowOf(session).context().gotoPage(page, kShowAtCurrentZoom);
                   // The session keeps its own current spread, so it is set here as well as the
                   // window's page; otherwise later steps would go on working on the spread chosen
                   // before.
                   session.setCurrentSpread(static_cast<long>(pages.getSpreadIdxForPageIdx(page)));
               }}};

} // namespace

} // namespace pw_tools
