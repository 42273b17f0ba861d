#include "core_engine/foundation/q7_subject_observer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Q7_NS;

namespace {

class CounterObserver_IF;

/// A notification path for the tests: a counter that announces each bump.
class CounterSubject_IF : public SubjectBase_IF<CounterObserver_IF> {
public:
    virtual void bump(int by) = 0;
};

class CounterObserver_IF : public ObserverBase_IF<CounterSubject_IF> {
public:
    virtual void receiveBump(CounterSubject_IF*, int) {}
};

class Counter : public SubjectBaseImpl<CounterSubject_IF, CounterObserver_IF> {
public:
    void bump(int by) override
    {
        notifyObservers([this, by](CounterObserver_IF& observer) { observer.receiveBump(this, by); });
    }
};

/// Writes "<name><by>" into a shared log and runs an optional action inside the notification.
class Recorder : public ObserverBaseImpl<CounterObserver_IF> {
public:
    Recorder(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(&log) {}
    void receiveBump(CounterSubject_IF*, int by) override
    {
        m_log->push_back(m_name + std::to_string(by));
        if (onBump)
            onBump();
    }
    std::function<void()> onBump;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

using Log = std::vector<std::string>;

} // namespace

TEST(SubjectObserver, NotifiesInAttachmentOrderAndCountsDuplicates)
{
    Log log;
    Counter counter;
    Recorder a("a", log);
    Recorder b("b", log);
    ObserverBaseImpl<CounterObserver_IF> silent; // overrides nothing and still gets every call
    a.subscribe(&counter);
    silent.subscribe(&counter);
    b.subscribe(&counter);
    a.subscribe(&counter);
    EXPECT_EQ(counter.observerCount(), 4u);
    counter.bump(1);
    EXPECT_EQ(log, (Log{"a1", "b1", "a1"}));

    a.unsubscribeAll();
    EXPECT_EQ(counter.observerCount(), 2u);
    EXPECT_EQ(a.subjectCount(), 0u);
    counter.bump(2);
    EXPECT_EQ(log, (Log{"a1", "b1", "a1", "b2"}));

    Recorder never("n", log);
    counter.detach(&never);
    EXPECT_EQ(counter.observerCount(), 2u);
}

TEST(SubjectObserver, DestroyingEitherSideDisconnectsTheOther)
{
    Log log;
    Counter first;
    Counter second;
    {
        Recorder dying("d", log);
        dying.subscribe(&first);
        dying.subscribe(&second);
    }
    EXPECT_EQ(first.observerCount(), 0u);
    EXPECT_EQ(second.observerCount(), 0u);
    first.bump(1);
    EXPECT_TRUE(log.empty());

    // Under the sanitizers, a later call on the dead subject would be reported.
    Recorder a("a", log);
    Recorder b("b", log);
    {
        Counter dying;
        a.subscribe(&dying);
        b.subscribe(&dying);
        a.subscribe(&first);
    }
    EXPECT_EQ(a.subjectCount(), 1u);
    EXPECT_EQ(b.subjectCount(), 0u);
}

TEST(SubjectObserver, ReleaseObserversEmptiesTheObserversButNotTheSubject)
{
    Log log;
    Counter counter;
    Recorder a("a", log);
    a.subscribe(&counter);
    a.subscribe(&counter);
    counter.releaseObservers();
    EXPECT_EQ(counter.observerCount(), 2u);
    EXPECT_EQ(a.subjectCount(), 0u);
    counter.detach(&a);
}

TEST(SubjectObserver, CopiedSubjectStartsWithoutObservers)
{
    Log log;
    Counter original;
    Recorder a("a", log);
    a.subscribe(&original);
    Counter copy(original);
    EXPECT_EQ(copy.observerCount(), 0u);
    copy.bump(1);
    EXPECT_TRUE(log.empty());
}

TEST(SubjectObserver, ObserversDetachedDuringANotificationAreSkipped)
{
    Log log;
    Counter counter;
    Recorder a("a", log);
    Recorder b("b", log);
    Recorder c("c", log);
    a.subscribe(&counter);
    b.subscribe(&counter);
    c.subscribe(&counter);
    a.onBump = [&] {
        a.unsubscribeAll();
        b.unsubscribeAll();
    };
    counter.bump(1);
    EXPECT_EQ(log, (Log{"a1", "c1"}));
    counter.bump(2);
    EXPECT_EQ(log, (Log{"a1", "c1", "c2"}));
}

TEST(SubjectObserver, ObserversDestroyedDuringANotificationAreSkipped)
{
    Log log;
    Counter counter;
    auto first = std::make_unique<Recorder>("a", log);
    auto second = std::make_unique<Recorder>("b", log);
    Recorder last("c", log);
    first->subscribe(&counter);
    second->subscribe(&counter);
    last.subscribe(&counter);
    // The first observer destroys itself and the next one from inside its own callback.
    first->onBump = [&] {
        second.reset();
        first.reset();
    };
    counter.bump(1);
    EXPECT_EQ(log, (Log{"a1", "c1"}));
    EXPECT_EQ(counter.observerCount(), 1u);
}

TEST(SubjectObserver, ObserverAttachedDuringANotificationWaitsForTheNextOne)
{
    Log log;
    Counter counter;
    Recorder a("a", log);
    Recorder late("l", log);
    a.subscribe(&counter);
    a.onBump = [&] {
        if (late.subjectCount() == 0)
            late.subscribe(&counter);
    };
    counter.bump(1);
    EXPECT_EQ(log, (Log{"a1"}));
    counter.bump(2);
    EXPECT_EQ(log, (Log{"a1", "a2", "l2"}));
}

// Long lists keep an index of their entries and leave holes that are removed later: order,
// duplicates and counts must come out as a plain list would give them.
TEST(SubjectObserver, LongListsKeepOrderAndDuplicatesThroughScatteredDetaches)
{
    Log log;
    Counter counter;
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < 120; ++i)
        recorders.push_back(std::make_unique<Recorder>("r" + std::to_string(i) + ":", log));
    // Every third observer is attached a second time, after all the others.
    Log expected;
    for (auto& recorder : recorders)
        recorder->subscribe(&counter);
    for (std::size_t i = 0; i < recorders.size(); i += 3)
        recorders[i]->subscribe(&counter);
    ASSERT_EQ(counter.observerCount(), 160u);

