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

/// The hints the reshape and rotate tools share (the states of ReshapeTool but its handle
/// states); each tool adds its handle rows.
std::vector<PWToolUserAction> commonSelectionActionRows(DocPresentationContext& context, int state,
                                                        const SelectionToolHit& pick);

/// The two hints of Command: a click goes to the text tool, a drag creates a text box.
void addTextToolRows(std::vector<PWToolUserAction>& rows, bool command, bool enabled);

/// The steps of a selection tool's drag, in the order of its dragging states: each tool's
/// state less its first dragging state is the step.
enum DragTextStep : int {
    kDragTextRectangle = 0,
    kDragTextHandle = 1,
    kDragTextGraphics = 2,
    kDragTextExternal = 3,
};

/// What a selection tool says while it drags: the selection rectangle, the handle named by
/// handleText, the selected shapes (as duplicates when duplicating), a drop from outside;
/// empty for any other step.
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
