/*
 * Names option bits from the shared option list and places nodes for drawing, leaving out those
 * the view cannot see.
 */
#include "core_engine/layout/q7_portray_options.h"

#include "core_engine/layout/q7_le_if.h"
#include "core_engine/render/q7_styled_view_if.h"

namespace Q7_NS {

const char* portrayOptionName(int bit)
{
    switch (bit) {
// Two rows with the same bit number would give duplicate case labels and not compile.
#define Q7_PORTRAY_OPTION(name, bit) \
    case k##name##Bit:               \
        return #name;
#include "core_engine/layout/q7_portray_options.def"
#undef Q7_PORTRAY_OPTION
    default:
        return nullptr;
    }
}

bool composeAndCull(const LE_IF& node, StyledView_IF& view, const PWLocation& parentLocation, bool cull,
                    PWLocation& composed)
{
    composed = composeLocation(parentLocation, node.getLocation());
    // composed is already set when this returns false.
    return !cull || view.isVisible(node.getRenderBounds(view), composed);
}

} // namespace Q7_NS
