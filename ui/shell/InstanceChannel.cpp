#include "ui/shell/InstanceChannel.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Q7_NS {

/// One later start's connection to the running program, with what it said so far.
struct InstanceChannel::Connection {
    UniqueFd socket;
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray pending;
    // The files received, kept until the sender says to go.
    std::optional<QStringList> received;
    // By when the sender has to have said what it says next.
    QDeadlineTimer deadline;
};

namespace {

constexpr int kConnectMilliseconds = 1000;
// The files go over in two steps: the running program says "ok" once it has them all, and
// opens them only when this start says "go" in return. A start that gave up (or ended) before
// its "go" leaves the files with no one but itself. The message is a QDataStream of the magic
// and the list, as the earlier programs wrote it, so that starts of two builds understand
// each other.
constexpr quint32 kMagic = 0x50574b32; // "PWK2"
constexpr char kTaken[] = "ok";
constexpr char kGo[] = "go";
constexpr qsizetype kWordSize = 2;
// How often a start waiting for a busy program looks whether it is still there.
constexpr int kLookMilliseconds = 200;
// After this long the waiting start says on its standard error what it waits for.
constexpr int kPatienceToldAfterMilliseconds = 5000;
// No list of files comes near this; what is longer is not a start's, and is not kept.
constexpr qsizetype kLargestMessage = 1 << 20;
// What one turn of the event loop takes from one connection: a sender that never stops
// writing cannot hold the program.
constexpr qsizetype kReadPerTurn = 64 * 1024;
constexpr int kAcceptsPerTurn = 16;
// How often connections are looked at for their time.
constexpr int kSweepMilliseconds = 250;
// With no descriptor to spare, connections are taken again after this long, not at every turn.
constexpr int kOutOfDescriptorsMilliseconds = 1000;
// A running program that takes the files and closes the connection this often, without taking
// them, is not one this start can hand them to.
constexpr int kMostRefusals = 3;

/// Where a name lives: an absolute path is itself, any other name is in the temporary folder.
QByteArray socketPath(const QString& name)
{
    return QFile::encodeName(name.startsWith(u'/') ? name : QDir::tempPath() + u'/' + name);
}

/// A local socket's address. An address holds a path of 107 bytes at most: a longer one (a
/// temporary or runtime folder deep in a home or build folder) is reached through a descriptor
/// of its folder, "/proc/self/fd/N/name", which the address keeps open while it is used.
struct SocketAddress {
    sockaddr_un address{};
    UniqueFd folder;
    bool valid = false;
};

SocketAddress addressOf(const QByteArray& path)
{
    SocketAddress made;
    made.address.sun_family = AF_UNIX;
    const auto fits = [&made](const QByteArray& text) {
        if (text.isEmpty() || text.size() >= qsizetype(sizeof made.address.sun_path))
            return false;
        std::memcpy(made.address.sun_path, text.constData(), size_t(text.size()));
        made.valid = true;
        return true;
    };
    if (fits(path))
        return made;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0 || slash + 1 >= path.size())
        return made;
    made.folder = UniqueFd(::open(path.left(slash).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (made.folder)
        fits("/proc/self/fd/" + QByteArray::number(made.folder.get()) + path.mid(slash));
    return made;
}

UniqueFd newSocket()
{
    return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

int remaining(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

/// The events of `events` that came on the socket within the time; 0 when none came, -1 on
/// an error.
int waitFor(int socket, short events, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, remaining(deadline));
        if (ready >= 0)
            return ready == 0 ? 0 : entry.revents;
        if (errno != EINTR)
            return -1;
    }
}

struct Reached {
    UniqueFd socket; // connected; none when nobody took the connection
    bool listened = false; // a program listens at the name, connected or too busy to be
};

/// Connects to the socket at `path` within the time. A program whose queue of connections is
/// full is asked again until the time is up.
Reached reach(const QByteArray& path, int milliseconds)
{
    const SocketAddress target = addressOf(path);
    if (!target.valid)
        return {};
    const sockaddr_un& address = target.address;
    UniqueFd socket = newSocket();
    if (!socket)
        return {};
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
            errno == EISCONN)
            return {std::move(socket), true};
        if (errno == EINPROGRESS || errno == EALREADY) {
            if (waitFor(socket.get(), POLLOUT, remaining(deadline)) <= 0)
                return {{}, true};
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                return {std::move(socket), true};
            return {};
        }
        if (errno != EAGAIN && errno != EINTR)
            return {}; // nothing there (ENOENT), or nobody listening (ECONNREFUSED)
        if (deadline.hasExpired())
            return {{}, true};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/// Writes all the bytes within the time; false when the peer went or the time ran out.
bool writeAll(int socket, const char* bytes, qsizetype size, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (size > 0) {
        const ssize_t written = ::send(socket, bytes, size_t(size), MSG_NOSIGNAL);
        if (written > 0) {
            bytes += written;
            size -= written;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(socket, POLLOUT, remaining(deadline)) <= 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

/// The process at the other end of a connected local socket; 0 when it cannot be told.
pid_t peerProcess(int socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return 0;
    return credentials.pid;
}

bool processAlive(pid_t process)
{
    return process <= 0 || ::kill(process, 0) == 0 || errno == EPERM;
}

/// Waits for the running program's answer as long as it is alive and its end of the socket
/// open: a program busy with a long task answers when it is done. False when it went away.
bool waitForAnswer(int socket, const QStringList& paths)
{
    const pid_t running = peerProcess(socket);
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    QByteArray answer;
    while (answer.size() < kWordSize) {
        const int ready = waitFor(socket, POLLIN, kLookMilliseconds);
        if (ready < 0)
            return false;
        if (ready > 0) {
            char bytes[kWordSize];
            const ssize_t got = ::recv(socket, bytes, size_t(kWordSize - answer.size()), 0);
            if (got > 0)
                answer.append(bytes, got);
            else if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
                return false; // the program closed its end
            continue;
        }
        if (!processAlive(running))
            return false;
        if (!told && waited.elapsed() >= kPatienceToldAfterMilliseconds) {
            told = true;
            std::fprintf(stderr, "pagewick: the running program (process %d) is busy; waiting for it to take %s\n",
                         static_cast<int>(running), paths.join(QStringLiteral(", ")).toLocal8Bit().constData());
        }
    }
    return answer == kTaken;
}

/// Sends a short answer without waiting: a fresh connection always has room for it.
bool sendNow(int socket, const char* bytes, qsizetype size)
{
    ssize_t written = 0;
    do
        written = ::send(socket, bytes, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (written < 0 && errno == EINTR);
    return written == size;
}

/// Sends the files to the program at the other end of the connection and waits for its answer
/// as long as that program is alive; true once it took them.
bool handOverOn(int socket, const QStringList& paths)
{
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    QStringList absolute;
    for (const QString& path : paths)
        absolute.append(QFileInfo(path).absoluteFilePath());
    out << kMagic << absolute;
    if (!writeAll(socket, message.constData(), message.size(), kConnectMilliseconds))
        return false;
    // Without the answer this start goes on as the program itself, and the running program,
    // never told to go, does not open the files too.
    if (!waitForAnswer(socket, absolute))
        return false;
    return writeAll(socket, kGo, kWordSize, kConnectMilliseconds);
}

/// Held by a start while it finds nobody listening and listens: of starts that find the name
/// free at the same moment, one listens and the others find it there. The lock goes with the
/// process that held it, so the file a program that ended left behind holds no one up.
class DecisionLock {
public:
    explicit DecisionLock(const QByteArray& socket)
    {
        UniqueFd file(::open((socket + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                             S_IRUSR | S_IWUSR));
        struct stat status {};
        // What is not a file of the user's own (another's, in the shared temporary folder) is
        // no lock of theirs: the start goes on without one.
        if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::getuid())
            return;
        while (::flock(file.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return;
        }
        m_file = std::move(file);
    }

private:
    UniqueFd m_file; // closed, it lets the next start go on
};

/// Removes the private folder listen() binds in, and what is still in it, however it ends.
struct PrivateFolder {
    QByteArray path;
    QByteArray socket;
    explicit PrivateFolder(const QByteArray& made) : path(made), socket(made + "/s") {}
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder()
    {
        ::unlink(socket.constData());
        ::rmdir(path.constData());
    }
};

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
    const Reached reached = reach(socketPath(name), kConnectMilliseconds);
    return reached.socket && handOverOn(reached.socket.get(), paths);
}

InstanceChannel::InstanceChannel(Receiver receiver, QObject* parent) : QObject(parent), m_receiver(std::move(receiver))
{
    m_silenceSweep.setInterval(kSweepMilliseconds);
    connect(&m_silenceSweep, &QTimer::timeout, this, &InstanceChannel::dropSilent);
}

InstanceChannel::Start InstanceChannel::handOverOrListen(const QStringList& paths, const QString& name)
{
    const QByteArray path = socketPath(name);
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    int refusals = 0;
    for (;;) {
        // Most starts find the running program at once and never wait for the lock.
        Reached reached = reach(path, kConnectMilliseconds);
        if (!reached.listened) {
            const DecisionLock decision(path);
            reached = reach(path, kConnectMilliseconds);
            if (!reached.listened)
                return listen(name) ? Start::Listening : Start::Alone;
        }
        if (reached.socket) {
            if (handOverOn(reached.socket.get(), paths))
                return Start::HandedOver;
            // The program ended before it took the files (another start may listen by now), or
            // it closed the connection while it lives on.
            if (++refusals >= kMostRefusals)
                return Start::Alone;
            continue;
        }
        // A program listens with its queue of connections full: it is there, and is asked again.
        if (!told && waited.elapsed() >= kPatienceToldAfterMilliseconds) {
            told = true;
            std::fprintf(stderr, "pagewick: the running program is busy; waiting for it to take %s\n",
                         paths.join(QStringLiteral(", ")).toLocal8Bit().constData());
        }
    }
}

void InstanceChannel::setReceiver(Receiver receiver)
{
    m_receiver = std::move(receiver);
    watchListener();
}

void InstanceChannel::watchListener()
{
    if (!m_listener || m_listenerNotifier || !m_receiver)
        return;
    m_listenerNotifier = std::make_unique<QSocketNotifier>(m_listener.get(), QSocketNotifier::Read);
    connect(m_listenerNotifier.get(), &QSocketNotifier::activated, this, &InstanceChannel::takeConnections);
}

InstanceChannel::~InstanceChannel()
{
    m_connections.clear();
    m_listenerNotifier.reset();
    m_listener.reset();
    // Another program may have put its own socket at the name since (its user removed ours):
    // that one stays.
    struct stat now {};
    if (!m_socketPath.isEmpty() && ::lstat(m_socketPath.constData(), &now) == 0 && now.st_dev == m_socketDevice &&
        now.st_ino == m_socketInode)
        ::unlink(m_socketPath.constData());
}

bool InstanceChannel::listen(const QString& name)
{
    if (m_listener)
        return false;
    const QByteArray path = socketPath(name);
    if (!addressOf(path).valid)
        return false;
    // Asked first: what is at the name could be a running program's socket as well as a
    // stale one.
    if (reach(path, kConnectMilliseconds).listened)
        return false;
    // What is left at the name answers no one: a program that ended without removing it.
    ::unlink(path.constData());

    // Bound in a fresh folder of the user's alone, made private there and only then put at the
    // name: not for a moment can another user connect, even in the shared temporary folder.
    const qsizetype slash = path.lastIndexOf('/');
    QByteArray folder = (slash > 0 ? path.left(slash) : QByteArray()) + "/XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr)
        return false;
    const PrivateFolder made(folder);
    const SocketAddress bindAt = addressOf(made.socket);
    if (!bindAt.valid)
        return false;
    const sockaddr_un& boundAddress = bindAt.address;
    UniqueFd listener = newSocket();
    if (!listener)
        return false;
    struct stat bound {};
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&boundAddress), sizeof boundAddress) != 0 ||
        ::chmod(made.socket.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(listener.get(), SOMAXCONN) != 0 ||
        ::lstat(made.socket.constData(), &bound) != 0)
        return false;
    // Not over a socket another start put at the name since it was asked: one of the two
    // listens, never both with one socket lost.
    if (::renameat2(AT_FDCWD, made.socket.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) != 0 &&
        ((errno != EINVAL && errno != ENOSYS) || ::rename(made.socket.constData(), path.constData()) != 0))
        return false;

    m_socketPath = path;
    m_socketDevice = bound.st_dev;
    m_socketInode = bound.st_ino;
    m_listener = std::move(listener);
    watchListener();
    return true;
}

void InstanceChannel::takeConnections()
{
    for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
        // However many connect, the program keeps its descriptors for its own files: the rest
        // wait in the queue until a connection goes.
        if (liveConnections() >= kMostConnections) {
            m_listenerNotifier->setEnabled(false);
            return;
        }
        UniqueFd socket(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!socket) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The queue stays ready to read: asked at every turn, it would keep the program
                // busy until a descriptor is free.
                m_outOfDescriptors = true;
                m_listenerNotifier->setEnabled(false);
                QTimer::singleShot(kOutOfDescriptorsMilliseconds, this, [this] {
                    m_outOfDescriptors = false;
                    resumeTaking();
                });
            }
            return; // none left (or none to be had now: asked again at the next turn)
        }
        // Only this user's own starts hand files over.
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
            credentials.uid != ::getuid())
            continue;
        auto connection = std::make_unique<Connection>();
        connection->deadline.setRemainingTime(kSilenceMilliseconds);
        connection->notifier = std::make_unique<QSocketNotifier>(socket.get(), QSocketNotifier::Read);
        connection->socket = std::move(socket);
        Connection* taken = connection.get();
        connect(connection->notifier.get(), &QSocketNotifier::activated, this, [this, taken] { readFrom(*taken); });
        m_connections.push_back(std::move(connection));
        if (!m_silenceSweep.isActive())
            m_silenceSweep.start();
    }
}

