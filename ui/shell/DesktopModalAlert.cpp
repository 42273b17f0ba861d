#include "ui/shell/DesktopModalAlert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace Q7_NS {

namespace {

bool declines(const QString& text)
{
    return text == QLatin1String("Cancel") || text == QLatin1String("Decline") || text == QLatin1String("No");
}

} // namespace

std::unique_ptr<QMessageBox> DesktopModalAlert::makeBox(const QString& title, const QString& message,
                                                        const std::vector<std::string>& buttons)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, title, message, QMessageBox::NoButton,
                                             QApplication::activeWindow());
    box->setWindowModality(Qt::ApplicationModal);
    // The window manager's title bar shows the title; the text repeats it so that a desktop
    // whose dialogs carry no title still says what is asked.
    box->setText(title);
    box->setInformativeText(message);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const QString text = QString::fromStdString(buttons[i]);
        QPushButton* button = box->addButton(text, i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        button->setObjectName(QStringLiteral("alertButton%1").arg(i));
        if (i == 0)
            box->setDefaultButton(button);
        if (declines(text))
            box->setEscapeButton(button);
    }
    return box;
}

int DesktopModalAlert::runModalAlert(const std::string& title, const std::string& message,
                                     const std::vector<std::string>& buttons)
{
    std::unique_ptr<QMessageBox> box = makeBox(QString::fromStdString(title), QString::fromStdString(message), buttons);
    box->exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box->clickedButton() != nullptr &&
            box->clickedButton()->objectName() == QStringLiteral("alertButton%1").arg(i))
            return static_cast<int>(i);
    }
    // Closed from the title bar: the answer a person who walks away gives, the escape button's
    // when there is one, else the default.
    if (box->escapeButton() != nullptr) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (box->escapeButton()->objectName() == QStringLiteral("alertButton%1").arg(i))
                return static_cast<int>(i);
        }
    }
    return 0;
}

} // namespace Q7_NS
