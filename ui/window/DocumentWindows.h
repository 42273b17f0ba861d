#pragma once

#include <QList>
#include <QPointer>

namespace Q7_NS {

class DocumentProxy;
class DocWindowController;

/// The windows of one document: another window on it (four at most), which of them is the
/// last, and closing them all after one review of its unsaved changes.
class DocumentWindows {
public:
    /// The open windows of the document, in the order they were made.
    static QList<QPointer<DocWindowController>> of(const DocumentProxy& document);
    /// Whether the window's document may have another window: it has a document object and
    /// fewer than four windows.
    static bool canAddWindow(const DocWindowController& window);
    /// Opens another window on the window's document, with its own view, scroll and zoom, a
    /// little below and right of the window when the screen has room; beeps and returns null
    /// at the limit.
    static DocWindowController* addWindow(DocWindowController& window);
    /// Whether no other open window shows the window's document.
    static bool isLastWindow(const DocWindowController& window);
    /// Reviews the document's unsaved changes once (in this window) and then closes all its
    /// windows; false, with every window kept, when the user cancelled or the save failed.
    static bool closeDocument(DocWindowController& window);
    /// Closes every window of the document once the current event is handled, asking nothing:
    /// for a document given up for its file on disk.
    static void closeLater(const DocumentProxy& document);
};

} // namespace Q7_NS
