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

    void post(const QString& name) { emit posted(name); }

signals:
    void posted(const QString& name);
};

} // namespace Q7_NS
