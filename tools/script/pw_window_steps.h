#pragma once

// What the verbs that act on the run's document window share: the window itself, a position's
// millimetres, and the window's context made the application's current one for one step.

#include "script/pw_script.h"
#include "script/pw_script_window.h"

#include <string>

namespace Q7_NS {
class ApplicationManager_IF;
class DocPresentationContext_IF;
} // namespace Q7_NS

namespace pw_tools {

/// The run's document window; ScriptError when the run has none.
ScriptWindow& scriptWindowOf(ScriptSession& session);

/// A number of millimetres from -1000000 to 1000000; ScriptError for anything else.
double parseScriptMillimetres(const std::string& text);

/// While a window step runs, the window's context is the application's current one, so that
/// the commands a tool builds from the selection take the window's selection; the run's own
/// context is current again afterwards.
class WindowIsCurrent {
public:
    explicit WindowIsCurrent(ScriptWindow& window);
    WindowIsCurrent(const WindowIsCurrent&) = delete;
    WindowIsCurrent& operator=(const WindowIsCurrent&) = delete;
    ~WindowIsCurrent();

private:
    Q7_NS::ApplicationManager_IF* m_app;
    Q7_NS::DocPresentationContext_IF* m_previous = nullptr;
};

} // namespace pw_tools
