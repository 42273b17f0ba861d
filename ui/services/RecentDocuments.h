#pragma once

#include <QString>
#include <QStringList>

namespace Q7_NS {

class UserDefaultsStore_IF;

/// The documents opened or saved lately, newest first, kept in the settings under
/// "RecentDocuments": a file that has gone is dropped when the list is read, and the list never
/// grows past its cap.
class RecentDocuments {
public:
    static constexpr int kMaximumCount = 10;
    static constexpr const char* kKey = "RecentDocuments";

    /// The store must outlive the list.
    explicit RecentDocuments(UserDefaultsStore_IF& store) : m_store(&store) {}

    /// The kept files that still exist, newest first; the missing ones are forgotten.
    QStringList documents() const;
    /// Puts the file (made absolute) at the top, once.
    void noteDocument(const QString& path);
    void clear();

private:
    QStringList stored() const;
    void store(const QStringList& paths) const;

    UserDefaultsStore_IF* m_store;
};

} // namespace Q7_NS
