#include "ui/window/DocumentWindow.h"

#include "ui/window/DocumentView.h"

#include "core_engine/document/q7_document.h"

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
    : QWidget(parent), m_document(std::move(document)), m_view(std::make_unique<DocumentView>(*m_document))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(path).fileName());
    setWindowFilePath(QFileInfo(path).absoluteFilePath());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view.get());
    resize(defaultWindowSize());
}

DocumentWindow::~DocumentWindow() = default;

} // namespace Q7_NS
