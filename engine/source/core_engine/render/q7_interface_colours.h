#pragma once

namespace Q7_NS {

/// The colour roles of the program's own interface that the engine draws with: the view around
/// the spreads, the canvas behind body and master spreads, and the rulers.
enum class InterfaceColourRole : int {
    kDocumentViewBackground,
    kThumbnailsViewBackground,
    kRulerViewBackground,
    kBodyCanvas,
    kMasterCanvas,
    kRulerBackground,
    kRulerTick,
    kRulerPrimaryLabel,
    kRulerSecondaryLabel,
};

/// Red, green, blue and alpha from 0 to 1.
struct InterfaceColour {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    bool operator==(const InterfaceColour&) const = default;
};

/// The desktop's colour for each role, following its light or dark appearance.
class InterfaceColours_IF {
public:
    virtual ~InterfaceColours_IF() = default;

    virtual InterfaceColour colourForRole(InterfaceColourRole role) const = 0;
};

/// Registers the desktop's colours (not owned; null removes them); returns those replaced.
InterfaceColours_IF* setInterfaceColours(InterfaceColours_IF* colours);
/// The registered colour of the role; without a registration the fixed colour the role has on
/// a desktop that gives none (the thumbnail background is the document view's).
InterfaceColour interfaceColour(InterfaceColourRole role);
/// The fixed colour of the role.
InterfaceColour fixedInterfaceColour(InterfaceColourRole role);

} // namespace Q7_NS
