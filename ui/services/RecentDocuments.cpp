#include "ui/services/RecentDocuments.h"

#include "application/q7_user_defaults_store_if.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <mutex>
#include <system_error>
#include <thread>

namespace Q7_NS {

namespace {

/// The paths that are no file (gone, or never one), each looked at once.
QSet<QString> goneOf(const QStringList& paths)
{
    QSet<QString> gone;
    for (const QString& path : paths)
        if (!QFileInfo(path).isFile())
            gone.insert(path);
    return gone;
}

} // namespace

/// A look at the kept files, shared with its thread; the list that made it may go first.
struct RecentDocuments::Look {
    std::mutex mutex;
    bool running = false;
    std::chrono::steady_clock::time_point lastStarted;
    /// What the look's end does on the window's thread; empty once the list has gone.
    std::function<void(const QSet<QString>&)> found;
};

RecentDocuments::RecentDocuments(UserDefaultsStore_IF& store, std::function<void()> forgotten)
    : m_store(&store), m_forgotten(std::move(forgotten)), m_look(std::make_shared<Look>())
{
    m_look->found = [this](const QSet<QString>& gone) { forget(gone); };
}

RecentDocuments::~RecentDocuments()
{
    const std::lock_guard lock(m_look->mutex);
    m_look->found = nullptr;
}

QStringList RecentDocuments::stored() const
{
    QStringList paths;
    // The value is kept: the array is a part of it.
    const PropertyValue value = m_store->objectForKey(kKey);
    for (const PropertyValue& entry : value.toArray()) {
        // A damaged settings file may hold anything here: only non-empty strings are paths.
        if (entry.isString() && !entry.toString().empty())
            paths.append(QString::fromStdString(entry.toString()));
    }
    return paths;
}

void RecentDocuments::store(const QStringList& paths) const
{
    PropertyValue::Array array;
    for (const QString& path : paths)
        array.emplace_back(path.toStdString());
    m_store->setObject(kKey, PropertyValue(std::move(array)));
    m_store->synchronize();
}

QStringList RecentDocuments::documents() const
{
    QStringList present;
    for (const QString& path : stored()) {
        if (!m_gone.contains(path) && !present.contains(path) && present.size() < kMaximumCount)
            present.append(path);
    }
    lookSoon();
    return present;
}

void RecentDocuments::lookSoon() const
{
    QCoreApplication* application = QCoreApplication::instance();
    const QStringList paths = stored();
    if (application == nullptr || paths.isEmpty())
        return;
    {
        const std::lock_guard lock(m_look->mutex);
        const auto now = std::chrono::steady_clock::now();
        if (m_look->running || now - m_look->lastStarted < kLookEvery)
            return;
        m_look->running = true;
        m_look->lastStarted = now;
    }
    try {
        std::thread([look = m_look, paths, application = QPointer<QCoreApplication>(application)] {
            const QSet<QString> gone = goneOf(paths);
            const std::lock_guard lock(look->mutex);
            look->running = false;
            if (gone.isEmpty() || !look->found || application.isNull())
                return;
            // Heard on the window's thread, where the settings are written.
            QMetaObject::invokeMethod(
                application.data(),
                [look, gone] {
                    std::function<void(const QSet<QString>&)> found;
                    {
                        const std::lock_guard again(look->mutex);
                        found = look->found;
                    }
                    if (found)
                        found(gone);
                },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        // No thread for it: the list stays as kept until a later look.
        const std::lock_guard lock(m_look->mutex);
        m_look->running = false;
    }
}

void RecentDocuments::forgetDocument(const QString& path)
{
    QStringList paths = stored();
    if (paths.removeAll(path) > 0)
        store(paths);
}

void RecentDocuments::forget(const QSet<QString>& gone)
{
    m_gone = gone;
    const QStringList kept = stored();
    QStringList present;
    for (const QString& path : kept) {
        if (!gone.contains(path) && !present.contains(path) && present.size() < kMaximumCount)
            present.append(path);
    }
    if (present == kept)
        return;
    store(present);
    if (m_forgotten)
        m_forgotten();
}

void RecentDocuments::noteDocument(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = stored();
    paths.removeAll(absolute);
    paths.prepend(absolute);
    while (paths.size() > kMaximumCount)
        paths.removeLast();
    m_gone.remove(absolute);
    store(paths);
}

void RecentDocuments::clear()
{
    m_gone.clear();
    store({});
}

} // namespace Q7_NS
