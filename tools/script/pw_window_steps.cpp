/*
 * Gives window steps their window or a ScriptError, reads their lengths, and swaps the
 * application's current context for the window's while a WindowIsCurrent object lives.
 */
#include "script/pw_window_steps.h"

#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"

#include <cmath>
#include <exception>

using namespace Q7_NS;

namespace pw_tools {

ScriptWindow& scriptWindowOf(ScriptSession& session)
{
    if (session.window == nullptr)
        throw ScriptError("the run has no document window");
    return *session.window;
}

double parseScriptMillimetres(const std::string& text)
{
    std::size_t used = 0;
    double value = 0.0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The length test refuses trailing characters: "12mm" converts two of its four. std::stod also
    // accepts "nan" and "inf", hence the test for a finite value.
    if (used != text.size() || !std::isfinite(value) || std::fabs(value) > 1e6)
        throw ScriptError("\"" + text + "\" is not a number from -1000000 to 1000000");
    return value;
}

WindowIsCurrent::WindowIsCurrent(ScriptWindow& window) : m_app(applicationManager())
{
    if (m_app == nullptr)
        return;
    // Read before the switch, which replaces the current context.
    m_previous = m_app->getCurrentPC();
    m_app->activatePC(window.context());
}

WindowIsCurrent::~WindowIsCurrent()
{
    if (m_app && m_previous)
        m_app->activatePC(*m_previous);
}

} // namespace pw_tools
