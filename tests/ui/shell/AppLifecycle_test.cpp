/*
 * Tests the application shell: the recent documents list, the texts and alerts for files that
 * cannot be opened, the save question, the appearance setting and, at most length, the local
 * socket by which a later start hands its files to the running program. There a start sends its
 * paths, the channel answers "ok", the start says "go", and only then does the receiver get the
 * paths. The channel answers from the event loop of the test's thread, so blocking sends run on
 * worker threads while the test turns that loop. Helpers speak the same bytes by hand for messages
 * no proper start would send.
 */
#include "ui/shell/AppController.h"
#include "ui/shell/DesktopModalAlert.h"
#include "ui/shell/InstanceChannel.h"
#include "ui/shell/OpenErrorText.h"
#include "ui/shell/UniqueFd.h"
#include "ui/services/RecentDocuments.h"
#include "ui/documents/SaveReview.h"
#include "ui/widgets/PW_UIColourManager.h"

#include "application/memory_defaults_store.h"
#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "support/fake_interaction.h"
#include "support/qt_test_application.h"
#include "support/scoped_variable.h"
#include "ui/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace Q7_NS;

namespace {

// Makes an empty file, or empties an existing one, since WriteOnly truncates. A failed assertion
// here leaves this helper only; the calling test goes on.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

/// Clicks the button of that text on the modal box as soon as it is up.
void clickWhenUp(const QString& text)
{
    // Must be called before the alert is run: the alert blocks its caller, and this timer fires
    // from the alert's own loop, when the box is already the active modal widget.
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        // With no matching button the box is still closed, so the alert's loop ends and the test
        // fails instead of hanging.
        ADD_FAILURE() << "no button " << text.toStdString();
        box->reject();
    });
}


// The first word of a message the channel accepts. It has to equal the one InstanceChannel
// expects, or each message written by hand below would be refused for its magic and not for what
// its case is about.
constexpr quint32 kStartMagic = 0x50574b32;

/// Where the channel's socket of that name is in the file system.
QString socketFile(const QString& name)
{
    // An absolute name is the path itself; a bare one such as "pagewick-channel" lies directly in
    // the temporary folder. QDir::tempPath() reads TMPDIR, so a test that changes the variable has
    // to do so before calling this.
    return name.startsWith('/') ? name : QDir::tempPath() + '/' + name;
}

// The address starts as zeros and at most one byte less than sun_path is copied, so the path stays
// terminated. A path too long is reported by the expectation, which does not stop the function,
// and is then cut short by the min.
sockaddr_un socketAddress(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    EXPECT_LT(bytes.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, bytes.constData(), std::min(size_t(bytes.size()), sizeof address.sun_path - 1));
    return address;
}

