/*
 * Default for drawing with a body page number: it draws nothing and declines.
 */
#include "core_engine/text/q7_page_context_if.h"

namespace Q7_NS {

bool PageContext_IF::portrayWithBodyPageNumber(LEFlowContainer_IF&, StyledView_IF&, const PWLocation&,
                                               const PortrayContext&, bool)
{
    return false;
}

} // namespace Q7_NS
