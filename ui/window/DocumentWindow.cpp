#include "ui/window/DocumentWindow.h"

#include "ui/window/DocumentView.h"

#include "ui/shell/DocumentProxy.h"

#include "core_engine/document/q7_document.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace Q7_NS {

namespace {

// A portrait page shows well at this size; smaller screens get 90 % of what they have.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 1000;

QSize defaultWindowSize()
{
    QSize size(kDefaultWidth, kDefaultHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 0.9);
    return size;
}

} // namespace

DocumentWindow::DocumentWindow(std::unique_ptr<Document> document, const QString& path, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_shown(m_document.get()),
      m_view(std::make_unique<DocumentView>(*m_shown))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(path).fileName());
    setWindowFilePath(QFileInfo(path).absoluteFilePath());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view.get());
    resize(defaultWindowSize());
}

DocumentWindow::DocumentWindow(std::unique_ptr<DocumentProxy> proxy, QWidget* parent)
    : QWidget(parent), m_proxy(std::move(proxy)), m_shown(m_proxy->getQ7Document()),
      m_view(std::make_unique<DocumentView>(*m_shown))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_proxy->displayName());
    if (!m_proxy->fileName().isEmpty())
        setWindowFilePath(m_proxy->fileName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view.get());
    resize(defaultWindowSize());
}

DocumentWindow::~DocumentWindow()
{
    // The view refers to the document, which the document object deletes.
    m_view.reset();
}

void DocumentWindow::closeEvent(QCloseEvent* event)
{
    if (m_proxy) {
        // Unsaved edits stay recoverable: nothing here asks the user to save them.
        if (m_proxy->isDocumentEdited())
            m_proxy->autosave();
        else
            m_proxy->closeCleanly();
    }
    QWidget::closeEvent(event);
}

} // namespace Q7_NS
