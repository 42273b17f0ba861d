#pragma once

// The information-bar hints of the selection tools, by state: which gestures are offered,
// which modifier is held and what is available with the modifiers held now.

#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/tools/q7_tool_hit_tests.h"

#include <string>
#include <vector>

namespace Q7_NS {

class DocPresentationContext;

/// What a double-click would do with the text under the pointer; empty for nothing.
std::string textActionOf(const SelectionToolHit& pick);
/// "zoom to group" over a group or a graphic inside one, else "zoom to shape".
std::string zoomTextOf(const SelectionToolHit& pick);

/// The pointer tool's hints; toolShift and toolOption are the modifiers of its last event.
std::vector<PWToolUserAction> pointerActionRows(DocPresentationContext& context, int state,
                                                const SelectionToolHit& pick, bool toolShift, bool toolOption);

/// The hints the reshape and rotate tools share (states 3, 4, 6, 8, 11, 12 and 14); each tool
/// adds its handle rows.
std::vector<PWToolUserAction> commonSelectionActionRows(DocPresentationContext& context, int state,
                                                        const SelectionToolHit& pick);

/// The two hints of Command: a click goes to the text tool, a drag creates a text box.
void addTextToolRows(std::vector<PWToolUserAction>& rows, bool command, bool enabled);

/// What a selection tool says while it drags: step 0 the selection rectangle, 1 the handle
/// named by handleText, 2 the selected shapes (as duplicates when duplicating), 3 a drop from
/// outside; empty for any other step.
std::string selectionDragText(DocPresentationContext& context, int step, const char* handleText, bool duplicating);

/// The context's modifiers and the facts the hint tables test.
struct ActionTerms {
    bool fn;
    bool shift;
    bool option;
    bool command;
    bool selection;
    bool pageHasItems;
    std::string text;
    std::string zoom;
};
ActionTerms actionTerms(DocPresentationContext& context, const SelectionToolHit& pick);

} // namespace Q7_NS
