#pragma once

#include "core_engine/document/q7_content_stream.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>

namespace Q7_NS {

/// Long content streams let go of a bounded number of items at a time. Freeing the millions of
/// items of an undone long paste dropped from the history (or of a long story whose document
/// closes) holds the thread for as long as making them did; with a queue installed on the
/// thread, a stream of kDeferredItems or more that goes away hands its items here instead, and
/// the thread's owner frees them in slices of its idle time. Items come from pools that are
/// each thread's own, so a queue serves only the thread it was made on; where none is
/// installed (the driver, worker threads) streams free their items at once, as before.
class ContentReleaseQueue {
public:
    /// From this many items on, a stream that goes away is handed to the installed queue.
    static constexpr std::size_t kDeferredItems = 64 * 1024;

    /// Installed on the calling thread until it is destroyed, in front of any queue installed
    /// before it (which it gives the place back to). `onPending` is called whenever items come
    /// to an empty queue: its owner then schedules the slices that free them.
    explicit ContentReleaseQueue(std::function<void()> onPending = {});
    /// Frees at once whatever is left.
    ~ContentReleaseQueue();
    ContentReleaseQueue(const ContentReleaseQueue&) = delete;
    ContentReleaseQueue& operator=(const ContentReleaseQueue&) = delete;

    /// The queue installed on the calling thread, or null.
    static ContentReleaseQueue* installed();
    /// Hands a long stream's items to the calling thread's queue, leaving the stream empty;
    /// false, with the stream untouched, when it is short or no queue is installed.
    static bool deferRelease(ContentStream& stream);

    /// Takes the stream's items over; the stream is left empty.
    void take(ContentStream&& stream);
    /// Frees up to `count` items, those handed over first going first; returns how many remain.
    std::size_t releaseSome(std::size_t count);
    /// Frees items in small groups until `budget` has passed (at least one group); returns how
    /// many remain.
    std::size_t releaseFor(std::chrono::microseconds budget);
    void releaseAll();
    std::size_t pending() const { return m_pending; }

private:
    std::deque<ContentStream> m_streams;
    std::size_t m_pending = 0;
    std::function<void()> m_onPending;
    ContentReleaseQueue* m_previous;
};

} // namespace Q7_NS
