#pragma once

// The driver's script runner: a document, the spread the steps work on, the selection, and
// the verbs that steps name. A verb adds itself to the registry from its own file.

#include "core_engine/foundation/q7_registry.h"
#include "script/pw_headless_selection.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace Q7_NS {
class DE_IF;
class Document;
class WorkspaceLayer;
} // namespace Q7_NS

namespace pw_tools {

/// A step that cannot be carried out; the runner reports it with the script's line and stops.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScriptWindow;

/// What the steps of one script work on.
class ScriptSession {
public:
    explicit ScriptSession(Q7_NS::Document& document) : document(document) { selection.watch(document); }

    /// The first layer of the current body spread, whose children the steps name by index.
    Q7_NS::WorkspaceLayer& currentLayer();
    /// The graphic at the stacking index on the current spread; ScriptError when there is none.
    Q7_NS::DE_IF& graphicAt(long index);
    /// Makes the body spread current and empties the selection; ScriptError for a spread the
    /// document does not have.
    void setCurrentSpread(long index);
    /// The current body spread; the last one when spreads were deleted from under it.
    std::size_t currentSpread() const;

    Q7_NS::Document& document;
    HeadlessSelection selection;
    /// The run's document window, for the pointer, key and view steps; null without one.
    ScriptWindow* window = nullptr;

private:
    std::size_t m_spread = 0;
};

/// One verb: how to call it, and what it does with the step's arguments.
struct ScriptVerb {
    std::string usage;
    std::function<void(ScriptSession& session, const std::vector<std::string>& arguments)> run;
};

using ScriptVerbRegistry = Q7_NS::Registry<std::string, ScriptVerb>;
using ScriptVerbRegistration = Q7_NS::Registration<ScriptVerbRegistry>;

/// The process's verbs, made on first use.
ScriptVerbRegistry& scriptVerbs();

/// What a failed command left behind, in the words the runner reports.
std::string describeCommandFailure(const Q7_NS::Document& document);

/// A whole number from minimum to maximum; ScriptError for anything else.
long parseScriptNumber(const std::string& text, long minimum, long maximum);

/// Runs the steps of the script text (one a line; "#" at the start of a line or followed by a
/// blank starts a comment) on the session;
/// ScriptError, naming the script and line, at the first step that fails.
void runScript(ScriptSession& session, const std::string& scriptName, std::istream& script);

/// Every graphic of every spread with its kind, bounds, angle, shape, style, runaround and
/// hyperlink, and every flow's text with its style runs: the same text for the same document
/// state in every run, whatever the history that led there.
void dumpDocument(Q7_NS::Document& document, std::ostream& out);

/// What the steps work on besides the document: the current spread, the selection with its text
/// range and the style summaries of both kinds of selection, and the undo and redo depths.
void dumpSessionState(ScriptSession& session, std::ostream& out);

/// pw_driver script IN SCRIPT [--save OUT] [--dump] [--session]: 0, 1 on a failure
/// (reported), 2 for bad arguments. The steps' commands run through a context and an
/// application manager of the run's own.
int scriptCommand(int argc, char** argv);

} // namespace pw_tools
