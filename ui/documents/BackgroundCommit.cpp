#include "ui/documents/BackgroundCommit.h"

#include "application/q7_document_saving.h"

#include <utility>

namespace Q7_NS {

BackgroundCommit::BackgroundCommit(std::shared_ptr<DocumentFileSink_IF> sink, QObject& receiver, Ended ended)
    : m_shared(std::make_shared<Shared>()), m_started(Clock::now())
{
    m_shared->receiver = &receiver;
    m_shared->onEnded = std::move(ended);
    // The worker holds what it touches: the sink and the shared state, nothing of its starter's.
    m_worker = std::thread([shared = m_shared, sink = std::move(sink)] {
        bool committed = false;
        try {
            committed = sink->commit();
        } catch (...) {
            committed = false;
        }
        const std::lock_guard lock(shared->mutex);
        shared->ended = true;
        shared->committed = committed;
        shared->changed.notify_all();
        // Posted under the lock: whoever stops listening waits for it, so the receiver is
        // still there. What runs is looked at again on the receiver's thread.
        if (shared->receiver != nullptr)
            QMetaObject::invokeMethod(
                shared->receiver,
                [shared] {
                    // A copy: the call may end the commit object, and the callback with it.
                    const Ended ended = shared->receiver != nullptr ? shared->onEnded : Ended();
                    if (ended)
                        ended();
                },
                Qt::QueuedConnection);
    });
}

BackgroundCommit::~BackgroundCommit()
{
    stopListening();
    if (m_worker.joinable())
        m_worker.join();
}

void BackgroundCommit::stopListening()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->receiver = nullptr;
    m_shared->onEnded = nullptr;
}

bool BackgroundCommit::hasEnded() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->ended;
}

bool BackgroundCommit::committed() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->ended && m_shared->committed;
}

bool BackgroundCommit::waitUntil(Clock::time_point deadline)
{
    std::unique_lock lock(m_shared->mutex);
    if (!m_shared->changed.wait_until(lock, deadline, [this] { return m_shared->ended; }))
        return false;
    m_shared->receiver = nullptr;
    m_shared->onEnded = nullptr;
    lock.unlock();
    if (m_worker.joinable())
        m_worker.join();
    return true;
}

void BackgroundCommit::leave()
{
    stopListening();
    if (m_worker.joinable())
        m_worker.detach();
}

} // namespace Q7_NS
