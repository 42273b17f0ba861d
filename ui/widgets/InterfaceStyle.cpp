#include "ui/widgets/InterfaceStyle.h"

#include "ui/widgets/InterfaceUtilities.h"

#include <QStyleFactory>
#include <QStyleOption>

namespace Q7_NS {

namespace {

/// How far from the window's colour towards its text an indicator's rim stands.
constexpr float kRimTowardsText = 0.45F;

} // namespace

InterfaceStyle::InterfaceStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void InterfaceStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    const bool indicator = element == PE_IndicatorRadioButton || element == PE_IndicatorCheckBox;
    if (!indicator || option == nullptr || !isDarkAppearance(option->palette)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion draws the rim a shade darker than the window and fills it with the darker base:
    // on a dark window an unselected button is a dark circle on dark grey. The rim is given a
    // colour between the window and its text instead, as light a rim as the light look's is dark.
    const QColor window = option->palette.color(QPalette::Window);
    const QColor text = option->palette.color(QPalette::WindowText);
    const auto towards = [](float from, float to) { return from + kRimTowardsText * (to - from); };
    const QColor rim = QColor::fromRgbF(towards(window.redF(), text.redF()), towards(window.greenF(), text.greenF()),
                                        towards(window.blueF(), text.blueF()));
    // Fusion's rim is its window colour darkened by 140 %, which this undoes. The option is
    // copied as what it is: Fusion reads a check box's own fields (its partial state).
    const QColor rimWindow = rim.lighter(140);
    const auto drawWith = [&](auto copy) {
        copy.palette.setColor(QPalette::Window, rimWindow);
        QProxyStyle::drawPrimitive(element, &copy, painter, widget);
    };
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
        drawWith(*button);
    else if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
        drawWith(*item);
    else if (const auto* menuItem = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
        drawWith(*menuItem);
    else if (option->type == QStyleOption::SO_Default)
        drawWith(*option);
    else
        QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace Q7_NS
