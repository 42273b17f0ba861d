/*
 * Runs a script of one step per line against an opened document. scriptCommand reads the
 * arguments, opens the files and builds the session, context, manager and window; runScript then
 * looks up the first word of each line in the verb registry and calls that verb with the remaining
 * words. Errors travel as ScriptError: a verb throws a bare message, runScript adds the script
 * name, line and usage, and scriptCommand prints it and returns 1. Failed commands that no verb
 * reports are caught through a document observer. Dumping and saving come after the last step, so
 * a script that stops early produces neither.
 */
#include "script/pw_script.h"

#include "pw_command_support.h"
#include "script/pw_headless_context.h"
#include "script/pw_script_window.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>

using namespace Q7_NS;

namespace pw_tools {

namespace {

// Extraction with >> treats a run of blanks, tabs or a trailing carriage return as one separator.
// There is no quoting, so a single argument cannot contain a blank, and a blank line gives an
// empty vector.
std::vector<std::string> wordsOf(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

/// The line without its comment: a "#" that starts the line (after blanks) or stands alone
/// before a blank or the line's end begins one; a "#" inside a word (a colour such as
/// #ff0000) does not.
std::string withoutComment(const std::string& line)
{
    // Tries each "#" in turn. In "fill #ff0000 # red" the first is followed by a letter and passed
    // over; the second is followed by a blank, and the line is cut there.
    for (std::size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1)) {
        const bool startsLine = line.find_first_not_of(" \t") == at;
        // Looks at the character after the "#" and not at the one before, so "a# b" is cut to "a".
        const bool standsAlone = at + 1 == line.size() || line[at + 1] == ' ' || line[at + 1] == '\t';
        if (startsLine || standsAlone)
            return line.substr(0, at);
    }
    return line;
}

/// Hears the commands of the run that fail, however a verb sent them.
class FailureWatch : public DocumentObserverImpl {
public:
    // Just records the failure, as this runs in the middle of the document's notification;
    // runScript reads the flag once the verb has returned.
    void receiveCommandFailed(Document&) override { failed = true; }
    bool failed = false;
};

std::string knownVerbs()
{
    std::string text;
    for (const std::string& verb : scriptVerbs().keys())
        text += (text.empty() ? "" : ", ") + verb;
    return text;
}

} // namespace

ScriptVerbRegistry& scriptVerbs()
{
    // A local static is built on the first call, so registrations in other source files can use it
    // during static initialisation in whatever order those files are initialised.
    static ScriptVerbRegistry registry;
    return registry;
}

WorkspaceLayer& ScriptSession::currentLayer()
{
    // Asks currentSpread() instead of reading m_spread, which may lie past the end after spreads
    // were deleted.
    return document.getBodyPages().getSpread(currentSpread()).getWorkspace().getLayer(0);
}

DE_IF& ScriptSession::graphicAt(long index)
{
    DE_IF& root = *currentLayer().getDocumentRoot().asDE();
    // The count is made signed so that a negative index is compared as negative and refused.
    const auto count = static_cast<long>(root.getChildCount());
    if (index < 0 || index >= count)
        throw ScriptError("no graphic " + std::to_string(index) + " on spread " + std::to_string(currentSpread()) +
                          " (it has " + std::to_string(count) + ")");
    // The iterator starts at child 0 and is advanced index times, so index 2 means two steps. The
    // range check above guarantees that there is a child to return.
    auto child = root.getChildIteratorRO();
    for (long i = 0; i < index; ++i)
        child->next();
    return *child->current();
}

std::size_t ScriptSession::currentSpread() const
{
    const std::size_t count = document.getBodyPages().getSpreadCount();
    // With m_spread 4 and three spreads left this gives 2. m_spread itself is not changed, so the
    // session is back on spread 4 if the spreads return. The zero case is separate because count -
    // 1 would wrap round.
    return count == 0 ? 0 : std::min(m_spread, count - 1);
}

void ScriptSession::setCurrentSpread(long index)
{
    const auto count = static_cast<long>(document.getBodyPages().getSpreadCount());
    // Checked before anything is changed, so a refused index leaves both the selection and the
    // current spread as they were.
    if (index < 0 || index >= count)
        throw ScriptError("no spread " + std::to_string(index) + " (the document has " + std::to_string(count) + ")");
    // Graphics picked on the old spread would otherwise remain the target of later steps.
    selection.clearSelection(/*notify=*/false);
    m_spread = static_cast<std::size_t>(index);
}

long parseScriptNumber(const std::string& text, long minimum, long maximum)
{
    long value = 0;
    // from_chars skips no blanks and takes no leading plus. It stops at the first character that
    // is not a digit, so "12a" is caught by comparing end with the end of the text; empty text and
    // overflow are reported through error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum) {
        // The largest long stands for no upper limit and is worded as "0 up" instead of printing
        // the huge number.
        const std::string range = maximum == std::numeric_limits<long>::max()
                                      ? std::to_string(minimum) + " up"
                                      : std::to_string(minimum) + " to " + std::to_string(maximum);
        throw ScriptError("\"" + text + "\" is not a whole number from " + range);
    }
    return value;
}