/// A connection of the test's own, to say to the channel what no proper start would.
UniqueFd connectTo(const QString& path)
{
    // The socket blocks, and connecting succeeds as soon as the kernel has queued the connection,
    // even before the channel's loop accepts it. On failure the result is an empty UniqueFd, which
    // callers test as false.
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = socketAddress(path);
    if (!socket || ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    return socket;
}

bool sendAll(int socket, const QByteArray& bytes)
{
    // MSG_NOSIGNAL turns a write to a closed connection into an error result; without it the
    // SIGPIPE would end the whole test program. A partial send counts as failure.
    return ::send(socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

/// A start's message as a start writes it, with the magic given.
QByteArray startMessage(quint32 magic, const QStringList& paths)
{
    // QDataStream writes big-endian: the magic, the number of paths, then for each path its length
    // in bytes and its UTF-16 text. For the single path "/tmp/a" that is 4 + 4 + 4 + 12 = 24
    // bytes.
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << magic << paths;
    return message;
}

// Builds message headers with counts and lengths that do not match what follows, which QDataStream
// would not write from a real list. The highest byte goes first: the word 1 becomes 00 00 00 01.
QByteArray bigEndianWords(std::initializer_list<quint32> words)
{
    QByteArray bytes;
    for (const quint32 word : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((word >> shift) & 0xff));
    return bytes;
}

/// Whether the channel closed its end; with `keepWriting`, more of a message that never ends
/// goes over first.
bool closedByChannel(int socket, bool keepWriting)
{
    // A call that would block or was interrupted says nothing about the other end; other errors,
    // such as a broken pipe or a reset, mean the connection has ended.
    const auto gone = [](ssize_t result) {
        return result < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    };
    if (keepWriting) {
        static const QByteArray filler(64 * 1024, '\0');
        if (gone(::send(socket, filler.constData(), size_t(filler.size()), MSG_DONTWAIT | MSG_NOSIGNAL)))
            return true;
    }
    char bytes[256];
    // Zero is the orderly end of the stream. Bytes that do arrive, such as an "ok", are read and
    // dropped and give false, so a caller polls until a later look finds the end behind them.
    const ssize_t got = ::recv(socket, bytes, sizeof bytes, MSG_DONTWAIT);
    return got == 0 || gone(got);
}

/// Runs the program's loop until the start is through.
bool settle(std::future<bool>& sent)
{
    // qWait() turns the event loop, from which the channel on this thread answers. Calling get()
    // straight away would stop the very loop the sending thread waits for. get() uses up the
    // future, so settle() works once for each send.
    while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    return sent.get();
}

/// The descriptors this process has open.
int openDescriptors()
{
    // Entries for sockets and pipes are links to no real file, and QDir::System is needed to have
    // them listed. Reading the folder takes a descriptor itself, so compare two results or leave
    // room; do not take one as exact.
    return int(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

/// Connections to the socket at `path` that say nothing, as many as its queue holds up to
/// `count`.
std::vector<UniqueFd> silentConnections(const QString& path, int count)
{
    std::vector<UniqueFd> connections;
    const sockaddr_un address = socketAddress(path);
    for (int i = 0; i < count; ++i) {
        // Non-blocking, so that connecting to a full queue fails at once and ends the loop. A
        // blocking socket would wait here for the channel, whose loop is not turning.
        UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!socket || ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            break; // the queue is full
        connections.push_back(std::move(socket));
    }
    return connections;
}

/// A later start with these files, while the program's loop runs; whether it handed them over.
bool handOver(const QStringList& files, const QString& name)
{
    auto sent = std::async(std::launch::async, [files, name] { return InstanceChannel::sendToRunning(files, name); });
    return settle(sent);
}

} // namespace

// Follows one list through filling, reordering, forgetting and damaged settings. The numbers used
// as indexes need at least twelve paths, so kMaximumCount may not go below 10.
TEST(RecentDocuments, KeepsTheNewestFirstOnceEachCappedAndDropsFilesThatWent)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    test::MemoryDefaultsStore store;
    RecentDocuments recent(store);
    QStringList paths;
    // Two files more than the list may hold, so paths[0] and paths[1], the oldest, have to fall
    // out.
    for (int i = 0; i < RecentDocuments::kMaximumCount + 2; ++i) {
        paths.append(folder.filePath(QStringLiteral("doc%1.pwd").arg(i)));
        touch(paths.back());
        recent.noteDocument(paths.back());
    }
    QStringList expected;
    for (int i = paths.size() - 1; expected.size() < RecentDocuments::kMaximumCount; --i)
        expected.append(paths[i]);
    EXPECT_EQ(recent.documents(), expected) << "newest first, capped";

    recent.noteDocument(paths[5]);
    EXPECT_EQ(recent.documents().front(), paths[5]);
    EXPECT_EQ(recent.documents().count(paths[5]), 1) << "a file opened again moves up, once";

    ASSERT_TRUE(QFile::remove(paths[11]));
    {
        // A list of its own, so that no look of the one above comes back into it.
        test::MemoryDefaultsStore own;
        RecentDocuments kept(own);
        // Starting at 2 leaves exactly kMaximumCount files, so the removed paths[11] cannot drop
        // out because of the cap, only because it is missing.
        for (int i = 2; i < paths.size(); ++i)
            kept.noteDocument(paths[i]);
        int forgotten = 0;
        // A second list over the same settings as kept, with a callback that counts. One missing
        // file must bring one call.
        RecentDocuments watched(own, [&forgotten] { ++forgotten; });
        EXPECT_TRUE(watched.documents().contains(paths[11])) << "a read looks at no file";
        // The look the read started comes back on this thread and forgets the gone file.
        EXPECT_TRUE(QTest::qWaitFor([&watched, &paths] { return !watched.documents().contains(paths[11]); }, 10000));
        EXPECT_EQ(forgotten, 1);
        // A newly made list reads the settings afresh and no loop turns before its answer, so the
        // path can be absent only because watched wrote the change back.
        EXPECT_FALSE(RecentDocuments(own).documents().contains(paths[11])) << "the gone file is forgotten in the settings";
    }
    // Found gone by an open's look: forgotten at once, without a look of the list's own.
    const QStringList before = recent.documents();
    // The loop does not turn between the read before and the read after, so the difference between
    // the two lists comes from this call alone.
    recent.forgetDocument(paths[10]);
    QStringList after = before;
    after.removeAll(paths[10]);
    EXPECT_EQ(recent.documents(), after) << "the others stay, in their order";
    EXPECT_FALSE(RecentDocuments(store).documents().contains(paths[10])) << "and in the settings";

    // A damaged setting: entries that are not paths are skipped, never shown.
    store.setObject(RecentDocuments::kKey, PropertyValue(PropertyValue::Array{PropertyValue(3), PropertyValue(""),
                                                                              PropertyValue(paths[4].toStdString())}));
    EXPECT_EQ(recent.documents(), QStringList{paths[4]});
    recent.clear();
    EXPECT_TRUE(recent.documents().isEmpty());
}

TEST(OpenErrorText, SaysWhyAFileCannotBeOpenedInPlainWords)
{
    // Each pair is a reader's message and how the sentence for the user must begin. Several
    // technical messages lead to one sentence. Only the beginning is compared, so what a reason
    // says after it, such as the rest of the text frame message, is left open.
    const struct {
        const char* reader;
        const char* reason;
    } cases[] = {
        {"no element found on line 3, character 1", "The file ends too early"},
        {"unclosed token on line 1, character 290", "The file ends too early"},
        {"The file is empty", "The file is empty."},
        {"The file is not UTF-8 text (it looks like UTF-16 or binary data)", "This is not a Pagewick document."},
        {"The file is not a document file: it does not begin with XML markup", "This is not a Pagewick document."},
        {"The file holds no Document", "This is not a Pagewick document."},
        {"This file is not a Pagewick Vuzuzuzaz document: it has no document header",
         "This is not a Pagewick document."},
        {"The file is damaged: a text frame is placed as frame 1 of a story that has no frames on line 9",
         "The file is damaged: a text frame is placed as frame 1"},
        {"mismatched tag on line 1, character 30", "The file is damaged: its contents are garbled."},
    };
    for (const auto& c : cases) {
        const QString reason = OpenErrorText::readerReason(QString::fromUtf8(c.reader));
        EXPECT_TRUE(reason.startsWith(QString::fromUtf8(c.reason))) << c.reader << " -> " << reason.toStdString();
    }
    const QString message = OpenErrorText::message("/some/folder/Book.pwd", "The file is empty.");
    EXPECT_TRUE(message.contains("\u201CBook.pwd\u201D")) << message.toStdString();
    EXPECT_TRUE(message.contains("/some/folder")) << message.toStdString();

    QTemporaryDir folder;
    // An empty reason means the file can be tried. A missing file and a folder each get a reason;
    // an existing file without contents gets none, as its emptiness is for the reader to report.
    EXPECT_FALSE(OpenErrorText::unusableFileReason(folder.filePath("absent.pwd")).isEmpty());
    EXPECT_FALSE(OpenErrorText::unusableFileReason(folder.path()).isEmpty());
    touch(folder.filePath("present.pwd"));
    EXPECT_TRUE(OpenErrorText::unusableFileReason(folder.filePath("present.pwd")).isEmpty());
}

TEST(DesktopModalAlert, AnswersWithTheButtonTheUserChose)
{
    pw_test::qtTestApplication();
    DesktopModalAlert alert;
    // The earlier handler is kept and put back below, because the installed one is a local and
    // must not stay registered after the test returns.
    ModalAlert_IF* previous = setModalAlert(&alert);
    const std::vector<std::string> buttons{"Accept", "Decline"};
    clickWhenUp("Decline");
    // The result is the index of the button in the list given: "Decline" is 1 and "Accept" is 0.
    EXPECT_EQ(runModalAlert("Document Opening Warning", "repairs", buttons), 1);
    clickWhenUp("Accept");
    EXPECT_EQ(runModalAlert("Document Opening Warning", "repairs", buttons), 0);
    // Escape from a question is its declining answer, never the default's acceptance.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    EXPECT_EQ(runModalAlert("Found Autosaved Document", "path", {"OK", "Cancel"}), 1);
    setModalAlert(previous);

    // makeBox() builds the box without running it, so its buttons, title and default can be looked
    // at directly. The first text given becomes the default button.
    const auto box = DesktopModalAlert::makeBox("Title", "Text", {"OK", "Cancel"});
    ASSERT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->defaultButton()->text(), "OK");
    EXPECT_EQ(box->windowTitle(), "Title");
}

// Asks the question once for each button and once with Escape. Two waiters, one given to open()
// and one added by join(), must both hear each answer.
TEST(SaveReview, GivesEachOfItsThreeAnswers)
{
    pw_test::qtTestApplication();
    const struct {
        const char* button;
        SaveReview::Answer answer;
    } cases[] = {{"&Save", SaveReview::Answer::Save},
                 {"Do&n't Save", SaveReview::Answer::DontSave},
                 {"Cancel", SaveReview::Answer::Cancel}};
    // Shown without a loop of its own: the question returns at once and its answer comes later,
    // once, to everything that waits for it.
    const auto ask = [](const std::function<void(QMessageBox&)>& answer) {
        // The waiters hold this vector by reference, so it has to live until the question is
        // finished. The wait below for the box to be deleted sees to that.
        std::vector<SaveReview::Answer> heard;
        SaveReviewQuestion* question = SaveReviewQuestion::open(
            nullptr, "Untitled-1", [&heard](SaveReview::Answer given) { heard.push_back(given); });
        question->join([&heard](SaveReview::Answer given) { heard.push_back(given); });
        EXPECT_TRUE(heard.empty()) << "nothing waits in the question";
        // The box deletes itself after the answer, and the QPointer becomes null when it does; a
        // plain pointer could not show that.
        QPointer<QMessageBox> box = question->box();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        answer(*box);
        EXPECT_TRUE(QTest::qWaitFor([&box] { return box.isNull(); }, 5000));
        EXPECT_EQ(heard.size(), 2u) << "each wait hears the answer once";
        // front() may not be called on an empty vector. If no answer came, the size check above
        // has already failed the test and this value only lets it go on.
        return heard.empty() ? SaveReview::Answer::Save : heard.front();
    };
    for (const auto& c : cases) {
        const auto click = [&c](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons())
                if (button->text() == c.button)
                    button->click();
        };
        EXPECT_EQ(ask(click), c.answer) << c.button;
    }
    EXPECT_EQ(ask([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }), SaveReview::Answer::Cancel)
        << "Escape keeps the document";
    const auto box = SaveReview::makeBox(nullptr, "Book.pwd");
    EXPECT_TRUE(box->text().contains("\u201CBook.pwd\u201D"));
    EXPECT_EQ(box->defaultButton()->text(), "&Save");
}

TEST(InstanceChannel, ALaterStartHandsItsFilesToTheRunningProgram)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString name = folder.filePath("channel");
    EXPECT_FALSE(InstanceChannel::sendToRunning({"a.pwd"}, name)) << "nobody listens yet";

    QList<QStringList> received;
    {
        InstanceChannel channel([&received](const QStringList& paths) { received.append(paths); });
        ASSERT_TRUE(channel.listen(name));
        InstanceChannel second([](const QStringList&) {});
        // The name is held by a channel that is alive, which is told apart from the leftover taken
        // over at the end of this test.
        EXPECT_FALSE(second.listen(name)) << "one program listens";
        // The later start blocks on its answer; the running program answers from its loop.
        auto sent = std::async(std::launch::async,
                               [name] { return InstanceChannel::sendToRunning({"/tmp/one.pwd", "two.pwd"}, name); });
        EXPECT_TRUE(settle(sent));
        EXPECT_TRUE(QTest::qWaitFor([&received] { return !received.isEmpty(); }, 2000));
        ASSERT_EQ(received.size(), 1);
        // A relative path is completed with the sender's current folder before it is sent, since
        // the running program may have been started in another one. An absolute path goes over as
        // it is.
        EXPECT_EQ(received[0], (QStringList{"/tmp/one.pwd", QDir::current().absoluteFilePath("two.pwd")}));
    }
    // What a program that ended left at the name, answering no one, is taken over.
    touch(name);
    InstanceChannel after([](const QStringList&) {});
    EXPECT_TRUE(after.listen(name));
}

