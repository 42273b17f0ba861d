#pragma once

#include <algorithm>
#include <cstddef>
#include <list>
#include <utility>
#include <vector>

namespace Q7_NS {

/// The subject side of a notification path. A path's subject interface derives
/// SubjectBase_IF<ItsObserver_IF> and adds the operations that raise its notifications.
template <class Observer>
class SubjectBase_IF {
public:
    using ObserverType = Observer;

    virtual ~SubjectBase_IF() = default;

    /// Appends observer (null is ignored); attaching twice means being notified twice.
    virtual void attach(Observer* observer) = 0;
    /// Removes every entry for observer; an observer never attached is no error.
    virtual void detach(Observer* observer) = 0;
    /// Tells every attached observer to forget this subject; the subject's own list stays.
    virtual void releaseObservers() = 0;
    virtual void notifySubjectEnd() = 0;
    /// Entries in the list, duplicates counted.
    virtual std::size_t observerCount() const = 0;
};

/// The observer side of a notification path. A path's observer interface derives
/// ObserverBase_IF<ItsSubject_IF> and adds one receive... operation per notification, each
/// with an empty body so that concrete observers override only what they need.
template <class Subject>
class ObserverBase_IF {
public:
    using SubjectType = Subject;

    virtual ~ObserverBase_IF() = default;

    /// Drops every entry for subject from this observer's list; does not touch the subject.
    virtual void forgetSubject(Subject* subject) = 0;
    /// Attaches this observer to subject and remembers the subject (null is ignored).
    virtual void subscribe(Subject* subject) = 0;
    /// Detaches from every remembered subject and forgets them all; may subscribe again.
    virtual void unsubscribeAll() = 0;
    virtual void receiveSubjectEnd(Subject* subject) = 0;
    /// Entries in the list, duplicates counted.
    virtual std::size_t subjectCount() const = 0;
};

/// Keeps the attached observers of a subject in attachment order. On destruction every
/// observer is told to forget the subject, so observers that subscribed never call a dead
/// subject. Notifications walk a snapshot of the list: an observer may detach itself or
/// others (or be destroyed, if it subscribed) from inside a notification, and observers
/// detached during the walk are skipped.
template <class SubjectIF, class ObserverIF>
class SubjectBaseImpl : public SubjectIF {
public:
    SubjectBaseImpl() = default;
    // Observers point at this subject by address, so a copy must not share its list.
    SubjectBaseImpl(const SubjectBaseImpl&) : SubjectIF() {}
    SubjectBaseImpl& operator=(const SubjectBaseImpl&) { return *this; }

    ~SubjectBaseImpl() override
    {
        notifyObservers([this](ObserverIF& observer) { observer.forgetSubject(self()); });
        m_observers.clear();
    }

    void attach(ObserverIF* observer) override
    {
        if (observer)
            m_observers.push_back(observer);
    }

    void detach(ObserverIF* observer) override { m_observers.remove(observer); }

    void releaseObservers() override
    {
        notifyObservers([this](ObserverIF& observer) { observer.forgetSubject(self()); });
    }

    void notifySubjectEnd() override
    {
        notifyObservers([this](ObserverIF& observer) { observer.receiveSubjectEnd(self()); });
    }

    std::size_t observerCount() const override { return m_observers.size(); }

    /// Calls notification(observer) for each attached observer in attachment order. The walk
    /// runs over a copy of the list; an entry detached before its turn is skipped.
    template <class Notification>
    void notifyObservers(Notification&& notification)
    {
        const std::vector<ObserverIF*> snapshot(m_observers.begin(), m_observers.end());
        for (ObserverIF* observer : snapshot) {
            if (!isAttached(observer))
                continue;
            notification(*observer);
        }
    }

private:
    SubjectIF* self() { return this; }

    bool isAttached(const ObserverIF* observer) const
    {
        return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
    }

    std::list<ObserverIF*> m_observers;
};

/// Remembers the subjects an observer subscribed to, in subscription order, and detaches
/// from all of them when destroyed, so that subjects never call a dead observer.
template <class ObserverIF>
class ObserverBaseImpl : public ObserverIF {
public:
    using Subject = typename ObserverIF::SubjectType;

    ObserverBaseImpl() = default;
    // Subscriptions are made by address; a copy starts unconnected.
    ObserverBaseImpl(const ObserverBaseImpl&) : ObserverIF() {}
    ObserverBaseImpl& operator=(const ObserverBaseImpl&) { return *this; }

    ~ObserverBaseImpl() override { unsubscribeAll(); }

    void forgetSubject(Subject* subject) override { m_subjects.remove(subject); }

    void subscribe(Subject* subject) override
    {
        if (!subject)
            return;
        subject->attach(self());
        m_subjects.push_back(subject);
    }

    void unsubscribeAll() override
    {
        // Take the list first: a subject's detach may call back into this observer.
        const std::list<Subject*> subjects = std::exchange(m_subjects, {});
        for (Subject* subject : subjects)
            subject->detach(self());
    }

    void receiveSubjectEnd(Subject*) override {}

    std::size_t subjectCount() const override { return m_subjects.size(); }

private:
    ObserverIF* self() { return this; }

    std::list<Subject*> m_subjects;
};

} // namespace Q7_NS
