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
    case 3:
        return CustomCursor::customCrossHair();
    case 5:
    case 21:
    case 22:
    case 23:
    case 24:
        return QCursor(Qt::OpenHandCursor);
    case 6:
        return QCursor(Qt::PointingHandCursor);
    case 7:
        return QCursor(Qt::CrossCursor);
    case kClosedHandCursorId:
        return QCursor(Qt::ClosedHandCursor);
    case 10:
        return CustomCursor::customIbeam();
    case 11:
        return CustomCursor::customIbeamPlus();
    case 12:
        return CustomCursor::customIbeamPath();
    case 13:
        return CustomCursor::customIbeamPathPlus();
    case 20:
        return CustomCursor::customResizeCross();
    case 30:
        return CustomCursor::customZoomIn();
    case 31:
        return CustomCursor::customZoomOut();
    case 40:
        return CustomCursor::customBoundedFlowIn();
    case 41:
        return CustomCursor::customBoundedFlowOut();
    case 42:
        return CustomCursor::customPathFlowIn();
    case 43:
        return CustomCursor::customPathFlowOut();
    case 50:
        return CustomCursor::customNoEntry();
    // What is dragged away disappears: the desktop's "not here" cursor says so.
    case 51:
        return QCursor(Qt::ForbiddenCursor);
    case 52:
        return QCursor(Qt::DragCopyCursor);
    case 60:
        return CustomCursor::customArrowHead();
    case 61:
        return CustomCursor::customArrowHeadInverse();
    case 62:
        return CustomCursor::customResizeArrowNoEntry();
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

void PlatformMouseManagerImpl::setCursor(uint16_t cursorId)
{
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
    m_Current = cursor;
    if (m_Target)
        m_Target->setCursor(cursor);
}

} // namespace Q7_NS
