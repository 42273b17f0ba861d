#pragma once

#include <QObject>

class QMenu;

namespace Q7_NS {

class Program_IF;

/// Keeps the Open Recent submenu of a document window current: each time it opens, the recent
/// documents (newest first) are put above its own items, each opening its file.
class RecentDocumentsMenu : public QObject {
    Q_OBJECT
public:
    /// Owned by the menu.
    RecentDocumentsMenu(QMenu& menu, Program_IF& app);

    /// Puts the current list into the menu, as opening it does.
    void refresh();

private:
    QMenu* m_menu;
    Program_IF* m_app;
};

} // namespace Q7_NS
