/*
 * Rebuilds the recent entries of a menu each time it is about to show, leaving the menu's other
 * items alone. Entries are told apart by their object name, so refresh() can remove its earlier
 * ones before adding the current list.
 */
#include "ui/shell/RecentDocumentsMenu.h"

#include "ui/services/Program_IF.h"
#include "ui/services/RecentDocuments.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace Q7_NS {

namespace {

const char* const kEntryName = "recent-document";

} // namespace

RecentDocumentsMenu::RecentDocumentsMenu(QMenu& menu, Program_IF& app) : QObject(&menu), m_menu(&menu), m_app(&app)
{
    connect(m_menu, &QMenu::aboutToShow, this, &RecentDocumentsMenu::refresh);
    refresh();
}

void RecentDocumentsMenu::refresh()
{
    for (QAction* item : m_menu->actions()) {
        if (item->objectName() == QLatin1String(kEntryName)) {
            m_menu->removeAction(item);
            item->deleteLater();
        }
    }
    // Taken after the removal, so it is an item of the menu's own; null makes the inserts below
    // append.
    QAction* first = m_menu->actions().isEmpty() ? nullptr : m_menu->actions().front();
    const QStringList documents = m_app->recentDocuments().documents();
    for (const QString& path : documents) {
        auto* item = new QAction(QFileInfo(path).fileName(), m_menu);
        item->setObjectName(QLatin1String(kEntryName));
        item->setToolTip(path);
        connect(item, &QAction::triggered, this, [app = m_app, path] { app->openRecentDocument(path); });
        // Inserting before the same item keeps the list's order: A, then B, before X gives A, B,
        // X.
        m_menu->insertAction(first, item);
    }
    if (!documents.isEmpty()) {
        QAction* line = m_menu->insertSeparator(first);
        // Named like the entries so that the next refresh removes it too.
        line->setObjectName(QLatin1String(kEntryName));
    }
}

} // namespace Q7_NS
