#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace Q7_NS {

class UserDefaultsStore_IF;

/// The documents opened or saved lately, newest first, kept in the settings under
/// "RecentDocuments": a file that has gone is dropped, and the list never grows past its cap.
/// Reading the list touches no disk (a file on a share that stopped answering would stop the
/// window): the files are looked at on a thread of their own, and those found gone are
/// forgotten once the look is back on the window's thread.
class RecentDocuments {
public:
    static constexpr int kMaximumCount = 10;
    static constexpr const char* kKey = "RecentDocuments";
    /// Reads of the list start a look at most this often.
    static constexpr std::chrono::milliseconds kLookEvery{2000};

    /// The store must outlive the list. `forgotten` runs on the window's thread when a look
    /// found files gone and they were dropped (the menus that show the list build it again).
    explicit RecentDocuments(UserDefaultsStore_IF& store, std::function<void()> forgotten = {});
    /// A look under way is let go: it touches nothing of this object's.
    ~RecentDocuments();
    RecentDocuments(const RecentDocuments&) = delete;
    RecentDocuments& operator=(const RecentDocuments&) = delete;

    /// The kept files but those the last look found gone, newest first; starts another look
    /// (at most every kLookEvery) for the next read.
    QStringList documents() const;
    /// The file was found gone (by an open's look): it leaves the list, in the settings too.
    void forgetDocument(const QString& path);
    /// Puts the file (made absolute) at the top, once.
    void noteDocument(const QString& path);
    void clear();

private:
    struct Look;

    QStringList stored() const;
    void store(const QStringList& paths) const;
    /// Starts a look at the kept files off this thread, unless one runs or ran a moment ago.
    void lookSoon() const;
    /// The files found gone: forgotten in the settings.
    void forget(const QSet<QString>& gone);

    UserDefaultsStore_IF* m_store;
    std::function<void()> m_forgotten;
    std::shared_ptr<Look> m_look;
    /// The files the last look found gone, until they are forgotten.
    QSet<QString> m_gone;
};

} // namespace Q7_NS
