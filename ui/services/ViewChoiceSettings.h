#pragma once

#include <string>

namespace Q7_NS {

class PWUserDefaultsManager;

/// Where a window keeps the choices it remembers between runs (side bar, view modes, display
/// options, palette open states): the program's settings manager once the program installed
/// its settings; none in a bare window, which then keeps nothing.
PWUserDefaultsManager* viewChoiceSettings();

/// The managed boolean setting under the key; `fallback` without settings or for a key the
/// manager does not keep.
bool storedChoice(const std::string& key, bool fallback);
/// Writes the managed boolean setting; nothing without settings or for an unknown key.
void storeChoice(const std::string& key, bool value);

/// Makes a settings manager (not owned) the one windows use while it lives; a test's own.
class ScopedViewChoiceSettings {
public:
    explicit ScopedViewChoiceSettings(PWUserDefaultsManager* settings);
    ~ScopedViewChoiceSettings();
    ScopedViewChoiceSettings(const ScopedViewChoiceSettings&) = delete;
    ScopedViewChoiceSettings& operator=(const ScopedViewChoiceSettings&) = delete;

private:
    PWUserDefaultsManager* m_previous;
};

} // namespace Q7_NS
