/*
 * Relays names handed to the poster as a Qt signal from one shared object, made on first use.
 */
#include "ui/services/ShellNotifications.h"

namespace Q7_NS {

ShellNotifications& ShellNotifications::instance()
{
    static ShellNotifications centre;
    return centre;
}

PWUserDefaultsManager::NotificationPoster ShellNotifications::poster()
{
    return [](const std::string& name) { instance().post(QString::fromStdString(name)); };
}

} // namespace Q7_NS
