#include "ui/services/DocumentProxy.h"

#include "ui/services/ConvertingPictures.h"
#include "ui/services/QtDocumentObserver.h"
#include "ui/services/SaveCommitWait.h"
#include "ui/widgets/InterfaceUtilities.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_log.h"
#include "integration/images/q7_image_conversion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace Q7_NS {

DiskStamp DiskStamp::of(const QString& path)
{
    DiskStamp stamp;
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = static_cast<int64_t>(status.st_size);
    stamp.modifiedSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<int64_t>(status.st_mtim.tv_nsec);
    return stamp;
}

namespace {

std::optional<bool> localeUsesMetric()
{
    return QLocale().measurementSystem() == QLocale::MetricSystem;
}

std::string text(const QString& string)
{
    return string.toStdString();
}

/// The lock beside an autosave that says which program owns it: its process id (and name and
/// host), which a later start checks against the running processes.
std::unique_ptr<QLockFile> autosaveLockFor(const QString& autosavePath)
{
    auto lock = std::make_unique<QLockFile>(autosavePath + QStringLiteral(".lock"));
    // Only a dead owner frees an autosave: a program may run for weeks without touching it.
    lock->setStaleLockTime(0);
    return lock;
}

/// Writes through another sink and commits it aside, the window answering meanwhile: the
/// commit's flush to the disk may take long on a busy disk.
class CommitAsideSink : public DocumentFileSink_IF {
public:
    explicit CommitAsideSink(DocumentFileSink_IF& sink) : m_sink(sink) {}
    bool open(const std::string& path) override { return m_sink.open(path); }
    bool write(const char* data, std::size_t size) override { return m_sink.write(data, size); }
    uint64_t size() const override { return m_sink.size(); }
    bool commit() override { return SaveCommitWait::run([this] { return m_sink.commit(); }); }
    void cancel() override { m_sink.cancel(); }
    std::string errorString() const override { return m_sink.errorString(); }

private:
    DocumentFileSink_IF& m_sink;
};

/// The longest a document's name may be in an autosave's file name, in bytes: the rest of the
/// longest companion name ("-" + 36 + ".xml.origin" and a temporary file's 7 more) must still
/// fit the 255 bytes of a file name.
constexpr qsizetype kAutosaveStemBytes = 180;

} // namespace

DocumentProxy::DocumentProxy(std::unique_ptr<Document> document, ApplicationManagerImpl& manager, QString path)
    : m_manager(manager), m_document(std::move(document)), m_path(std::move(path)),
      m_sinkFactory([] { return std::make_unique<SaveFileSink>(); })
{
    m_observer = std::make_unique<QtDocumentObserver>(*m_document, this);
    if (!m_path.isEmpty())
        m_fileSizeOnDisk = static_cast<uint64_t>(QFileInfo(m_path).size());
    m_diskStamp = DiskStamp::of(m_path);
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] { autosave(); });
}

void DocumentProxy::receiveCommandFailed()
{
    const Document::CommandFailure& failure = m_document->lastCommandFailure();
    const QString message =
        tr("The change could not be made (%1). %2")
            .arg(QString::fromStdString(failure.reason),
                 failure.historyKept ? tr("Nothing was changed, and the earlier changes can still be undone.")
                                     : tr("The document may be partly changed; the earlier changes can no longer "
                                          "be undone."));
    // Shown after the tool, menu or palette that sent the command has finished with it.
    QTimer::singleShot(0, this, [message] {
        QMessageBox::warning(QApplication::activeWindow(), tr("The Change Could Not Be Made"), message);
    });
}

DocumentProxy::~DocumentProxy()
{
    // The observer goes first, then the manager forgets the document, then it is deleted:
    // this object is its one owner.
    m_observer.reset();
    m_manager.removeOpenDocument(m_document.get());
    m_document.reset();
}

std::unique_ptr<DocumentProxy> DocumentProxy::createNew(const NewDocumentSettings& settings,
                                                        ApplicationManagerImpl& manager, QString& error)
{
    NewDocumentResult made = createNewDocument(settings, manager, localeUsesMetric());
    if (!made.document) {
        error = QString::fromStdString(made.error);
        return nullptr;
    }
    if (made.textContainersFailed)
        runModalAlert(kTextContainersFailedTitle, kTextContainersFailedMessage, {"OK"});
    made.document->clearModified();
    return std::unique_ptr<DocumentProxy>(new DocumentProxy(std::move(made.document), manager, QString()));
}

