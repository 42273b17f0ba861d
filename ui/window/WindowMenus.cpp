#include "ui/window/WindowMenus.h"

#include "ui/window/DocWindowController.h"
#include "ui/window/WindowCommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace Q7_NS {

WindowMenus::WindowMenus(DocWindowController& window, WindowCommands& commands)
    : QObject(&window), m_window(&window), m_commands(&commands), m_bar(new QMenuBar(&window))
{
    m_bar->setObjectName("windowMenuBar");
    build();
}

QAction* WindowMenus::action(CommandTag tag) const
{
    const auto found = m_tagged.find(tag.value);
    return found == m_tagged.end() ? nullptr : found->second;
}

QAction* WindowMenus::documentAction(const QString& name) const
{
    const auto found = m_document.find(name);
    return found == m_document.end() ? nullptr : found->second;
}

QMenu* WindowMenus::menuFor(const char* key)
{
    if (const auto found = m_menus.find(key); found != m_menus.end())
        return found->second;
    const auto rows = windowMenuRows();
    const auto row = std::find_if(rows.begin(), rows.end(), [key](const WindowMenuRow& menu) {
        return std::string_view(menu.key) == key;
    });
    if (row == rows.end())
        throw std::logic_error(std::string("a window command names no menu row: ") + key);
    QMenu* made = row->parent != nullptr ? menuFor(row->parent)->addMenu(tr(row->title)) : m_bar->addMenu(tr(row->title));
    connect(made, &QMenu::aboutToShow, this, [this, made] { validateMenu(made); });
    // Shortcuts of items shown disabled still reach run(), which validates again.
    connect(made, &QMenu::aboutToHide, this, [made] {
        for (QAction* item : made->actions())
            item->setEnabled(true);
    });
    if (row->tag.value != 0) {
        made->menuAction()->setData(row->tag.value);
        m_tagged[row->tag.value] = made->menuAction();
    }
    m_menus[key] = made;
    return made;
}

void WindowMenus::add(const WindowCommandRow& row)
{
    QMenu* menu = menuFor(row.menu);
    if (row.tag.value == kSeparator) {
        menu->addSeparator();
        return;
    }
    QAction* item = menu->addAction(tr(row.title));
    const QKeySequence shortcut = row.keys.sequence();
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, [this, &row] { run(row); });
    if (row.name != nullptr) {
        item->setObjectName(row.name);
        m_document[row.name] = item;
    } else {
        item->setData(row.tag.value);
        m_tagged[row.tag.value] = item;
    }
}

void WindowMenus::run(const WindowCommandRow& row)
{
    if (row.name != nullptr) {
        // The document's own items are not validated: they act on the file, not the view.
        m_commands->perform(row);
        return;
    }
    const CommandTag tag = row.tag;
    // A shortcut reaches here without its menu being opened: validation decides all the same.
    if (m_commands->validate(tag).enabled)
        m_commands->perform(tag);
    // Select All in text selects the whole text of the flow, as in any text editor.
    else if (tag.value == static_cast<int>(PresentationCommandId::SelectAllShapesOnCanvas) &&
             m_commands->validate(PresentationCommandId::SelectAllInFlow).enabled)
        m_commands->perform(PresentationCommandId::SelectAllInFlow);
}

void WindowMenus::validateMenu(QMenu* menu)
{
    for (QAction* item : menu->actions()) {
        if (!item->data().isValid())
            continue;
        const MenuItemState state = m_commands->validate(item->data().toInt());
        item->setEnabled(state.enabled);
        if (state.state) {
            item->setCheckable(true);
            item->setChecked(*state.state == 1);
        }
        if (state.title)
            item->setText(*state.title);
        if (state.hidden)
            item->setVisible(!*state.hidden);
    }
}

void WindowMenus::validateAll()
{
    for (QMenu* menu : m_bar->findChildren<QMenu*>())
        validateMenu(menu);
}

void WindowMenus::build()
{
    // The menus of the bar in their order, then every item in the order of its rows.
    for (const WindowMenuRow& menu : windowMenuRows())
        if (menu.parent == nullptr)
            menuFor(menu.key);
    for (const WindowCommandRow& row : windowCommandRows())
        if (row.menu != nullptr)
            add(row);
}

} // namespace Q7_NS
