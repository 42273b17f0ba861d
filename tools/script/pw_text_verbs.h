#pragma once

// What the text verbs share: sending a command built from the text selection.

#include "script/pw_script.h"

#include <memory>

namespace Q7_NS {
class DocCMD_IF;
}

namespace pw_tools {

/// Sends the command to the current document; ScriptError when it is invalid (no caret, no
/// range where one is needed, nothing to delete) or failed.
void sendTextCommand(std::unique_ptr<Q7_NS::DocCMD_IF> command);

} // namespace pw_tools
