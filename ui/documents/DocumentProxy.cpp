#include "ui/documents/DocumentProxy.h"

#include "ui/documents/ConvertingPictures.h"
#include "ui/services/QtDocumentObserver.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/widgets/InterfaceUtilities.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"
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
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <utility>

#include <dirent.h>

namespace Q7_NS {

DiskStamp DiskStamp::of(const QString& path)
{
    return DiskStamp(path.isEmpty() ? SeenFile() : SeenFile::of(QFile::encodeName(path).toStdString()));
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

/// The longest a document's name may be in an autosave's file name, in bytes: the rest of the
/// longest companion name ("-" + 36 + ".xml.origin") and its temporary's 14 more ("." before,
/// ".tmp-" and 8 after) must still fit the 255 bytes of a file name.
constexpr qsizetype kAutosaveStemBytes = 180;

/// The title a Document starts with: one the user never chose.
constexpr const char* kUntouchedTitle = "Untitled";

/// How long the program's end waits for a document's autosave to be committed: the end's own
/// bound (TerminationRequest) cuts it short on a disk that does not answer.
constexpr std::chrono::seconds kEndAutosaveWait{10};

/// Every document object open in the program, on the window's thread.
QList<DocumentProxy*>& openDocuments()
{
    static QList<DocumentProxy*> documents;
    return documents;
}

/// Where a file that was at `path` went when it was moved or renamed within its folder: the
/// entry that names its inode (found without a look at each file); empty when none does.
QString movedWithinFolder(const QString& path, const FileStamp& stamp)
{
    const QString folder = QFileInfo(path).absolutePath();
    DIR* entries = ::opendir(QFile::encodeName(folder).constData());
    if (entries == nullptr)
        return QString();
    QString found;
    while (const dirent* entry = ::readdir(entries)) {
        if (entry->d_ino != stamp.inode)
            continue;
        const QString candidate = folder + QLatin1Char('/') + QFile::decodeName(entry->d_name);
        if (FileStamp::of(QFile::encodeName(candidate).toStdString()).sameFileAs(stamp)) {
            found = candidate;
            break;
        }
    }
    ::closedir(entries);
    return found;
}

} // namespace

/// A document written into a temporary whose commit is still to come, with what its end needs.
struct DocumentProxy::PreparedWrite : SaveJob::Written {
    QString target;
    /// The sink written into, there also when the write failed (for its reason).
    std::shared_ptr<DocumentFileSink_IF> attempt;
    FileWriteStatus status = kFileWriteNone;
    uint64_t size = 0;
    /// The size the whole document has, for a write that failed part-way.
    uint64_t documentSize = 0;
    /// The file's name, given as the title of a new document never titled; empty when the
    /// title was left as it was.
    std::string titleGiven;
    /// A failure already told (the autosave's folder or lock), or not to be told.
    bool told = false;
};

DocumentProxy::DocumentProxy(std::unique_ptr<Document> document, ApplicationManagerImpl& manager, QString path)
    : m_manager(manager), m_document(std::move(document)), m_path(std::move(path)),
      // The disk's time is the commit's, on a worker: the window writes into memory.
      m_sinkFactory([] { return std::make_unique<SaveFileSink>(SaveFileSink::Writing::AtCommit); })
{
    m_observer = std::make_unique<QtDocumentObserver>(*m_document, this);
    if (!m_path.isEmpty())
        m_fileSizeOnDisk = static_cast<uint64_t>(QFileInfo(m_path).size());
    m_diskStamp = DiskStamp::of(m_path);
    m_autosave = std::make_unique<DocumentAutosave>(*m_document);
    connect(m_autosave.get(), &DocumentAutosave::turn, this, [this] { autosave(); });
    SaveJob::Writer writer;
    writer.look = [this](const QString& target) { return lookAt(target); };
    writer.diskChange = [this](const QString& target, const SaveJob::DiskLook& look,
                               const std::optional<FileStamp>& accepted) { return diskChange(target, look, accepted); };
    writer.refusal = [this](const QString& target, const SaveJob::DiskLook& look) { return refusalFor(target, look); };
    writer.write = [this](const QString& target, const std::optional<FileStamp>& accepted,
                          const SaveJob::DiskLook& look) { return writeForSave(target, accepted, look); };
    writer.complete = [this](SaveJob::Written& written, SaveJob::Outcome outcome) {
        return completeWrite(written, outcome);
    };
    writer.fail = [this](const QString& message) {
        m_fileWriteStatus = kFileWriteFailed;
        m_lastSaveError = message;
        m_lastSaveErrorCode = 0;
    };
    m_job = std::make_unique<SaveJob>(*m_document, std::move(writer));
    openDocuments().append(this);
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
    // Shown after the tool, menu or palette that sent the command has finished with it, and
    // with open(): no loop of its own runs what else comes due meanwhile.
    QTimer::singleShot(0, this, [message] {
        auto* box = new QMessageBox(QMessageBox::Warning, tr("The Change Could Not Be Made"), message,
                                    QMessageBox::Ok, QApplication::activeWindow());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(box->parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
        box->open();
    });
}

DocumentProxy::~DocumentProxy()
{
    openDocuments().removeAll(this);
    // What still runs on the disk (a commit, the autosave's removal) is the program's from here:
    // it holds what it writes, and the window waits for none of it.
    m_job.reset();
    m_autosave.reset();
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
    return opened(readFile(path, &workStopAsked), manager, refused);
}

DocumentFileRead DocumentProxy::readFile(const QString& path, const std::function<bool()>& stop)
{
    DocumentFileRead read;
    read.path = QFileInfo(path).absoluteFilePath();
    read.seen = DiskStamp::of(read.path);
    read.bytes = readDocumentFile(text(read.path), read.error, stop);
    read.stopped = !read.bytes && stop && stop();
    return read;
}

std::unique_ptr<DocumentProxy> DocumentProxy::opened(DocumentFileRead read, ApplicationManagerImpl& manager,
                                                     DocumentOpening& refused)
{
    if (!read.bytes) {
        refused = DocumentOpening();
        refused.errorCode = read.stopped ? kOpenErrorInterrupted : kOpenErrorUnreadable;
        if (!read.stopped)
            refused.failureReason = "The contents of the document are incompatible with this application";
        refused.recoverySuggestion = read.error;
        return nullptr;
    }
    DocumentOpenOptions options;
    options.urlCache = &manager.urlCache();
    // Shown in a window: the pages in view are laid out first, the rest in idle slices.
    options.deferBodyLayout = true;
    DocumentOpening opening = openDocumentDataForUser(text(read.path), *read.bytes, manager, options);
    if (!opening.document) {
        refused = std::move(opening);
        return nullptr;
    }
    // Made without a path, so that nothing looks at the disk: the read told what the file was.
    std::unique_ptr<DocumentProxy> proxy(new DocumentProxy(std::move(opening.document), manager, QString()));
    proxy->m_path = read.path;
    proxy->m_diskStamp = read.seen;
    proxy->m_fileSizeOnDisk = read.bytes->size();
    // The bytes the read took, beside the stamp taken before it: a later change of the file's
    // attributes alone is told from a change of its content without reading it twice.
    proxy->m_diskStamp.content = opening.contentDigest;
    return proxy;
}

std::unique_ptr<DocumentProxy> DocumentProxy::reopened(DocumentFileRead read, DocumentOpening& refused) const
{
    return opened(std::move(read), m_manager, refused);
}

std::unique_ptr<DocumentProxy> DocumentProxy::recover(const QString& autosavePath, const AutosaveOrigin& origin,
                                                      ApplicationManagerImpl& manager, DocumentOpening& refused,
                                                      Recovery how, const std::optional<FileStamp>& fileNow)
{
    // The autosave of a program still running is that program's to write and to remove.
    std::unique_ptr<QLockFile> lock = DocumentAutosave::lockFor(autosavePath);
    if (!lock->tryLock(0)) {
        refused.errorCode = kOpenErrorDeclined;
        refused.recoverySuggestion = "The autosaved document belongs to a program that is still running.";
        return nullptr;
    }
    DocumentOpenOptions options;
    options.urlCache = &manager.urlCache();
    // Shown in a window: the pages in view are laid out first, the rest in idle slices.
    options.deferBodyLayout = true;
    DocumentOpening opening = how == Recovery::AsDocument
                                  ? recoverAutosavedDocument(text(autosavePath), manager, options)
                                  : openAutosavedCopy(text(autosavePath), manager, options);
    if (!opening.document) {
        refused = std::move(opening);
        if (refused.errorCode == kOpenErrorDeclined) {
            // Cancel asks to remove the autosave: all of it, what killed writes left too.
            DocumentAutosave::discard(autosavePath);
        } else if (refused.errorCode != kOpenErrorInterrupted) {
            // A file that cannot be read is kept for a later look, but out of the way of the
            // next start, which would only fail on it again.
            setAutosaveAside(autosavePath);
        }
        // One the program's end stopped stays where it is, for the next start to offer.
        return nullptr;
    }
    const QString originalPath =
        how == Recovery::AsDocument ? QFile::decodeName(origin.documentPath.c_str()) : QString();
    // A document without a file is known by the name its autosave was made from (the file
    // keeps no name): its window's title and the Save dialog's proposal. A copy says what it is.
    if (how == Recovery::AsUntitledCopy)
        opening.document->name =
            text(tr("%1 (older autosave)").arg(QFileInfo(QFile::decodeName(origin.documentPath.c_str())).completeBaseName()));
    else if (originalPath.isEmpty() && opening.document->name.empty())
        opening.document->name = text(documentNameOfAutosave(autosavePath));
    // Made without a path, so that nothing looks at the document's file here: the start looked
    // on a worker.
    std::unique_ptr<DocumentProxy> proxy(new DocumentProxy(std::move(opening.document), manager, QString()));
    proxy->m_path = originalPath;
    if (!originalPath.isEmpty()) {
        // The file as the document last read or wrote it before its autosave, not as it is now:
        // a file another program changed since is asked about at the first save. An earlier
        // version's companion does not say; the file as it is now stands in, as it did then.
        // No commit of this run came before it.
        const FileStamp base = origin.base.value_or(fileNow.value_or(FileStamp()));
        proxy->m_diskStamp = DiskStamp(SeenFile{base, origin.base ? origin.content : ContentDigest(), 0});
        proxy->m_fileSizeOnDisk = base.exists ? static_cast<uint64_t>(base.size) : 0;
    }
    proxy->m_autosave->adopt(autosavePath, std::move(lock), origin);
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

std::optional<SeenFile> DocumentProxy::expectedOnDisk(const QString& target,
                                                      const std::optional<FileStamp>& accepted,
                                                      const SaveJob::DiskLook& look) const
{
    if (!m_path.isEmpty() && target == m_path) {
        if (accepted)
            return SeenFile{*accepted, {}, look.commitsBegun};
        return m_diskStamp.stamp.exists ? std::optional<SeenFile>(m_diskStamp) : std::nullopt;
    }
    // Another file (Save As): the one the look found there, which the user chose to replace,
    // and no other.
    return SeenFile{look.found, {}, look.commitsBegun};
}

std::unique_ptr<SaveJob::Written> DocumentProxy::writeForSave(const QString& target,
                                                              const std::optional<FileStamp>& accepted,
                                                              const SaveJob::DiskLook& look)
{
    auto prepared = std::make_unique<PreparedWrite>();
    prepared->target = QFileInfo(target.isEmpty() ? m_path : target).absoluteFilePath();
    m_fileWriteStatus = kFileWriteNone;
    // A new document's title never chosen becomes the name of the file it is first saved
    // to, so that what is exported from it carries that name; a title the user gave stays,
    // and a document read from a file keeps the title it was stored with.
    if (m_path.isEmpty() && m_document->title == kUntouchedTitle) {
        prepared->titleGiven = QFileInfo(prepared->target).completeBaseName().toStdString();
        m_document->title = prepared->titleGiven;
    }
    prepared->attempt = m_sinkFactory();
    if (const std::optional<SeenFile> expected = expectedOnDisk(prepared->target, accepted, look))
        prepared->attempt->expectOnDisk(*expected);
    // The document as written: what changes from here on (input handled while the file is
    // committed, a picture whose conversion ends) is not in the file and stays unsaved.
    prepared->changes = m_document->changeCount();
    prepared->status = writeDocumentTemporary(*m_document, *prepared->attempt, text(prepared->target), prepared->size);
    prepared->documentSize = prepared->size;
    if (prepared->status == kFileWritten)
        prepared->sink = prepared->attempt;
    else if (prepared->status != kFileTooLarge)
        // What was written before the failure is not the document's size, which the failure
        // tells: the whole is counted.
        prepared->documentSize = documentFileSize(*m_document);
    return prepared;
}

std::unique_ptr<DocumentProxy::PreparedWrite> DocumentProxy::writeForAutosave()
{
    auto prepared = std::make_unique<PreparedWrite>();
    const QString name =
        m_path.isEmpty() ? QString::fromStdString(m_document->name) : QFileInfo(m_path).completeBaseName();
    // Its place is taken, its folder made and its lock had by the commit, on the worker.
    prepared->target = m_autosave->path().isEmpty() ? autosaveFolder() + "/" + autosaveFileName(name)
                                                    : m_autosave->path();
    // Held until the commit, which makes the autosave's temporary on the worker.
    prepared->attempt = m_sinkFactory();
    prepared->changes = m_document->changeCount();
    prepared->status = writeDocumentTemporary(*m_document, *prepared->attempt, text(prepared->target), prepared->size);
    if (prepared->status == kFileWritten)
        prepared->sink = prepared->attempt;
    return prepared;
}

bool DocumentProxy::completeWrite(SaveJob::Written& written, SaveJob::Outcome outcome)
{
    auto& prepared = static_cast<PreparedWrite&>(written);
    // Given up without a word: the user is asked about the file again, the save was given up
    // for another, or the program ends. Its commit may still run on the worker it was handed
    // to, which alone touches the sink until it ends: nothing of the sink is read here.
    if (outcome == SaveJob::Outcome::Abandoned) {
        takeBackGivenTitle(prepared);
        return false;
    }
    FileWriteStatus status = prepared.status;
    // A file made at the commit tells there whether it could be made at all.
    if (status == kFileWritten && outcome != SaveJob::Outcome::Committed)
        status = prepared.attempt->failedAtOpen() ? kFileOpenFailed : kFileWriteFailed;
    if (status == kFileWritten)
        return completeSave(prepared);
    std::string reason;
    if (prepared.attempt) {
        reason = prepared.attempt->errorString();
        q7Log("DocumentProxy::completeWrite() %s: status %d: %s, line %d", text(prepared.target).c_str(),
              static_cast<int>(status), reason.c_str(), __LINE__);
    }
    takeBackGivenTitle(prepared);
    noteSaveFailure(prepared, status, outcome, reason);
    return false;
}

void DocumentProxy::takeBackGivenTitle(const PreparedWrite& prepared)
{
    // Unless the user has titled the document since.
    if (!prepared.titleGiven.empty() && m_document->title == prepared.titleGiven)
        m_document->title = kUntouchedTitle;
}

bool DocumentProxy::completeAutosave(PreparedWrite& prepared, bool written, const std::string& failure, bool tell)
{
    if (written) {
        m_autosave->noteWritten(prepared.changes, prepared.size);
        return true;
    }
    q7Log("DocumentProxy::completeAutosave() %s: %s, line %d", text(prepared.target).c_str(), failure.c_str(),
          __LINE__);
    if (tell)
        emit autosaveFailed(QString::fromStdString(failure));
    return false;
}

void DocumentProxy::noteSaveFailure(const PreparedWrite& prepared, FileWriteStatus status, SaveJob::Outcome outcome,
                                    const std::string& reason)
{
    m_fileWriteStatus = status;
    // A wait on another writer's lock is no full disk: told as what it is.
    if (const HeldLock held = prepared.attempt ? prepared.attempt->heldLock() : HeldLock{};
        held.holder != LockHolder::Nobody) {
        const SaveError failure = heldLockErrorFor(held, text(prepared.target));
        m_lastSaveError = QString::fromStdString(failure.message);
        m_lastSaveErrorCode = failure.code;
        return;
    }
    if (outcome == SaveJob::Outcome::ChangedOnDisk) {
        m_lastSaveError = tr("%1\n\nAnother program changed this file while it was being saved, so it was not "
                             "replaced. Save again to choose what to keep.")
                              .arg(prepared.target);
        m_lastSaveErrorCode = 0;
        return;
    }
    const auto failure = saveErrorFor(status, text(prepared.target), text(fileSizeString(prepared.documentSize)),
                                      text(fileSizeString(kMaxDocumentFileSize)));
    m_lastSaveError = failure ? QString::fromStdString(failure->message) : QString();
    // What the system said, so that a full disk reads as one rather than as a riddle.
    if (!reason.empty() && status != kFileTooLarge)
        m_lastSaveError += tr("\n\nThe system says: %1.").arg(QString::fromStdString(reason));
    m_lastSaveErrorCode = failure ? failure->code : 0;
}

bool DocumentProxy::completeSave(PreparedWrite& prepared)
{
    m_lastSaveError.clear();
    m_lastSaveErrorCode = 0;
    m_fileWriteStatus = kFileWritten;
    m_path = prepared.target;
    m_fileSizeOnDisk = prepared.size;
    // The file this save put in place, never one another program put there a moment after (a
    // sink that cannot tell leaves the document without a stamp: nothing is asked about it).
    m_diskStamp = DiskStamp(prepared.sink->committedFile());
    // Marked saved only when the file holds the document as it is: a change made since it was
    // written keeps the mark, and goes into the next autosave.
    if (m_document->changeCount() == prepared.changes)
        m_document->clearModified();
    m_document->notifyEditStatusChange();
    // An autosave older than the file is of no use; a change the file lacks is autosaved anew
    // at the next turn.
    m_autosave->removeAfterSave(prepared.target, diskStamp());
    m_autosave->setFailureTold(false);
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
    const SaveJob::DiskLook look = lookAt(target)();
    if (const QString refused = refusalFor(target, look); !refused.isEmpty())
        return refuse(refused);
    std::unique_ptr<SaveJob::Written> written = writeForSave(target, std::nullopt, look);
    SaveJob::Outcome outcome = SaveJob::Outcome::Failed;
    if (written->sink && written->sink->commit())
        outcome = SaveJob::Outcome::Committed;
    else if (written->sink && written->sink->changedOnDisk())
        outcome = SaveJob::Outcome::ChangedOnDisk;
    const bool saved = completeWrite(*written, outcome);
    if (!saved) {
        if (error)
            *error = m_lastSaveError;
        if (errorCode)
            *errorCode = m_lastSaveErrorCode;
    }
    return saved;
}

SaveJob::Taken DocumentProxy::startSave(const QString& path, QObject* guard, SaveJob::Done done, SaveJob::Ask ask)
{
    const QString target = QFileInfo(path.isEmpty() ? m_path : path).absoluteFilePath();
    if (!m_job->busy()) {
        m_lastSaveError.clear();
        m_lastSaveErrorCode = 0;
    }
    return m_job->request(target, guard, std::move(done), std::move(ask));
}

bool DocumentProxy::autosave(SaveJob::Done done)
{
    if (m_autosave->held() || !m_autosave->due())
        return false;
    // The autosave never waits: during a drag or a picture's conversion it skips this turn and
    // catches up at the next.
    if (SaveJob::pointerHeld() || !SaveJob::picturesConverting(*m_document).empty())
        return false;
    // One at a time: an autosave whose folder does not answer is not piled upon.
    if (m_autosave->committing()) {
        q7Log("DocumentProxy::autosave() SKIPPED: THE LAST AUTOSAVE IS STILL BEING COMMITTED, line %d", __LINE__);
        return false;
    }
    // A save under way writes it all; one the disk does not answer would turn the autosave off,
    // so the autosave goes beside it.
    if (m_job->busy() && !m_job->stuck()) {
        q7Log("DocumentProxy::autosave() SKIPPED: A SAVE IS UNDER WAY, line %d", __LINE__);
        return false;
    }
    if (m_job->busy())
        q7Log("DocumentProxy::autosave() A SAVE THE DISK DOES NOT ANSWER: THE AUTOSAVE GOES BESIDE IT, line %d",
              __LINE__);
    // What waited hears from the program's own loop, never from inside a nested one.
    startAutosave(
        [this, done = std::move(done)](bool written) {
            if (done)
                TopLevelLoop::run(this, [done, written] { done(written); });
        },
        /*tell=*/true);
    return true;
}

bool DocumentProxy::startAutosave(std::function<void(bool written)> ended, bool tell)
{
    std::shared_ptr<PreparedWrite> prepared = writeForAutosave();
    if (!prepared->sink) {
        completeAutosave(*prepared, false, text(prepared->target) + ": " + prepared->attempt->errorString(), tell);
        if (ended)
            ended(false);
        return false;
    }
    std::string reason;
    auto heard = [this, prepared, tell, ended](bool written, const std::string& failure) {
        const bool inPlace = completeAutosave(*prepared, written, failure, tell);
        if (ended)
            ended(inPlace);
    };
    // Where the document came from and what its file was: what a later start compares the file
    // with.
    AutosaveOrigin origin;
    origin.documentPath = QFile::encodeName(m_path).toStdString();
    if (!m_path.isEmpty()) {
        origin.base = diskStamp();
        origin.content = m_diskStamp.content;
    }
    if (m_autosave->commit(prepared->sink, prepared->target, origin, heard, reason))
        return true;
    completeAutosave(*prepared, false, tr("The autosave could not be started: %1.").arg(QString::fromStdString(reason)).toStdString(),
                     tell);
    if (ended)
        ended(false);
    return false;
}

EndAutosave DocumentProxy::autosaveForProgramEnd(std::chrono::steady_clock::time_point deadline,
                                                 std::optional<std::chrono::steady_clock::time_point> autosaveDeadline)
{
    m_autosave->stop();
    m_job->endForProgram(deadline);
    // Half an edit of many steps is no state to recover: the autosave before it stays.
    if (m_autosave->held())
        return EndAutosave::Held;
    if (!m_autosave->due())
        return EndAutosave::NothingToWrite;
    // The program ends next, and every conversion with it: given up now, the picture is
    // written as its own bytes instead of being waited for.
    for (const std::shared_ptr<ImageConversion>& conversion : SaveJob::picturesConverting(*m_document))
        conversion->cancel();
    // The program's end waits for the autosave (after any earlier one of this document still
    // being committed), as long as its own bound allows: nothing else is left to do.
    auto written = std::make_shared<std::optional<bool>>();
    if (!startAutosave([written](bool inPlace) { *written = inPlace; }, /*tell=*/false))
        return EndAutosave::Failed;
    m_autosave->waitUntil(autosaveDeadline.value_or(std::chrono::steady_clock::now() + kEndAutosaveWait));
    // Its end is heard from the loop, which the program does not turn again: taken here.
    QCoreApplication::sendPostedEvents(m_autosave.get(), QEvent::MetaCall);
    return written->value_or(false) ? EndAutosave::Written : EndAutosave::Failed;
}

void DocumentProxy::closeCleanly()
{
    m_autosave->stop();
    // A save still on the disk is the program's from here; the window waits for nothing.
    m_job->endForClose();
    // After the autosave's commit under way, on its worker.
    m_autosave->remove();
}

QString DocumentProxy::autosavePath() const { return m_autosave->path(); }

void DocumentProxy::setAutosaveHeld(bool held) { m_autosave->setHeld(held); }

bool DocumentProxy::autosaveHeld() const { return m_autosave->held(); }

void DocumentProxy::setAutosaveInterval(double seconds) { m_autosave->setInterval(seconds); }

bool DocumentProxy::autosaveFailureTold() const { return m_autosave->failureTold(); }

void DocumentProxy::setAutosaveFailureTold(bool told) { m_autosave->setFailureTold(told); }

std::function<SaveJob::DiskLook()> DocumentProxy::lookAt(const QString& target) const
{
    const bool own = !m_path.isEmpty() && target == m_path;
    return [path = QFile::encodeName(target).toStdString(), target, own, known = SeenFile(m_diskStamp)] {
        SaveJob::DiskLook look;
        const SeenFile seen = SeenFile::of(path);
        look.found = seen.stamp;
        look.commitsBegun = seen.commitsBegun;
        if (!look.found.exists) {
            if (own && known.stamp.exists)
                look.movedTo = movedWithinFolder(target, known.stamp);
            return look;
        }
        look.canonicalPath = QFileInfo(target).canonicalFilePath();
        // Here, on the worker, the file's bytes may be read: only where its change time alone
        // moved.
        if (own && known.stamp.exists)
            look.holdsKnownFile = known.stillHeldBy(path, look.found);
        return look;
    };
}

SaveJob::DiskChange DocumentProxy::diskChange(const QString& target, const SaveJob::DiskLook& look,
                                              const std::optional<FileStamp>& accepted) const
{
    if (m_path.isEmpty() || QFileInfo(target).absoluteFilePath() != m_path)
        return SaveJob::DiskChange::None;
    const FileStamp reference = accepted.value_or(m_diskStamp.stamp);
    const FileStamp& now = look.found;
    // A file the user agreed to make anew that another program made meanwhile is a change too.
    if (!reference.exists)
        return accepted && now.exists ? SaveJob::DiskChange::Changed : SaveJob::DiskChange::None;
    if (!now.exists)
        return SaveJob::DiskChange::Gone;
    if (now == reference)
        return SaveJob::DiskChange::None;
    // Its attributes alone changed (a chmod, a hard link of a backup), or this program's own
    // earlier save landed over it: the look read the bytes where it had to.
    if (!accepted && look.holdsKnownFile)
        return SaveJob::DiskChange::None;
    return SaveJob::DiskChange::Changed;
}

QString DocumentProxy::refusalFor(const QString& target, const SaveJob::DiskLook& look) const
{
    // The document's own file is asked about when it changed, whoever wrote it (DiskQuestion).
    if (!look.found.exists || (!m_path.isEmpty() && target == m_path))
        return QString();
    // Held by its name too, whatever file another program has put under it since that document
    // read it: by its inode, through another name (a link).
    const auto holds = [&](const DocumentProxy& other) {
        return other.m_diskStamp.stamp.sameFileAs(look.found) ||
               (!other.m_path.isEmpty() && (other.m_path == target || other.m_path == look.canonicalPath));
    };
    for (const DocumentProxy* other : openDocuments()) {
        if (other == this || !holds(*other))
            continue;
        // Two documents of one file would each save over the other's work.
        return tr("%1\n\nThis file is open in this program as the document \u201C%2\u201D. Close that document "
                  "first, then save this one here again, or save it under another name.")
            .arg(target, other->displayName());
    }
    return QString();
}

bool DocumentProxy::fileChangedOnDisk() const
{
    return diskChange(m_path, lookAt(m_path)(), std::nullopt) == SaveJob::DiskChange::Changed;
}

bool DocumentProxy::fileGoneFromDisk() const
{
    return diskChange(m_path, lookAt(m_path)(), std::nullopt) == SaveJob::DiskChange::Gone;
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

QString DocumentProxy::fileMovedTo() const
{
    return m_path.isEmpty() ? QString() : lookAt(m_path)().movedTo;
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
    std::unique_ptr<QLockFile> lock = DocumentAutosave::lockFor(autosavePath);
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
