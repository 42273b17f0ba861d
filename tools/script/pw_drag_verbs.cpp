// The script verbs of drag and drop in the document window: the window's selected text dragged
// as the text tool's press and hold starts it, a file dragged in from another program, and the
// drop at a point of the current spread (with Shift: not into the frame or text there; as a
// copy: the dragged text stays).

#include "script/pw_graphic_verbs.h"
#include "script/pw_script.h"
#include "script/pw_script_window.h"
#include "script/pw_window_steps.h"

#include "application/q7_drag_manager.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_platform_drag_manager_if.h"
#include "integration/q7_qt_services.h"

#include <cmath>
#include <filesystem>

using namespace Q7_NS;

namespace pw_tools {

namespace {

/// The platform side the verbs share: one for the whole run.
PlatformDragManager_IF& platform()
{
    static const std::unique_ptr<PlatformDragManager_IF> manager = qtServices().makeDragManager(nullptr);
    DragManager& engine = DragManager::instance();
    if (!engine.isSetup())
        engine.setup(manager.get());
    return *manager;
}

void dragText(ScriptSession& session, const std::vector<std::string>& arguments)
{
    expectScriptArguments(arguments, 0);
    ScriptWindow& window = scriptWindowOf(session);
    PlatformDragManager_IF& pasteboards = platform();
    DragManager& manager = DragManager::instance();
    DocPresentationContext& context = window.context();
    if (!context.selection().hasTextRange())
        throw ScriptError("no text selected in the window");
    manager.beginTextDrag(context);
    // The drag leaves the window and comes back: its own data, known again.
    if (qtServices().enterOwnDragAgain(pasteboards))
        manager.setInternalDragTarget(context);
}

void dragFile(ScriptSession& session, const std::vector<std::string>& arguments)
{
    expectScriptArguments(arguments, 1);
    ScriptWindow& window = scriptWindowOf(session);
    PlatformDragManager_IF& pasteboards = platform();
    DragManager& manager = DragManager::instance();
    const std::filesystem::path file = std::filesystem::absolute(arguments.front());
    if (!std::filesystem::is_regular_file(file))
        throw ScriptError("no file " + file.string());
    if (!qtServices().enterFileDrag(pasteboards, file.string())) {
        manager.updateFromPlatformDrag();
        manager.setExternalDragTarget(window.context());
    }
}

void drop(ScriptSession& session, const std::vector<std::string>& arguments)
{
    if (arguments.size() < 2 || arguments.size() > 4)
        throw ScriptError("wants X Y, then shift and copy if any");
    bool shift = false;
    bool copy = false;
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        if (arguments[i] == "shift")
            shift = true;
        else if (arguments[i] == "copy")
            copy = true;
        else
            throw ScriptError("\"" + arguments[i] + "\" is neither shift nor copy");
    }
    ScriptWindow& window = scriptWindowOf(session);
    DragManager& manager = DragManager::instance();
    if (manager.getDragState() == 0)
        throw ScriptError("nothing is being dragged (drag-text or drag-file first)");
    const PWPosition at = window.viewPosition(PWPosition(parseScriptMillimetres(arguments[0]), parseScriptMillimetres(arguments[1])), false);
    const WindowIsCurrent current(window);
    manager.setUseDropTargets(!shift);
    manager.dragUpdated(at, copy);
    if (!manager.canDrop()) {
        manager.concludeDrag(at);
        throw ScriptError("the drop is refused there");
    }
    // Within one document a drag moves; the Option key (copy) restricts it to a copy.
    manager.setIsCopy(copy || !manager.canMove());
    manager.concludeDrag(at);
}

const ScriptVerbRegistration kDragText{
    scriptVerbs(), std::string("drag-text"),
    ScriptVerb{"drag-text: the window's selected text starts to drag, as a press held on it does", dragText}};

const ScriptVerbRegistration kDragFile{
    scriptVerbs(), std::string("drag-file"),
    ScriptVerb{"drag-file PATH: the file is dragged into the window from another program", dragFile}};

const ScriptVerbRegistration kDrop{
    scriptVerbs(), std::string("drop"),
    ScriptVerb{"drop X Y [shift] [copy]: what is dragged drops at X Y (shift: as new graphics; copy: the "
               "dragged text stays)",
               drop}};

} // namespace

} // namespace pw_tools
