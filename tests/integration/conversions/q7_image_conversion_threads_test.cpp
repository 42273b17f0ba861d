// A picture's conversion runs on a thread that nobody who lets go of the picture waits for:
// dropping a conversion or starting it again returns while its old run is still held inside
// its converter, the run finds its state whole when it comes out, and every run still going is
// ended before the program is.

#include "integration/images/q7_image_conversion.h"
#include "integration/images/q7_pdf_image.h"
#include "integration/conversion_scopes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Q7_NS;

namespace {

/// Only a guard against a test that would otherwise hang on the fault it looks for.
constexpr auto kHang = std::chrono::seconds(60);

const std::string kEPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n0 0 72 36 rectfill\n";

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

/// A converter whose first runs are held inside it until the test lets them go, whatever the
/// cancelled flag says; later runs make their picture at once. It notes what each run saw and
/// made, and when each run's thread has ended.
class HeldConverter {
public:
    explicit HeldConverter(int held) : m_held(held) {}
    HeldConverter(const HeldConverter&) = delete;
    HeldConverter& operator=(const HeldConverter&) = delete;
    /// Never leaves a run held: the test's threads must all end.
    ~HeldConverter() { letGo(); }

    ImageConverter converter()
    {
        return [this](ImageConversion::Kind, const std::vector<uint8_t>&, const std::atomic<bool>& cancelled) {
            thread_local ThreadEnd end(*this);
            int call = 0;
            {
                std::unique_lock lock(m_mutex);
                call = m_entered++;
                m_changed.notify_all();
                if (call < m_held)
                    m_changed.wait(lock, [this] { return m_letGo; });
            }
            // Read after the wait: by then the conversion that gave the flag may be gone.
            const bool sawCancel = cancelled.load();
            ConvertedPicture made;
            made.picture = std::make_unique<PDFImage>();
            const std::lock_guard lock(m_mutex);
            m_sawCancel.push_back(sawCancel);
            m_made.resize(std::max<std::size_t>(m_made.size(), call + 1));
            m_made[call] = made.picture.get();
            m_changed.notify_all();
            return made;
        };
    }

    void letGo()
    {
        const std::lock_guard lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }
    /// Waits until so many runs are inside the converter; false when none came.
    bool waitEntered(int runs) { return waitFor([this, runs] { return m_entered >= runs; }); }
    /// Waits until so many runs' threads have ended.
    bool waitThreadsEnded(int threads) { return waitFor([this, threads] { return m_threadsEnded >= threads; }); }
    /// Whether each run, in the order they came out, saw its cancelled flag set.
    std::vector<bool> sawCancel()
    {
        const std::lock_guard lock(m_mutex);
        return m_sawCancel;
    }
    /// The picture the run that came in n-th made; null before it came out.
    const PDFImage* made(std::size_t n)
    {
        const std::lock_guard lock(m_mutex);
        return n < m_made.size() ? m_made[n] : nullptr;
    }

private:
    /// Noted as a run's thread ends, after everything the run did.
    class ThreadEnd {
    public:
        explicit ThreadEnd(HeldConverter& converter) : m_converter(converter) {}
        ~ThreadEnd()
        {
            const std::lock_guard lock(m_converter.m_mutex);
            ++m_converter.m_threadsEnded;
            m_converter.m_changed.notify_all();
        }
        ThreadEnd(const ThreadEnd&) = delete;
        ThreadEnd& operator=(const ThreadEnd&) = delete;

    private:
        HeldConverter& m_converter;
    };

    bool waitFor(const std::function<bool()>& condition)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kHang, condition);
    }

    const int m_held;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    int m_threadsEnded = 0;
    bool m_letGo = false;
    std::vector<bool> m_sawCancel;
    std::vector<const PDFImage*> m_made;
};

using pw_test::CountingListener;
using pw_test::ScopedAsynchronousConversions;

/// Runs the step on a thread of its own and tells whether it returned while the held runs
/// were still held; then lets them go, so that a step that waits for them ends too.
bool returnsWhileHeld(HeldConverter& held, const std::function<void()>& step)
{
    std::future<void> done = std::async(std::launch::async, step);
    const bool returned = done.wait_for(kHang) == std::future_status::ready;
    held.letGo();
    done.get();
    return returned;
}

