#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>

#include <functional>

class QWidget;

namespace Q7_NS {

/// Carries a change of the light or dark appearance to whatever holds an interface colour of
/// its own. The application's palette reaches every widget by itself, but a colour read from
/// PW_UIColourManager and kept (in a widget's palette, a view's fill, a compositor) stays as
/// it was read: the widgets that keep one follow the appearance through here, so a switch while
/// the program runs repaints them all at once in the new colours.
class AppearanceFollower final : public QObject {
    Q_OBJECT
public:
    /// A colour role of PW_UIColourManager.
    using ColourRole = QColor (*)();

    static AppearanceFollower& instance();

    /// Runs `apply` now and again after every change of the appearance, for as long as `owner`
    /// lives.
    static void follow(QObject& owner, std::function<void()> apply);
    /// Gives the palette role of the widget the interface colour, now and again after every
    /// change of the appearance; a later call for the same role replaces the earlier one.
    static void setPaletteColour(QWidget& widget, QPalette::ColorRole role, ColourRole colour);

    /// Tells every follower, once the application's palette is the new appearance's; style
    /// sheets that name palette colours are applied again, and every widget is repainted.
    static void appearanceDidChange();

signals:
    void appearanceChanged();

private:
    AppearanceFollower() = default;
};

} // namespace Q7_NS
