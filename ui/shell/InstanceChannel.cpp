#include "ui/shell/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <QElapsedTimer>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Q7_NS {

namespace {

constexpr int kConnectMilliseconds = 1000;
// The files go over in two steps: the running program says "ok" once it has them all, and
// opens them only when this start says "go" in return. A start that gave up (or ended) before
// its "go" leaves the files with no one but itself.
constexpr quint32 kMagic = 0x50574b32; // "PWK2"
constexpr char kTaken[] = "ok";
constexpr char kGo[] = "go";
// How often a start waiting for a busy program looks whether it is still there.
constexpr int kLookMilliseconds = 200;
// After this long the waiting start says on its standard error what it waits for.
constexpr int kPatienceToldAfterMilliseconds = 5000;

/// The process at the other end of a connected local socket; 0 when it cannot be told.
pid_t peerProcess(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return 0;
    return credentials.pid;
}

bool processAlive(pid_t process)
{
    return process <= 0 || ::kill(process, 0) == 0 || errno == EPERM;
}

/// Waits for the running program's answer as long as it is alive and its end of the socket
/// open: a program busy with a long task answers when it is done. False when it went away.
bool waitForAnswer(QLocalSocket& socket, const QStringList& paths)
{
    const pid_t running = peerProcess(socket);
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    while (socket.bytesAvailable() < qint64(sizeof kTaken - 1)) {
        if (socket.waitForReadyRead(kLookMilliseconds))
            continue;
        if (socket.state() != QLocalSocket::ConnectedState || !processAlive(running))
            return false;
        if (!told && waited.elapsed() >= kPatienceToldAfterMilliseconds) {
            told = true;
            std::fprintf(stderr, "pagewick: the running program (process %d) is busy; waiting for it to take %s\n",
                         static_cast<int>(running), paths.join(QStringLiteral(", ")).toLocal8Bit().constData());
        }
    }
    return socket.read(sizeof kTaken - 1) == kTaken;
}

} // namespace

QString InstanceChannel::serverName()
{
    const QByteArray display = qgetenv("WAYLAND_DISPLAY") + "|" + qgetenv("DISPLAY") + "|" +
                               QGuiApplication::platformName().toUtf8();
    const QByteArray settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toUtf8() +
                                "|" +
                                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toUtf8();
    const QByteArray key = QByteArray::number(static_cast<qulonglong>(::getuid())) + "|" + display + "|" + settings;
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
    const QString name = QStringLiteral("pagewick-") + digest;
    // The user's runtime folder is theirs alone; the temporary folder is the fall-back.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

bool InstanceChannel::sendToRunning(const QStringList& paths, const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kConnectMilliseconds))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    QStringList absolute;
    for (const QString& path : paths)
        absolute.append(QFileInfo(path).absoluteFilePath());
    out << kMagic << absolute;
    socket.write(message);
    if (!socket.waitForBytesWritten(kConnectMilliseconds))
        return false;
    // Without the answer this start goes on as the program itself, and the running program,
    // never told to go, does not open the files too.
    if (!waitForAnswer(socket, absolute))
        return false;
    socket.write(kGo, sizeof kGo - 1);
    return socket.waitForBytesWritten(kConnectMilliseconds);
}

InstanceChannel::InstanceChannel(Receiver receiver, QObject* parent)
    : QObject(parent), m_receiver(std::move(receiver)), m_server(std::make_unique<QLocalServer>())
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &InstanceChannel::takeConnection);
}

InstanceChannel::~InstanceChannel()
{
    m_server->close();
}

bool InstanceChannel::listen(const QString& name)
{
    // Asked first, not left to listen(): with its access option the server puts its socket in
    // place by renaming, over a running program's as readily as over a stale one.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kConnectMilliseconds)) {
        probe.abort();
        return false;
    }
    // What is left at the name answers no one: a program that ended without removing it.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void InstanceChannel::takeConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The files received, kept until the sender says to go.
        auto received = std::make_shared<std::optional<QStringList>>();
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, received] {
            if (!received->has_value()) {
                QDataStream in(socket);
                in.startTransaction();
                quint32 magic = 0;
                QStringList paths;
                in >> magic >> paths;
                if (!in.commitTransaction())
                    return; // more to come
                if (magic != kMagic) {
                    socket->abort();
                    return;
                }
                *received = paths;
                socket->write(kTaken, sizeof kTaken - 1);
                socket->flush();
            }
            if (socket->bytesAvailable() < qint64(sizeof kGo - 1))
                return;
            if (socket->read(sizeof kGo - 1) != kGo) {
                socket->abort();
                return;
            }
            // The files open once the sender has gone on: a review or an alert they raise
            // must not keep it waiting.
            const QStringList paths = **received;
            received->reset();
            QMetaObject::invokeMethod(this, [this, paths] { m_receiver(paths); }, Qt::QueuedConnection);
        });
    }
}

} // namespace Q7_NS
