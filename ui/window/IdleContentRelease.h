#pragma once

#include "core_engine/document/q7_content_release_queue.h"

#include <QObject>
#include <QTimer>

#include <chrono>

namespace Q7_NS {

/// The window thread's release queue: the items of long content streams let go of (an undone
/// long paste dropped from the history, a long story's document closed) are freed a few
/// milliseconds at a time in the program's idle turns, so that the window keeps answering.
/// It lives as long as the application object; what is left then is freed at once.
class IdleContentRelease : public QObject {
public:
    /// Short enough that a key pressed meanwhile waits no longer than a frame.
    static constexpr std::chrono::milliseconds kSliceBudget{4};

    /// The window thread's queue, made (and installed) on first use; null without an
    /// application object.
    static IdleContentRelease* instance();
    ~IdleContentRelease() override;

    ContentReleaseQueue& queue() { return m_queue; }
    /// Frees one slice now; false when nothing is left to free.
    bool runSlice();
    bool isScheduled() const { return m_timer.isActive(); }

private:
    explicit IdleContentRelease(QObject* parent);

    QTimer m_timer;
    ContentReleaseQueue m_queue;
};

} // namespace Q7_NS
