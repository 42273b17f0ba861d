#pragma once

#include <string>

namespace Q7_NS {

/// The trigger identifiers the tools' information-bar entries use (the values of
/// PWToolUserAction::Trigger).
enum ToolTrigger : int {
    kTriggerClick = 0,
    kTriggerDrag = 1,
    kTriggerDoubleClick = 4,
    kTriggerEsc = 9,
    kTriggerFn = 11,
    kTriggerBackspace = 16,
    kTriggerShiftClick = 17,
    kTriggerCmdClick = 18,
    kTriggerCmdClickDrag = 20,
};

/// The text of an information-bar trigger (PWToolUserAction::Trigger): its key, a blank and
/// its mouse gesture ("esc", "Click", "⌘ Click"); empty for an identifier outside the table.
std::string userActionTriggerText(int trigger);

} // namespace Q7_NS
