#include "ui/documents/DocumentProxy.h"

#include "ui/documents/ConvertingPictures.h"
#include "ui/services/QtDocumentObserver.h"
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

/// Writes through another sink and leaves its commit to the save job: the writer's own commit
/// only notes that the file is ready to go in place.
class DeferredCommitSink : public DocumentFileSink_IF {
public:
    explicit DeferredCommitSink(DocumentFileSink_IF& sink) : m_sink(sink) {}
    bool open(const std::string& path) override { return m_sink.open(path); }
    bool write(const char* data, std::size_t size) override { return m_sink.write(data, size); }
    uint64_t size() const override { return m_sink.size(); }
    bool commit() override { return true; }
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

/// A document written into a sink whose commit is still to come, with what its end needs.
struct DocumentProxy::PreparedWrite {
    std::unique_ptr<DocumentFileSink_IF> sink;
    QString target;
    FileWriteStatus status = kFileWriteNone;
    uint64_t size = 0;
    /// The document's change count when it was written.
    uint64_t changes = 0;
    std::string previousTitle;
    /// A failure already told (the autosave's folder or lock).
    bool told = false;
};

DocumentProxy::DocumentProxy(std::unique_ptr<Document> document, ApplicationManagerImpl& manager, QString path)
    : m_manager(manager), m_document(std::move(document)), m_path(std::move(path)),
      m_sinkFactory([] { return std::make_unique<SaveFileSink>(); })
{
    m_observer = std::make_unique<QtDocumentObserver>(*m_document, this);
    if (!m_path.isEmpty())
        m_fileSizeOnDisk = static_cast<uint64_t>(QFileInfo(m_path).size());
    m_diskStamp = DiskStamp::of(m_path);
    SaveJob::Writer writer;
    writer.prepare = [this](SaveJob::Kind kind, const QString& target) { return prepareWrite(kind, target); };
    writer.complete = [this](SaveJob::Kind kind, bool committed) { return completeWrite(kind, committed); };
    writer.sink = [this]() -> DocumentFileSink_IF* { return m_prepared ? m_prepared->sink.get() : nullptr; };
    m_job = std::make_unique<SaveJob>(*m_document, std::move(writer));
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] { startAutosave(); });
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
    // A commit under way ends before the document it was written from goes.
    m_job.reset();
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

bool DocumentProxy::makeAutosaveFile()
{
    if (!m_autosavePath.isEmpty())
        return true;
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
    // A few bytes, written once in the autosave's life: committed here.
    QSaveFile origin(path + ".origin");
    if (!origin.open(QIODevice::WriteOnly) || origin.write(m_path.toUtf8()) < 0 || !origin.commit()) {
        emit autosaveFailed(tr("%1: %2").arg(path + ".origin", origin.errorString()));
        return false;
    }
    m_autosavePath = path;
    m_autosaveLock = std::move(lock);
    return true;
}

bool DocumentProxy::prepareWrite(SaveJob::Kind kind, const QString& target)
{
    m_prepared = std::make_unique<PreparedWrite>();
    PreparedWrite& prepared = *m_prepared;
    if (kind == SaveJob::Kind::Autosave) {
        if (!makeAutosaveFile()) {
            prepared.told = true;
            return false;
        }
        prepared.target = m_autosavePath;
    } else {
        prepared.target = QFileInfo(target.isEmpty() ? m_path : target).absoluteFilePath();
        m_fileWriteStatus = kFileWriteNone;
        // A new document's title never chosen becomes the name of the file it is first saved
        // to, so that what is exported from it carries that name; a title the user gave stays,
        // and a document read from a file keeps the title it was stored with.
        const std::string untouchedTitle = "Untitled"; // the title a Document starts with
        prepared.previousTitle = m_document->title;
        if (m_path.isEmpty() && prepared.previousTitle == untouchedTitle)
            m_document->title = QFileInfo(prepared.target).completeBaseName().toStdString();
    }
    prepared.sink = m_sinkFactory();
    DeferredCommitSink deferred(*prepared.sink);
    // The document as written: what changes from here on (input handled while the file is
    // committed, a picture whose conversion ends) is not in the file and stays unsaved.
    prepared.changes = m_document->changeCount();
    prepared.status = writeDocumentFile(*m_document, deferred, text(prepared.target), prepared.size);
    return prepared.status == kFileWritten;
}

bool DocumentProxy::completeWrite(SaveJob::Kind kind, bool committed)
{
    if (!m_prepared)
        return false;
    std::unique_ptr<PreparedWrite> prepared = std::move(m_prepared);
    std::string reason;
    if (prepared->sink) {
        if (prepared->status == kFileWritten && !committed)
            prepared->status = kFileWriteFailed;
        if (prepared->status != kFileWritten) {
            reason = prepared->sink->errorString();
            q7Log("DocumentProxy::completeWrite() %s: status %d: %s, line %d", text(prepared->target).c_str(),
                  static_cast<int>(prepared->status), reason.c_str(), __LINE__);
        }
    }
    if (kind == SaveJob::Kind::Autosave) {
        if (prepared->status != kFileWritten) {
            if (!prepared->told)
                emit autosaveFailed(tr("%1: %2").arg(m_autosavePath, QString::fromStdString(reason)));
            return false;
        }
        m_autosavedChangeCount = prepared->changes;
        m_lastAutosaveSize = prepared->size;
        return true;
    }
    m_fileWriteStatus = prepared->status;
    if (prepared->status != kFileWritten) {
        m_document->title = prepared->previousTitle;
        const auto failure = saveErrorFor(prepared->status, text(prepared->target), text(fileSizeString(prepared->size)),
                                          text(fileSizeString(kMaxDocumentFileSize)));
        m_lastSaveError = failure ? QString::fromStdString(failure->message) : QString();
        // What the system said, so that a full disk reads as one rather than as a riddle.
        if (!reason.empty() && prepared->status != kFileTooLarge)
            m_lastSaveError += tr("\n\nThe system says: %1.").arg(QString::fromStdString(reason));
        m_lastSaveErrorCode = failure ? failure->code : 0;
        return false;
    }
    return completeSave(*prepared);
}

