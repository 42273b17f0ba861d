/*
 * Resolves the colours of the interface parts that the engine draws itself. A lookup goes to the
 * registered provider, held in one file-wide pointer, and falls back to a fixed table when that
 * pointer is null. The pointer is not owned, so a provider must outlive its registration.
 */
#include "core_engine/render/q7_interface_colours.h"

#include <utility>

namespace Q7_NS {

namespace {

InterfaceColours_IF* g_interfaceColours = nullptr;

InterfaceColour grey(double white)
{
    return {white, white, white, 1.0};
}

} // namespace

InterfaceColours_IF* setInterfaceColours(InterfaceColours_IF* colours)
{
    // The previous pointer goes back to the caller, who can register it again later.
    return std::exchange(g_interfaceColours, colours);
}

InterfaceColour interfaceColour(InterfaceColourRole role)
{
    return g_interfaceColours != nullptr ? g_interfaceColours->colourForRole(role) : fixedInterfaceColour(role);
}

InterfaceColour fixedInterfaceColour(InterfaceColourRole role)
{
    switch (role) {
    case InterfaceColourRole::kDocumentViewBackground:
    case InterfaceColourRole::kThumbnailsViewBackground:
        return grey(0.35);
    case InterfaceColourRole::kRulerViewBackground:
        return grey(0.4);
    case InterfaceColourRole::kBodyCanvas:
        return grey(0.55);
    case InterfaceColourRole::kMasterCanvas:
        return {0.4, 0.5, 0.6, 1.0};
    case InterfaceColourRole::kRulerBackground:
        return grey(0.9);
    case InterfaceColourRole::kRulerTick:
        return grey(0.25);
    case InterfaceColourRole::kRulerPrimaryLabel:
        return grey(0.0);
    case InterfaceColourRole::kRulerSecondaryLabel:
        return {170.0 / 255.0, 52.0 / 255.0, 1.0 / 255.0, 1.0};
    }
    // Reached only by a value outside the enumerators; gives opaque black.
    return grey(0.0);
}

} // namespace Q7_NS