TEST(InstanceChannel, ABusyProgramIsWaitedForAndFilesAreOpenedByOneProgramOnly)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString name = folder.filePath("channel");
    QList<QStringList> received;
    auto channel = std::make_unique<InstanceChannel>([&received](const QStringList& paths) { received.append(paths); });
    ASSERT_TRUE(channel->listen(name));

    // Busy for longer than a later start ever waited before: it still waits, and the files
    // are handed over once the program answers.
    auto sent = std::async(std::launch::async, [name] { return InstanceChannel::sendToRunning({"/tmp/busy.pwd"}, name); });
    std::this_thread::sleep_for(std::chrono::milliseconds(6500)); // the program's loop does not turn
    // Waiting for zero milliseconds only asks whether the result is there. The connection sits in
    // the kernel's queue meanwhile, as nothing on this thread has accepted it.
    EXPECT_NE(sent.wait_for(std::chrono::milliseconds(0)), std::future_status::ready)
        << "the later start gave up on a program that was only busy";
    EXPECT_TRUE(settle(sent));
    EXPECT_TRUE(QTest::qWaitFor([&received] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, (QList<QStringList>{{"/tmp/busy.pwd"}}));

    // A start that had its answer but went away without saying to go opened the files itself:
    // they are never opened here too.
    auto gaveUp = std::async(std::launch::async, [name] {
        // Plays a start by hand up to the "ok" and then returns, which closes the socket without a
        // "go".
        const UniqueFd socket = connectTo(name);
        // A limit of 30 seconds on the read, so that a channel that never answers fails the test
        // and does not hang it. MSG_WAITALL below asks for both bytes of the answer together.
        const timeval patience{30, 0};
        if (!socket || ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience) != 0 ||
            !sendAll(socket.get(), startMessage(kStartMagic, {"/tmp/given-up.pwd"})))
            return false;
        char answer[2];
        return ::recv(socket.get(), answer, sizeof answer, MSG_WAITALL) == 2 && QByteArray(answer, 2) == "ok";
    });
    EXPECT_TRUE(settle(gaveUp));
    // A proper start sent afterwards serves as a marker: once its files have arrived, the list is
    // compared whole, and the given-up path would show up in it as an extra entry.
    sent = std::async(std::launch::async, [name] { return InstanceChannel::sendToRunning({"/tmp/after.pwd"}, name); });
    EXPECT_TRUE(settle(sent));
    EXPECT_TRUE(QTest::qWaitFor([&received] { return received.size() > 1; }, 5000));
    EXPECT_EQ(received, (QList<QStringList>{{"/tmp/busy.pwd"}, {"/tmp/after.pwd"}}));

    // A program that ends while a start waits for it leaves the files to that start.
    sent = std::async(std::launch::async, [name] { return InstanceChannel::sendToRunning({"/tmp/ended.pwd"}, name); });
    // Gives the sending thread time to connect while the loop stands still. Destroying the channel
    // then ends that connection before any "ok", and the send must report false so that the start
    // opens its own files.
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // busy, then gone
    channel.reset();
    EXPECT_FALSE(settle(sent));
    EXPECT_EQ(received.size(), 2);
}