std::unique_ptr<DocumentProxy> DocumentProxy::open(const QString& path, ApplicationManagerImpl& manager,
                                                   DocumentOpening& refused)
{
    DocumentOpenOptions options;
    options.urlCache = &manager.urlCache();
    // Shown in a window: the pages in view are laid out first, the rest in idle slices.
    options.deferBodyLayout = true;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Taken before the read: a change made while it ran is a change this program never saw.
    const DiskStamp stamp = DiskStamp::of(absolute);
    DocumentOpening opening = openDocumentForUser(text(absolute), manager, options);
    if (!opening.document) {
        refused = std::move(opening);
        return nullptr;
    }
    std::unique_ptr<DocumentProxy> proxy(new DocumentProxy(std::move(opening.document), manager, absolute));
    proxy->m_diskStamp = stamp;
    return proxy;
}

std::unique_ptr<DocumentProxy> DocumentProxy::reopen(DocumentOpening& refused) const
{
    if (m_path.isEmpty()) {
        refused.errorCode = kOpenErrorUnreadable;
        refused.recoverySuggestion = "The document has no file to read.";
        return nullptr;
    }
    return open(m_path, m_manager, refused);
}

std::unique_ptr<DocumentProxy> DocumentProxy::recover(const QString& autosavePath, const QString& originalPath,
                                                      ApplicationManagerImpl& manager, DocumentOpening& refused)
{
    // The autosave of a program still running is that program's to write and to remove.
    std::unique_ptr<QLockFile> lock = autosaveLockFor(autosavePath);
    if (!lock->tryLock(0)) {
        refused.errorCode = kOpenErrorDeclined;
        refused.recoverySuggestion = "The autosaved document belongs to a program that is still running.";
        return nullptr;
    }
    DocumentOpenOptions options;
    options.urlCache = &manager.urlCache();
    // Shown in a window: the pages in view are laid out first, the rest in idle slices.
    options.deferBodyLayout = true;
    DocumentOpening opening = recoverAutosavedDocument(text(autosavePath), manager, options);
    if (!opening.document) {
        refused = std::move(opening);
        if (refused.errorCode == kOpenErrorDeclined) {
            // Cancel asks to remove the autosave.
            QFile::remove(autosavePath);
            QFile::remove(autosavePath + ".origin");
        } else {
            // A file that cannot be read is kept for a later look, but out of the way of the
            // next start, which would only fail on it again.
            setAutosaveAside(autosavePath);
        }
        return nullptr;
    }
    // A document that never had a file is known by the name its autosave was made from (the
    // file keeps no name): its window's title and the Save dialog's proposal.
    if (originalPath.isEmpty() && opening.document->name.empty())
        opening.document->name = text(documentNameOfAutosave(autosavePath));
    std::unique_ptr<DocumentProxy> proxy(new DocumentProxy(std::move(opening.document), manager, originalPath));
    proxy->m_autosavePath = autosavePath;
    proxy->m_autosaveLock = std::move(lock);
    return proxy;
}

QString DocumentProxy::setAutosaveAside(const QString& autosavePath)
{
    const QFileInfo file(autosavePath);
    const QString aside = file.absolutePath() + QStringLiteral("/unreadable");
    QString target = aside + "/" + file.fileName();
    if (!QDir().mkpath(aside) || (QFile::exists(target) && !QFile::remove(target)) ||
        !QFile::rename(autosavePath, target)) {
        q7Log("DocumentProxy::setAutosaveAside() CANNOT MOVE %s TO %s, line %d", text(autosavePath).c_str(),
              text(aside).c_str(), __LINE__);
        return QString();
    }
    QFile::remove(target + ".origin");
    QFile::rename(autosavePath + ".origin", target + ".origin");
    return target;
}

QString DocumentProxy::displayName() const
{
    return m_path.isEmpty() ? QString::fromStdString(m_document->name) : QFileInfo(m_path).fileName();
}

bool DocumentProxy::isDocumentEdited() const
{
    return m_document && m_document->isModified();
}

FileWriteStatus DocumentProxy::write(const QString& path, uint64_t& size, std::string* reason)
{
    std::unique_ptr<DocumentFileSink_IF> sink = m_sinkFactory();
    CommitAsideSink aside(*sink);
    const FileWriteStatus status = writeDocumentFile(*m_document, aside, text(path), size);
    if (status != kFileWritten && reason != nullptr)
        *reason = sink->errorString();
    if (status != kFileWritten)
        q7Log("DocumentProxy::write() %s: status %d: %s, line %d", text(path).c_str(), static_cast<int>(status),
              sink->errorString().c_str(), __LINE__);
    return status;
}

