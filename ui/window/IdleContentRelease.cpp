/*
 * Frees queued stream items in short slices on a zero-interval timer: the queue's callback starts
 * the timer, each tick runs one slice, and a slice that releases nothing stops it.
 */
#include "ui/window/IdleContentRelease.h"

#include <QCoreApplication>
#include <QPointer>

namespace Q7_NS {

IdleContentRelease* IdleContentRelease::instance()
{
    // Turns null when the application object deletes its child, so a later call cannot return a
    // dangling pointer.
    static QPointer<IdleContentRelease> made;
    if (made.isNull() && QCoreApplication::instance() != nullptr)
        made = new IdleContentRelease(QCoreApplication::instance());
    return made.data();
}

IdleContentRelease::IdleContentRelease(QObject* parent)
    : QObject(parent), m_queue([this] {
          if (!m_timer.isActive())
              m_timer.start();
      })
{
    // A zero interval runs once the events waiting have been handled: keys and paints first.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!runSlice())
            m_timer.stop();
    });
}

IdleContentRelease::~IdleContentRelease()
{
    m_timer.stop();
}

bool IdleContentRelease::runSlice()
{
    if (m_queue.pending() == 0)
        return false;
    return m_queue.releaseFor(kSliceBudget) > 0;
}

} // namespace Q7_NS
