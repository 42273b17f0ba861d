#include "ui/widgets/QCPopover.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace Q7_NS {

namespace {
// The gap between the popover and what it points at.
constexpr int kGap = 4;
} // namespace

QCPopover::QCPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
}

QCPopover::~QCPopover() = default;

void QCPopover::setContentWidget(QWidget* content)
{
    delete m_Content;
    m_Content = content;
    if (content)
        layout()->addWidget(content);
}

void QCPopover::showRelativeToRect(const QRect& rect, QWidget* view, PopoverEdge edge)
{
    adjustSize();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    const QRect target = view ? QRect(view->mapToGlobal(rect.topLeft()), rect.size())
                              : QRect(QCursor::pos(), QSize(1, 1));
    QPoint origin;
    switch (edge) {
    case PopoverEdge::Left:
        origin = QPoint(target.left() - kGap - size.width(), target.center().y() - size.height() / 2);
        break;
    case PopoverEdge::Right:
        origin = QPoint(target.right() + kGap, target.center().y() - size.height() / 2);
        break;
    case PopoverEdge::Top:
        origin = QPoint(target.center().x() - size.width() / 2, target.top() - kGap - size.height());
        break;
    case PopoverEdge::Bottom:
        origin = QPoint(target.center().x() - size.width() / 2, target.bottom() + kGap);
        break;
    }
    if (const QScreen* screen = QGuiApplication::screenAt(target.center())) {
        const QRect area = screen->availableGeometry();
        origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - size.width())));
        origin.setY(std::clamp(origin.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    setGeometry(QRect(origin, size));
    show();
}

void QCPopover::closeEvent(QCloseEvent* event)
{
    QFrame::closeEvent(event);
    if (event->isAccepted() && m_OnClose) {
        // Taken out first, so that a callback which closes the popover again runs only once.
        const std::function<void()> onClose = std::move(m_OnClose);
        m_OnClose = nullptr;
        onClose();
    }
}

} // namespace Q7_NS
