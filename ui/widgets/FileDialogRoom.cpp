#include "ui/widgets/FileDialogRoom.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

namespace Q7_NS {

namespace {

// Room for a long file name beside the size, kind and date columns, and a dozen rows.
constexpr int kRoomyWidth = 860;
constexpr int kRoomyHeight = 540;

} // namespace

void giveFileDialogRoom(QFileDialog& dialog)
{
    const QWidget* over = dialog.parentWidget();
    const QScreen* screen = over != nullptr ? over->screen() : QGuiApplication::primaryScreen();
    QSize room(kRoomyWidth, kRoomyHeight);
    if (screen != nullptr) {
        // A small screen keeps a margin around the dialog.
        const QSize available = screen->availableGeometry().size() * 9 / 10;
        room = room.boundedTo(available);
    }
    dialog.resize(room.expandedTo(dialog.minimumSizeHint()));

    // The places beside the files keep the width of the last chooser too: room for a folder's name.
    if (auto* places = dialog.findChild<QSplitter*>(QStringLiteral("splitter")); places != nullptr && places->count() == 2) {
        const int side = QFontMetrics(places->font()).horizontalAdvance(QStringLiteral("Downloads")) + 64;
        places->setSizes({side, std::max(dialog.width() - side, side)});
    }

    // The detail columns keep the widths of the last, smaller chooser: size, kind and date get
    // what their longest usual texts need, and the name most of the rest.
    auto* details = dialog.findChild<QTreeView*>();
    if (details == nullptr || details->header()->count() < 4)
        return;
    const QFontMetrics metrics(details->font());
    const int padding = metrics.horizontalAdvance(QLatin1Char('M')) * 2;
    QHeaderView& header = *details->header();
    header.resizeSection(1, metrics.horizontalAdvance(QStringLiteral("1023.9 KiB")) + padding);
    header.resizeSection(2, metrics.horizontalAdvance(QStringLiteral("PostScript document")) + padding);
    const QDateTime sample(QDate(2026, 12, 28), QTime(23, 58));
    header.resizeSection(3, metrics.horizontalAdvance(QLocale().toString(sample, QLocale::ShortFormat)) + padding);
    header.resizeSection(0, std::max(header.sectionSize(0), dialog.width() / 3));
}

} // namespace Q7_NS
