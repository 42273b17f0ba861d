#pragma once

#include <QObject>

namespace Q7_NS {

class UserDefaultsStore_IF;

/// Keeps the colour choosers' custom colours (the "Add to Custom Colors" swatches, which every
/// chooser of the program shares) in the program's settings, so that they come back at the
/// next start.
class CustomColours final : public QObject {
public:
    /// The settings key: a list of the custom colours in their order, as colour settings texts.
    static constexpr const char* kKey = "CustomColours";

    /// Restores the custom colours from the installed settings, and from now on keeps each change
    /// made in any chooser there (a swatch added or dropped onto one). Follows whatever settings
    /// are installed when a change comes; installed once, later calls restore again.
    static void follow();
    /// Sets the choosers' custom colours from the store; an entry that is no colour (or missing)
    /// leaves its swatch as it is.
    static void restore(const UserDefaultsStore_IF& store);
    /// Writes the custom colours to the store when they differ from what it holds.
    static void keep(UserDefaultsStore_IF& store);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    /// Keeps them in the installed settings, if there are any.
    static void keepInInstalledSettings();
};

} // namespace Q7_NS
