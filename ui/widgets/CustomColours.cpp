#include "ui/widgets/CustomColours.h"

#include "ui/widgets/ColourSettingText.h"

#include "application/q7_user_defaults.h"
#include "application/q7_user_defaults_store_if.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QTimer>

#include <vector>

namespace Q7_NS {

namespace {

std::vector<QRgb> chooserColours()
{
    std::vector<QRgb> colours;
    for (int slot = 0; slot < QColorDialog::customCount(); ++slot)
        colours.push_back(QColorDialog::customColor(slot).rgba());
    return colours;
}

/// The colour of a stored entry; invalid for anything else (a damaged settings file may hold
/// anything here).
QColor storedColour(const PropertyValue& entry)
{
    return entry.isString() ? colourFromSettingText(QString::fromStdString(entry.toString())) : QColor();
}

/// Whether the store holds exactly these colours, in this order.
bool storeHolds(const UserDefaultsStore_IF& store, const std::vector<QRgb>& colours)
{
    const PropertyValue value = store.objectForKey(CustomColours::kKey);
    if (!value.isArray() || value.toArray().size() != colours.size())
        return false;
    for (std::size_t slot = 0; slot < colours.size(); ++slot) {
        const QColor colour = storedColour(value.toArray()[slot]);
        if (!colour.isValid() || colour.rgba() != colours[slot])
            return false;
    }
    return true;
}

bool insideAColourChooser(QObject* watched)
{
    for (QObject* each = watched; each != nullptr; each = each->parent())
        if (qobject_cast<QColorDialog*>(each) != nullptr)
            return true;
    return false;
}

} // namespace

void CustomColours::follow()
{
    static CustomColours* following = nullptr;
    if (following == nullptr && qApp != nullptr) {
        following = new CustomColours(qApp);
        qApp->installEventFilter(following);
    }
    if (const UserDefaultsStore_IF* store = UserDefaultsSeam::installed().store.get())
        restore(*store);
}

void CustomColours::restore(const UserDefaultsStore_IF& store)
{
    const PropertyValue value = store.objectForKey(kKey);
    const PropertyValue::Array& entries = value.toArray();
    for (std::size_t slot = 0; slot < entries.size() && slot < static_cast<std::size_t>(QColorDialog::customCount());
         ++slot) {
        const QColor colour = storedColour(entries[slot]);
        if (colour.isValid())
            QColorDialog::setCustomColor(static_cast<int>(slot), colour);
    }
}

void CustomColours::keep(UserDefaultsStore_IF& store)
{
    const std::vector<QRgb> colours = chooserColours();
    if (storeHolds(store, colours))
        return;
    PropertyValue::Array entries;
    for (const QRgb colour : colours)
        entries.emplace_back(colourSettingText(QColor::fromRgba(colour)).toStdString());
    store.setObject(kKey, PropertyValue(std::move(entries)));
    store.synchronize();
}

void CustomColours::keepInInstalledSettings()
{
    if (UserDefaultsStore_IF* store = UserDefaultsSeam::installed().store.get())
        keep(*store);
}

bool CustomColours::eventFilter(QObject* watched, QEvent* event)
{
    // A swatch is added by a click (on its release) or a key on the chooser's button, or by a
    // colour dropped onto it; the chooser tells nobody. Looked at once the event has done its
    // work.
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease || type == QEvent::Drop) &&
        watched->isWidgetType() && insideAColourChooser(watched))
        QTimer::singleShot(0, this, &CustomColours::keepInInstalledSettings);
    return QObject::eventFilter(watched, event);
}

} // namespace Q7_NS
