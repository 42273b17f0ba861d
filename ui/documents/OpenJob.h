#pragma once

#include "ui/documents/DocumentProxy.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Q7_NS {

class DiskTask;

/// One document file's open on its way: the file looked at and its bytes read on a worker, so
/// that a disk that lags or stops answering stops no window, and heard of on the window's
/// thread, where the document is built from them. It tells when the disk has not answered for
/// a while, and may be given up: its worker then reads nothing more and is the program's.
class OpenJob : public QObject {
    Q_OBJECT
public:
    /// How long the disk may take before the open says that it does not answer.
    static constexpr std::chrono::milliseconds kSilence{3000};
    /// Why the file at the path cannot be read at all (none there, a folder, no permission):
    /// asked on the worker before the read; empty when it can be read.
    using Unusable = std::function<QString(const QString& path)>;

    /// What the worker found.
    struct Found {
        /// The refusal before any read; empty when the file was read (or the reader refused it).
        QString unusable;
        /// There is no file at the path (one of the refusals before the read).
        bool missing = false;
        DocumentFileRead file;
    };

    /// Starts the look and the read of the file at `path` (absolute). Null, with `error` in the
    /// system's words, when no thread can be had: nothing was read then.
    static std::unique_ptr<OpenJob> start(const QString& path, Unusable unusable, std::string& error);
    /// A worker still reading is handed to the program, told to read no further.
    ~OpenJob() override;
    OpenJob(const OpenJob&) = delete;
    OpenJob& operator=(const OpenJob&) = delete;

    QString path() const { return m_path; }
    /// Whether the read has ended (read() was sent).
    bool hasRead() const;
    /// Whether the disk has been silent for kSilence with the read still under way.
    bool silent() const { return m_silent; }
    /// What the read brought, once it has ended; taken once.
    Found take();

    /// Tests stand in for a disk that lags or stops: `hold` runs on the worker before each read,
    /// with the file's path (null: the disk as it is). Set on the window's thread.
    static void setDiskHoldForTests(std::function<void(const QString& path)> hold);

signals:
    /// The read has ended: its outcome waits in take().
    void read();
    /// The disk has not answered for kSilence.
    void fellSilent();

private:
    struct Shared {
        /// Given up: the worker stops between its pieces.
        std::atomic<bool> abandoned{false};
        /// Written by the worker before its end, read here after it.
        Found found;
    };

    explicit OpenJob(QString path);

    QString m_path;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<DiskTask> m_task;
    QTimer m_silence;
    bool m_silent = false;
    bool m_taken = false;
};

} // namespace Q7_NS
