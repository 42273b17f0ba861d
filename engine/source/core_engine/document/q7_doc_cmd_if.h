#pragma once

#include <memory>
#include <string>

namespace Q7_NS {

class Document;

/// An undoable change to a document. A command has one owner at a time: its builder until it
/// is handed to the Document, then one of the Document's queues until it falls off the undo
/// history, is cleared away or the Document goes. An exception from execute or undo stops at
/// the Document, which drops the command and its history (see Document::executeCommand).
class DocCMD_IF {
public:
    /// 0 pages and spreads, 1 graphics, 2 text, 3 a list or stream of commands.
    enum Kind : int { kStructure = 0, kGraphic = 1, kText = 2, kComposite = 3 };

    virtual ~DocCMD_IF() = default;

    /// A new command of the same class with the same parameters.
    virtual std::unique_ptr<DocCMD_IF> clone() const = 0;
    /// The class name, for logs; nothing depends on it.
    virtual std::string getName() const = 0;
    virtual int getKind() const = 0;
    virtual bool isUndoable() const = 0;
    /// The command was built with everything it needs.
    virtual bool isValid() const = 0;
    virtual void execute(Document& document) = 0;
    virtual void undo(Document& document) = 0;
    /// Run after every execute, undo and redo.
    virtual void afterExecute(Document& document) = 0;
};

/// Whether a stream holds a step it ran for undo and redo, or lets it go because the history
/// gets the net change when the interaction ends.
enum class StepKeeping { Keep, LetGo };

/// A document command collecting the steps of one interactive change (a drag, a paste), run
/// as they come and entered in the history once, already executed. Its steps run through
/// Document::executeStreamStep, under the guard every command runs under; a step that throws
/// marks the stream failed, and the document never records a failed stream.
class DocCMDStream_IF : public DocCMD_IF {
public:
    ~DocCMDStream_IF() override = default;

    /// Runs a step on the document now; with keep, the stream holds it for undo and redo.
    virtual void executeCommand(std::unique_ptr<DocCMD_IF> step, Document& document, bool keep) = 0;
    /// Takes a step that already ran; with keep, the stream holds it for undo and redo.
    virtual void addCommand(std::unique_ptr<DocCMD_IF> step, Document& document, bool keep) = 0;
    /// The interaction is over; the stream is complete.
    virtual void finish(Document& document) = 0;

    /// A step threw: what the stream holds no longer matches the document.
    bool hasFailed() const { return m_failed; }
    void markFailed() { m_failed = true; }

protected:
    DocCMDStream_IF() = default;
    // A copy is a new stream: it has not failed.
    DocCMDStream_IF(const DocCMDStream_IF&) : DocCMD_IF() {}
    DocCMDStream_IF& operator=(const DocCMDStream_IF&) = delete;

private:
    bool m_failed = false;
};

} // namespace Q7_NS
