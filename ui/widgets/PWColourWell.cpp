#include "ui/widgets/PWColourWell.h"

#include "ui/widgets/PWColourPanel.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Q7_NS {

namespace {

QColor desktopColourDialog(const QColor& initial, QWidget* over, const QString& title)
{
    // Opacity has controls of its own beside every well, so the dialog offers none.
    return QColorDialog::getColor(initial, over, title);
}

PWColourWell::ColourPicker& currentPicker()
{
    static PWColourWell::ColourPicker picker = desktopColourDialog;
    return picker;
}

} // namespace

PWColourWell::PWColourWell(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

PWColourWell::~PWColourWell()
{
    // Half destroyed, the well must not announce a colour: what was being chosen is dropped.
    if (m_activeInPanel)
        PWColourPanel::sharedInstance().forget(*this);
}

void PWColourWell::setColour(const QColor& colour)
{
    if (!colour.isValid() || colour == m_Colour)
        return;
    m_Colour = colour;
    update();
}

void PWColourWell::chooseColour(const QColor& colour)
{
    if (!colour.isValid() || !isEnabled())
        return;
    // Announced even when it is the colour shown: over graphics of several colours the well
    // shows only the first one's, and picking it must still give it to all of them.
    setColour(colour);
    emit colourChosen(m_Colour);
}

void PWColourWell::pick()
{
    if (!isEnabled())
        return;
    // Behind a modal window the user could not reach the panel: the dialog asks instead.
    PWColourPanel& panel = PWColourPanel::sharedInstance();
    if (panel.isVisible() && !panel.isBlocked()) {
        panel.activate(*this);
        return;
    }
    chooseColour(currentPicker()(m_Colour, this, toolTip().isEmpty() ? tr("Colour") : toolTip()));
}

void PWColourWell::setActiveInPanel(bool active)
{
    if (active == m_activeInPanel)
        return;
    m_activeInPanel = active;
    update();
}

void PWColourWell::setColourPicker(ColourPicker picker)
{
    currentPicker() = picker ? std::move(picker) : ColourPicker(desktopColourDialog);
}

void PWColourWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRect(frame);
    QColor swatch = m_Colour;
    if (!isEnabled())
        swatch.setAlphaF(0.35f);
    painter.fillRect(frame.adjusted(3, 3, -2, -2), swatch);
    if (m_activeInPanel) {
        // The well the colour panel works on wears a ring, as a pressed button would.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    } else if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
    }
}

void PWColourWell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        pick();
}

void PWColourWell::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        pick();
    else
        QWidget::keyPressEvent(event);
}

} // namespace Q7_NS