bool DocumentProxy::save(const QString& path, QString* error, int* errorCode)
{
    const QString target = QFileInfo(path.isEmpty() ? m_path : path).absoluteFilePath();
    m_fileWriteStatus = kFileWriteNone;
    // Only from code (the user's input waits): the save under way is not to be crossed.
    if (SaveCommitWait::active()) {
        if (error)
            *error = tr("Another save is still being written to the disk; save again once it has finished.");
        return false;
    }
    if (target.isEmpty()) {
        if (error)
            *error = QStringLiteral("The document has no file to save to.");
        return false;
    }
    // A new document's title never chosen becomes the name of the file it is first saved to,
    // so that what is exported from it carries that name; a title the user gave stays, and a
    // document read from a file keeps the title it was stored with.
    const std::string untouchedTitle = "Untitled"; // the title a Document starts with
    const std::string previousTitle = m_document->title;
    if (m_path.isEmpty() && previousTitle == untouchedTitle)
        m_document->title = QFileInfo(target).completeBaseName().toStdString();
    // The document as written: what changes while the file is committed (input waiting for
    // the commit, a picture whose conversion ends) is not in the file and stays unsaved.
    const uint64_t changesWritten = m_changeCount;
    uint64_t size = 0;
    std::string reason;
    m_fileWriteStatus = write(target, size, &reason);
    if (m_fileWriteStatus != kFileWritten)
        m_document->title = previousTitle;
    if (m_fileWriteStatus != kFileWritten) {
        const auto failure = saveErrorFor(static_cast<FileWriteStatus>(m_fileWriteStatus), text(target),
                                          text(fileSizeString(size)), text(fileSizeString(kMaxDocumentFileSize)));
        if (error) {
            *error = failure ? QString::fromStdString(failure->message) : QString();
            // What the system said, so that a full disk reads as one rather than as a riddle.
            if (!reason.empty() && m_fileWriteStatus != kFileTooLarge)
                *error += tr("\n\nThe system says: %1.").arg(QString::fromStdString(reason));
        }
        if (errorCode)
            *errorCode = failure ? failure->code : 0;
        return false;
    }
    m_path = target;
    m_fileSizeOnDisk = size;
    m_diskStamp = DiskStamp::of(target);
    if (m_changeCount == changesWritten)
        m_document->clearModified();
    m_document->notifyEditStatusChange();
    // An autosave older than the file is of no use; a change the file lacks is autosaved anew
    // at the next turn.
    removeAutosave();
    m_autosaveFailureTold = false;
    emit documentSaved();
    if (const auto warning = m_sizeWarnings.afterSave(size, text(target), text(fileSizeString(size)),
                                                      text(fileSizeString(kMaxDocumentFileSize)))) {
        // "More Info" would open the help page on file sizes; the save has succeeded either way.
        runModalAlert(kFileSizeWarningTitle, *warning, {"OK", "More Info"});
    }
    return true;
}

