#include "ui/shell/DesktopAlertPresenter.h"

#include <QMessageBox>
#include <QPushButton>

namespace Q7_NS {

void DesktopAlertPresenter::showAlert(const std::string& title, const std::string& message, const std::string& button)
{
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(message));
    box.addButton(QString::fromStdString(button), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace Q7_NS