    // Detach all but every seventh, back and forth through the list, so that the holes
    // build up and are removed several times.
    std::vector<bool> kept(recorders.size(), false);
    for (std::size_t i = 0; i < recorders.size(); i += 7)
        kept[i] = true;
    for (std::size_t step = 0; step < recorders.size(); ++step) {
        const std::size_t i = step % 2 == 0 ? step / 2 : recorders.size() - 1 - step / 2;
        if (!kept[i])
            recorders[i]->unsubscribeAll();
    }
    for (std::size_t i = 0; i < recorders.size(); ++i)
        if (kept[i])
            expected.push_back("r" + std::to_string(i) + ":1");
    for (std::size_t i = 0; i < recorders.size(); i += 3)
        if (kept[i])
            expected.push_back("r" + std::to_string(i) + ":1");
    EXPECT_EQ(counter.observerCount(), expected.size());
    counter.bump(1);
    EXPECT_EQ(log, expected);

    // Attaching again after the removals appends; detaching one with two entries drops both.
    log.clear();
    recorders[1]->subscribe(&counter);
    counter.detach(recorders[0].get());
    counter.bump(2);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "r7:2");
    EXPECT_EQ(log.back(), "r1:2");
    EXPECT_EQ(std::count(log.begin(), log.end(), "r0:2"), 0);
    EXPECT_EQ(counter.observerCount(), log.size());
    recorders[0]->forgetSubject(&counter);

    // Everything detached: the list is empty and a bump reaches no one.
    for (auto& recorder : recorders)
        recorder->unsubscribeAll();
    EXPECT_EQ(counter.observerCount(), 0u);
    log.clear();
    counter.bump(3);
    EXPECT_TRUE(log.empty());
}

TEST(SubjectObserver, LongListsStaySafeWhenNotificationsDetachAttachAndNest)
{
    Log log;
    Counter counter;
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < 40; ++i) {
        recorders.push_back(std::make_unique<Recorder>("r" + std::to_string(i) + ":", log));
        recorders.back()->subscribe(&counter);
    }
    Recorder late("late:", log);
    // The fifth observer destroys all but every fourth (before and after itself), enough for
    // the list to want compacting, attaches a newcomer and bumps again inside the first bump.
    bool nested = false;
    recorders[4]->onBump = [&] {
        if (nested)
            return;
        nested = true;
        for (std::size_t i = 1; i < recorders.size(); ++i)
            if (i % 4 != 0)
                recorders[i].reset();
        late.subscribe(&counter);
        counter.bump(9);
    };
    counter.bump(1);

    Log expected;
    for (int i = 0; i <= 4; ++i)
        expected.push_back("r" + std::to_string(i) + ":1");
    // The nested bump: every fourth and the newcomer.
    for (int i = 0; i < 40; i += 4)
        expected.push_back("r" + std::to_string(i) + ":9");
    expected.push_back("late:9");
    // The outer bump goes on after the fifth with those left, not the newcomer.
    for (int i = 8; i < 40; i += 4)
        expected.push_back("r" + std::to_string(i) + ":1");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(counter.observerCount(), 11u);

    log.clear();
    counter.bump(2);
    Log after;
    for (int i = 0; i < 40; i += 4)
        after.push_back("r" + std::to_string(i) + ":2");
    after.push_back("late:2");
    EXPECT_EQ(log, after);
}