bool DocumentProxy::autosave(uint64_t* writtenSize)
{
    if (m_autosaveHeld)
        return false;
    // The autosave never waits for a save under way: it skips this turn and catches up at
    // the next.
    if (SaveCommitWait::active()) {
        q7Log("DocumentProxy::autosave() SKIPPED: A SAVE IS BEING WRITTEN, line %d", __LINE__);
        return false;
    }
    if (!isDocumentEdited() || (m_changeCount == m_autosavedChangeCount && !m_autosavePath.isEmpty()))
        return false;
    // A drag under way has moved graphics whose step is not recorded yet: the autosave is
    // written once the button is let go.
    if (SaveCommitWait::pointerHeld()) {
        if (!m_autosaveAfterRelease) {
            m_autosaveAfterRelease = true;
            SaveCommitWait::afterPointerReleased([self = QPointer<DocumentProxy>(this)] {
                if (self.isNull())
                    return;
                self->m_autosaveAfterRelease = false;
                if (self->m_autosaveTimer.isActive())
                    self->autosave();
            });
        }
        return false;
    }
    // Writing would wait for the picture, with the window stopped meanwhile: the autosave
    // skips this turn and catches up at the next.
    if (picturesConverting()) {
        q7Log("DocumentProxy::autosave() SKIPPED: A PICTURE IS STILL BEING CONVERTED, line %d", __LINE__);
        return false;
    }
    if (m_autosavePath.isEmpty()) {
        const QString folder = autosaveFolder();
        if (!QDir().mkpath(folder)) {
            emit autosaveFailed(tr("The folder %1 cannot be made.").arg(folder));
            return false;
        }
        const QString name =
            m_path.isEmpty() ? QString::fromStdString(m_document->name) : QFileInfo(m_path).completeBaseName();
        const QString path = folder + "/" + autosaveFileName(name);
        // The lock goes first, so that no other program starting now takes the autosave for
        // an orphan; then where the document came from, so that a recovered document knows
        // its file. That cannot change while the autosave lives: a save drops the autosave.
        std::unique_ptr<QLockFile> lock = autosaveLockFor(path);
        if (!lock->tryLock(0)) {
            emit autosaveFailed(tr("%1: the autosave cannot be locked (%2).")
                                    .arg(path, lock->error() == QLockFile::PermissionError
                                                   ? QString::fromLocal8Bit(std::strerror(EACCES))
                                                   : tr("it is in use")));
            return false;
        }
        QSaveFile origin(path + ".origin");
        if (!origin.open(QIODevice::WriteOnly) || origin.write(m_path.toUtf8()) < 0 ||
            !SaveCommitWait::run([&origin] { return origin.commit(); })) {
            emit autosaveFailed(tr("%1: %2").arg(path + ".origin", origin.errorString()));
            return false;
        }
        m_autosavePath = path;
        m_autosaveLock = std::move(lock);
    }
    // Changes made while the autosave is committed are not in it: the next turn takes them.
    const uint64_t changesWritten = m_changeCount;
    uint64_t size = 0;
    std::string reason;
    if (write(m_autosavePath, size, &reason) != kFileWritten) {
        emit autosaveFailed(tr("%1: %2").arg(m_autosavePath, QString::fromStdString(reason)));
        return false;
    }
    m_autosavedChangeCount = changesWritten;
    if (writtenSize)
        *writtenSize = size;
    return true;
}

bool DocumentProxy::picturesConverting() const
{
    const std::vector<std::shared_ptr<ImageConversion>> running = ImageConversions::running();
    return std::any_of(running.begin(), running.end(), [this](const std::shared_ptr<ImageConversion>& conversion) {
        return conversion->state() == ImageConversion::State::Running &&
               ConvertingPictures::documentHolds(*m_document, *conversion);
    });
}

void DocumentProxy::setAutosaveInterval(double seconds)
{
    if (seconds > 0.0)
        m_autosaveTimer.start(static_cast<int>(seconds * 1000.0));
    else
        m_autosaveTimer.stop();
}

void DocumentProxy::closeCleanly()
{
    m_autosaveTimer.stop();
    removeAutosave();
}

void DocumentProxy::removeAutosave()
{
    if (m_autosavePath.isEmpty())
        return;
    QFile::remove(m_autosavePath);
    QFile::remove(m_autosavePath + ".origin");
    // The lock goes last: until the autosave is gone nobody else may take it.
    m_autosaveLock.reset();
    m_autosavePath.clear();
    m_autosavedChangeCount = m_changeCount;
}

int DocumentProxy::addWindowController(QWidget* window)
{
    // The lowest free number rather than the count: after a middle window closed, the count
    // would repeat the number of one still open, and two windows would carry one title.
    int number = 1;
    while (std::any_of(m_windows.cbegin(), m_windows.cend(),
                       [number](const WindowEntry& entry) { return entry.window && entry.number == number; }))
        ++number;
    m_windows.append({window, number});
    return number;
}

void DocumentProxy::removeWindowController(QWidget* window)
{
    m_windows.removeIf([window](const WindowEntry& entry) { return entry.window == window || !entry.window; });
}

QList<QWidget*> DocumentProxy::windowControllers() const
{
    QList<QWidget*> windows;
    for (const WindowEntry& entry : m_windows) {
        if (entry.window)
            windows.append(entry.window.data());
    }
    return windows;
}

bool DocumentProxy::fileChangedOnDisk() const
{
    if (m_path.isEmpty() || !m_diskStamp.exists)
        return false;
    const DiskStamp now = DiskStamp::of(m_path);
    return now.exists && !(now == m_diskStamp);
}

