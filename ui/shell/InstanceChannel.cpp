#include "ui/shell/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace Q7_NS {

namespace {

constexpr int kConnectMilliseconds = 1000;
constexpr quint32 kMagic = 0x50574b31; // "PWK1"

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
    // The running program answers once it has the whole message; without the answer this start
    // goes on as the program itself rather than lose the files.
    if (!socket.waitForReadyRead(5 * kConnectMilliseconds))
        return false;
    return socket.readAll().startsWith("ok");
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
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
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
            socket->write("ok");
            socket->flush();
            // The files open once the sender has its answer: a review or an alert they raise
            // must not keep it waiting.
            const QStringList received = paths;
            QMetaObject::invokeMethod(this, [this, received] { m_receiver(received); }, Qt::QueuedConnection);
        });
    }
}

} // namespace Q7_NS
