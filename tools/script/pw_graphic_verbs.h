#pragma once

// What the verbs of the graphic attribute commands share: each builds the selection command of
// one operation from its arguments and sends it through the run's application manager, so that
// it becomes one entry of the undo history as a palette's change would.

#include "script/pw_script.h"

#include "core_engine/commands/q7_graphic_ops.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pw_tools {

/// Sends the command to the current document; ScriptError when it is invalid (nothing
/// selected, or a value the operation refuses) or failed.
void sendScriptCommand(ScriptSession& session, std::unique_ptr<Q7_NS::DocCMD_IF> command);

/// A finite number; ScriptError for anything else.
double parseScriptReal(const std::string& text);
/// "#rrggbb" as a colour of the colour manager.
Q7_NS::ColourVal parseScriptColour(const std::string& text);
/// The value of the word in the table; ScriptError naming the words for any other.
int parseScriptWord(const std::string& text, const std::vector<std::pair<std::string, int>>& words);
/// ScriptError unless there are count arguments.
void expectScriptArguments(const std::vector<std::string>& arguments, std::size_t count);

template <class Op>
std::unique_ptr<Q7_NS::DocCMD_IF> graphicCommand(const typename Op::Value& value)
{
    return std::make_unique<Q7_NS::SelectionCMD_ModifyGraphics<Op>>(value);
}

/// A verb without arguments that gives the selected graphics one value.
template <class Op>
ScriptVerb fixedValueVerb(std::string usage, typename Op::Value value)
{
    return ScriptVerb{std::move(usage),
                      [value](ScriptSession& session, const std::vector<std::string>& arguments) {
                          expectScriptArguments(arguments, 0);
                          sendScriptCommand(session, graphicCommand<Op>(value));
                      }};
}

/// A verb that takes one number, given in the palette's unit and multiplied by factor.
template <class Op>
ScriptVerb numberVerb(std::string usage, double factor = 1.0)
{
    return ScriptVerb{std::move(usage),
                      [factor](ScriptSession& session, const std::vector<std::string>& arguments) {
                          expectScriptArguments(arguments, 1);
                          const double value = parseScriptReal(arguments.front()) * factor;
                          sendScriptCommand(session, graphicCommand<Op>(static_cast<typename Op::Value>(value)));
                      }};
}

/// A verb that takes one whole number.
template <class Op>
ScriptVerb integerVerb(std::string usage, long minimum, long maximum)
{
    return ScriptVerb{std::move(usage),
                      [minimum, maximum](ScriptSession& session, const std::vector<std::string>& arguments) {
                          expectScriptArguments(arguments, 1);
                          const long value = parseScriptNumber(arguments.front(), minimum, maximum);
                          sendScriptCommand(session, graphicCommand<Op>(static_cast<typename Op::Value>(value)));
                      }};
}

/// A verb that takes one word of a table.
template <class Op>
ScriptVerb wordVerb(std::string usage, std::vector<std::pair<std::string, int>> words)
{
    return ScriptVerb{std::move(usage),
                      [words](ScriptSession& session, const std::vector<std::string>& arguments) {
                          expectScriptArguments(arguments, 1);
                          sendScriptCommand(session, graphicCommand<Op>(parseScriptWord(arguments.front(), words)));
                      }};
}

/// A verb that takes one colour.
template <class Op>
ScriptVerb colourVerb(std::string usage)
{
    return ScriptVerb{std::move(usage), [](ScriptSession& session, const std::vector<std::string>& arguments) {
                          expectScriptArguments(arguments, 1);
                          sendScriptCommand(session, graphicCommand<Op>(parseScriptColour(arguments.front())));
                      }};
}

/// Millimetres per point, the unit of the stroke and shadow palettes.
inline constexpr double kMillimetresPerPoint = 25.4 / 72.0;
/// Radians per degree.
inline constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

} // namespace pw_tools
