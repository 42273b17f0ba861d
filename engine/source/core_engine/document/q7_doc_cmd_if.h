#pragma once

#include <string>

namespace Q7_NS {

class Document;

/// An undoable change to a document. The Document takes every command handed to it, runs it,
/// keeps it on its undo or redo queue and deletes it; exceptions from these operations pass
/// through the Document to its caller.
class DocCMD_IF {
public:
    /// 0 pages and spreads, 1 graphics, 2 text, 3 a list or stream of commands.
    enum Kind : int { kStructure = 0, kGraphic = 1, kText = 2, kComposite = 3 };

    virtual ~DocCMD_IF() = default;

    /// A new command of the same class with the same parameters.
    virtual DocCMD_IF* clone() const = 0;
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
