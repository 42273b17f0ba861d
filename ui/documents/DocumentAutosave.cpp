#include "ui/documents/DocumentAutosave.h"

#include "ui/documents/SaveFileSink.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstring>

namespace Q7_NS {

namespace {

QString originOf(const QString& autosavePath) { return autosavePath + QStringLiteral(".origin"); }

/// The autosave's file with its companion, written together: the companion's commit comes
/// first, so that an autosave is never found without it.
class WithCompanion : public DocumentFileSink_IF {
public:
    WithCompanion(std::unique_ptr<DocumentFileSink_IF> autosave, std::unique_ptr<DocumentFileSink_IF> companion)
        : m_autosave(std::move(autosave)), m_companion(std::move(companion))
    {
    }
    bool open(const std::string& path) override { return m_autosave->open(path); }
    bool write(const char* data, std::size_t size) override { return m_autosave->write(data, size); }
    uint64_t size() const override { return m_autosave->size(); }
    bool commit() override
    {
        if (m_companion->commit())
            return m_autosave->commit();
        m_companionFailed = true;
        m_autosave->cancel();
        return false;
    }
    void cancel() override
    {
        m_companion->cancel();
        m_autosave->cancel();
    }
    std::string errorString() const override
    {
        return m_companionFailed ? m_companion->errorString() : m_autosave->errorString();
    }
    FileStamp committedStamp() const override { return m_autosave->committedStamp(); }

private:
    std::unique_ptr<DocumentFileSink_IF> m_autosave;
    std::unique_ptr<DocumentFileSink_IF> m_companion;
    bool m_companionFailed = false;
};

/// Removes the file and what killed writes of it left, by the writer's one rule.
void removeWithLeftovers(const QString& path)
{
    QFile::remove(path);
    AtomicFileWriter::removeLeftovers(QFile::encodeName(path).toStdString());
}

} // namespace

DocumentAutosave::DocumentAutosave(Document& document, QObject* parent) : QObject(parent), m_document(document)
{
    connect(&m_timer, &QTimer::timeout, this, &DocumentAutosave::turn);
}

DocumentAutosave::~DocumentAutosave() = default;

std::unique_ptr<QLockFile> DocumentAutosave::lockFor(const QString& autosavePath)
{
    // The lock holds the owner's process id (and name and host), which a later start checks
    // against the running processes.
    auto lock = std::make_unique<QLockFile>(autosavePath + QStringLiteral(".lock"));
    // Only a dead owner frees an autosave: a program may run for weeks without touching it.
    lock->setStaleLockTime(0);
    return lock;
}

void DocumentAutosave::discard(const QString& autosavePath)
{
    removeWithLeftovers(autosavePath);
    removeWithLeftovers(originOf(autosavePath));
}

void DocumentAutosave::adopt(const QString& path, std::unique_ptr<QLockFile> lock)
{
    m_path = path;
    m_lock = std::move(lock);
    m_companionWritten = true;
    // Half-written autosaves of the program that was killed: a hidden copy of what the user
    // may yet choose to discard.
    AtomicFileWriter::removeLeftovers(QFile::encodeName(path).toStdString());
    AtomicFileWriter::removeLeftovers(QFile::encodeName(originOf(path)).toStdString());
}

bool DocumentAutosave::reserve(const QString& path)
{
    if (!m_path.isEmpty())
        return true;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        emit failed(tr("The folder %1 cannot be made.").arg(folder));
        return false;
    }
    // The lock goes first, so that no other program starting now takes the autosave for an
    // orphan.
    std::unique_ptr<QLockFile> lock = lockFor(path);
    if (!lock->tryLock(0)) {
        emit failed(tr("%1: the autosave cannot be locked (%2).")
                        .arg(path, lock->error() == QLockFile::PermissionError
                                       ? QString::fromLocal8Bit(std::strerror(EACCES))
                                       : tr("it is in use")));
        return false;
    }
    m_path = path;
    m_lock = std::move(lock);
    m_companionWritten = false;
    return true;
}

std::unique_ptr<DocumentFileSink_IF> DocumentAutosave::sinkFor(std::unique_ptr<DocumentFileSink_IF> sink,
                                                              const QString& documentPath)
{
    if (m_companionWritten)
        return sink;
    // Where the document came from, so that a recovered document knows its file. That cannot
    // change while the autosave lives: a save drops the autosave. A few bytes, through the
    // saves' own writer; committed with the autosave, off the window's thread.
    auto companion = std::make_unique<SaveFileSink>();
    const QByteArray bytes = documentPath.toUtf8();
    if (!companion->open(QFile::encodeName(originOf(m_path)).toStdString()) ||
        !companion->write(bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
        companion->cancel();
        emit failed(tr("%1: %2").arg(originOf(m_path), QString::fromStdString(companion->errorString())));
        return nullptr;
    }
    return std::make_unique<WithCompanion>(std::move(sink), std::move(companion));
}

bool DocumentAutosave::due() const
{
    return m_document.isModified() && (m_document.changeCount() != m_changes || m_path.isEmpty());
}

void DocumentAutosave::noteWritten(uint64_t changes, uint64_t size)
{
    m_changes = changes;
    m_lastSize = size;
    m_companionWritten = true;
}

void DocumentAutosave::remove()
{
    if (m_path.isEmpty())
        return;
    discard(m_path);
    // The lock goes last: until the autosave is gone nobody else may take it.
    m_lock.reset();
    m_path.clear();
    m_changes = m_document.changeCount();
}

void DocumentAutosave::setInterval(double seconds)
{
    if (seconds > 0.0)
        m_timer.start(static_cast<int>(seconds * 1000.0));
    else
        m_timer.stop();
}

} // namespace Q7_NS
