#include "core_engine/foundation/q7_subject_observer.h"

#include <gtest/gtest.h>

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
