/*
 * setTextColor stores a changed colour and hands over to doSetTextColour, which writes it into the
 * button's own palette.
 */
#include "uikit/PWCustomButton.h"

#include <QApplication>
#include <QPalette>

PWCustomButton::PWCustomButton(QWidget* parent)
    : QPushButton(parent)
{
}

PWCustomButton::PWCustomButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent)
{
}

PWCustomButton::~PWCustomButton() = default;

void PWCustomButton::setTextColor(const QColor& colour)
{
    if (colour != m_TextColor) {
        m_TextColor = colour;
        doSetTextColour();
    }
    update();
}

void PWCustomButton::doSetTextColour()
{
    // The fallback comes from the parent, or the application, because this button's own palette
    // may still hold the previous custom colour, which an unset colour has to replace.
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor colour = m_TextColor.isValid() ? m_TextColor : inherited.color(group, QPalette::ButtonText);
        palette.setColor(group, QPalette::ButtonText, colour);
    }
    setPalette(palette);
}
