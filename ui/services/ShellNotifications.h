#pragma once

#include "application/q7_user_defaults.h"

#include <QObject>
#include <QString>

namespace Q7_NS {

/// The program's notification centre for the shell's named notifications: what the settings
/// manager posts reaches every window that listens, on the main thread.
class ShellNotifications : public QObject {
    Q_OBJECT

public:
    static ShellNotifications& instance();

    /// What a manager's setters post, delivered here.
    static PWUserDefaultsManager::NotificationPoster poster();

    /// `object` is what the notification is about (a window's controller, say); may be null.
    void post(const QString& name, QObject* object = nullptr) { emit posted(name, object); }

signals:
    void posted(const QString& name, QObject* object);
};

} // namespace Q7_NS
