#pragma once

#include <algorithm>
#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>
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
/// subject. An observer may detach itself or others (or be destroyed, if it subscribed) from
/// inside a notification: entries detached before their turn are skipped, and observers
/// attached during a notification wait for the next one.
///
/// A document has an observer for every page's furniture in every screen model, so attaching
/// and detaching cost O(1) on average whatever the list's length: a detached entry leaves a
/// hole that a later compaction removes, and a long list keeps an index of where each
/// observer's entries are.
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
    }

    void attach(ObserverIF* observer) override
    {
        if (!observer)
            return;
        // Everything that may throw comes first, so that a failed attach leaves no trace.
        if (m_entries.size() == m_entries.capacity())
            m_entries.reserve(std::max<std::size_t>(4, 2 * m_entries.size()));
        if (!m_index && m_entries.size() + 1 > kLinearSearchLimit)
            m_index = indexOf(m_entries, /*withoutHoles=*/false);
        if (m_index)
            m_index->emplace(observer, m_entries.size());
        m_entries.push_back(observer);
        ++m_count;
    }

    void detach(ObserverIF* observer) override
    {
        if (!observer || m_count == 0)
            return;
        if (m_index) {
            const auto [first, last] = m_index->equal_range(observer);
            for (auto at = first; at != last; ++at)
                clearEntry(at->second);
            m_index->erase(first, last);
        } else {
            for (std::size_t i = 0; i < m_entries.size(); ++i)
                if (m_entries[i] == observer)
                    clearEntry(i);
        }
        compactIfWorthIt();
    }

    void releaseObservers() override
    {
        notifyObservers([this](ObserverIF& observer) { observer.forgetSubject(self()); });
    }

    void notifySubjectEnd() override
    {
        notifyObservers([this](ObserverIF& observer) { observer.receiveSubjectEnd(self()); });
    }

    std::size_t observerCount() const override { return m_count; }

    /// Calls notification(observer) for each attached observer in attachment order. Entries
    /// detached before their turn are skipped; entries attached meanwhile are not reached.
    template <class Notification>
    void notifyObservers(Notification&& notification)
    {
        // Positions stay put while a walk runs: holes are removed only once no walk is left.
        const WalkScope walk(*this);
        const std::size_t end = m_entries.size();
        for (std::size_t i = 0; i < end; ++i) {
            if (ObserverIF* observer = m_entries[i])
                notification(*observer);
        }
    }

private:
    /// Up to this many entries a detach searches the list; beyond, the index says where.
    static constexpr std::size_t kLinearSearchLimit = 16;

    /// Counts a walk in progress, and compacts the list when the last one ends.
    class WalkScope {
    public:
        explicit WalkScope(SubjectBaseImpl& subject) : m_subject(subject) { ++m_subject.m_walks; }
        ~WalkScope()
        {
            --m_subject.m_walks;
            m_subject.compactIfWorthIt();
        }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;

    private:
        SubjectBaseImpl& m_subject;
    };

    SubjectIF* self() { return this; }

    void clearEntry(std::size_t position)
    {
        m_entries[position] = nullptr;
        --m_count;
    }

    /// Removes the holes once they are as many as the entries (so each detach pays O(1) on
    /// average; a short list at once) and never under a walk, whose positions must stay valid.
    /// Nothing changes when the new index cannot be made: the holes just stay.
    void compactIfWorthIt() noexcept
    {
        const std::size_t holes = m_entries.size() - m_count;
        if (m_walks > 0 || holes == 0 || (holes < m_count && m_entries.size() > kLinearSearchLimit))
            return;
        std::unique_ptr<Index> index;
        if (m_count > kLinearSearchLimit) {
            try {
                index = indexOf(m_entries, /*withoutHoles=*/true);
            } catch (...) {
                return;
            }
        }
        std::erase(m_entries, nullptr);
        m_index = std::move(index);
    }

    using Index = std::unordered_multimap<const ObserverIF*, std::size_t>;

    /// Where each entry of `entries` is, or will be once the holes are gone.
    static std::unique_ptr<Index> indexOf(const std::vector<ObserverIF*>& entries, bool withoutHoles)
    {
        auto index = std::make_unique<Index>();
        std::size_t position = 0;
        for (ObserverIF* entry : entries) {
            if (entry)
                index->emplace(entry, position);
            if (entry || !withoutHoles)
                ++position;
        }
        return index;
    }

    /// Attached observers in attachment order, null where one was detached.
    std::vector<ObserverIF*> m_entries;
    /// Entries that are not holes, duplicates counted.
    std::size_t m_count = 0;
    /// Notifications in progress (they may nest).
    unsigned m_walks = 0;
    /// The positions of each observer's entries; only for lists beyond kLinearSearchLimit.
    std::unique_ptr<Index> m_index;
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