bool DocumentProxy::fileGoneFromDisk() const
{
    return !m_path.isEmpty() && m_diskStamp.exists && !DiskStamp::of(m_path).exists;
}

QString DocumentProxy::fileMovedTo() const
{
    if (!fileGoneFromDisk())
        return QString();
    // A rename within the folder (the file manager's) is found by the inode the directory's
    // entries name, without a look at each file.
    const QString folder = QFileInfo(m_path).absolutePath();
    DIR* entries = ::opendir(QFile::encodeName(folder).constData());
    if (entries == nullptr)
        return QString();
    QString found;
    while (const dirent* entry = ::readdir(entries)) {
        if (entry->d_ino != m_diskStamp.inode)
            continue;
        const QString candidate = folder + QLatin1Char('/') + QFile::decodeName(entry->d_name);
        const DiskStamp stamp = DiskStamp::of(candidate);
        if (stamp.exists && stamp.device == m_diskStamp.device && stamp.inode == m_diskStamp.inode) {
            found = candidate;
            break;
        }
    }
    ::closedir(entries);
    return found;
}

QString DocumentProxy::autosaveFileName(const QString& documentName)
{
    QString stem = documentName;
    stem.replace(QLatin1Char('/'), QLatin1Char('-'));
    // Cut at whole characters (a surrogate pair counts as one) until the UTF-8 form fits.
    while (stem.toUtf8().size() > kAutosaveStemBytes) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + "-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".xml";
}

QString DocumentProxy::documentNameOfAutosave(const QString& autosavePath)
{
    const QString file = QFileInfo(autosavePath).fileName();
    constexpr qsizetype kUniquePart = 36;
    if (!file.endsWith(QStringLiteral(".xml")))
        return QString();
    const QString stem = file.chopped(4);
    if (stem.size() < kUniquePart + 2 || stem.at(stem.size() - kUniquePart - 1) != QLatin1Char('-') ||
        QUuid::fromString(stem.right(kUniquePart)).isNull())
        return QString();
    return stem.left(stem.size() - kUniquePart - 1);
}

bool DocumentProxy::autosaveInUse(const QString& autosavePath)
{
    std::unique_ptr<QLockFile> lock = autosaveLockFor(autosavePath);
    if (lock->tryLock(0)) {
        lock->unlock();
        return false;
    }
    return lock->error() == QLockFile::LockFailedError;
}

QString DocumentProxy::autosaveFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/pagewick/autosave";
}

bool DocumentProxy::autosaveNow()
{
    // Half an edit of many steps is no state to recover: the autosave before it stays.
    if (!isDocumentEdited() || m_autosaveHeld)
        return false;
    // The program ends next, and every conversion with it: given up now, the picture is
    // written as its own bytes instead of being waited for.
    for (const std::shared_ptr<ImageConversion>& conversion : ImageConversions::running()) {
        if (conversion->state() == ImageConversion::State::Running &&
            ConvertingPictures::documentHolds(*m_document, *conversion))
            conversion->cancel();
    }
    if (m_autosavePath.isEmpty()) {
        const QString folder = autosaveFolder();
        const QString name =
            m_path.isEmpty() ? QString::fromStdString(m_document->name) : QFileInfo(m_path).completeBaseName();
        const QString path = folder + "/" + autosaveFileName(name);
        std::unique_ptr<QLockFile> lock = autosaveLockFor(path);
        QSaveFile origin(path + ".origin");
        if (!QDir().mkpath(folder) || !lock->tryLock(0) || !origin.open(QIODevice::WriteOnly) ||
            origin.write(m_path.toUtf8()) < 0 || !origin.commit()) {
            q7Log("DocumentProxy::autosaveNow() %s CANNOT BE MADE, line %d", text(path).c_str(), __LINE__);
            return false;
        }
        m_autosavePath = path;
        m_autosaveLock = std::move(lock);
    }
    // Written and committed here: the program is about to end, and nothing waits on a worker.
    std::unique_ptr<DocumentFileSink_IF> sink = m_sinkFactory();
    const uint64_t changesWritten = m_changeCount;
    uint64_t size = 0;
    if (writeDocumentFile(*m_document, *sink, text(m_autosavePath), size) != kFileWritten) {
        q7Log("DocumentProxy::autosaveNow() %s: %s, line %d", text(m_autosavePath).c_str(),
              sink->errorString().c_str(), __LINE__);
        return false;
    }
    m_autosavedChangeCount = changesWritten;
    return true;
}

} // namespace Q7_NS
