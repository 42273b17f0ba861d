#include "ui/widgets/AlertTitleRoom.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

// Marks a box given its room, so that it is given it once however often it shows.
constexpr const char* kRoomMade = "pwAlertTitleRoom";

} // namespace

void AlertTitleRoom::install()
{
    static AlertTitleRoom* installed = nullptr;
    if (installed != nullptr || qApp == nullptr)
        return;
    installed = new AlertTitleRoom(qApp);
    qApp->installEventFilter(installed);
}

int AlertTitleRoom::widthForTitle(const QString& title)
{
    // Window managers set titles in a bold face, often larger than the dialog's text: the
    // title font made bold, and a tenth more for a larger one.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const int advance = QFontMetrics(font).horizontalAdvance(title);
    const int width = static_cast<int>(std::ceil(advance * 1.1)) + kTitleBarControls;
    // A title longer than the screen allows is cut by any window manager: the box stays on it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? std::min(width, screen->availableGeometry().width() * 4 / 5) : width;
}

void AlertTitleRoom::makeRoom(QMessageBox& box)
{
    if (box.property(kRoomMade).toBool())
        return;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    box.setProperty(kRoomMade, true);
    // A row of its own holding nothing but width: the box takes its size from its layout.
    const int width = widthForTitle(box.windowTitle()) - grid->contentsMargins().left() - grid->contentsMargins().right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

bool AlertTitleRoom::eventFilter(QObject* watched, QEvent* event)
{
    // Seen before the box's own show event, in which it takes its size.
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QMessageBox*>(watched))
            makeRoom(*box);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Q7_NS