void InstanceChannel::resumeTaking()
{
    if (m_listenerNotifier && !m_outOfDescriptors && liveConnections() < kMostConnections)
        m_listenerNotifier->setEnabled(true);
}

int InstanceChannel::liveConnections() const
{
    return int(std::count_if(m_connections.begin(), m_connections.end(),
                             [](const std::unique_ptr<Connection>& connection) { return bool(connection->socket); }));
}

void InstanceChannel::readFrom(Connection& connection)
{
    if (!connection.socket)
        return;
    const qsizetype had = connection.pending.size();
    connection.pending.resize(had + kReadPerTurn);
    ssize_t got = 0;
    do
        got = ::recv(connection.socket.get(), connection.pending.data() + had, size_t(kReadPerTurn), 0);
    while (got < 0 && errno == EINTR);
    connection.pending.resize(had + std::max<qsizetype>(got, 0));
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    // A sender that closed its end took back whatever it had not said to go with.
    if (got <= 0 || !takeMessage(connection))
        drop(connection);
}

bool InstanceChannel::takeMessage(Connection& connection)
{
    QByteArray& pending = connection.pending;
    if (!connection.received) {
        // Told from the first bytes: not a start's, or more files than a message can hold
        // (which would have the list reserve room for them all).
        if (pending.size() >= 4 && qFromBigEndian<quint32>(pending.constData()) != kMagic)
            return false;
        if (pending.size() < 8)
            return true;
        const quint32 count = qFromBigEndian<quint32>(pending.constData() + 4);
        if (count > quint32((kLargestMessage - 8) / 4))
            return false;
        if (pending.size() < 8 + qsizetype(count) * 4)
            return true;
        QBuffer device(&pending);
        device.open(QIODevice::ReadOnly);
        QDataStream in(&device);
        in.startTransaction();
        quint32 magic = 0;
        QStringList paths;
        in >> magic >> paths;
        if (!in.commitTransaction())
            return in.status() == QDataStream::ReadPastEnd && pending.size() <= kLargestMessage;
        pending.remove(0, device.pos());
        connection.received = paths;
        if (!sendNow(connection.socket.get(), kTaken, kWordSize))
            return false;
        // The answer to "ok" gets its own few seconds, once: a start whose message was read
        // late, after a busy while, is not cut off between the two.
        connection.deadline.setRemainingTime(kSilenceMilliseconds);
    }
    if (pending.size() < kWordSize)
        return true;
    // A start says one thing: whatever it answers, the connection goes with its message, so
    // that a client that keeps talking holds no place a real start waits for.
    const QStringList paths = *connection.received;
    connection.received.reset();
    // A start without files asks for nothing: it opens nothing and brings no window forward,
    // however often it comes.
    if (pending.startsWith(kGo) && !paths.isEmpty()) {
        // The files open once the sender has gone on: a review or an alert they raise must not
        // keep it waiting.
        QMetaObject::invokeMethod(this, [this, paths] { m_receiver(paths); }, Qt::QueuedConnection);
    }
    return false;
}

void InstanceChannel::dropSilent()
{
    for (const std::unique_ptr<Connection>& connection : m_connections) {
        if (!connection->socket || !connection->deadline.hasExpired())
            continue;
        // What came while the program was busy counts: it is read before the time is held
        // against the sender.
        readFrom(*connection);
        if (connection->socket && connection->deadline.hasExpired())
            drop(*connection);
    }
    if (liveConnections() == 0)
        m_silenceSweep.stop();
}

void InstanceChannel::drop(Connection& connection)
{
    // The notifier that called may not go while it calls: it and its entry go at the next turn.
    connection.notifier->setEnabled(false);
    connection.socket.reset();
    connection.pending.clear();
    connection.received.reset();
    QMetaObject::invokeMethod(this, &InstanceChannel::removeDropped, Qt::QueuedConnection);
}

void InstanceChannel::removeDropped()
{
    std::erase_if(m_connections, [](const std::unique_ptr<Connection>& connection) { return !connection->socket; });
    resumeTaking();
}

} // namespace Q7_NS