TEST(InstanceChannel, TheSocketIsTheUsersAloneWhereverItLivesAndGoesWithTheProgram)
{
    pw_test::qtTestApplication();
    enum class Where { AFolder, TheTemporaryFolder, NoRuntimeFolder, ADeepTemporaryFolder };
    const std::pair<Where, const char*> cases[] = {
        {Where::AFolder, "an absolute path"},
        {Where::TheTemporaryFolder, "a bare name, in the temporary folder"},
        {Where::NoRuntimeFolder, "the program's own name, without a runtime folder"},
        // A socket's address holds 107 bytes of path: a build or home folder can be deeper.
        {Where::ADeepTemporaryFolder, "the program's own name, in a temporary folder deeper than an address holds"},
    };
    for (const auto& [where, label] : cases) {
        SCOPED_TRACE(label);
        QTemporaryDir folder;
        const QString temporaryPath =
            where == Where::ADeepTemporaryFolder
                ? folder.filePath("tmp/a-folder-with-a-rather-long-name/for-the-build-of-a-fresh-clone/and-its-tests")
                : folder.filePath("tmp");
        ASSERT_TRUE(QDir().mkpath(temporaryPath));
        // Both variables are set before the name and path are worked out below, since
        // QDir::tempPath() reads TMPDIR. The nullopt leaves XDG_RUNTIME_DIR unset for the round.
        const pw_test::ScopedVariable temporary("TMPDIR", QFile::encodeName(temporaryPath).toStdString());
        const pw_test::ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
        // The first two cases choose a name themselves; both others take the program's own from
        // serverName(), which has to work without a runtime folder.
        const QString name = where == Where::AFolder              ? folder.filePath("tmp/channel")
                             : where == Where::TheTemporaryFolder ? QStringLiteral("pagewick-channel")
                                                                  : InstanceChannel::serverName();
        const QString path = socketFile(name);
        if (where == Where::ADeepTemporaryFolder) {
            // Checks the case itself: with a shorter path it would no longer test what happens
            // when the address cannot hold it.
            ASSERT_GT(QFile::encodeName(path).size(), 107);
        }
        {
            QList<QStringList> received;
            InstanceChannel channel([&received](const QStringList& paths) { received.append(paths); });
            ASSERT_TRUE(channel.listen(name)) << path.toStdString();
            // A later start reaches it there.
            auto sent = std::async(std::launch::async, [name] { return InstanceChannel::sendToRunning({"/tmp/a.pwd"}, name); });
            EXPECT_TRUE(settle(sent));
            EXPECT_TRUE(QTest::qWaitFor([&received] { return !received.isEmpty(); }, 5000));
            // Both sides are compared in canonical form, because the temporary folder may itself
            // be reached through a symbolic link.
            const QString temporaryFolder = QFileInfo(folder.filePath("tmp")).canonicalFilePath();
            ASSERT_TRUE(QFileInfo(path).canonicalFilePath().startsWith(temporaryFolder)) << path.toStdString();
            struct stat status {};
            // lstat() looks at the entry itself, so a symbolic link to a socket would not pass the
            // S_ISSOCK check below.
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
            EXPECT_TRUE(S_ISSOCK(status.st_mode));
            // The mask keeps the permission bits and drops the file type. 0600 lets only the owner
            // read and write, and on Linux connecting to a socket file needs write permission.
            EXPECT_EQ(status.st_mode & 07777, 0600u) << "others can connect";
            EXPECT_EQ(status.st_uid, ::getuid());
            // Hidden and System are needed for the listing to include dot files and the socket
            // itself; the socket's own name must then be the single entry.
            const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
            EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(everything), QStringList{QFileInfo(path).fileName()})
                << "the private folder it was made in is left behind";
        }
        EXPECT_FALSE(QFileInfo::exists(path)) << "the socket outlived the program";
    }
}

