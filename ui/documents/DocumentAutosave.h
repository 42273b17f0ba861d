#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

class QLockFile;

namespace Q7_NS {

class Document;
class DocumentFileSink_IF;

/// The autosave of one document: its file in the autosave folder, with the lock that says this
/// program owns it and the companion that names the file the document came from; which of the
/// document's changes it holds; and the timer whose turns ask for it. It writes nothing itself:
/// the document's save job does.
class DocumentAutosave final : public QObject {
    Q_OBJECT
public:
    explicit DocumentAutosave(Document& document, QObject* parent = nullptr);
    ~DocumentAutosave() override;

    /// The autosave's file; empty before its first write.
    QString path() const { return m_path; }
    /// Takes over a recovered autosave whose lock was taken: the document's own until it is
    /// saved or closed. What killed writes of it left goes now.
    void adopt(const QString& path, std::unique_ptr<QLockFile> lock);
    /// Takes the autosave's place at `path` (its folder too) and its lock before its first
    /// write; true when they are there, at once when they were. False when they cannot be had,
    /// `failed` telling why.
    bool reserve(const QString& path);
    /// What the autosave is written through: `sink`, and until the autosave's companion (the
    /// file naming `documentPath`, where the document came from) is in place, the companion
    /// too, written now and committed with the autosave, before it. Null when the companion
    /// cannot be written, `failed` telling why.
    std::unique_ptr<DocumentFileSink_IF> sinkFor(std::unique_ptr<DocumentFileSink_IF> sink,
                                                 const QString& documentPath);
    /// Whether the document has changes its autosave lacks.
    bool due() const;
    /// An autosave of the document as it was at `changes`, `size` bytes, is in place.
    void noteWritten(uint64_t changes, uint64_t size);
    uint64_t lastSize() const { return m_lastSize; }
    /// Removes the autosave, its companion and what killed writes of either left; the lock
    /// goes last.
    void remove();

    /// While held (an edit of many steps under way, such as a long paste), nothing is written:
    /// half an edit is no state to recover; the next autosave after it catches up.
    void setHeld(bool held) { m_held = held; }
    bool held() const { return m_held; }
    /// Asks for an autosave every `seconds` (0 stops).
    void setInterval(double seconds);
    void stop() { m_timer.stop(); }
    /// Whether a failure was told since the document was last saved: each of its windows hears
    /// of a failure, the user only once.
    bool failureTold() const { return m_failureTold; }
    void setFailureTold(bool told) { m_failureTold = told; }

    /// The lock beside an autosave that says which program owns it.
    static std::unique_ptr<QLockFile> lockFor(const QString& autosavePath);
    /// Removes an autosave the user declined, with its companion and what killed writes of
    /// either left.
    static void discard(const QString& autosavePath);

signals:
    /// The timer's turn.
    void turn();
    /// The autosave cannot be written; `reason` says why in the system's words.
    void failed(const QString& reason);

private:
    Document& m_document;
    QString m_path;
    /// Held while this program owns m_path, so that no other takes it for an orphan.
    std::unique_ptr<QLockFile> m_lock;
    /// The document's change count (Document::changeCount) the autosave holds.
    uint64_t m_changes = 0;
    uint64_t m_lastSize = 0;
    /// Whether the companion naming the document's file is in place beside the autosave.
    bool m_companionWritten = false;
    QTimer m_timer;
    bool m_held = false;
    bool m_failureTold = false;
};

} // namespace Q7_NS
