#pragma once

#include "ui/documents/SaveJob.h"
#include "ui/window/DocumentFileCommands_IF.h"
#include "ui/window/WindowCommandTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Q7_NS {

class DocPresentationContext;
class DocWindow_IF;
class Document;
struct PrintChoice;
struct PrinterList;

/// Message boxes and file dialogs over the window.
class QtWindowDialogs final : public WindowDialogs_IF {
public:
    explicit QtWindowDialogs(DocWindow_IF& window) : m_window(&window) {}
    void alert(const QString& title, const QString& message) override;
    QString chooseSavePath(const QString& title, const QString& startPath, const QString& suffix) override;
    QStringList chooseOpenPaths(const QString& title, const QStringList& suffixes) override;
    bool choosePrint(const PrinterList& printers, int pageCount, const QString& proposedPdfPath,
                     PrintChoice& choice) override;

private:
    DocWindow_IF* m_window;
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
    /// True when a save began (or joined one under way); the file is in place later.
    bool save(const QString& path = QString()) override;
    /// The same, with `done` run once at the save's end: whether the file holds the document
    /// as it was written. Dropped when the window has gone by then.
    bool save(const QString& path, std::function<void(bool written)> done);
    /// Asks for a file, then saves there.
    bool saveAs() override;
    bool saveAs(std::function<void(bool written)> done);
    /// The three PDF forms: 0 pages, 1 reader spreads, 2 booklet. `path` empty asks for one.
    bool exportPDF(int form, const QString& path = QString()) override;
    /// The flow of the text selection as RTF or EPUB. Every failure is an alert with the
    /// reason; a file already at the path stays as it was.
    bool exportFlow(bool epub, const QString& path = QString()) override;
    /// Asks where to print (a queue or a PDF file), how many copies and which pages, then
    /// prints; an alert with the reason when printing fails.
    bool print() override;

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
    QString startPath(const QString& suffix) const;
    /// The document's file; empty before it was first saved.
    QString ownFileName() const;

    DocWindow_IF* m_window;
    std::unique_ptr<WindowDialogs_IF> m_dialogs;
};

} // namespace Q7_NS
