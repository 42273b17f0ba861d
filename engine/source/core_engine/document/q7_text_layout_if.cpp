/*
 * Hands out the installed text layout and supplies fallbacks that turn partial or pending requests
 * into a layout of the whole flow.
 */
#include "core_engine/document/q7_text_layout_if.h"

#include "core_engine/document/q7_flow.h"

namespace Q7_NS {

TextLayout_IF* textLayout()
{
    return TextLayoutSeam::installed().get();
}

} // namespace Q7_NS

namespace Q7_NS {

void TextLayout_IF::reflowInserted(Flow& flow, const ParagraphIterator&, const ParagraphIterator&)
{
    reflowFlow(flow);
}

void TextLayout_IF::reflowPending(Flow& flow, std::chrono::steady_clock::duration)
{
    // Cleared first, so that marks set during the layout are not wiped afterwards.
    flow.clearLayoutPending();
    reflowFlow(flow);
}

void TextLayout_IF::reflowPendingThrough(Flow& flow, std::size_t)
{
    reflowPending(flow, kNoBudget);
}

} // namespace Q7_NS
