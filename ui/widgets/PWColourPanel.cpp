#include "ui/widgets/PWColourPanel.h"

#include "ui/widgets/PWColourWell.h"

#include <QApplication>
#include <QBoxLayout>
#include <QColorDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace Q7_NS {

PWColourPanel& PWColourPanel::sharedInstance()
{
    // Never released: the panel lives until the program ends.
    static auto* instance = new PWColourPanel;
    return *instance;
}

PWColourPanel::PWColourPanel() : m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMilliseconds);
    connect(m_settle, &QTimer::timeout, this, [this] {
        // A drag through the chooser is still under way: its colour is not chosen yet.
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            m_settle->start();
        else
            settle();
    });
}

QWidget& PWColourPanel::window()
{
    if (m_window)
        return *m_window;
    auto* panel = new QWidget(nullptr, Qt::Tool);
    panel->setObjectName(QStringLiteral("sharedColourPanel"));
    panel->setWindowTitle(tr("Colours"));
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    // Opened from a document window, the panel leaves it the keyboard: its keys go on acting on
    // the document until the user works in the panel.
    panel->setAttribute(Qt::WA_ShowWithoutActivating, true);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The chooser is the desktop toolkit's own, without its OK and Cancel: what is picked is
    // taken as it is picked. Held in a scroll area, the panel takes the narrow and short frames
    // the window arrangements give it without cutting the chooser off.
    auto* scroller = new QScrollArea(panel);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    m_chooser = new QColorDialog;
    m_chooser->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    m_chooser->setWindowFlags(Qt::Widget);
    m_chooser->setObjectName(QStringLiteral("sharedColourChooser"));
    scroller->setWidget(m_chooser);
    layout->addWidget(scroller);
    // The chooser's two halves stand side by side; in a column narrower than that (the
    // inspector's) they stand one above the other, the basic swatches on top: the panel's
    // height there is a part of the screen's, and the swatches are what is picked most. A
    // chooser laid out for a small screen (its field alone, in one column) is left as it is.
    m_halves = nullptr;
    if (QLayout* whole = m_chooser->layout(); whole != nullptr && whole->count() > 0)
        m_halves = qobject_cast<QBoxLayout*>(whole->itemAt(0)->layout());
    if (m_halves != nullptr && m_halves->direction() != QBoxLayout::LeftToRight)
        m_halves = nullptr;
    const QSize chooserSize = m_chooser->sizeHint();
    m_sideBySideWidth = chooserSize.width();
    panel->resize(chooserSize.width() + scroller->verticalScrollBar()->sizeHint().width(), chooserSize.height());
    connect(m_chooser, &QColorDialog::currentColorChanged, this, &PWColourPanel::colourChanged);
    // Nothing the chooser does as a dialog may leave the panel empty.
    connect(m_chooser, &QDialog::finished, m_chooser, &QWidget::show);
    // The user lets go of what they pick (a click, a drag, Return in a field) anywhere in the
    // panel; it also tells when the panel is hidden, by its close button too.
    panel->installEventFilter(this);
    for (QWidget* part : panel->findChildren<QWidget*>())
        part->installEventFilter(this);
    m_window = panel;
    return *panel;
}

QColorDialog& PWColourPanel::chooser()
{
    window();
    return *m_chooser;
}

bool PWColourPanel::isVisible() const { return m_window && m_window->isVisible(); }

bool PWColourPanel::isBlocked() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != m_window;
}

void PWColourPanel::orderFront()
{
    QWidget& panel = window();
    // Stacked with the window worked in, the panel stays in front of it.
    if (QWindow* active = QGuiApplication::focusWindow(); active != nullptr && active->type() == Qt::Window) {
        panel.winId();
        if (panel.windowHandle() != nullptr && panel.windowHandle() != active)
            panel.windowHandle()->setTransientParent(active);
    }
    const bool wasVisible = panel.isVisible();
    m_shown = true;
    panel.show();
    panel.raise();
    if (!wasVisible)
        emit visibilityChanged(true);
}

void PWColourPanel::orderOut()
{
    if (isVisible())
        m_window->hide();
}

void PWColourPanel::toggleVisible()
{
    if (isVisible())
        orderOut();
    else
        orderFront();
}

void PWColourPanel::fitHalves(int width)
{
    if (m_halves == nullptr)
        return;
    const QBoxLayout::Direction wanted = width < m_sideBySideWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_halves->direction() != wanted)
        m_halves->setDirection(wanted);
}

PWColourWell* PWColourPanel::activeWell() const { return m_well.data(); }

void PWColourPanel::activate(PWColourWell& well)
{
    if (m_well != &well)
        settle();
    setActiveWell(&well);
    m_loading = true;
    chooser().setCurrentColor(well.colour());
    m_loading = false;
    orderFront();
}

void PWColourPanel::deactivate(PWColourWell& well)
{
    if (m_well != &well)
        return;
    settle();
    setActiveWell(nullptr);
}

void PWColourPanel::forget(PWColourWell& well)
{
    if (m_well != &well)
        return;
    m_settle->stop();
    m_pending = QColor();
    m_well = nullptr;
}

void PWColourPanel::setActiveWell(PWColourWell* well)
{
    if (m_well == well)
        return;
    if (m_well)
        m_well->setActiveInPanel(false);
    m_well = well;
    if (m_well)
        m_well->setActiveInPanel(true);
}

void PWColourPanel::colourChanged(const QColor& colour)
{
    // A well switched off for want of a selection takes nothing; it stays the panel's, and the
    // next selection's graphics take what is picked then.
    if (m_loading || !m_well || !m_well->isEnabled() || !colour.isValid())
        return;
    // The well shows each colour at once; it is told as chosen once the user settles on one.
    m_pending = colour;
    m_well->setColour(colour);
    m_settle->start();
}

void PWColourPanel::settle()
{
    m_settle->stop();
    const QColor chosen = m_pending;
    m_pending = QColor();
    if (chosen.isValid() && m_well)
        m_well->chooseColour(chosen);
}

void PWColourPanel::hidden()
{
    settle();
    setActiveWell(nullptr);
    emit visibilityChanged(false);
}

bool PWColourPanel::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease && m_pending.isValid()) {
        // Taken once the release has done its own work: a swatch sets its colour on release.
        QTimer::singleShot(0, this, &PWColourPanel::settle);
    } else if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_pending.isValid())
            QTimer::singleShot(0, this, &PWColourPanel::settle);
        // The chooser would close itself inside the panel; Escape puts the panel away instead.
        if (key == Qt::Key_Escape && watched == m_chooser) {
            orderOut();
            return true;
        }
    } else if (type == QEvent::Resize && watched == m_window) {
        fitHalves(static_cast<QResizeEvent*>(event)->size().width());
    } else if (type == QEvent::Hide && watched == m_window && !m_window->isVisible()) {
        hidden();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Q7_NS
