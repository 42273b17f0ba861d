#pragma once

#include "ui/shell/UniqueFd.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

class QSocketNotifier;

namespace Q7_NS {

/// The one running program per user and desktop: a later start hands its files to the running
/// program through a local (AF_UNIX) socket and ends, as a file manager's double-click expects. The
/// running program opens them only once the later start has its answer and says so: a file
/// is opened by one of the two, never by both.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    /// Takes the files a later start handed over (absolute paths, never none: a start without
    /// files is answered, and asks the running program for nothing).
    using Receiver = std::function<void(const QStringList& paths)>;
    /// What a start became in handOverOrListen().
    enum class Start {
        HandedOver, ///< the running program took the files: this start ends
        Listening, ///< this start is the running program, and later starts hand over to it
        Alone, ///< no program took the files, and later starts cannot reach this one
    };
    /// The most connections held at once; the others wait in the socket's queue.
    static constexpr int kMostConnections = 64;
    /// How long a connection may take to say each part of its message before it is closed.
    /// A connection carries one message: it is closed once that is said, so that however
    /// many clients keep talking, each place is free again within two such times.
    static constexpr int kSilenceMilliseconds = 3000;

    /// The socket's name for this user, desktop and settings: two programs that share a
    /// display and settings are one program; tests that run beside each other on their own
    /// displays or settings folders never meet. A name that is not an absolute path lives in
    /// the temporary folder.
    static QString serverName();
    /// Hands the files to the program listening on `name`; false when none listens, or when it
    /// ended (or closed the socket) before it took them: this start then opens them itself,
    /// and that program never does. A program that is busy is waited for as long as it is
    /// alive, however long that is (after a few seconds the wait is told on the standard
    /// error).
    static bool sendToRunning(const QStringList& paths, const QString& name = serverName());

    /// Without a receiver, later starts wait in the socket's queue until setReceiver().
    explicit InstanceChannel(Receiver receiver = {}, QObject* parent = nullptr);
    ~InstanceChannel() override;
    /// Hands the files to the running program like sendToRunning() or, when none runs, listens
    /// on `name` as the running program: one step under a lock next to the socket, so that of
    /// starts at the same moment one listens and the others hand their files to it. Needs no
    /// event loop; the files of later starts are taken once one turns with a receiver set.
    Start handOverOrListen(const QStringList& paths, const QString& name = serverName());
    /// Starts listening on `name`, taking over a socket left by a program that ended without
    /// removing it; false when another program listens there or listening fails. The socket
    /// is the user's alone (mode 0600) wherever it lives.
    bool listen(const QString& name = serverName());
    /// Takes the files of later starts from now on, those that waited since listen() first.
    void setReceiver(Receiver receiver);

private:
    struct Connection;

    void watchListener();
    void takeConnections();
    void resumeTaking();
    int liveConnections() const;
    void readFrom(Connection& connection);
    /// Takes what the connection has said so far; false once it is to go: its one message is
    /// done, or what it says is not a start's.
    bool takeMessage(Connection& connection);
    void dropSilent();
    void drop(Connection& connection);
    void removeDropped();

    Receiver m_receiver;
    UniqueFd m_listener;
    std::unique_ptr<QSocketNotifier> m_listenerNotifier;
    std::vector<std::unique_ptr<Connection>> m_connections;
    // Looks for connections past their time while there are any.
    QTimer m_silenceSweep;
    // Set while the program has no descriptor to spare for another connection.
    bool m_outOfDescriptors = false;
    // The socket file made by listen(), told from one put there later by what it is on disk.
    QByteArray m_socketPath;
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
};

} // namespace Q7_NS
