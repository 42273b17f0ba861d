#include "ui/widgets/AppearanceFollower.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace Q7_NS {

namespace {

/// The interface colours of a widget's palette roles, kept beside the widget (as its child, so
/// that they go with it) and given again to its palette after every change of the appearance.
class PaletteColourRoles final : public QObject {
public:
    explicit PaletteColourRoles(QWidget& widget)
        : QObject(&widget)
        , m_widget(&widget)
    {
        connect(&AppearanceFollower::instance(), &AppearanceFollower::appearanceChanged, this, [this] { apply(); });
    }

    static PaletteColourRoles& of(QWidget& widget)
    {
        // Not a Q_OBJECT class of its own, so qobject_cast would take any child for one.
        for (QObject* child : widget.children()) {
            if (auto* roles = dynamic_cast<PaletteColourRoles*>(child))
                return *roles;
        }
        return *new PaletteColourRoles(widget);
    }

    void set(QPalette::ColorRole role, AppearanceFollower::ColourRole colour)
    {
        const auto same = [role](const auto& entry) { return entry.first == role; };
        if (auto found = std::find_if(m_roles.begin(), m_roles.end(), same); found != m_roles.end())
            found->second = colour;
        else
            m_roles.emplace_back(role, colour);
        apply();
    }

private:
    void apply()
    {
        // Only these roles are set on the widget: the others keep following the palette it
        // inherits, which the application's palette has already changed.
        QPalette palette = m_widget->palette();
        for (const auto& [role, colour] : m_roles)
            palette.setColor(role, colour());
        m_widget->setPalette(palette);
    }

    QWidget* m_widget;
    std::vector<std::pair<QPalette::ColorRole, AppearanceFollower::ColourRole>> m_roles;
};

} // namespace

AppearanceFollower& AppearanceFollower::instance()
{
    // Never released: followers may outlive any owner the program could give it.
    static auto* follower = new AppearanceFollower;
    return *follower;
}

void AppearanceFollower::follow(QObject& owner, std::function<void()> apply)
{
    apply();
    connect(&instance(), &AppearanceFollower::appearanceChanged, &owner, std::move(apply));
}

void AppearanceFollower::setPaletteColour(QWidget& widget, QPalette::ColorRole role, ColourRole colour)
{
    PaletteColourRoles::of(widget).set(role, colour);
}

void AppearanceFollower::appearanceDidChange()
{
    // A style sheet takes the colours it names from the palette when it is applied, and keeps
    // them: applied again, it takes the new ones.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->styleSheet().isEmpty())
            widget->setStyleSheet(widget->styleSheet());
    }
    emit instance().appearanceChanged();
    // Widgets that paint with interface colours read them as they paint.
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}

} // namespace Q7_NS
