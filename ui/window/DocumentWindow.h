#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace Q7_NS {

class Document;
class DocumentView;

/// A document's window: owns the document and shows it in a document view, titled with the
/// document's file name. Deletes itself, and the document, when closed.
class DocumentWindow : public QWidget {
    Q_OBJECT
public:
    /// `path` is the file the document was read from; `document` must not be null.
    DocumentWindow(std::unique_ptr<Document> document, const QString& path, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    Document& document() { return *m_document; }
    DocumentView& view() { return *m_view; }

private:
    // The view refers to the document, so it is declared after it and destroyed before it.
    std::unique_ptr<Document> m_document;
    std::unique_ptr<DocumentView> m_view;
};

} // namespace Q7_NS
