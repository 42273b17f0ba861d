#pragma once

#include <QString>
#include <QStringList>

namespace Q7_NS {

struct PrintChoice;
struct PrinterList;

/// The questions the window commands ask the user; the desktop's own dialogs, or a script in
/// tests.
class WindowDialogs_IF {
public:
    virtual ~WindowDialogs_IF() = default;
    virtual void alert(const QString& title, const QString& message) = 0;
    /// A file to write: `suffix` without its dot; empty when the user cancelled.
    virtual QString chooseSavePath(const QString& title, const QString& startPath, const QString& suffix) = 0;
    /// Existing files to read, of the suffixes given (without dots); empty when cancelled.
    virtual QStringList chooseOpenPaths(const QString& title, const QStringList& suffixes) = 0;
    /// Where and how to print; false when the user cancelled.
    virtual bool choosePrint(const PrinterList& printers, int pageCount, const QString& proposedPdfPath,
                             PrintChoice& choice) = 0;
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
    /// The PDF forms exportPDF writes.
    enum PDFForm : int { kPDFPages = 0, kPDFReaderSpreads = 1, kPDFBooklet = 2 };
    /// One of the PDF forms (PDFForm); `path` empty asks for one.
    virtual bool exportPDF(int form, const QString& path) = 0;
    /// The flow of the text selection as RTF or EPUB; `path` empty asks for one.
    virtual bool exportFlow(bool epub, const QString& path) = 0;
    /// Asks where to print, how many copies and which pages, then prints.
    virtual bool print() = 0;
    /// Asks for text files and puts them in: one file replaces the selected text.
    virtual void insertTextFromFile() = 0;
    /// Asks for image files (PDF and EPS pictures when `vectorGraphics`) and puts them in.
    virtual void insertImageFromFile(bool vectorGraphics) = 0;
};

} // namespace Q7_NS