std::string describeCommandFailure(const Document& document)
{
    const Document::CommandFailure& failure = document.lastCommandFailure();
    return "the command failed (" + failure.reason + "); " +
           (failure.historyKept ? "it changed nothing and the earlier steps were kept"
                                : "the undo history was cleared");
}

void runScript(ScriptSession& session, const std::string& scriptName, std::istream& script)
{
    // Subscribed for the whole run and local to it, so every step shares one flag, which the loop
    // has to reset.
    FailureWatch watch;
    watch.subscribe(&session.document);
    int lineNumber = 0;
    for (std::string line; std::getline(script, line);) {
        // Counted before blank and comment lines are skipped, so that the reported number matches
        // the line in the script.
        ++lineNumber;
        const std::vector<std::string> words = wordsOf(withoutComment(line));
        if (words.empty())
            continue;
        const std::string where = scriptName + ":" + std::to_string(lineNumber) + ": ";
        const ScriptVerb* verb = scriptVerbs().find(words.front());
        if (verb == nullptr)
            throw ScriptError(where + "no verb \"" + words.front() + "\" (known: " + knownVerbs() + ")");
        // Reset for each step, so a failure heard between two steps, such as during the idle call
        // below, is not charged to the next verb.
        watch.failed = false;
        try {
            // words is not empty here, so begin() + 1 is valid; a verb without arguments gets an
            // empty vector.
            verb->run(session, std::vector<std::string>(words.begin() + 1, words.end()));
        } catch (const ScriptError& error) {
            throw ScriptError(where + words.front() + ": " + error.what() + " (usage: " + verb->usage + ")");
        }
        // A command may fail inside a verb that does not look at its result (the clipboard's).
        if (watch.failed)
            throw ScriptError(where + words.front() + ": " + describeCommandFailure(session.document));
        if (session.window)
            session.window->idle();
    }
}

int scriptCommand(int argc, char** argv)
{
    std::vector<std::string> plain;
    std::string saveTo;
    bool dump = false;
    bool sessionState = false;
    // Starts at 2, after the program and the command name. A "--save" with no file after it falls
    // through to the unknown option case and returns 2.
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--dump")
            dump = true;
        else if (argument == "--session")
            sessionState = true;
        else if (argument == "--save" && i + 1 < argc)
            saveTo = argv[++i];
        else if (argument.starts_with("--"))
            return 2;
        else
            plain.push_back(argument);
    }
    if (plain.size() != 2)
        return 2;
    // Two files claiming one verb would leave one of them unreachable without a word.
    if (!scriptVerbs().refusedKeys().empty()) {
        std::cerr << "pw_driver script: the verb \"" << scriptVerbs().refusedKeys().front()
                  << "\" is registered twice\n";
        return 1;
    }
    // The script is opened first, so a wrong script path is reported before the document is
    // loaded.
    std::ifstream script(plain[1]);
    if (!script) {
        std::cerr << "pw_driver script: cannot read " << plain[1] << "\n";
        return 1;
    }
    std::unique_ptr<Document> document = openDocumentFile(plain[0]);
    if (!document)
        return 1;
    // The order of these objects matters: each one refers to something made before it, and they
    // are destroyed in reverse, so the window goes before the session that points to it and the
    // document goes last.
    ScriptSession session(*document);
    HeadlessPresentationContext context(session);
    HeadlessApplicationManager manager(context);
    ScriptWindow window(*document);
    window.open();
    session.window = &window;
    try {
        runScript(session, plain[1], script);
    } catch (const ScriptError& error) {
        // Steps before the failing one have already changed the document in memory, but returning
        // here means that no output file is written.
        std::cerr << "pw_driver script: " << error.what() << "\n";
        return 1;
    }
    if (dump)
        dumpDocument(*document, std::cout);
    if (sessionState)
        dumpSessionState(session, std::cout);
    if (!saveTo.empty() && !saveDocumentFile(*document, saveTo))
        return 1;
    return 0;
}

} // namespace pw_tools
