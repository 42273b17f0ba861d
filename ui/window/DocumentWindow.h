#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace Q7_NS {

class Document;
class DocumentProxy;
class DocumentView;

/// A document's window: owns the document (or the document object that owns it) and shows it
/// in a document view, titled with the document's name. Deletes itself, and the document, when
/// closed.
class DocumentWindow : public QWidget {
    Q_OBJECT
public:
    /// `path` is the file the document was read from; `document` must not be null.
    DocumentWindow(std::unique_ptr<Document> document, const QString& path, QWidget* parent = nullptr);
    /// The window of a document object (not null), titled with its display name. Closed
    /// without unsaved edits, the document drops its autosave; with edits, the autosave is
    /// brought up to date and kept for recovery.
    explicit DocumentWindow(std::unique_ptr<DocumentProxy> proxy, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    Document& document() { return *m_shown; }
    /// Null for a window made on a bare document.
    DocumentProxy* proxy() const { return m_proxy.get(); }
    DocumentView& view() { return *m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The view refers to the document, so it is declared after it and destroyed before it.
    std::unique_ptr<DocumentProxy> m_proxy;
    std::unique_ptr<Document> m_document;
    Document* m_shown;
    std::unique_ptr<DocumentView> m_view;
};

} // namespace Q7_NS
