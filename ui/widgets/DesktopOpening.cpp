#include "ui/widgets/DesktopOpening.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace Q7_NS {

namespace {

std::unique_ptr<QMessageBox> notOpenedAlert(const QUrl& url, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Warning, QObject::tr("Could Not Open"),
        QObject::tr("No program on this computer could open this address:\n\n%1").arg(url.toDisplayString()),
        QMessageBox::Ok, parent != nullptr ? parent : QApplication::activeWindow());
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return box;
}

/// Tells of an address the opener gave up on after openOnDesktop returned. The opener tries
/// its browsers one after another, so this comes seconds after the click, when the user may be
/// typing in a document again: the alert waits beside the windows without blocking them and
/// leaves the keyboard where it is.
void tellNotOpenedLater(const QUrl& url, QWidget* parent)
{
    QMessageBox* box = notOpenedAlert(url, parent).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->show();
}

QString desktopOpenerProgram()
{
    const QString installed = DesktopOpenerSeam::installed().program;
    return installed.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("xdg-open")) : installed;
}

/// Starts the opener on the address. Qt's desktop services start it detached and count that
/// as opened, so a desktop with no browser said nothing but on the terminal: the opener's end
/// is watched here instead, the window thread never waiting for it.
void startOpener(const QString& program, const QUrl& url, QWidget* parent)
{
    // Held by the application: a browser the opener starts may outlive the window that asked.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(program);
    opener->setArguments({url.toString(QUrl::FullyEncoded)});
    // Nothing to read from it; what it says goes where the program's own output goes, and no
    // pipe of ours is left to a browser that runs on after the program ends.
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    const QPointer<QWidget> asker(parent != nullptr ? parent : QApplication::activeWindow());
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, url, asker](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        tellNotOpenedLater(url, asker.data());
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, url, asker](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             tellNotOpenedLater(url, asker.data());
                         opener->deleteLater();
                     });
    opener->start();
}

} // namespace

bool openOnDesktop(const QUrl& url, QWidget* parent, const std::function<bool(const QUrl&)>& open)
{
    if (!open) {
        if (const QString program = desktopOpenerProgram(); !program.isEmpty()) {
            startOpener(program, url, parent);
            return true;
        }
    }
    const bool opened = open ? open(url) : QDesktopServices::openUrl(url);
    if (opened)
        return true;
    // Told over the window that asked, and waited for by nothing: the box runs no loop of its own.
    QMessageBox* box = notOpenedAlert(url, parent).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return false;
}

} // namespace Q7_NS
