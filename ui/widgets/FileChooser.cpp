#include "ui/widgets/FileChooser.h"

#include "ui/widgets/FileChooserDialog.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Q7_NS {

namespace {

constexpr const char* kChooserProgramName = "pw_file_chooser";
/// The least time between two requests to come forward: the window manager may take a while.
constexpr int kForwardIntervalMs = 300;
/// How often a chooser that ended unanswered, or was told to end, is looked for.
constexpr int kEndLookMs = 50;
constexpr int kReapIntervalMs = 200;

struct ChooserProgram {
    QString program;
    QStringList leading;
};

ChooserProgram& chosenProgram()
{
    static ChooserProgram chosen;
    return chosen;
}

/// The chooser program: installed in <prefix>/libexec/pagewick beside the program's bin/, else
/// built beside the program, else where this build tree made it (tests run from other folders).
/// All of them on the program's own disk, looked at once.
QString ownChooserProgram()
{
    static const QString found = [] {
        const QString here = QCoreApplication::applicationDirPath();
        const QStringList candidates = {here + QStringLiteral("/../libexec/pagewick/") + kChooserProgramName,
                                        here + QLatin1Char('/') + kChooserProgramName,
                                        QStringLiteral(PW_FILE_CHOOSER_BUILD_PATH)};
        for (const QString& candidate : candidates) {
            const QFileInfo file(candidate);
            if (file.isFile() && file.isExecutable())
                return file.absoluteFilePath();
        }
        return QString();
    }();
    return found;
}

/// The folder the last files were opened from: where the next Open starts.
QString& lastOpenedFolder()
{
    static QString folder;
    return folder;
}

/// Processes told to end or done answering, waited for without blocking until the kernel has
/// them all: one stuck in a call on a share that stopped ends only once the share answers.
class Reaper final : public QObject {
public:
    static void take(pid_t pid)
    {
        // Made with the application, never deleted: a chooser may end while the program does.
        static Reaper* reaper = new Reaper;
        reaper->m_waiting.push_back(pid);
        if (!reaper->m_look.isActive())
            reaper->m_look.start();
    }

private:
    Reaper()
    {
        m_look.setInterval(kReapIntervalMs);
        connect(&m_look, &QTimer::timeout, this, [this] {
            std::erase_if(m_waiting, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
            if (m_waiting.empty())
                m_look.stop();
        });
    }

    std::vector<pid_t> m_waiting;
    QTimer m_look;
};

QByteArray paletteBytes(const QPalette& palette)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << palette;
    return bytes;
}

void closeOnce(int& fd)
{
    if (fd >= 0)
        ::close(std::exchange(fd, -1));
}

} // namespace

// ---------------------------------------------------------------- the chooser's process

/// The chooser program's process, with what goes to its standard input and comes from its
/// standard output. Started with posix_spawn (no copy of this process's memory is made, and
/// nothing of it but those two is handed on: no file this process holds or locks stays open in
/// the chooser). Ending it never waits: it is killed and left to the reaper.
class FileChooser::Process {
public:
    /// The running program; null, with `error` said, when it could not be started.
    static std::unique_ptr<Process> start(const QString& program, const QStringList& arguments, QString& error)
    {
        // Its input a socket: a line sent to a chooser that has ended fails, where a write into
        // a pipe would end this program (SIGPIPE).
        int toChooser[2] = {-1, -1};
        int fromChooser[2] = {-1, -1};
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toChooser) != 0 || pipe2(fromChooser, O_CLOEXEC) != 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            for (int fd : {toChooser[0], toChooser[1], fromChooser[0], fromChooser[1]})
                if (fd >= 0)
                    ::close(fd);
            return nullptr;
        }
        const pid_t pid = spawn(program, arguments, toChooser[0], fromChooser[1], error);
        ::close(toChooser[0]);
        ::close(fromChooser[1]);
        if (pid <= 0) {
            ::close(toChooser[1]);
            ::close(fromChooser[0]);
            return nullptr;
        }
        fcntl(fromChooser[0], F_SETFL, fcntl(fromChooser[0], F_GETFL) | O_NONBLOCK);
        auto process = std::unique_ptr<Process>(new Process);
        process->m_pid = pid;
        process->m_toChooser = toChooser[1];
        process->m_fromChooser = fromChooser[0];
        return process;
    }

    ~Process()
    {
        closeOnce(m_toChooser);
        closeOnce(m_fromChooser);
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        Reaper::take(m_pid);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }
    int output() const { return m_fromChooser; }
    /// A chooser that stops reading (stuck in a call on the disk) never stops this: the line is
    /// dropped when it cannot be sent at once.
    void tell(const char* line)
    {
        if (m_toChooser >= 0 && send(m_toChooser, line, std::strlen(line), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 &&
            errno == EPIPE)
            closeOnce(m_toChooser);
    }
    void closeOutput() { closeOnce(m_fromChooser); }
    /// The status it ended with, once it has ended; taken from the kernel only once.
    std::optional<int> ended()
    {
        if (m_pid <= 0)
            return m_status;
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR))
            return std::nullopt;
        // Taken by somebody else (ECHILD): nothing is known of how it ended.
        m_status = done > 0 ? status : 0;
        m_pid = 0;
        return m_status;
    }

