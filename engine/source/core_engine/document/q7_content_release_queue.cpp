#include "core_engine/document/q7_content_release_queue.h"

#include <algorithm>
#include <utility>

namespace Q7_NS {

namespace {

ContentReleaseQueue*& installedQueue()
{
    thread_local ContentReleaseQueue* queue = nullptr;
    return queue;
}

/// Items freed between two looks at the clock: a few hundred microseconds' worth.
constexpr std::size_t kItemsPerGroup = 16 * 1024;

} // namespace

ContentReleaseQueue::ContentReleaseQueue(std::function<void()> onPending)
    : m_onPending(std::move(onPending)), m_previous(installedQueue())
{
    installedQueue() = this;
}

ContentReleaseQueue::~ContentReleaseQueue()
{
    // Given back first: the streams freed here must not come back to this queue.
    if (installedQueue() == this)
        installedQueue() = m_previous;
    releaseAll();
}

ContentReleaseQueue* ContentReleaseQueue::installed() { return installedQueue(); }

bool ContentReleaseQueue::deferRelease(ContentStream& stream)
{
    if (stream.size() < kDeferredItems)
        return false;
    ContentReleaseQueue* queue = installedQueue();
    if (queue == nullptr)
        return false;
    queue->take(std::move(stream));
    return true;
}

void ContentReleaseQueue::take(ContentStream&& stream)
{
    if (stream.isEmpty())
        return;
    const bool wasEmpty = m_pending == 0;
    m_pending += stream.size();
    m_streams.emplace_back(std::move(stream));
    if (wasEmpty && m_onPending)
        m_onPending();
}

std::size_t ContentReleaseQueue::releaseSome(std::size_t count)
{
    while (count > 0 && !m_streams.empty()) {
        ContentStream& stream = m_streams.front();
        // Moved out whole and cleared, rather than erased, which would gather the items first.
        ContentStream slice;
        const std::size_t n = std::min(count, stream.size());
        stream.takeRange(stream.begin(), 0, n, slice);
        slice.clear();
        m_pending -= n;
        count -= n;
        if (stream.isEmpty())
            m_streams.pop_front();
    }
    return m_pending;
}

std::size_t ContentReleaseQueue::releaseFor(std::chrono::microseconds budget)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + budget;
    do
        releaseSome(kItemsPerGroup);
    while (m_pending > 0 && Clock::now() < end);
    return m_pending;
}

void ContentReleaseQueue::releaseAll()
{
    // Each stream's own clear: nothing walks the items twice.
    while (!m_streams.empty()) {
        m_streams.front().clear();
        m_streams.pop_front();
    }
    m_pending = 0;
}

} // namespace Q7_NS
