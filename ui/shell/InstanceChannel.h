#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;

namespace Q7_NS {

/// The one running program per user and desktop: a later start hands its files to the running
/// program through a local socket and ends, as a file manager's double-click expects. The
/// running program opens them only once the later start has its answer and says so: a file
/// is opened by one of the two, never by both.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    /// Takes the files a later start handed over (absolute paths; none: it was started without
    /// files).
    using Receiver = std::function<void(const QStringList& paths)>;

    /// The socket's name for this user, desktop and settings: two programs that share a
    /// display and settings are one program; tests that run beside each other on their own
    /// displays or settings folders never meet.
    static QString serverName();
    /// Hands the files to the program listening on `name`; false when none listens, or when it
    /// ended (or closed the socket) before it took them: this start then opens them itself,
    /// and that program never does. A program that is busy is waited for as long as it is
    /// alive, however long that is (after a few seconds the wait is told on the standard
    /// error).
    static bool sendToRunning(const QStringList& paths, const QString& name = serverName());

    explicit InstanceChannel(Receiver receiver, QObject* parent = nullptr);
    ~InstanceChannel() override;
    /// Starts listening on `name`, taking over a socket left by a program that ended without
    /// removing it; false when another program listens there or listening fails.
    bool listen(const QString& name = serverName());

private:
    void takeConnection();

    Receiver m_receiver;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace Q7_NS
