// Long content streams let go of on a thread with a release queue: their items are freed in
// slices, oldest first, none before its slice, all by the queue's end; elsewhere at once.

#include "core_engine/document/q7_content_release_queue.h"

#include "core_engine/document/q7_content_stream_items.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace Q7_NS::test {
namespace {

/// A letter that notes its number when it is freed.
class NotedItem final : public ContentStreamItem_IF {
public:
    NotedItem(int32_t number, std::vector<int32_t>& freed)
        : ContentStreamItem_IF(0x10000 + number, 0, 0, std::make_unique<Note>(number, freed))
    {
    }

private:
    // An item adds no members: the note lives in its extras, which are freed with it.
    struct Note final : ContentItemExtras {
        Note(int32_t number, std::vector<int32_t>& freed) : number(number), freed(&freed) {}
        ~Note() override { freed->push_back(number); }
        std::unique_ptr<ContentItemExtras> clone() const override { return nullptr; }
        std::unique_ptr<ContentStreamItem_IF> cloneItem(const ContentStreamItem_IF&) const override { return nullptr; }
        std::string className() const override { return "NotedItem"; }

        int32_t number;
        std::vector<int32_t>* freed;
    };
};

std::unique_ptr<ContentStream> streamOf(int32_t first, std::size_t count, std::vector<int32_t>& freed)
{
    auto stream = std::make_unique<ContentStream>();
    for (std::size_t i = 0; i < count; ++i)
        stream->appendItem(std::make_unique<NotedItem>(first + static_cast<int32_t>(i), freed));
    return stream;
}

std::vector<int32_t> numbers(int32_t first, std::size_t count)
{
    std::vector<int32_t> expected(count);
    std::iota(expected.begin(), expected.end(), first);
    return expected;
}

constexpr std::size_t kLong = ContentReleaseQueue::kDeferredItems + 100;

TEST(ContentReleaseQueue, WithoutAQueueALongStreamIsFreedAtOnce)
{
    ASSERT_EQ(ContentReleaseQueue::installed(), nullptr);
    std::vector<int32_t> freed;
    streamOf(0, kLong, freed).reset();
    EXPECT_EQ(freed.size(), kLong);
}

TEST(ContentReleaseQueue, LongStreamsAreFreedInSlicesOldestFirstAndWhatIsLeftAtTheQueuesEnd)
{
    std::vector<int32_t> freed;
    int told = 0;
    {
        ContentReleaseQueue queue([&told] { ++told; });
        ASSERT_EQ(ContentReleaseQueue::installed(), &queue);

        streamOf(0, kLong, freed).reset();
        EXPECT_TRUE(freed.empty()) << "nothing freed before its slice";
        EXPECT_EQ(queue.pending(), kLong);
        EXPECT_EQ(told, 1) << "the owner hears of the first items, to schedule its slices";

        // A short stream is not worth a slice; a second long one waits behind the first.
        streamOf(1000000, 10, freed).reset();
        EXPECT_EQ(freed, numbers(1000000, 10));
        freed.clear();
        streamOf(2000000, kLong, freed).reset();
        EXPECT_TRUE(freed.empty());
        EXPECT_EQ(queue.pending(), 2 * kLong);
        EXPECT_EQ(told, 1) << "no second word while items wait";

        EXPECT_EQ(queue.releaseSome(1000), 2 * kLong - 1000);
        EXPECT_EQ(freed, numbers(0, 1000)) << "the first items handed over go first, in order";
        // A slice across the end of the first stream goes on into the second.
        freed.clear();
        EXPECT_EQ(queue.releaseSome(kLong), kLong - 1000);
        std::vector<int32_t> expected = numbers(1000, kLong - 1000);
        const std::vector<int32_t> second = numbers(2000000, 1000);
        expected.insert(expected.end(), second.begin(), second.end());
        EXPECT_EQ(freed, expected);

        // Emptied, the queue tells its owner again when more comes.
        freed.clear();
        queue.releaseAll();
        EXPECT_EQ(freed, numbers(2000000 + 1000, kLong - 1000));
        EXPECT_EQ(queue.pending(), 0u);
        streamOf(3000000, kLong, freed).reset();
        EXPECT_EQ(told, 2);
        freed.clear();
    }
    EXPECT_EQ(freed, numbers(3000000, kLong)) << "a queue going away frees what it holds";
    EXPECT_EQ(ContentReleaseQueue::installed(), nullptr);
}

TEST(ContentReleaseQueue, AQueueMadeOverAnotherGivesItsPlaceBackAndServesOnlyItsThread)
{
    std::vector<int32_t> freed;
    ContentReleaseQueue outer;
    {
        ContentReleaseQueue inner;
        EXPECT_EQ(ContentReleaseQueue::installed(), &inner);
        streamOf(0, kLong, freed).reset();
        EXPECT_EQ(inner.pending(), kLong);
        EXPECT_EQ(outer.pending(), 0u);
    }
    EXPECT_EQ(freed.size(), kLong);
    EXPECT_EQ(ContentReleaseQueue::installed(), &outer);
    // Another thread's items come from that thread's pools: it frees them itself, at once.
    freed.clear();
    std::thread worker([&freed] { streamOf(0, kLong, freed).reset(); });
    worker.join();
    EXPECT_EQ(freed.size(), kLong);
    EXPECT_EQ(outer.pending(), 0u);
    EXPECT_EQ(outer.releaseFor(std::chrono::microseconds(0)), 0u) << "an empty queue's slice frees nothing";
}

} // namespace
} // namespace Q7_NS::test
