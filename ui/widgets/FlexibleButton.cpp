/*
 * Draws a button in one of three looks and turns mouse events into a signal and a rollover state.
 * Qt's press, enter and leave events are filtered here and passed to the virtual mouseDown(),
 * mouseEntered() and mouseExited(), which subclasses can extend. The setters change the cell and
 * then call update(), and paintEvent() lets the cell draw the look its states choose. The cell
 * knows nothing of the widget, so code that changes it through cell() has to ask for the repaint
 * itself.
 */
#include "ui/widgets/FlexibleButton.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace Q7_NS {

void FlexibleButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame)
{
    if (m_SelectedState)
        m_SelectedCompositor.drawRect(painter, frame);
    else if (m_RolloverState)
        m_RolloverCompositor.drawRect(painter, frame);
    else
        m_NormalCompositor.drawRect(painter, frame);
}

void FlexibleButtonCell::setStringValue(const QString& text)
{
    m_NormalCompositor.textFill().setString(text);
    m_SelectedCompositor.textFill().setString(text);
    m_RolloverCompositor.textFill().setString(text);
    m_StringValue = text;
}

void FlexibleButtonConfig::configure(FlexibleButton& button) const
{
    // The title is set on each run, so configure() with this configuration replaces a title given
    // since.
    button.setTitle(QCoreApplication::translate("FlexibleButton", "FlexButton"));
    FlexibleButtonCell& cell = button.cell();
    const QColor black = QColor::fromRgbF(0, 0, 0, 1);
    const QColor grey = QColor::fromRgbF(0.5F, 0.5F, 0.5F, 1);
    cell.normalCompositor().border().setBorderColour(black);
    cell.normalCompositor().border().setAllBorders(false);
    cell.selectedCompositor().textFill().setTextColour(grey);
    cell.selectedCompositor().border().setBorderColour(grey);
    cell.selectedCompositor().border().setAllBorders(true);
    cell.rolloverCompositor().border().setBorderColour(black);
    cell.rolloverCompositor().border().setAllBorders(true);
}

FlexibleButton::FlexibleButton(QWidget* parent)
    : QWidget(parent)
    , m_ButtonConfig(std::make_unique<FlexibleButtonConfig>())
{
    // The cell is a member and already built here; a subclass's constructor runs later and can
    // replace these defaults.
    m_ButtonConfig->configure(*this);
    m_IsOpaque = true;
}

FlexibleButton::~FlexibleButton() = default;

void FlexibleButton::setConfig(std::unique_ptr<FlexibleButtonConfig> config)
{
    // config() and configure() dereference the pointer unchecked, so a null must never be stored.
    if (!config)
        return;
    m_ButtonConfig = std::move(config);
    configure();
}

void FlexibleButton::configure()
{
    m_ButtonConfig->configure(*this);
    update();
}

void FlexibleButton::setTitle(const QString& title)
{
    m_Cell.setStringValue(title);
    update();
}

void FlexibleButton::setSelectedState(bool selected)
{
    m_Cell.setSelectedState(selected);
    update();
}

void FlexibleButton::performClick()
{
    // Emits directly instead of calling mouseDown(), so a subclass that changes the state there
    // does not do so here.
    emit clicked();
}

QSize FlexibleButton::sizeHint() const
{
    return QSize(100, 22);
}

void FlexibleButton::mouseDown(QMouseEvent* /*event*/)
{
    emit clicked();
}

void FlexibleButton::mouseEntered()
{
    m_Cell.setRolloverState(true);
    update();
}

void FlexibleButton::mouseExited()
{
    m_Cell.setRolloverState(false);
    update();
}

void FlexibleButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    mouseDown(event);
}

void FlexibleButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (isEnabled())
        mouseEntered();
}

void FlexibleButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (isEnabled())
        mouseExited();
}

void FlexibleButton::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    // Puts the origin at the bottom left with y pointing up, which is how the cell's frame is
    // drawn. At a height of 22, the cell's y of 0 lands on the widget's 22 and its 22 on 0; the
    // translation must come before the flip.
    painter.translate(0.0, height());
    painter.scale(1.0, -1.0);
    m_Cell.drawWithFrame(painter, QRectF(0.0, 0.0, width(), height()));
}

} // namespace Q7_NS
