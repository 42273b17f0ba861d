/*
 * Reads and writes boolean choices by their string key. Both ways first ask viewChoiceSettings()
 * for a manager, which is the one set by a living ScopedViewChoiceSettings or else the shared one,
 * and then compare the key with each entry of the settings list.
 */
#include "ui/services/ViewChoiceSettings.h"

#include "application/q7_user_defaults.h"
#include "core_engine/foundation/q7_exception.h"

namespace Q7_NS {

namespace {

PWUserDefaultsManager*& chosenSettings()
{
    // Handed out by reference, so the scoped class can replace the pointer as well as read it.
    static PWUserDefaultsManager* settings = nullptr;
    return settings;
}

} // namespace

PWUserDefaultsManager* viewChoiceSettings()
{
    if (PWUserDefaultsManager* settings = chosenSettings())
        return settings;
    // The shared manager is only made over installed settings: asking without them would leave
    // a manager over a store that is gone by the time the next window asks.
    if (!UserDefaultsSeam::installed().store)
        return nullptr;
    try {
        return &PWUserDefaultsManager::sharedInstance();
    } catch (const Q7Exception&) {
        // A shared manager that fails with this exception counts as no settings: reads give the
        // fallback and writes do nothing.
        return nullptr;
    }
}

bool storedChoice(const std::string& key, bool fallback)
{
    const PWUserDefaultsManager* settings = viewChoiceSettings();
    if (!settings)
        return fallback;
// The list expands this into one comparison per setting; the first match returns through that
// setting's getter.
#define Q7_READ_CHOICE(name, setter, storedKey) \
    if (key == storedKey)                       \
        return settings->name();
    Q7_USER_DEFAULTS_BOOLEANS(Q7_READ_CHOICE)
#undef Q7_READ_CHOICE
    return fallback;
}

void storeChoice(const std::string& key, bool value)
{
    PWUserDefaultsManager* settings = viewChoiceSettings();
    if (!settings)
        return;
#define Q7_WRITE_CHOICE(name, setter, storedKey) \
    if (key == storedKey) {                      \
        settings->setter(value);                 \
        return;                                  \
    }
    Q7_USER_DEFAULTS_BOOLEANS(Q7_WRITE_CHOICE)
#undef Q7_WRITE_CHOICE
}

ScopedViewChoiceSettings::ScopedViewChoiceSettings(PWUserDefaultsManager* settings) : m_previous(chosenSettings())
{
    chosenSettings() = settings;
}

// Scopes must end in reverse order: with A made before B, ending A first would let B's end bring
// A's manager back.
ScopedViewChoiceSettings::~ScopedViewChoiceSettings() { chosenSettings() = m_previous; }

} // namespace Q7_NS