private:
    Process() = default;

    static pid_t spawn(const QString& program, const QStringList& arguments, int input, int output, QString& error)
    {
        std::vector<QByteArray> texts{QFile::encodeName(program)};
        for (const QString& argument : arguments)
            texts.push_back(argument.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        // A group of its own: a terminal's Ctrl+C is the program's to handle, which ends it.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            error = QString::fromLocal8Bit(std::strerror(failed));
            return 0;
        }
        return pid;
    }

    pid_t m_pid = 0;
    int m_toChooser = -1;
    int m_fromChooser = -1;
    std::optional<int> m_status;
};

// ---------------------------------------------------------------- touches of the window

/// A click or a key in a window the chooser keeps from the user, as the X server tells it: the
/// toolkit drops them before any widget sees them.
class FileChooser::TouchWatch final : public QAbstractNativeEventFilter {
public:
    explicit TouchWatch(FileChooser& chooser) : m_chooser(chooser) { qApp->installNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || message == nullptr)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        xcb_window_t touched = 0;
        if (kind == XCB_BUTTON_PRESS)
            touched = static_cast<const xcb_button_press_event_t*>(message)->event;
        else if (kind == XCB_KEY_PRESS)
            touched = static_cast<const xcb_key_press_event_t*>(message)->event;
        if (touched == 0)
            return false;
        for (QWindow* window : QGuiApplication::allWindows()) {
            if (window->handle() != nullptr && window->winId() == touched) {
                m_chooser.touched(window);
                break;
            }
        }
        return false;
    }

private:
    FileChooser& m_chooser;
};

// ---------------------------------------------------------------- the dialog

FileChooser::FileChooser(QWidget* over, FileChooserQuestion question, Answer answer)
    : QDialog(over), m_question(std::move(question)), m_answer(std::move(answer)), m_over(over)
{
    setObjectName(QStringLiteral("fileChooser"));
    setWindowTitle(m_question.title);
    // Up for the toolkit (the window it stands over is blocked, and every look for a dialog
    // over the window finds it), never on the screen: the chooser program shows the question.
    setAttribute(Qt::WA_DontShowOnScreen);
    m_endLook.setInterval(kEndLookMs);
    connect(&m_endLook, &QTimer::timeout, this, &FileChooser::lookForTheEnd);
    connect(this, &QDialog::finished, this, [this] {
        const QStringList files = m_files;
        deleteLater();
        if (m_answer)
            std::exchange(m_answer, Answer())(files);
    });
    // The window the chooser keeps from the user, touched: the chooser comes forward.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FileChooser::touched);
    m_touches = std::make_unique<TouchWatch>(*this);
}

FileChooser::~FileChooser() = default;

FileChooser* FileChooser::ask(QWidget* over, FileChooserQuestion question, Answer answer)
{
    question.look = paletteBytes(QGuiApplication::palette());
    QWindow* asking = over != nullptr ? over->window()->windowHandle() : nullptr;
    if (asking != nullptr && QGuiApplication::platformName() == QLatin1String("xcb")) {
        question.overWindow = asking->winId();
        question.overRect = asking->geometry();
    }
    auto* chooser = new FileChooser(over, std::move(question), std::move(answer));
    chooser->open();
    chooser->start();
    return chooser;
}

FileChooser* FileChooser::askToSave(QWidget* over, const QString& title, const QString& startPath,
                                    const QString& suffix, const QStringList& nameFilters, Answer answer)
{
    FileChooserQuestion question;
    question.kind = FileChooserQuestion::Kind::Save;
    question.title = title;
    if (!startPath.isEmpty()) {
        // Taken apart as text: nothing here looks at the disk.
        const QFileInfo proposed(startPath);
        question.folder = proposed.absolutePath();
        question.name = proposed.fileName();
    }
    question.suffix = suffix;
    question.nameFilters = nameFilters;
    return ask(over, std::move(question), std::move(answer));
}