TEST(ConversionThreads, DroppingAConversionNeverWaitsForItsRun)
{
    struct Case {
        const char* what;
        std::function<void(ConvertingImage&)> before;
    };
    const std::vector<Case> cases = {
        {"the last picture showing it deleted", [](ConvertingImage&) {}},
        {"cancelled, then deleted", [](ConvertingImage& image) { image.conversion()->cancel(); }},
        {"a copy deleted first", [](ConvertingImage& image) { image.clone().reset(); }},
    };
    const ScopedAsynchronousConversions asynchronous;
    for (const Case& c : cases) {
        HeldConverter held(1);
        const ImageConverterSeam::Scoped seam(held.converter());
        std::unique_ptr<RenderImage_IF> image = makeVectorImage(ImageConversion::Kind::EPS, bytesOf(kEPS));
        auto* converting = dynamic_cast<ConvertingImage*>(image.get());
        ASSERT_NE(converting, nullptr) << c.what;
        ASSERT_TRUE(held.waitEntered(1)) << c.what << ": the run never started";
        c.before(*converting);
        EXPECT_TRUE(returnsWhileHeld(held, [&image] { image.reset(); }))
            << c.what << ": the drop waited for the run held in its converter";
        ASSERT_TRUE(held.waitThreadsEnded(1)) << c.what << ": the run's thread never ended";
        // The flag outlived its conversion, and told the run it had been given up.
        EXPECT_EQ(held.sawCancel(), std::vector<bool>{true}) << c.what;
    }
}

TEST(ConversionThreads, ARestartStartsAFreshRunWithoutWaitingForTheCancelledOne)
{
    const ScopedAsynchronousConversions asynchronous;
    const CountingListener listener;
    HeldConverter held(1);
    const ImageConverterSeam::Scoped seam(held.converter());
    const std::shared_ptr<ImageConversion> conversion =
        ImageConversion::start(ImageConversion::Kind::PDF, bytesOf("%PDF-1.4"));
    ASSERT_TRUE(held.waitEntered(1));
    conversion->cancel();
    ASSERT_EQ(conversion->state(), ImageConversion::State::Cancelled);
    EXPECT_EQ(listener.ended, 1);

    const PDFImage* picture = nullptr;
    EXPECT_TRUE(returnsWhileHeld(held, [&] {
        conversion->restart();
        EXPECT_EQ(listener.started, 2);
        // The fresh run finishes while the cancelled one is still held.
        conversion->wait();
        picture = conversion->result();
    })) << "the restart, or its fresh run, waited for the cancelled run";
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(conversion->state(), ImageConversion::State::Finished);
    EXPECT_EQ(picture, held.made(1)) << "the picture of the fresh run";

    // The cancelled run, let go, leaves the fresh run's outcome as it was.
    ASSERT_TRUE(held.waitThreadsEnded(2));
    EXPECT_EQ(held.sawCancel(), (std::vector<bool>{false, true}));
    EXPECT_EQ(conversion->state(), ImageConversion::State::Finished);
    EXPECT_EQ(conversion->result(), picture);
    EXPECT_EQ(conversion->failureReason(), "");
}

/// Set as the thread of the run left going at exit ends.
std::atomic<bool> gRunThreadEnded{false};
std::atomic<bool> gRunSawCancel{false};

/// Leaves a conversion running as the program ends, and checks after everything else that
/// exit runs that its run was cancelled and its thread ended.
void exitWhileAConversionRuns()
{
    // Registered before the conversions' workers exist, so run after they are ended.
    std::atexit([] {
        if (!gRunThreadEnded || !gRunSawCancel) {
            std::fputs("a conversion's thread was still running after exit\n", stderr);
            std::_Exit(3);
        }
        std::fputs("every conversion thread ended with the program\n", stderr);
    });
    std::promise<void> entered;
    ImageConverterSeam::install([&entered](ImageConversion::Kind, const std::vector<uint8_t>&,
                                           const std::atomic<bool>& cancelled) {
        struct ThreadEnd {
            ~ThreadEnd() { gRunThreadEnded = true; }
        };
        thread_local ThreadEnd end;
        entered.set_value();
        // Only the end of the program stops this run; it polls the flag as Ghostscript's wait does.
        const auto limit = std::chrono::steady_clock::now() + kHang;
        while (!cancelled && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gRunSawCancel = cancelled.load();
        return ConvertedPicture{nullptr, "cancelled"};
    });
    // Held where nothing lets go of it before exit.
    static auto* const running =
        new std::shared_ptr<ImageConversion>(ImageConversion::start(ImageConversion::Kind::PDF, bytesOf("%PDF-1.4")));
    entered.get_future().wait();
    std::exit((*running)->state() == ImageConversion::State::Running ? 0 : 4);
}

TEST(ConversionThreads, TheProgramEndsEveryRunStillGoingBeforeItEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileAConversionRuns(), testing::ExitedWithCode(0), "every conversion thread ended with the program");
}

} // namespace
