#include "ui/shell/DesktopAlertPresenter.h"

#include "ui/shell/DesktopModalAlert.h"

namespace Q7_NS {

void DesktopAlertPresenter::showAlert(const std::string& title, const std::string& message, const std::string& button)
{
    // Nothing waits for the answer: a paste or a drop that failed goes on, and no loop of the
    // box's own runs inside the paste, the drop or a drag.
    DesktopModalAlert::showNotice(QString::fromStdString(title), QString::fromStdString(message),
                                  QString::fromStdString(button));
}

} // namespace Q7_NS
