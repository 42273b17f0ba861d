#include "ui/services/RecentDocuments.h"

#include "application/q7_user_defaults_store_if.h"

#include <QFileInfo>

namespace Q7_NS {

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
    const QStringList kept = stored();
    QStringList present;
    for (const QString& path : kept) {
        if (QFileInfo(path).isFile() && !present.contains(path) && present.size() < kMaximumCount)
            present.append(path);
    }
    if (present != kept)
        store(present);
    return present;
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
    store(paths);
}

void RecentDocuments::clear()
{
    store({});
}

} // namespace Q7_NS