FileChooser* FileChooser::askToOpen(QWidget* over, const QString& title, const QString& nameFilter, bool several,
                                    Answer answer)
{
    FileChooserQuestion question;
    question.kind = several ? FileChooserQuestion::Kind::OpenSeveral : FileChooserQuestion::Kind::Open;
    question.title = title;
    question.folder = lastOpenedFolder();
    for (const QString& filter : nameFilter.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
        question.nameFilters << filter.trimmed();
    auto remember = [answer = std::move(answer)](const QStringList& files) {
        if (!files.isEmpty())
            lastOpenedFolder() = QFileInfo(files.front()).absolutePath();
        if (answer)
            answer(files);
    };
    return ask(over, std::move(question), std::move(remember));
}

QMessageBox* FileChooser::askToReplace(QWidget* over, const QString& path, std::function<void()> replace)
{
    return FileChooserDialog::askToReplace(over, path, std::move(replace));
}

void FileChooser::setChooserProgram(const QString& program, const QStringList& leading)
{
    chosenProgram() = ChooserProgram{program, leading};
}

pid_t FileChooser::processId() const { return m_process ? m_process->pid() : 0; }

void FileChooser::start()
{
    const ChooserProgram& chosen = chosenProgram();
    const QString program = chosen.program.isEmpty() ? ownChooserProgram() : chosen.program;
    if (program.isEmpty()) {
        // Told from the event loop: the caller holds the chooser it was given until then.
        QTimer::singleShot(0, this, [this] { tell(tr("Its program, %1, was not found.").arg(kChooserProgramName)); });
        return;
    }
    QString error;
    m_process = Process::start(program, chosen.leading + m_question.arguments(), error);
    if (!m_process) {
        QTimer::singleShot(0, this, [this, error] { tell(tr("Its program could not be started: %1.").arg(error)); });
        return;
    }
    m_reading = std::make_unique<QSocketNotifier>(m_process->output(), QSocketNotifier::Read);
    connect(m_reading.get(), &QSocketNotifier::activated, this, &FileChooser::read);
}

void FileChooser::read()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_process->output(), buffer, sizeof buffer);
        if (got > 0) {
            m_received.append(buffer, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        // The chooser closed its output: it has ended, whether or not it answered.
        stopReading();
        m_process->closeOutput();
        break;
    }
    // An answer may take the window, and this chooser with it, along.
    const QPointer<FileChooser> alive(this);
    for (qsizetype end = m_received.indexOf('\n'); end >= 0; end = m_received.indexOf('\n')) {
        const QByteArray line = m_received.left(end);
        m_received.remove(0, end + 1);
        take(line);
        if (alive.isNull() || m_done)
            return;
    }
    if (!m_reading)
        lookForTheEnd();
}

void FileChooser::stopReading()
{
    if (!m_reading)
        return;
    // Most often from the notifier's own signal: it goes once that is over.
    m_reading->setEnabled(false);
    m_reading.release()->deleteLater();
}

void FileChooser::take(const QByteArray& line)
{
    const QJsonObject said = QJsonDocument::fromJson(line).object();
    if (said.contains(QLatin1String("shown")))
        m_shown = true;
    if (!said.contains(QLatin1String("files")))
        return;
    m_answered = true;
    for (const QJsonValue& file : said.value(QLatin1String("files")).toArray())
        if (!file.toString().isEmpty())
            m_files << file.toString();
    done(m_files.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}

void FileChooser::lookForTheEnd()
{
    const std::optional<int> status = m_process ? m_process->ended() : std::optional<int>(0);
    if (!status) {
        if (!m_endLook.isActive())
            m_endLook.start();
        return;
    }
    m_endLook.stop();
    // Ended by the user or the window manager (a chooser that stopped answering, ended from the
    // desktop), or after cancelling: nothing to tell.
    const bool quiet = (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) ||
                       (WIFSIGNALED(*status) && (WTERMSIG(*status) == SIGKILL || WTERMSIG(*status) == SIGTERM));
    if (quiet)
        return done(QDialog::Rejected);
    const QString how = WIFSIGNALED(*status) ? tr("it ended on signal %1").arg(WTERMSIG(*status))
                                             : tr("it ended with status %1").arg(WEXITSTATUS(*status));
    tell(tr("It ended without an answer (%1).").arg(how));
}

void FileChooser::tell(const QString& why)
{
    auto* box = new QMessageBox(QMessageBox::Warning, tr("The File Chooser Could Not Be Shown"),
                                tr("The file chooser could not be shown. %1").arg(why), QMessageBox::Ok, m_over);
    box->setObjectName(QStringLiteral("fileChooserAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    // Answered as cancelled, the question lost nothing: the answer may take this chooser along.
    done(QDialog::Rejected);
}

void FileChooser::done(int result)
{
    if (std::exchange(m_done, true))
        return;
    if (result != QDialog::Accepted)
        m_files.clear();
    m_endLook.stop();
    m_touches.reset();
    stopReading();
    // Answered, it ends by itself; otherwise it is ended here. Either way nothing waits for it.
    m_process.reset();
    QDialog::done(result);
}

void FileChooser::comeForward()
{
    if (m_process)
        m_process->tell("forward\n");
}

void FileChooser::touched(QWindow* window)
{
    // Keys held down or clicks in a row ask once.
    if (window == nullptr || !keepsFromUser(window))
        return;
    if (m_forwarded.isValid() && !m_forwarded.hasExpired(kForwardIntervalMs))
        return;
    m_forwarded.start();
    comeForward();
}

bool FileChooser::keepsFromUser(const QWindow* window) const
{
    const QWindow* asking = m_over.isNull() ? nullptr : m_over->window()->windowHandle();
    // A dialog of its own over the same window (an alert) stands above the chooser.
    if (asking == nullptr || window->modality() != Qt::NonModal)
        return false;
    for (const QWindow* each = window; each != nullptr;
         each = each->parent() != nullptr ? each->parent() : each->transientParent()) {
        if (each == asking)
            return true;
    }
    return false;
}

} // namespace Q7_NS
