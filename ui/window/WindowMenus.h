#pragma once

#include "ui/window/WindowCommandTable.h"

#include <QList>
#include <QObject>

#include <initializer_list>
#include <map>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace Q7_NS {

class DocWindow_IF;
class WindowCommands;
class WindowFontMenus;

/// The menu bar of a document window, made from the rows of the window command table: every
/// item carries its tag, is validated by the window's commands each time its menu opens, and
/// runs the tagged command when chosen; a shortcut runs its command only when validation
/// allows it.
class WindowMenus : public QObject {
    Q_OBJECT
public:
    WindowMenus(DocWindow_IF& window, WindowCommands& commands);

    QMenuBar* menuBar() const { return m_bar; }
    /// The item carrying the tag; null when the menus hold none.
    QAction* action(CommandTag tag) const;
    /// The document actions that carry no tag, by name ("save", "save-as", "export-pdf", ...).
    QAction* documentAction(const QString& name) const;
    /// Applies validation to every tagged item, as opening all menus would.
    void validateAll();
    /// Fills the view's three context menus (graphics selected, text selected, nothing
    /// selected) with items of the menu bar: the same titles, validation and commands.
    void fillContextMenus(QMenu& graphics, QMenu& text, QMenu& nothing);
    /// Every item that has a shortcut.
    QList<QAction*> shortcutActions() const;
    /// The Text menu's font submenus.
    WindowFontMenus& fontMenus() const { return *m_fonts; }

private:
    QMenu* menuFor(const char* key);
    void add(const WindowCommandRow& row);
    void validateMenu(QMenu* menu);
    /// The row of a document item by its name; null for an item of a tag.
    static const WindowCommandRow* namedRow(const QString& name);
    void run(const WindowCommandRow& row);
    void addContextItems(QMenu& menu, std::initializer_list<CommandTag> tags);
    void build();

    DocWindow_IF* m_window;
    WindowCommands* m_commands;
    QMenuBar* m_bar;
    WindowFontMenus* m_fonts = nullptr;
    std::map<int, QAction*> m_tagged;
    std::map<QString, QAction*> m_document;
    /// The menus made so far, by the key of their row.
    std::map<std::string, QMenu*> m_menus;
};

} // namespace Q7_NS
