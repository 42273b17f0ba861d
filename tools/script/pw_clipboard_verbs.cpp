// The script verbs of the Edit menu and of the view, selection and caret commands: copy, cut,
// paste and duplicate through the process's copy manager in the run's document window, and
// any presentation command by its identifier.

#include "script/pw_headless_context.h"
#include "script/pw_script.h"
#include "script/pw_script_window.h"

#include "core_engine/commands/q7_command_ids.h"
#include "core_engine/commands/q7_presentation_command_registry.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/presentation/q7_copy_manager.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/text/q7_flow_cursor.h"

#include <limits>
#include <optional>

using namespace Q7_NS;

namespace pw_tools {

namespace {

constexpr long kLargest = std::numeric_limits<long>::max();

void copySelection(SelectionManager_IF& from, SelectionManager_IF& to)
{
    to.clearSelection(/*notify=*/false);
    for (LE_IF* graphic : from.getSelectedGraphics())
        to.addGraphic(graphic, /*notify=*/false);
    const FlowCursor* first = from.getTextCursor();
    if (first == nullptr)
        return;
    if (const FlowCursor* second = from.getSecondTextCursor())
        to.setTextRangeSelection(*first, *second, /*notify=*/true, from.getTextSelectionMode());
    else
        to.setTextSelection(*first, /*notify=*/true);
}

/// While it lives, the run's window shows the session's selection, is the application's current
/// context, and its idle tool selects graphics, or text when only text is selected; afterwards
/// the session's selection is the window's and everything else is as it was.
class WindowClipboardScope {
public:
    explicit WindowClipboardScope(ScriptSession& session) : m_session(session)
    {
        if (session.window == nullptr)
            throw ScriptError("the run has no document window");
        m_app = dynamic_cast<HeadlessApplicationManager*>(applicationManager());
        if (m_app == nullptr || m_app->getCurrentPC() == nullptr)
            throw ScriptError("the run has no current context");
        m_previous = m_app->getCurrentPC();
        DocPresentationContext& window = context();
        const bool textOnly =
            session.selection.numSelectedGraphics() == 0 && session.selection.getTextCursor() != nullptr;
        IdleTool& idle = m_app->idleTool();
        idle.selectsGraphics = !textOnly;
        idle.selectsText = textOnly;
        // The registered tools decide for themselves what they select: the idle one stands in.
        m_previousTool = window.getToolId();
        window.setTool(HeadlessApplicationManager::kScriptIdleToolId);
        // The steps name graphics on the script's spread: the window cuts, copies and pastes
        // there, whichever spread it showed before.
        const auto spread = static_cast<int64_t>(session.currentSpread());
        if (window.getCurrentSpreadIndex() != spread)
            window.gotoSpread(spread, kShowAtCurrentZoom);
        copySelection(session.selection, window.selection());
        m_app->activatePC(window);
        // Another program's clipboard content is taken in as the window becomes active.
        CopyManagerBase::instance().synchWithPlatform();
    }
    ~WindowClipboardScope()
    {
        IdleTool& idle = m_app->idleTool();
        idle.selectsGraphics = false;
        idle.selectsText = false;
        copySelection(context().selection(), m_session.selection);
        context().setTool(m_previousTool);
        m_app->activatePC(*m_previous);
    }
    WindowClipboardScope(const WindowClipboardScope&) = delete;
    WindowClipboardScope& operator=(const WindowClipboardScope&) = delete;

    DocPresentationContext& context() { return m_session.window->context(); }

private:
    ScriptSession& m_session;
    HeadlessApplicationManager* m_app = nullptr;
    DocPresentationContext_IF* m_previous = nullptr;
    long m_previousTool = 0;
};

ScriptVerb clipboardVerb(const char* usage, void (CopyManagerBase::*operation)(DocPresentationContext&))
{
    return ScriptVerb{usage, [operation](ScriptSession& session, const std::vector<std::string>& arguments) {
                          if (!arguments.empty())
                              throw ScriptError("wants no arguments");
                          CopyManagerBase& manager = CopyManagerBase::instance();
                          if (!manager.isSetup())
                              throw ScriptError("no clipboard: the platform offers none");
                          WindowClipboardScope scope(session);
                          (manager.*operation)(scope.context());
                      }};
}

const ScriptVerbRegistration kCopy{
    scriptVerbs(), std::string("copy"),
    clipboardVerb("copy: the selected graphics, or the selected text with its styles, go to the clipboard",
                  &CopyManagerBase::copy)};

const ScriptVerbRegistration kCut{
    scriptVerbs(), std::string("cut"),
    clipboardVerb("cut: copy, then the selected graphics or text are deleted", &CopyManagerBase::cut)};

const ScriptVerbRegistration kPaste{
    scriptVerbs(), std::string("paste"),
    clipboardVerb("paste: the clipboard's graphics, images, shapes or styles go onto the current page, or its "
                  "text replaces the text selection (new frames without one)",
                  &CopyManagerBase::paste)};

const ScriptVerbRegistration kDuplicate{
    scriptVerbs(), std::string("duplicate"),
    clipboardVerb("duplicate: copy, then paste (the clipboard keeps the copy)", &CopyManagerBase::duplicate)};

const ScriptVerbRegistration kDo{
    scriptVerbs(), std::string("do"),
    ScriptVerb{"do ID: the presentation command of this identifier runs, by name (SelectWord, GotoNextPage, "
               "ZoomIn, ...) or by number (zoom 4001-4021, pages 4050-4055, shape selection 5000-5004, "
               "text selection 5030-5065, caret 5100-5111)",
               [](ScriptSession&, const std::vector<std::string>& arguments) {
                   if (arguments.size() != 1)
                       throw ScriptError("wants the command's identifier");
                   const std::optional<PresentationCommandId> named = presentationCommandNamed(arguments.front());
                   const long id = named ? toLong(*named) : parseScriptNumber(arguments.front(), 0, kLargest);
                   if (presentationCommandPrototypes().find(id) == nullptr)
                       throw ScriptError("no presentation command " + arguments.front());
                   ApplicationManager_IF* app = applicationManager();
                   if (app == nullptr)
                       throw ScriptError("the run has no current context");
                   app->sendPresentationCommand(id);
               }}};

} // namespace

} // namespace pw_tools
