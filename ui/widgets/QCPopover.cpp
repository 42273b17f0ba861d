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

/// The edge asked for when the popover fits on the screen there; else the opposite edge, else
/// the edges across (below first, or right first), whichever fits first, so that the popover
/// stands beside what it points at rather than being pushed back over it; else the edge asked
/// for, kept on the screen as best it can be.
PopoverEdge edgeWithRoom(const QRect& target, const QSize& size, PopoverEdge edge, const QRect& area)
{
    const auto fits = [&](PopoverEdge side) {
        switch (side) {
        case PopoverEdge::Left:
            return target.left() - kGap - size.width() >= area.left();
        case PopoverEdge::Right:
            return target.right() + kGap + size.width() <= area.right();
        case PopoverEdge::Top:
            return target.top() - kGap - size.height() >= area.top();
        case PopoverEdge::Bottom:
            return target.bottom() + kGap + size.height() <= area.bottom();
        }
        return true;
    };
    const bool across = edge == PopoverEdge::Left || edge == PopoverEdge::Right;
    const PopoverEdge opposite = edge == PopoverEdge::Left    ? PopoverEdge::Right
                                 : edge == PopoverEdge::Right ? PopoverEdge::Left
                                 : edge == PopoverEdge::Top   ? PopoverEdge::Bottom
                                                              : PopoverEdge::Top;
    const PopoverEdge candidates[] = {edge, opposite, across ? PopoverEdge::Bottom : PopoverEdge::Right,
                                      across ? PopoverEdge::Top : PopoverEdge::Left};
    for (const PopoverEdge side : candidates) {
        if (fits(side))
            return side;
    }
    return edge;
}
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
    const QScreen* screen = QGuiApplication::screenAt(target.center());
    if (screen != nullptr)
        edge = edgeWithRoom(target, size, edge, screen->availableGeometry());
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
    if (screen != nullptr) {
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