// Sends one malformed message per connection and expects the channel to close it, then hands over
// a proper file each time to show that the channel still works.
TEST(InstanceChannel, WhatNoStartSendsClosesThatConnectionAndLaterStartsAreStillTaken)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString name = folder.filePath("channel");
    QList<QStringList> received;
    InstanceChannel channel([&received](const QStringList& paths) { received.append(paths); });
    ASSERT_TRUE(channel.listen(name));
    struct Case {
        const char* label;
        QByteArray bytes;
        // Set for a message whose announced length is never reached. closedByChannel() then goes
        // on writing, so the channel has to give up by itself and cannot just wait for the rest.
        bool neverEnds = false;
    };
    // After the magic come the number of paths and the first path's length in bytes. 0xfffffff0
    // announces over four billion paths. A length of 3 is odd, while UTF-16 takes 2 bytes a unit,
    // so "abc" cannot be text. 0x7ffffffe is even but announces about 2 GiB. The last case is well
    // formed up to the answer, where "no" stands in place of "go".
    const Case cases[] = {
        {"not a start's", "GET / HTTP/1.1\r\n\r\n"},
        {"an unknown magic", startMessage(0x50574b31, {"/tmp/other.pwd"}) + "go"},
        {"more files than any message holds", bigEndianWords({kStartMagic, 0xfffffff0u, 0})},
        {"a path that is no UTF-16", bigEndianWords({kStartMagic, 1, 3}) + "abc"},
        {"a message longer than any start's", bigEndianWords({kStartMagic, 1, 0x7ffffffeu}), true},
        {"an answer other than go", startMessage(kStartMagic, {"/tmp/refused.pwd"}) + "no"},
    };
    QList<QStringList> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const UniqueFd socket = connectTo(name);
        ASSERT_TRUE(socket);
        ASSERT_TRUE(sendAll(socket.get(), c.bytes));
        EXPECT_TRUE(QTest::qWaitFor([&] { return closedByChannel(socket.get(), c.neverEnds); }, 10000))
            << "the connection is kept";
        EXPECT_TRUE(handOver({"/tmp/proper.pwd"}, name));
        // One entry is added for each round, so after the third case the list must hold three
        // proper hand-overs. A path taken from a malformed message would make the two lists
        // differ.
        expected.append({"/tmp/proper.pwd"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == expected.size(); }, 5000));
        EXPECT_EQ(received, expected);
    }
}

