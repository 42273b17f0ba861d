#pragma once

#include <QString>

namespace Q7_NS {

/// The questions the window commands ask the user; the desktop's own dialogs, or a script in
/// tests.
class WindowDialogs_IF {
public:
    virtual ~WindowDialogs_IF() = default;
    virtual void alert(const QString& title, const QString& message) = 0;
    /// A file to write: `suffix` without its dot; empty when the user cancelled.
    virtual QString chooseSavePath(const QString& title, const QString& startPath, const QString& suffix) = 0;
};

/// The commands of a window's document file that the rows of the window command table run; the
/// window's commands implement them, so that the table needs only this.
class DocumentFileCommands_IF {
public:
    virtual ~DocumentFileCommands_IF() = default;
    virtual WindowDialogs_IF& dialogs() = 0;
    /// Saves to the document's own file (`path` empty) or to `path`.
    virtual bool save(const QString& path) = 0;
    virtual bool saveAs() = 0;
    /// 0 pages, 1 reader spreads, 2 booklet; `path` empty asks for one.
    virtual bool exportPDF(int form, const QString& path) = 0;
    /// The flow of the text selection as RTF or EPUB; `path` empty asks for one.
    virtual bool exportFlow(bool epub, const QString& path) = 0;
    virtual bool print() = 0;
};

} // namespace Q7_NS
