#include "ui/shell/EventLoopProbe.h"

#include "support/qt_test_application.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace Q7_NS;

namespace {

constexpr std::int64_t kMs = 1'000'000;

using Moment = EventLoopProbe::Moment;

/// One step of a thread's timeline, in milliseconds: the loop's wait beginning or ending, or a
/// tick, each with the thread's processor wait so far.
struct Step {
    enum Kind { Wait, Wake, Tick } kind;
    std::int64_t wall;
    std::int64_t queued;
};

struct LedgerCase {
    const char* what;
    std::vector<Step> steps;
    // The own milliseconds of each tick's pause, in order.
    std::vector<std::int64_t> own;
};

struct Written {
    int length;
    double end;
    int own;
};

/// The pauses the probe wrote: "<ms> <end> <own ms>" each.
std::vector<Written> written(const QString& path)
{
    QFile file(path);
    std::vector<Written> pauses;
    if (!file.open(QIODevice::ReadOnly))
        return pauses;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3)
            pauses.push_back({fields[0].toInt(), fields[1].toDouble(), fields[2].toInt()});
        else if (!line.isEmpty())
            ADD_FAILURE() << "a line not of three fields: " << line.constData();
    }
    return pauses;
}

/// Runs the event loop for `ms` milliseconds, doing `work` on it first.
void runLoop(int ms, const std::function<void()>& work = {})
{
    QEventLoop loop;
    if (work)
        QTimer::singleShot(0, &loop, work);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(EventLoopProbe, APauseOwnPartLeavesOutTheLoopsWaitAndTheWaitForAProcessor)
{
    const std::vector<LedgerCase> cases = {
        // Nothing to do but a millisecond's work either side: the loop's wait for a 10 ms timer that ended 110 ms late.
        {"woken late from the loop's wait", {{Step::Wait, 1, 0}, {Step::Wake, 120, 0}, {Step::Tick, 121, 0}}, {2}},
        // Woken in time, then ready to run but without a processor for 140 ms.
        {"ready, waiting for a processor", {{Step::Wait, 1, 0}, {Step::Wake, 150, 140}, {Step::Tick, 151, 140}}, {2}},
        // Working (or waiting on a child, a file, the display server) outside the loop's wait.
        {"busy outside the wait", {{Step::Wait, 0, 0}, {Step::Wake, 5, 0}, {Step::Tick, 150, 0}}, {145}},
        // The same work stretched by 100 ms of waiting for a processor while busy.
        {"busy and preempted", {{Step::Wait, 0, 0}, {Step::Wake, 5, 0}, {Step::Tick, 150, 100}}, {45}},
        // A processor wait in the loop's wait is not taken out of the busy time again.
        {"queued in the wait, then busy",
         {{Step::Wait, 0, 0}, {Step::Wake, 50, 40}, {Step::Tick, 200, 40}},
         {150}},
        // Each pause counts its own waits: the second starts from the first's tick.
        {"two pauses",
         {{Step::Wait, 0, 0}, {Step::Wake, 100, 90}, {Step::Tick, 101, 90}, {Step::Wait, 101, 90},
          {Step::Wake, 102, 90}, {Step::Tick, 202, 90}},
         {1, 100}},
        // A tick inside a wait counts the wait up to the tick, and the rest to the next pause.
        {"a wait across a tick",
         {{Step::Tick, 40, 0}, {Step::Wait, 50, 0}, {Step::Tick, 80, 0}, {Step::Wake, 90, 0}, {Step::Tick, 100, 0}},
         {40, 10, 10}},
    };
    for (const LedgerCase& c : cases) {
        SCOPED_TRACE(c.what);
        EventLoopProbe::Ledger ledger(Moment{0, 0});
        std::vector<std::int64_t> own;
        for (const Step& step : c.steps) {
            const Moment at{step.wall * kMs, step.queued * kMs};
            if (step.kind == Step::Wait)
                ledger.waitBegan(at);
            else if (step.kind == Step::Wake)
                ledger.waitEnded(at);
            else
                own.push_back(ledger.tick(at).own / kMs);
        }
        EXPECT_EQ(own, c.own);
    }
}

TEST(EventLoopProbe, TellsTheThreadsOwnStallFromAnIdleLoop)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString path = folder.filePath("probe.txt");
    std::size_t idlePauses = 0;
    {
        EventLoopProbe probe(path);
        ASSERT_TRUE(probe.seesEventLoopWaits());
        // Idle: whatever pauses a busy machine makes here are not the thread's.
        runLoop(400);
        const std::vector<Written> idle = written(path);
        for (const Written& pause : idle)
            EXPECT_LT(pause.own, 30) << "an idle loop paused " << pause.length << " ms, " << pause.own << " its own";
        idlePauses = idle.size();
        // Blocked outside the loop's wait, as on a child or a file: the whole stall is its own.
        runLoop(300, [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); });
    }
    const std::vector<Written> pauses = written(path);
    ASSERT_GT(pauses.size(), idlePauses);
    int longest = 0;
    for (const Written& pause : std::vector<Written>(pauses.begin() + std::ptrdiff_t(idlePauses), pauses.end())) {
        EXPECT_LE(pause.own, pause.length);
        longest = std::max(longest, pause.own);
    }
    EXPECT_GE(longest, 145);
}
