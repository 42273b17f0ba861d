// Another program for the checks of drops into the desktop program: a small window that, when
// the mouse is pressed on it, drags the files named on its command line as a file list
// (text/uri-list) and prints the action the drop target chose.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

/// The window the drag starts from.
class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("Drag source"));
        setStyleSheet(QStringLiteral("background: #00c000"));
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("drop action %d\n", static_cast<int>(action));
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& file : app.arguments().mid(1))
        urls.push_back(QUrl::fromLocalFile(file));
    if (urls.isEmpty()) {
        std::fprintf(stderr, "usage: pw_e2e_drag_source FILE...\n");
        return 2;
    }
    DragSource source(urls);
    source.setGeometry(0, 0, 160, 120);
    source.show();
    return app.exec();
}
