#include "ui/shell/DesktopModalAlert.h"

#include "ui/services/TopLevelLoop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace Q7_NS {

namespace {

bool declines(const QString& text)
{
    return text == QLatin1String("Cancel") || text == QLatin1String("Decline") || text == QLatin1String("No");
}

/// The answer of a box closed from the title bar, or gone with its window: the one a person who
/// walks away gives, the escape button's when there is one, else the default.
int answerOfNoButton(const QAbstractButton* escape, std::size_t buttons)
{
    for (std::size_t i = 0; escape != nullptr && i < buttons; ++i) {
        if (escape->objectName() == QStringLiteral("alertButton%1").arg(i))
            return static_cast<int>(i);
    }
    return 0;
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
    // Owned by its window as well as here: a window deleted under the loop takes it along, and
    // the pointer says so.
    const QPointer<QMessageBox> box =
        makeBox(QString::fromStdString(title), QString::fromStdString(message), buttons).release();
    {
        const TopLevelLoop::CloseHold hold(box->parentWidget());
        box->exec();
    }
    if (box.isNull())
        return answerOfNoButton(nullptr, buttons.size());
    const std::unique_ptr<QMessageBox> owned(box.data());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box->clickedButton() != nullptr &&
            box->clickedButton()->objectName() == QStringLiteral("alertButton%1").arg(i))
            return static_cast<int>(i);
    }
    return answerOfNoButton(box->escapeButton(), buttons.size());
}

void DesktopModalAlert::tellUser(const std::string& title, const std::string& message)
{
    showNotice(QString::fromStdString(title), QString::fromStdString(message), QStringLiteral("OK"));
}

QMessageBox* DesktopModalAlert::showNotice(const QString& title, const QString& message, const QString& button)
{
    std::unique_ptr<QMessageBox> box = makeBox(title, message, {button.toStdString()});
    // Over the window worked in, as a dialog of that window: it holds back only that window's
    // input and what waits for that window's dialogs.
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QMessageBox* shown = box.release();
    TopLevelLoop::holdClosesWhileShown(*shown);
    shown->open();
    return shown;
}

} // namespace Q7_NS
