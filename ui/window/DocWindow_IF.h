#pragma once

class QString;
class QWidget;

namespace Q7_NS {

class Document;
class DocumentProxy;
class DocPresentationContext;
class DocViewOrganiser;
class ImageConversionBar;
class LongPaste;
class WindowRealEstate;

/// What a document window's commands, menus and bars ask of their window. The window
/// controller implements it and owns them, so they know it only through this.
class DocWindow_IF {
public:
    virtual ~DocWindow_IF() = default;

    /// The window itself: the parent of the bars, menus and dialogs.
    virtual QWidget& windowWidget() = 0;
    virtual Document& document() = 0;
    /// Null for a window made on a bare document.
    virtual DocumentProxy* proxy() const = 0;
    /// Whether another window may open on the document (it has fewer than four).
    virtual bool newWindowAllowed() const = 0;
    /// Opens another window on the document; beeps at the limit.
    virtual void newWindow() = 0;
    virtual DocViewOrganiser& organiser() = 0;
    /// The window's side bar, view modes and arrangements.
    virtual WindowRealEstate& realEstate() = 0;
    virtual bool toolBarShown() const = 0;
    virtual void setToolBarShown(bool shown) = 0;
    /// The window's context; null before set-up.
    virtual DocPresentationContext* getDocPresentationContext() const = 0;
    virtual bool isQ7Setup() const = 0;
    virtual void synchronizeWindowTitleWithDocumentName() = 0;
    /// What the title says after the document's own state while the window waits for a file
    /// being read (" — Opening…"); empty for nothing.
    virtual void setOpeningNote(const QString& /*note*/) {}
    virtual void updateDocumentSizeOnDiskDisplay() = 0;
    /// What pastes a long text piece by piece; null when the window has none (before set-up).
    virtual LongPaste* longPaste() { return nullptr; }
    /// The strip that shows pictures being converted and the window's long tasks; null when
    /// the window has none.
    virtual ImageConversionBar* conversionBar() const { return nullptr; }
};

} // namespace Q7_NS
