#pragma once

#include "ui/documents/SaveJob.h"
#include "ui/window/DocumentFileCommands_IF.h"
#include "ui/window/WindowCommandTable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace Q7_NS {

class DocPresentationContext;
class DocWindow_IF;
class Document;
struct PrintChoice;
struct PrinterList;

/// Message boxes and file dialogs over the window, each shown window-modal with `open()`: no
/// loop of their own, so nothing the program's loop runs meanwhile runs under them. Alerts
/// come one at a time, in the order they were asked.
class QtWindowDialogs final : public WindowDialogs_IF {
public:
    explicit QtWindowDialogs(DocWindow_IF& window) : m_window(&window) {}
    void alert(const QString& title, const QString& message) override;
    void chooseSavePath(const QString& title, const QString& startPath, const QString& suffix,
                        PathAnswer answer) override;
    void chooseOpenPaths(const QString& title, const QStringList& suffixes, PathsAnswer answer) override;
    void choosePrint(const PrinterList& printers, int pageCount, const QString& proposedPdfPath,
                     PrintAnswer answer) override;
    /// The dialog the last question showed; null once it has been deleted (each goes once answered).
    QWidget* lastShown() const { return m_lastShown.data(); }

private:
    struct Alert {
        QString title;
        QString message;
    };
    void showNextAlert();

    DocWindow_IF* m_window;
    std::deque<Alert> m_alerts;
    QPointer<QWidget> m_alertShown;
    QPointer<QWidget> m_lastShown;
    /// The context of every answer's connection: an answer never reaches dialogs that have gone.
    QObject m_life;
};

/// The tagged commands of a document window: decides from a tag alone, by its row of the window
/// command table, whether its menu item is enabled, checked and how it is titled, and runs the
/// command the tag names; also the document's own commands (save, export, print).
class WindowCommands final : public DocumentFileCommands_IF {
public:
    explicit WindowCommands(DocWindow_IF& window);
    ~WindowCommands() override;
    WindowCommands(const WindowCommands&) = delete;
    WindowCommands& operator=(const WindowCommands&) = delete;

    /// Tests answer the questions themselves.
    void setDialogs(std::unique_ptr<WindowDialogs_IF> dialogs);
    WindowDialogs_IF& dialogs() override { return *m_dialogs; }

    MenuItemState validate(CommandTag tag) const;
    /// Validates one row as chosen: the document's own items, which carry a name.
    MenuItemState validate(const WindowCommandRow& row) const { return validate(row, row.tag.value); }
    /// Runs the window command, presentation command, document command or point size of the tag.
    void perform(CommandTag tag);
    /// Runs one row as chosen: the document's own items, which carry a name instead of a tag.
    void perform(const WindowCommandRow& row) { perform(row, row.tag.value); }

    /// Saves to the document's own file (`path` empty) or to `path` as a job of the document;
    /// an alert with the reason when the file cannot be written, which then stays as it was.
    /// True when a save began (or joined one under way), or, for a document never saved, when
    /// the Save As dialog asks where; the file is in place later.
    bool save(const QString& path = QString()) override;
    /// The same, with `done` run once at the save's end: whether the file holds the document
    /// as it was written. Dropped when the window has gone by then.
    bool save(const QString& path, std::function<void(bool written)> done);
    /// Asks for a file, then saves there; `done` as for save(), false at once when cancelled.
    void saveAs() override;
    void saveAs(std::function<void(bool written)> done);
    /// The three PDF forms: 0 pages, 1 reader spreads, 2 booklet. `path` empty asks for one,
    /// proposing a name of the form's own beside the document's file.
    void exportPDF(int form, const QString& path = QString()) override;
    /// Writes the PDF form to `path` now; false, with an alert giving the reason, when it could
    /// not be written.
    bool exportPDFTo(int form, const QString& path);
    /// The flow of the text selection as RTF or EPUB, asking for the file when `path` is empty.
    void exportFlow(bool epub, const QString& path = QString()) override;
    /// Writes the flow of the text selection to `path` now. Every failure is an alert with the
    /// reason; a file already at the path stays as it was.
    bool exportFlowTo(bool epub, const QString& path);
    /// Asks where to print (a queue or a PDF file), how many copies and which pages, then
    /// prints; an alert with the reason when printing fails.
    void print() override;
    /// Prints as chosen; false, with an alert giving the reason, when printing failed.
    bool printAs(const PrintChoice& choice);

    /// Sets the selected text's font, found by its display name, as one step; an alert when
    /// no loaded font has that name.
    void chooseFont(const QString& displayName);
    /// A font item (tag 510 or 511) of that display name: enabled over a text range, checked
    /// when the whole range is in that font.
    MenuItemState validateFontItem(const QString& displayName) const;
    /// Asks for text files and puts them in: one file replaces the selected text.
    void insertTextFromFile() override;
    /// Asks for image files (PDF and EPS pictures when `vectorGraphics`) and puts them in: one
    /// file fills the selected graphics.
    void insertImageFromFile(bool vectorGraphics) override;

private:
    /// How this window's saves ask about the document's file on disk when another program
    /// wrote, moved or deleted it: a question over the window, answered later.
    SaveJob::Ask diskQuestion();
    DocPresentationContext* context() const;
    Document& document() const;
    bool ready() const;
    void perform(const WindowCommandRow& row, int tag);
    MenuItemState validate(const WindowCommandRow& row, int tag) const;
    /// Where a file of the suffix is proposed: beside the document's file, named after it and
    /// `nameEnding` ("news-booklet.pdf"), or in the documents folder for a document never saved
    /// or one whose folder leaves its save unanswered.
    QString startPath(const QString& suffix, const QString& nameEnding = QString()) const;
    /// The user's documents folder, or the home folder without one.
    static QString documentsFolder();
    /// The document's file; empty before it was first saved.
    QString ownFileName() const;
    /// Asks with `ask` unless the document already has the dialog of that title up, from any of
    /// its windows: that one comes to the front instead. One of each export and print dialog per
    /// document, so that two answers never write one file twice.
    void askOncePerDocument(const QString& title, const std::function<void()>& ask);

    DocWindow_IF* m_window;
    std::unique_ptr<WindowDialogs_IF> m_dialogs;
};

} // namespace Q7_NS
