#include "ui/services/DocumentProxy.h"

#include "ui/services/QtDocumentObserver.h"
#include "ui/widgets/InterfaceUtilities.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_log.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

namespace Q7_NS {

struct SaveFileSink::File {
    QSaveFile file;
};

SaveFileSink::SaveFileSink() : m_file(std::make_unique<File>()) {}
SaveFileSink::~SaveFileSink() = default;

bool SaveFileSink::open(const std::string& path)
{
    m_file->file.setFileName(QString::fromStdString(path));
    return m_file->file.open(QIODevice::WriteOnly);
}

bool SaveFileSink::write(const char* data, std::size_t size)
{
    return m_file->file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
}

uint64_t SaveFileSink::size() const
{
    const qint64 size = m_file->file.size();
    return size > 0 ? static_cast<uint64_t>(size) : 0u;
}

bool SaveFileSink::commit()
{
    return m_file->file.commit();
}

void SaveFileSink::cancel()
{
    m_file->file.cancelWriting();
    m_file->file.commit(); // with writing cancelled this only removes the temporary file
}

std::string SaveFileSink::errorString() const
{
    return m_file->file.errorString().toStdString();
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

} // namespace

DocumentProxy::DocumentProxy(std::unique_ptr<Document> document, ApplicationManagerImpl& manager, QString path)
    : m_manager(manager), m_document(std::move(document)), m_path(std::move(path)),
      m_sinkFactory([] { return std::make_unique<SaveFileSink>(); })
{
    m_observer = std::make_unique<QtDocumentObserver>(*m_document, this);
    if (!m_path.isEmpty())
        m_fileSizeOnDisk = static_cast<uint64_t>(QFileInfo(m_path).size());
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
    DocumentOpening opening = openDocumentForUser(text(QFileInfo(path).absoluteFilePath()), manager, options);
    if (!opening.document) {
        refused = std::move(opening);
        return nullptr;
    }
    return std::unique_ptr<DocumentProxy>(
        new DocumentProxy(std::move(opening.document), manager, QFileInfo(path).absoluteFilePath()));
}

std::unique_ptr<DocumentProxy> DocumentProxy::recover(const QString& autosavePath, const QString& originalPath,
                                                      ApplicationManagerImpl& manager, DocumentOpening& refused)
{
    DocumentOpenOptions options;
    options.urlCache = &manager.urlCache();
    DocumentOpening opening = recoverAutosavedDocument(text(autosavePath), manager, options);
    if (!opening.document) {
        refused = std::move(opening);
        // Cancel asks to remove the autosave; a file that cannot be read is kept for a later
        // look rather than thrown away.
        if (refused.errorCode == kOpenErrorDeclined) {
            QFile::remove(autosavePath);
            QFile::remove(autosavePath + ".origin");
        }
        return nullptr;
    }
    std::unique_ptr<DocumentProxy> proxy(new DocumentProxy(std::move(opening.document), manager, originalPath));
    proxy->m_autosavePath = autosavePath;
    return proxy;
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
    const FileWriteStatus status = writeDocumentFile(*m_document, *sink, text(path), size);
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
    uint64_t size = 0;
    m_fileWriteStatus = write(target, size);
    if (m_fileWriteStatus != kFileWritten)
        m_document->title = previousTitle;
    if (m_fileWriteStatus != kFileWritten) {
        const auto failure = saveErrorFor(static_cast<FileWriteStatus>(m_fileWriteStatus), text(target),
                                          text(fileSizeString(size)), text(fileSizeString(kMaxDocumentFileSize)));
        if (error)
            *error = failure ? QString::fromStdString(failure->message) : QString();
        if (errorCode)
            *errorCode = failure ? failure->code : 0;
        return false;
    }
    m_path = target;
    m_fileSizeOnDisk = size;
    m_document->clearModified();
    m_document->notifyEditStatusChange();
    removeAutosave();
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
    if (!isDocumentEdited() || (m_changeCount == m_autosavedChangeCount && !m_autosavePath.isEmpty()))
        return false;
    if (m_autosavePath.isEmpty()) {
        const QString folder = autosaveFolder();
        if (!QDir().mkpath(folder)) {
            emit autosaveFailed(tr("The folder %1 cannot be made.").arg(folder));
            return false;
        }
        const QString stem = m_path.isEmpty() ? QString::fromStdString(m_document->name) : QFileInfo(m_path).completeBaseName();
        const QString path = folder + "/" + stem + "-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".xml";
        // Where the document came from goes first, so that a recovered document knows its
        // file. It cannot change while the autosave lives: a save drops the autosave.
        QSaveFile origin(path + ".origin");
        if (!origin.open(QIODevice::WriteOnly) || origin.write(m_path.toUtf8()) < 0 || !origin.commit()) {
            emit autosaveFailed(tr("%1: %2").arg(folder, origin.errorString()));
            return false;
        }
        m_autosavePath = path;
    }
    uint64_t size = 0;
    std::string reason;
    if (write(m_autosavePath, size, &reason) != kFileWritten) {
        emit autosaveFailed(tr("%1: %2").arg(m_autosavePath, QString::fromStdString(reason)));
        return false;
    }
    m_autosavedChangeCount = m_changeCount;
    if (writtenSize)
        *writtenSize = size;
    return true;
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
    m_autosavePath.clear();
    m_autosavedChangeCount = m_changeCount;
}

QString DocumentProxy::autosaveFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/pagewick/autosave";
}

} // namespace Q7_NS
