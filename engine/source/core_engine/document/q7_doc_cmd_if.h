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

} // namespace Q7_NS
