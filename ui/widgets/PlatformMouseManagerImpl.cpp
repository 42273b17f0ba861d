/*
 * Turns numeric cursor requests into Qt cursors and shows them on a target widget. A request is
 * mapped to its cursor at once, then applied directly if it is the closed hand, or else handed to
 * a short single-shot timer. Both ways end in makeCurrent, which records the cursor and passes it
 * to the target if there is one. The target is read only at that point, so a delayed cursor goes
 * to the widget that is the target when the timer fires.
 */
#include "ui/widgets/PlatformMouseManagerImpl.h"

#include "ui/widgets/CustomCursor.h"

#include <QTimer>

namespace Q7_NS {

PlatformMouseManagerImpl::PlatformMouseManagerImpl(QObject* parent)
    : QObject(parent)
{
}

PlatformMouseManagerImpl::~PlatformMouseManagerImpl() = default;

QCursor PlatformMouseManagerImpl::cursorForId(uint16_t cursorId)
{
    switch (cursorId) {
    case MCID_CROSSHAIR:
        return CustomCursor::customCrossHair();
    // The drag directions have no cursors of their own here: all four share the open hand.
    case MCID_HAND:
    case MCID_LEFT_DIAG_DRAG:
    case MCID_RIGHT_DIAG_DRAG:
    case MCID_HORIZ_DRAG:
    case MCID_VERT_DRAG:
        return QCursor(Qt::OpenHandCursor);
    case MCID_POINTING_HAND:
        return QCursor(Qt::PointingHandCursor);
    case MCID_CROSS_HAND:
        return QCursor(Qt::CrossCursor);
    case MCID_CLOSED_HAND:
        return QCursor(Qt::ClosedHandCursor);
    case MCID_TEXT_CURSOR:
        return CustomCursor::customIbeam();
    case MCID_TEXT_CURSOR_PLUS:
        return CustomCursor::customIbeamPlus();
    case MCID_TEXT_CURSOR_PATH:
        return CustomCursor::customIbeamPath();
    case MCID_TEXT_CURSOR_PATH_PLUS:
        return CustomCursor::customIbeamPathPlus();
    case MCID_GRAPHIC_DRAG:
        return CustomCursor::customResizeCross();
    case MCID_ZOOMIN:
        return CustomCursor::customZoomIn();
    case MCID_ZOOMOUT:
        return CustomCursor::customZoomOut();
    case MCID_BOUNDED_FLOW_IN_CURSOR:
        return CustomCursor::customBoundedFlowIn();
    case MCID_BOUNDED_FLOW_OUT_CURSOR:
        return CustomCursor::customBoundedFlowOut();
    case MCID_PATH_FLOW_IN_CURSOR:
        return CustomCursor::customPathFlowIn();
    case MCID_PATH_FLOW_OUT_CURSOR:
        return CustomCursor::customPathFlowOut();
    case MCID_NO_ENTRY_CURSOR:
        return CustomCursor::customNoEntry();
    // What is dragged away disappears: the desktop's "not here" cursor says so.
    case MCID_DISAPPEARING_CURSOR:
        return QCursor(Qt::ForbiddenCursor);
    case MCID_DRAG_COPY_CURSOR:
        return QCursor(Qt::DragCopyCursor);
    case MCID_ARROW_HEAD:
        return CustomCursor::customArrowHead();
    case MCID_ARROW_HEAD_INVERSE:
        return CustomCursor::customArrowHeadInverse();
    case MCID_RESIZE_ARROW_NO_ENTRY:
        return CustomCursor::customResizeArrowNoEntry();
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

void PlatformMouseManagerImpl::setCursor(uint16_t cursorId)
{
    // The timer's lambda holds this cursor by value. The manager is the timer's context object, so
    // a request still waiting when the manager is destroyed is dropped.
    const QCursor cursor = cursorForId(cursorId);
    if (cursorId == kClosedHandCursorId) {
        makeCurrent(cursor);
        return;
    }
    // Qt runs timers of equal delay in the order they were started, so requests keep their order.
    QTimer::singleShot(kDeferMilliseconds, this, [this, cursor] { makeCurrent(cursor); });
}

void PlatformMouseManagerImpl::makeCurrent(const QCursor& cursor)
{
    // Recorded even without a target, for currentCursor. The target is a QPointer and turns null
    // when its widget is deleted, so a late timer finds null and not a dangling pointer.
    m_Current = cursor;
    if (m_Target)
        m_Target->setCursor(cursor);
}

} // namespace Q7_NS
