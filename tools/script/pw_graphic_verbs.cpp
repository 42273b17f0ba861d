/*
 * Turns the text arguments of script verbs into values and sends the resulting commands to the
 * document. The verb templates first check the argument count, then parse, then build a command
 * and send it. Each failure on that path is thrown as a ScriptError, so a bad argument stops the
 * verb before a command exists.
 */
#include "script/pw_graphic_verbs.h"

#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/styles/q7_colour.h"

#include <charconv>
#include <cmath>

using namespace Q7_NS;

namespace pw_tools {

void sendScriptCommand(ScriptSession& session, std::unique_ptr<DocCMD_IF> command)
{
    if (session.selection.numSelectedGraphics() == 0)
        throw ScriptError("no graphic is selected");
    // Validity is asked while the command is still owned here; sending it gives it away. For the
    // same reason the failure text below is taken from the document.
    if (!command->isValid())
        throw ScriptError("the value was refused");
    ApplicationManager_IF* manager = applicationManager();
    if (manager == nullptr)
        throw ScriptError("the run has no application manager");
    if (manager->sendPCDocCommand(std::move(command)) == nullptr)
        throw ScriptError(describeCommandFailure(session.document));
}

double parseScriptReal(const std::string& text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing end with the end of the text refuses trailing characters such as "1.5x", and
    // isfinite() refuses "inf" and "nan", which from_chars accepts.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        throw ScriptError("\"" + text + "\" is not a finite number");
    return value;
}

ColourVal parseScriptColour(const std::string& text)
{
    const std::string problem = "\"" + text + "\" is not a colour such as #ff0000";
    if (text.size() != 7 || text.front() != '#')
        throw ScriptError(problem);
    unsigned value = 0;
    // Parsing starts after the '#'. For "#ff8000" the value is 0xff8000, giving red 255/255 = 1,
    // green 128/255, about 0.502, and blue 0. A sign or an "0x" prefix fails one of the two tests
    // below.
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        throw ScriptError(problem);
    return ColourManagerBody::instance().makeRGBColour(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                                                       (value & 0xFF) / 255.0);
}

int parseScriptWord(const std::string& text, const std::vector<std::pair<std::string, int>>& words)
{
    std::string known;
    for (const auto& [word, value] : words) {
        if (word == text)
            return value;
        known += (known.empty() ? "" : ", ") + word;
    }
    throw ScriptError("\"" + text + "\" is not one of " + known);
}

void expectScriptArguments(const std::vector<std::string>& arguments, std::size_t count)
{
    if (arguments.size() != count)
        throw ScriptError("wants " + std::to_string(count) + " argument" + (count == 1 ? "" : "s") + ", has " +
                          std::to_string(arguments.size()));
}

} // namespace pw_tools
