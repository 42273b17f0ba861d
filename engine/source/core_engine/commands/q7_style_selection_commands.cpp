/*
 * Builds the document command that takes the selected characters' own styles away; it returns null
 * when no context is current or nothing is selected.
 */
#include "core_engine/commands/q7_style_selection_commands.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_text_edit_commands.h"

namespace Q7_NS {

std::unique_ptr<DocCMDText_IF> SelectionCMD_RemoveCSItemStyles::createDocCMD()
{
    DocPresentationContext_IF* context = actingPresentationContext();
    if (context == nullptr || !hasNonEmptyTextSelection(*context))
        return nullptr;
    return std::make_unique<DocCMD_RemoveCSItemStyles>(context->getSelectedTextRange());
}

} // namespace Q7_NS
