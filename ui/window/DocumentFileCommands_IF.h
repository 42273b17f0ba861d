#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Q7_NS {

struct PrintChoice;
struct PrinterList;

/// The questions the window commands ask the user; the desktop's own dialogs, or a script in
/// tests. Each is shown and returns at once, running no loop of its own; its answer comes to a
/// callback, at once or later, and never once the window has gone. Alerts shown while one is
/// up wait for it.
class WindowDialogs_IF {
public:
    /// The file to write; empty when the user cancelled.
    using PathAnswer = std::function<void(const QString& path)>;
    /// The files to read; empty when the user cancelled.
    using PathsAnswer = std::function<void(const QStringList& paths)>;
    /// Where and how to print; null when the user cancelled.
    using PrintAnswer = std::function<void(const PrintChoice* choice)>;

    virtual ~WindowDialogs_IF() = default;
    virtual void alert(const QString& title, const QString& message) = 0;
    /// A file to write, proposing `startPath`: `suffix` without its dot. Replacing a file
    /// that is there asks first.
    virtual void chooseSavePath(const QString& title, const QString& startPath, const QString& suffix,
                                PathAnswer answer) = 0;
    /// Existing files to read, of the suffixes given (without dots).
    virtual void chooseOpenPaths(const QString& title, const QStringList& suffixes, PathsAnswer answer) = 0;
    /// Where and how to print, proposing `proposedPdfPath` for a PDF file.
    virtual void choosePrint(const PrinterList& printers, int pageCount, const QString& proposedPdfPath,
                             PrintAnswer answer) = 0;
};

/// The commands of a window's document file that the rows of the window command table run; the
/// window's commands implement them, so that the table needs only this.
class DocumentFileCommands_IF {
public:
    virtual ~DocumentFileCommands_IF() = default;
    virtual WindowDialogs_IF& dialogs() = 0;
    /// Saves to the document's own file (`path` empty) or to `path`.
    virtual bool save(const QString& path) = 0;
    /// Asks for a file, then saves there.
    virtual void saveAs() = 0;
    /// The PDF forms exportPDF writes.
    enum PDFForm : int { kPDFPages = 0, kPDFReaderSpreads = 1, kPDFBooklet = 2 };
    /// One of the PDF forms (PDFForm); `path` empty asks for one first.
    virtual void exportPDF(int form, const QString& path) = 0;
    /// The flow of the text selection as RTF or EPUB; `path` empty asks for one first.
    virtual void exportFlow(bool epub, const QString& path) = 0;
    /// Asks where to print, how many copies and which pages, then prints.
    virtual void print() = 0;
    /// Asks for text files and puts them in: one file replaces the selected text.
    virtual void insertTextFromFile() = 0;
    /// Asks for image files (PDF and EPS pictures when `vectorGraphics`) and puts them in.
    virtual void insertImageFromFile(bool vectorGraphics) = 0;
};

} // namespace Q7_NS
