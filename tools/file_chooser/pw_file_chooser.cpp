// pw_file_chooser --save|--open|--open-several --title=T [--folder=F] [--name=N] [--suffix=S]
//   [--filter=F]... [--look=PALETTE] [--over=WINDOW] [--over-rect=X,Y,W,H]
//
// The program's file chooser, in a process of its own: its waits on the disk (the folder's
// listing, the name field's completion, the look whether a name is there) stop no window of the
// program. It shows the question's dialog in the program's look, transient for the asking
// window and centred on it, and writes one line of JSON to its standard output once it shows
// ({"shown":WINDOW}) and one with the answer ({"files":[...]}, empty when cancelled), then ends.
// A line "forward" on its standard input brings the dialog to the front; the end of its input
// (the program gone) ends it unanswered.

#include "ui/widgets/FileChooserDialog.h"
#include "ui/widgets/FileChooserQuestion.h"

#include <QApplication>
#include <QDataStream>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>

#include <sys/prctl.h>
#include <unistd.h>

using namespace Q7_NS;

namespace {

/// How long the proposed folder may take to answer before the documents folder is opened
/// instead: a share that lags or stopped would hold the chooser before it shows.
constexpr std::chrono::milliseconds kFolderAnswer{1000};

void writeLine(const QJsonObject& said)
{
    QByteArray line = QJsonDocument(said).toJson(QJsonDocument::Compact);
    line.append('\n');
    const char* next = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = write(STDOUT_FILENO, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        next += written;
        left -= written;
    }
}

/// Ends at once, the dialog off the screen first: a worker of the dialog may be stuck in a call
/// on a share that stopped, and the process then lingers until it returns (and its window with
/// it, were it still up). Nothing is destroyed: the dialog's folder model waits for its worker.
[[noreturn]] void endNow(QWidget& dialog)
{
    dialog.hide();
    QGuiApplication::sync();
    _exit(0);
}

void takeTheLook(const QByteArray& look)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (look.isEmpty())
        return;
    QPalette palette;
    QDataStream in(look);
    in >> palette;
    if (in.status() == QDataStream::Ok)
        QApplication::setPalette(palette);
}

/// Transient for the asking window, which the window manager then keeps it above, and centred
/// on it within its screen.
void standOver(QWidget& dialog, const FileChooserQuestion& question)
{
    if (question.overWindow == 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (QWindow* asking = QWindow::fromWinId(static_cast<WId>(question.overWindow))) {
        dialog.winId();
        dialog.windowHandle()->setTransientParent(asking);
    }
    if (!question.overRect.isValid())
        return;
    QRect place(QPoint(), dialog.size());
    place.moveCenter(question.overRect.center());
    if (const QScreen* screen = QGuiApplication::screenAt(question.overRect.center())) {
        const QRect room = screen->availableGeometry();
        place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() - place.width())));
        place.moveTop(std::max(room.top(), std::min(place.top(), room.bottom() - place.height())));
    }
    dialog.move(place.topLeft());
}

} // namespace

int main(int argc, char* argv[])
{
    // Ends with the program, even while stuck in a call on the disk.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication application(argc, argv);
    const std::optional<FileChooserQuestion> question =
        FileChooserQuestion::fromArguments(application.arguments().mid(1));
    if (!question) {
        std::fputs("usage: pw_file_chooser --save|--open|--open-several --title=T [--folder=F] [--name=N] "
                   "[--suffix=S] [--filter=F]... [--look=PALETTE] [--over=WINDOW] [--over-rect=X,Y,W,H]\n",
                   stderr);
        return 2;
    }
    takeTheLook(question->look);

    FileChooserDialog dialog(*question, FileChooserDialog::startFolder(question->folder, kFolderAnswer));
    QObject::connect(&dialog, &QDialog::finished, [&dialog](int result) {
        const QStringList files = result == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
        dialog.hide();
        QGuiApplication::sync();
        writeLine({{QStringLiteral("files"), QJsonArray::fromStringList(files)}});
        endNow(dialog);
    });

    QSocketNotifier program(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&program, &QSocketNotifier::activated, [&dialog, &program] {
        char said[256];
        const ssize_t got = read(STDIN_FILENO, said, sizeof said);
        if (got < 0 && errno == EINTR)
            return;
        if (got <= 0) {
            program.setEnabled(false);
            endNow(dialog);
        }
        if (QByteArray(said, static_cast<qsizetype>(got)).contains("forward")) {
            dialog.raise();
            dialog.activateWindow();
        }
    });

    standOver(dialog, *question);
    dialog.open();
    writeLine({{QStringLiteral("shown"), static_cast<qint64>(dialog.winId())}});
    return application.exec();
}