bool DocumentProxy::completeSave(PreparedWrite& prepared)
{
    m_lastSaveError.clear();
    m_lastSaveErrorCode = 0;
    m_path = prepared.target;
    m_fileSizeOnDisk = prepared.size;
    m_diskStamp = DiskStamp::of(prepared.target);
    // Marked saved only when the file holds the document as it is: a change made since it was
    // written keeps the mark, and goes into the next autosave.
    if (m_document->changeCount() == prepared.changes)
        m_document->clearModified();
    m_document->notifyEditStatusChange();
    // An autosave older than the file is of no use; a change the file lacks is autosaved anew
    // at the next turn.
    removeAutosave();
    m_autosaveFailureTold = false;
    emit documentSaved();
    if (const auto warning = m_sizeWarnings.afterSave(prepared.size, text(prepared.target),
                                                      text(fileSizeString(prepared.size)),
                                                      text(fileSizeString(kMaxDocumentFileSize)))) {
        // "More Info" would open the help page on file sizes; the save has succeeded either way.
        // Told from the event loop, after what waited for the save has run: never from inside it.
        const std::string message = *warning;
        if (QCoreApplication::instance() != nullptr)
            QTimer::singleShot(0, this, [message] { runModalAlert(kFileSizeWarningTitle, message, {"OK", "More Info"}); });
        else
            runModalAlert(kFileSizeWarningTitle, message, {"OK", "More Info"});
    }
    return true;
}

bool DocumentProxy::save(const QString& path, QString* error, int* errorCode)
{
    m_fileWriteStatus = kFileWriteNone;
    const QString target = QFileInfo(path.isEmpty() ? m_path : path).absoluteFilePath();
    const auto refuse = [&](const QString& message) {
        if (error)
            *error = message;
        if (errorCode)
            *errorCode = 0;
        return false;
    };
    if (m_job->busy())
        return refuse(tr("Another save is still being written to the disk; save again once it has finished."));
    if (target.isEmpty())
        return refuse(QStringLiteral("The document has no file to save to."));
    const bool prepared = prepareWrite(SaveJob::Kind::Save, target);
    const bool saved = completeWrite(SaveJob::Kind::Save, prepared && m_prepared->sink->commit());
    if (!saved) {
        if (error)
            *error = m_lastSaveError;
        if (errorCode)
            *errorCode = m_lastSaveErrorCode;
    }
    return saved;
}

SaveJob::Taken DocumentProxy::startSave(const QString& path, QObject* guard, SaveJob::Done done, SaveJob::Check check)
{
    const QString target = QFileInfo(path.isEmpty() ? m_path : path).absoluteFilePath();
    if (!m_job->busy()) {
        m_lastSaveError.clear();
        m_lastSaveErrorCode = 0;
    }
    return m_job->request(SaveJob::Kind::Save, target, guard, std::move(done), std::move(check));
}

bool DocumentProxy::autosaveDue() const
{
    return isDocumentEdited() &&
           (m_document->changeCount() != m_autosavedChangeCount || m_autosavePath.isEmpty());
}

bool DocumentProxy::autosaveInPlace(uint64_t* writtenSize)
{
    const bool prepared = prepareWrite(SaveJob::Kind::Autosave, QString());
    const bool written = completeWrite(SaveJob::Kind::Autosave, prepared && m_prepared->sink->commit());
    if (written && writtenSize)
        *writtenSize = m_lastAutosaveSize;
    return written;
}

bool DocumentProxy::autosaveMayStart() const
{
    if (m_autosaveHeld || !autosaveDue())
        return false;
    // The autosave never waits: during a drag, a picture's conversion or a save under way it
    // skips this turn and catches up at the next.
    if (m_job->busy()) {
        q7Log("DocumentProxy::autosave() SKIPPED: A SAVE IS UNDER WAY, line %d", __LINE__);
        return false;
    }
    return !SaveJob::pointerHeld() && SaveJob::picturesConverting(*m_document).empty();
}

bool DocumentProxy::autosave(uint64_t* writtenSize)
{
    return autosaveMayStart() && autosaveInPlace(writtenSize);
}

bool DocumentProxy::startAutosave()
{
    return autosaveMayStart() &&
           m_job->request(SaveJob::Kind::Autosave, QString(), nullptr, {}) == SaveJob::Taken::Started;
}

bool DocumentProxy::autosaveNow()
{
    m_job->finishInPlace();
    // Half an edit of many steps is no state to recover: the autosave before it stays.
    if (m_autosaveHeld)
        return false;
    if (!autosaveDue())
        return true;
    // The program ends next, and every conversion with it: given up now, the picture is
    // written as its own bytes instead of being waited for.
    for (const std::shared_ptr<ImageConversion>& conversion : SaveJob::picturesConverting(*m_document))
        conversion->cancel();
    return autosaveInPlace(nullptr);
}

DocumentProxy::EndAutosave DocumentProxy::autosaveForProgramEnd(std::chrono::steady_clock::time_point)
{
    m_job->finishInPlace();
    if (m_autosaveHeld)
        return EndAutosave::Held;
    if (!autosaveDue())
        return EndAutosave::NothingToWrite;
    return autosaveNow() ? EndAutosave::Written : EndAutosave::Failed;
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
    // An autosave being committed would put back what is removed here.
    m_job->finishInPlace();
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
    m_autosavedChangeCount = m_document->changeCount();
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

} // namespace Q7_NS
