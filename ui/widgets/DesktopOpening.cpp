#include "ui/widgets/DesktopOpening.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace Q7_NS {

bool openOnDesktop(const QUrl& url, QWidget* parent, const std::function<bool(const QUrl&)>& open)
{
    const bool opened = open ? open(url) : QDesktopServices::openUrl(url);
    if (opened)
        return true;
    QMessageBox box(QMessageBox::Warning, QObject::tr("Could Not Open"),
                    QObject::tr("No program on this computer could open this address:\n\n%1").arg(url.toDisplayString()),
                    QMessageBox::Ok, parent != nullptr ? parent : QApplication::activeWindow());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
    return false;
}

} // namespace Q7_NS