TEST(InstanceChannel, ASocketLeftByAProgramThatEndedIsTakenOver)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString name = folder.filePath("channel");
    {
        // Closing a bound socket does not remove its file. After this block the name still exists,
        // but connecting to it is refused, which is how it looks after a program has ended without
        // cleaning up.
        const UniqueFd left(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_un address = socketAddress(name);
        ASSERT_EQ(::bind(left.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(left.get(), 1), 0);
    }
    ASSERT_TRUE(QFileInfo::exists(name));
    QList<QStringList> received;
    InstanceChannel channel([&received](const QStringList& paths) { received.append(paths); });
    ASSERT_TRUE(channel.listen(name));
    EXPECT_TRUE(handOver({"/tmp/taken.pwd"}, name));
    EXPECT_TRUE(QTest::qWaitFor([&received] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, (QList<QStringList>{{"/tmp/taken.pwd"}}));
}

TEST(InstanceChannel, WhatAProgramThatEndedLeftHoldsNoStartUp)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString name = folder.filePath("channel");
    // Its socket, answering no one, and the lock file beside it.
    {
        // Bound but never listening, unlike the leftover in the test before, and with an unheld
        // lock file added. Neither may keep a new start from listening.
        const UniqueFd left(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_un address = socketAddress(name);
        ASSERT_EQ(::bind(left.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    touch(name + ".lock");
    QList<QStringList> received;
    InstanceChannel channel;
    // The channel is made without a receiver and gets one only after it has become the listener.
    // Nobody answers at the name, so its own file is not handed to anyone and must not turn up in
    // received either.
    EXPECT_EQ(channel.handOverOrListen({"/tmp/mine.pwd"}, name), InstanceChannel::Start::Listening);
    channel.setReceiver([&received](const QStringList& paths) { received.append(paths); });
    EXPECT_TRUE(handOver({"/tmp/later.pwd"}, name));
    EXPECT_TRUE(QTest::qWaitFor([&received] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, (QList<QStringList>{{"/tmp/later.pwd"}}));
}

TEST(InstanceChannel, AProgramThatEndsLeavesTheSocketAnotherPutInPlaceOfItsOwn)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString name = folder.filePath("channel");
    auto first = std::make_unique<InstanceChannel>([](const QStringList&) {});
    ASSERT_TRUE(first->listen(name));
    // Its socket file removed under it (as a cleaner of the folder does), a later program
    // listens at the name.
    ASSERT_TRUE(QFile::remove(name));
    QList<QStringList> received;
    InstanceChannel second([&received](const QStringList& paths) { received.append(paths); });
    ASSERT_TRUE(second.listen(name));
    // The file at the name is now the second channel's. The first one may therefore not remove
    // whatever carries its name when it ends, only the socket it made itself.
    first.reset();
    EXPECT_TRUE(QFileInfo::exists(name)) << "the program that ended removed the later one's socket";
    EXPECT_TRUE(handOver({"/tmp/later.pwd"}, name));
    EXPECT_TRUE(QTest::qWaitFor([&received] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, (QList<QStringList>{{"/tmp/later.pwd"}}));
}

TEST(InstanceChannel, SilentConnectionsAreHeldInBoundsClosedInTimeAndGiveTheirDescriptorsBack)
{
    pw_test::qtTestApplication();
    // The test holds both ends of every connection.
    constexpr int kSilent = 2000;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Both ends of 2000 connections make 4000 descriptors; added to those are the ones already
    // open and 256 to spare. The soft limit is raised when the hard limit allows it, otherwise the
    // test is skipped.
    const rlim_t needed = rlim_t(openDescriptors()) + 2 * kSilent + 256;
    if (limit.rlim_cur < needed && limit.rlim_max >= needed) {
        limit.rlim_cur = needed;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    if (limit.rlim_cur < needed)
        GTEST_SKIP() << "this process may open " << limit.rlim_cur << " descriptors, not " << needed;

    QTemporaryDir folder;
    const QString name = folder.filePath("channel");
    QList<QStringList> received;
    InstanceChannel channel([&received](const QStringList& paths) { received.append(paths); });
    ASSERT_TRUE(channel.listen(name));
    // Taken after listen(), so the channel's own descriptors are in the count and later
    // differences come from connections.
    const int before = openDescriptors();
    std::vector<UniqueFd> silent = silentConnections(name, kSilent);
    // The check below waits for twice kMostConnections to be closed, so the queue must hold well
    // over that many or the test would show nothing.
    ASSERT_GT(int(silent.size()), 4 * InstanceChannel::kMostConnections) << "the queue holds too few to tell";

    // The program takes what it may hold and leaves the rest in the queue; those it holds it
    // closes once they have been silent for a while, and takes the next.
    const int connected = int(silent.size());
    int most = 0;
    const auto closedSome = [&] {
        // What is open beyond the start, less the test's own ends, are the channel's ends. Say
        // 2000 connections are up and 2010 more descriptors are open than before: the channel
        // holds 10. The highest value over all looks is kept.
        most = std::max(most, openDescriptors() - before - connected);
        const auto closed = std::count_if(silent.begin(), silent.end(),
                                          [](const UniqueFd& socket) { return closedByChannel(socket.get(), false); });
        // Twice the bound cannot be reached by closing a single full set, so it proves that the
        // channel took further connections from the queue after closing the first.
        return closed >= 2 * InstanceChannel::kMostConnections;
    };
    EXPECT_TRUE(QTest::qWaitFor(closedSome, 4 * InstanceChannel::kSilenceMilliseconds))
        << "the silent connections are kept";
    // The 4 leaves room for a few descriptors opened for other purposes while the wait runs.
    EXPECT_LE(most, InstanceChannel::kMostConnections + 4) << "the program took every connection";

    // Once they go, a start is taken at once and every descriptor comes back.
    silent.clear();
    auto sent =
        std::async(std::launch::async, [name] { return InstanceChannel::sendToRunning({"/tmp/after.pwd"}, name); });
    // Only looks whether the send is done, so qWaitFor() can put a limit of 10 seconds on it.
    // settle() then fetches the result, and also waits for a send that ran over the limit.
    const auto through = [&sent] { return sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; };
    EXPECT_TRUE(QTest::qWaitFor(through, 10000)) << "the start was not taken within 10 s of the silent connections going";
    EXPECT_TRUE(settle(sent));
    EXPECT_TRUE(QTest::qWaitFor([&received] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, (QList<QStringList>{{"/tmp/after.pwd"}}));
    // The channel notices from its loop that connections have gone, so its descriptors come back a
    // little later and are waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return openDescriptors() <= before; }, 5000))
        << openDescriptors() - before << " descriptors more than before the connections";
}

namespace {

/// A client that keeps the channel busy: it sends a hand-over without files every two seconds,
/// answers "go" to each "ok", and connects again at once whenever the channel drops it.
class Talker {
public:
    static constexpr int kEveryMilliseconds = 2000;

    explicit Talker(QString name) : m_name(std::move(name)) {}

    /// One look at the connection, from the test's loop: what the channel said is answered,
    /// a dropped connection made again, a hand-over sent when its time has come.
    void turn()
    {
        // Without a connection there is nothing to read or send; a failed attempt is simply
        // repeated at the next turn.
        if (!m_socket && !connect())
            return;
        char bytes[64];
        const ssize_t got = ::recv(m_socket.get(), bytes, sizeof bytes, MSG_DONTWAIT);
        // Zero or a real error means the channel has dropped the client. The reconnection happens
        // in the same turn, so the place the channel freed is asked for again at once.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            ++m_dropped;
            m_socket.reset();
            if (!connect())
                return;
        } else if (got > 0) {
            m_heard.append(bytes, got);
            // The answer may arrive in pieces, so bytes are gathered until "ok" is complete and
            // then taken off the front. With "o" in one turn and "k" in the next, the "go" leaves
            // in the second.
            if (m_heard.startsWith("ok")) {
                m_heard.remove(0, 2);
                ::send(m_socket.get(), "go", 2, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
        if (m_next.hasExpired()) {
            const QByteArray message = startMessage(kStartMagic, {});
            // Only a message that went out whole is counted. The next one is timed from here
            // either way, so a full buffer does not make the client send more often.
            if (::send(m_socket.get(), message.constData(), size_t(message.size()), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                message.size())
                ++m_sent;
            m_next.setRemainingTime(kEveryMilliseconds);
        }
    }

    int sent() const { return m_sent; }
    int dropped() const { return m_dropped; }

private:
    // Tries once without blocking and keeps the new socket only if it connected. The system calls
    // are written with :: because this member has the same name as one of them.
    bool connect()
    {
        UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        const sockaddr_un address = socketAddress(m_name);
        if (!socket || ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return false;
        m_socket = std::move(socket);
        // Part of an answer from the old connection must not be joined with bytes from the new
        // one.
        m_heard.clear();
        return true;
    }

    QString m_name;
    UniqueFd m_socket;
    QByteArray m_heard;
    // A deadline of zero has already expired, so the first turn with a connection sends straight
    // away.
    QDeadlineTimer m_next{0};
    int m_sent = 0;
    int m_dropped = 0;
};

} // namespace

TEST(InstanceChannel, ClientsThatKeepTalkingHoldNoPlaceAndAStartWithoutFilesAsksForNothing)
{
    pw_test::qtTestApplication();
    QTemporaryDir folder;
    const QString name = folder.filePath("channel");
    QList<QStringList> received;
    InstanceChannel channel([&received](const QStringList& paths) { received.append(paths); });
    ASSERT_TRUE(channel.listen(name));

    // As many talkers as the channel holds connections, each sending every two seconds: a
    // channel that keeps a connection while it talks is full for good.
    std::vector<std::unique_ptr<Talker>> talkers;
    for (int i = 0; i < InstanceChannel::kMostConnections; ++i)
        talkers.push_back(std::make_unique<Talker>(name));
    const auto talk = [&talkers] {
        for (const auto& talker : talkers)
            talker->turn();
    };
    const auto allSentTwice = [&] {
        // The condition does work as well as testing: each look of qWaitFor() moves the clients
        // on, and between looks the loop turns so the channel can reply.
        talk();
        return std::all_of(talkers.begin(), talkers.end(), [](const auto& talker) { return talker->sent() >= 2; });
    };
    // The first message goes at once and the second about 2 seconds later, so 8 seconds leave
    // ample time for both.
    ASSERT_TRUE(QTest::qWaitFor(allSentTwice, 4 * Talker::kEveryMilliseconds));

    // A real start meanwhile is through within 10 s, and its files are the only ones taken.
    auto sent =
        std::async(std::launch::async, [name] { return InstanceChannel::sendToRunning({"/tmp/real.pwd"}, name); });
    const auto through = [&] {
        talk();
        return sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    };
    // Kept and not asserted at once, so that the clients' totals can be gathered for the failure
    // message.
    const bool handedOver = QTest::qWaitFor(through, 10000);
    int hellos = 0;
    int drops = 0;
    for (const auto& talker : talkers) {
        hellos += talker->sent();
        drops += talker->dropped();
    }
    EXPECT_TRUE(handedOver) << "a real start waited over 10 s behind " << talkers.size()
                            << " clients that keep talking (" << hellos << " empty hand-overs, the clients dropped "
                            << drops << " times)";
    // The channel goes on listening while the start waits, or the test would end with it.
    talkers.clear();
    // Runs after a timeout too: the future of std::async waits in its destructor for its thread,
    // and by then nothing would turn the loop that thread depends on.
    EXPECT_TRUE(settle(sent));
    EXPECT_TRUE(QTest::qWaitFor([&received] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, (QList<QStringList>{{"/tmp/real.pwd"}}))
        << "an empty hand-over reached the program (each would bring a window forward)";
}

// Lets six starts race for one free name, ten times over with a new folder each time, as one round
// may miss an unlucky order. Each round must end with one listener and five hand-overs.
TEST(InstanceChannel, OfStartsAtTheSameMomentOneListensAndTheOthersHandOverToIt)
{
    pw_test::qtTestApplication();
    constexpr int kRounds = 10;
    constexpr int kStarts = 6;
    using Start = InstanceChannel::Start;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir folder;
        const QString name = folder.filePath("channel");
        QList<QStringList> received;
        std::vector<std::unique_ptr<InstanceChannel>> channels;
        for (int i = 0; i < kStarts; ++i)
            channels.push_back(std::make_unique<InstanceChannel>());
        // Holds the threads until the sixth has arrived, so that they call handOverOrListen() as
        // nearly together as possible and not in the order they were created.
        std::latch together(kStarts);
        std::vector<std::future<Start>> starts;
        for (int i = 0; i < kStarts; ++i) {
            InstanceChannel* channel = channels[size_t(i)].get();
            starts.push_back(std::async(std::launch::async, [channel, name, i, &together] {
                together.arrive_and_wait();
                return channel->handOverOrListen({QStringLiteral("/tmp/start%1.pwd").arg(i)}, name);
            }));
        }
        // The program that listens takes the files once its loop turns with a receiver; the
        // starts that hand over wait for it until then.
        std::vector<std::optional<Start>> became(kStarts);
        const auto allThrough = [&] {
            // Looks at all the starts in turn and never blocks on one. The others cannot finish
            // until the listener has its receiver and the loop turns, so waiting for start 0 first
            // could wait for good.
            for (int i = 0; i < kStarts; ++i) {
                auto& start = starts[size_t(i)];
                if (became[size_t(i)] || start.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
                    continue;
                became[size_t(i)] = start.get();
                if (*became[size_t(i)] == Start::Listening)
                    channels[size_t(i)]->setReceiver([&received](const QStringList& paths) { received.append(paths); });
            }
            return std::all_of(became.begin(), became.end(), [](const auto& start) { return start.has_value(); });
        };
        ASSERT_TRUE(QTest::qWaitFor(allThrough, 30000)) << "a start never went on";
        EXPECT_EQ(std::count(became.begin(), became.end(), Start::Listening), 1);
        EXPECT_EQ(std::count(became.begin(), became.end(), Start::HandedOver), kStarts - 1)
            << "a start that found nobody listening went on with its files beside the one that listens";
        // The listener keeps its own file to itself, so with six starts five lists arrive. They
        // may come a little after the senders have returned.
        EXPECT_TRUE(QTest::qWaitFor([&received] { return received.size() == kStarts - 1; }, 5000));
        EXPECT_EQ(received.size(), kStarts - 1);
    }
}

// Makes each choice in turn and checks three things: the value stored, the colours in force and
// which menu tag is ticked. A second controller over the same store then plays the next start.
TEST(AppController, TheAppearanceChoiceIsStoredAppliedAndTicked)
{
    pw_test::qtTestApplication();
    test::MemoryDefaultsStore store;
    UserDefaultsEnvironment environment;
    environment.shortVersion = "3.0.1";
    registerUserDefaults(store, environment);
    PWUserDefaultsManager defaults(store, environment.shortVersion);
    ApplicationManagerImpl manager;
    AppController app(manager, defaults, store, nullptr);
    // Read before any choice is applied, so it tells the desktop's own setting, which is what the
    // system choice must lead to. Lightness runs from 0 to 255, and below 128 counts as dark.
    const bool desktopDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;

    // Dark is stored as 2, light as 1 and following the system as 0. The list ends on dark, so
    // that the next start has something other than the light appearance to bring back.
    const struct {
        int tag;
        int64_t stored;
        PW_UIColourManager::Appearance shown;
    } cases[] = {
        {AppController::kAppearanceDark, 2, PW_UIColourManager::Appearance::Dark},
        {AppController::kAppearanceLight, 1, PW_UIColourManager::Appearance::Light},
        {AppController::kAppearanceSystem, 0,
         desktopDark ? PW_UIColourManager::Appearance::Dark : PW_UIColourManager::Appearance::Light},
        {AppController::kAppearanceDark, 2, PW_UIColourManager::Appearance::Dark},
    };
    for (const auto& c : cases) {
        app.setAppearanceForTag(c.tag);
        EXPECT_EQ(defaults.appAppearance(), c.stored) << c.tag;
        EXPECT_EQ(PW_UIColourManager::currentAppearance(), c.shown) << c.tag;
        for (int tag : {AppController::kAppearanceSystem, AppController::kAppearanceDark, AppController::kAppearanceLight})
            EXPECT_EQ(app.appearanceTicked(tag), tag == c.tag) << c.tag << " ticks " << tag;
    }
    // The stored choice is applied at the next start.
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light);
    // Light is applied just before without being stored, so dark can return only if
    // setupAppearance() reads the stored 2 and applies it.
    AppController next(manager, defaults, store, nullptr);
    next.setupAppearance();
    EXPECT_EQ(PW_UIColourManager::currentAppearance(), PW_UIColourManager::Appearance::Dark);
    // The appearance belongs to the whole process and not to a controller, so the test leaves the
    // light one in force for the tests after it.
    PW_UIColourManager::applyAppearance(PW_UIColourManager::Appearance::Light);
}

TEST(AppController, FilesThatCannotBeOpenedAreToldOneByOneOrBeyondAFewInOneAlert)
{
    pw_test::qtTestApplication();
    test::MemoryDefaultsStore store;
    UserDefaultsEnvironment environment;
    environment.shortVersion = "3.0.1";
    registerUserDefaults(store, environment);
    PWUserDefaultsManager defaults(store, environment.shortVersion);
    ApplicationManagerImpl manager;
    AppController app(manager, defaults, store, nullptr);
    QTemporaryDir folder;
    const auto missing = [&folder](int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths.append(folder.filePath(QStringLiteral("Missing %1.pwd").arg(i)));
        return paths;
    };
    // A single file, the largest number still told one by one, and 30, which must stay above
    // kAlertsOneByOne to reach the summary branch.
    for (const int count : {1, OpenErrorText::kAlertsOneByOne, 30}) {
        SCOPED_TRACE(count);
        pw_test::ScriptedModalAlert alerts;
        const QStringList paths = missing(count);
        // On their way, each: a worker finds it missing.
        EXPECT_EQ(app.openFiles(paths), count);
        PW_WAIT_EQ(app.opensUnderWay(), 0, 10000);
        if (count <= OpenErrorText::kAlertsOneByOne) {
            ASSERT_EQ(alerts.asked.size(), static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                // The alerts must come in the order the files were given: alert i names "Missing
                // i.pwd", whichever look ended first.
                EXPECT_EQ(alerts.asked[i].title, OpenErrorText::title().toStdString());
                EXPECT_NE(alerts.asked[i].message.find(QStringLiteral("Missing %1.pwd").arg(i).toStdString()),
                          std::string::npos);
            }
            continue;
        }
        ASSERT_EQ(alerts.asked.size(), 1u) << "one alert for them all";
        const std::string& message = alerts.asked[0].message;
        EXPECT_EQ(alerts.asked[0].title, OpenErrorText::summaryTitle().toStdString());
        EXPECT_NE(message.find("30 of the 30 documents could not be opened"), std::string::npos) << message;
        // A named file appears as its path followed by a colon. The first kNamedInSummary paths
        // must be there and the later ones must not; "and 20 more" out of 30 fits ten named.
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(message.find(paths[i].toStdString() + ":") != std::string::npos, i < OpenErrorText::kNamedInSummary)
                << i;
        EXPECT_NE(message.find("There is no such file."), std::string::npos);
        EXPECT_NE(message.find("and 20 more"), std::string::npos);
    }
}
