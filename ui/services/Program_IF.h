#pragma once

#include <memory>

class QMenu;
class QString;
class QWidget;

namespace Q7_NS {

class DocumentProxy;
class RecentDocuments;

/// What a document window asks of the program that shows it: the program's own menu items
/// (new, open, recent documents, save and close all, quit, its panels, appearance and help).
/// The program's controller implements it; a window made on its own (in tests) finds none.
class Program_IF {
public:
    virtual ~Program_IF() = default;

    /// The running program; null when none is made.
    static Program_IF* instance() { return s_instance; }

    virtual void newDocument() = 0;
    virtual void openDocument() = 0;
    /// Shows a document opened outside the program's own Open (a file read again) in a
    /// window of its own, as the program shows every document it opens.
    virtual void showOpenedDocument(std::unique_ptr<DocumentProxy> document) = 0;
    /// A further window on a document already shown was opened: the program follows it as it
    /// follows the windows it opens itself.
    virtual void documentWindowOpened(QWidget& /*window*/) {}
    virtual RecentDocuments& recentDocuments() = 0;
    virtual void clearRecentDocuments() = 0;
    /// A recent document, by path; a file gone is dropped from the list with an alert.
    virtual bool openRecentDocument(const QString& path) = 0;
    /// Keeps the menu listing the recent documents each time it opens; the menu owns what
    /// keeps it.
    virtual void keepRecentDocumentsIn(QMenu& menu) = 0;
    virtual bool anyDocumentEdited() const = 0;
    virtual bool anyDocumentOpen() const = 0;
    virtual void saveAllDocuments() = 0;
    /// Closes every document, each edited one reviewed in turn; the questions and saves end later
    /// (nothing waits in a loop): true only when all closed at once.
    virtual bool closeAllDocuments() = 0;
    /// Close All, then the program's end; true only when it ends at once.
    virtual bool quit() = 0;

    virtual bool taskChooserPanel() = 0;
    virtual void preferencesPanel() = 0;
    virtual void welcomeInfoPanel() = 0;
    virtual void viewOptionsPanel() = 0;
    virtual void aboutPanel() = 0;
    virtual bool openHelpPageForTag(int tag) = 0;
    virtual void setAppearanceForTag(int tag) = 0;
    virtual bool appearanceTicked(int tag) const = 0;

protected:
    /// The program's one controller registers itself while it lives.
    static void setInstance(Program_IF* program) { s_instance = program; }

private:
    static inline Program_IF* s_instance = nullptr;
};

} // namespace Q7_NS
