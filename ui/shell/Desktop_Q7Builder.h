#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace Q7_NS {

class ApplicationManagerImpl;
class UserDefaultsStore_IF;

/// Assembles the desktop program's own services once the engine has started (which made the
/// manager's tools and commands): the stored working units, the image resources, the
/// desktop's cursor and interface-colour services, the colour choosers' custom colours kept in
/// the settings, and the dialogs taking the keyboard as they show. Keeps no state of its own.
class Desktop_Q7Builder {
public:
    /// Everything, in order; `defaults` (may be null) gives the stored working units.
    static void build(ApplicationManagerImpl& manager, UserDefaultsStore_IF* defaults);
    /// The five image resources, drawn from the SVG artwork of `folder` (the program's own
    /// unless given); a missing one is logged and left out. Returns how many loaded.
    static std::size_t loadImageResources(ApplicationManagerImpl& manager,
                                          const QString& folder = QStringLiteral(":/pagewick/images"));

    /// The tool identifiers the program offers, in the order they are registered: the thirteen
    /// tools, then the 56 shapes.
    static const std::vector<long>& toolIdentifiers();
    /// The 74 presentation-command identifiers the program's menus, keys and bars send.
    static const std::vector<long>& presentationCommandIdentifiers();
    /// The names of the mouse-cursor identifiers, by list index (38 of them).
    static const std::vector<std::string>& cursorIdentifierNames();
};

} // namespace Q7_NS
