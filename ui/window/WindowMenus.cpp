/*
 * Builds a window's menu bar from the menu and command tables, and fills the context menus with
 * items that run the same rows. Building records the menus by key and the items by tag or by name,
 * and the later lookups rest on those maps. An opening menu is validated first, so its items show
 * what the commands object reports at that moment. A chosen item or pressed shortcut goes through
 * run(), which validates a tagged command again before performing it, while a named document item
 * is performed directly.
 */
#include "ui/window/WindowMenus.h"

#include "ui/window/DocWindow_IF.h"
#include "ui/window/WindowCommands.h"
#include "ui/window/WindowFontMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace Q7_NS {

WindowMenus::WindowMenus(DocWindow_IF& window, WindowCommands& commands)
    : QObject(&window.windowWidget()), m_window(&window), m_commands(&commands),
      m_bar(new QMenuBar(&window.windowWidget()))
{
    m_bar->setObjectName("windowMenuBar");
    build();
}

// Finds menus as well as items, since a submenu with a tag of its own is entered in the same map.
// Null when nothing in the bar carries the tag, which addContextItems() relies on.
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

// Makes a menu when its key is first asked for and returns the same one afterwards. A submenu asks
// for its parent the same way first, so the chain up to the bar exists whatever order the rows
// come in; the parent links of the table must therefore not form a circle.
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
    // Tag 0 marks a menu without a command. Its action gets no data, so validateMenu() passes over
    // it.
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
    // setShortcuts() replaces the shortcut set above, so the list repeats it, and in first place:
    // shortcut() returns the first entry, which is the one the context menus show.
    if (row.moreKeys != nullptr)
        item->setShortcuts(QList<QKeySequence>{shortcut} + QKeySequence::listFromString(tr(row.moreKeys)));
    // The connection keeps a reference to the row, not a copy, so the row must live as long as the
    // item.
    connect(item, &QAction::triggered, this, [this, &row] { run(row); });
    // A named item gets an object name and no data, a tagged one data and no object name.
    // validateMenu() tells the two kinds apart by this.
    if (row.name != nullptr) {
        item->setObjectName(row.name);
        m_document[row.name] = item;
    } else {
        item->setData(row.tag.value);
        m_tagged[row.tag.value] = item;
    }
}

QList<QAction*> WindowMenus::shortcutActions() const
{
    QList<QAction*> result;
    const auto take = [&result](QAction* item) {
        if (!item->shortcuts().isEmpty())
            result.append(item);
    };
    for (const auto& [tag, item] : m_tagged)
        take(item);
    for (const auto& [name, item] : m_document)
        take(item);
    return result;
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

// Items without an object name, such as separators, end at the empty test and match no row.
const WindowCommandRow* WindowMenus::namedRow(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (const WindowCommandRow& row : windowCommandRows())
        if (row.name != nullptr && name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

void WindowMenus::validateMenu(QMenu* menu)
{
    for (QAction* item : menu->actions()) {
        // Data decides first: an item with a tag is never looked up by name. A named item whose
        // row has no state function falls through to the data test below and is left untouched.
        const WindowCommandRow* named = item->data().isValid() ? nullptr : namedRow(item->objectName());
        if (named != nullptr && named->state != nullptr) {
            // The document's own items stay enabled; one whose title tells a state still shows it.
            if (const MenuItemState state = m_commands->validate(*named); state.title)
                item->setText(*state.title);
            continue;
        }
        if (!item->data().isValid())
            continue;
        const MenuItemState state = m_commands->validate(item->data().toInt());
        item->setEnabled(state.enabled);
        // A command that reports no state leaves the mark as it was. Of the values reported, only
        // 1 checks the item; 0 or another number shows it unchecked.
        if (state.state) {
            item->setCheckable(true);
            item->setChecked(*state.state == 1);
        }
        if (state.title)
            item->setText(*state.title);
        // Without a value the visibility stays as it is; false brings back an item hidden earlier.
        if (state.hidden)
            item->setVisible(!*state.hidden);
    }
}

void WindowMenus::addContextItems(QMenu& menu, std::initializer_list<CommandTag> tags)
{
    for (const CommandTag tag : tags) {
        if (tag.value == kSeparator) {
            menu.addSeparator();
            continue;
        }
        const QAction* original = action(tag);
        // A tag without an item in the bar is left out of the context menu, since its title is
        // taken from there.
        if (original == nullptr)
            continue;
        // The shortcut is shown as a reminder only: the menu bar's item owns it.
        QAction* item = menu.addAction(original->text());
        item->setData(tag.value);
        const WindowCommandRow& row = windowCommandRow(tag);
        connect(item, &QAction::triggered, this, [this, &row] { run(row); });
    }
}

void WindowMenus::fillContextMenus(QMenu& graphics, QMenu& text, QMenu& nothing)
{
    using W = WindowTag;
    using P = PresentationCommandId;
    const CommandTag line = kSeparator;
    addContextItems(graphics, {W::Cut, W::Copy, W::Paste, W::Duplicate, W::DeleteSelection, line, W::BringToFront,
                               W::BringForwards, W::SendBackwards, W::SendToBack, line, W::Group, W::Ungroup, line,
                               W::FlipHorizontally, W::FlipVertically, W::FlipImageHorizontally,
                               W::FlipImageVertically, line, W::Rotate90Clockwise, W::Rotate90Anticlockwise, line,
                               W::RemoveLinks});
    addContextItems(text, {W::Cut, W::Copy, W::Paste, W::DeleteSelection, line, W::Bold, W::Italic, W::Underline, line,
                           P::SelectWord, P::SelectParagraph, P::SelectAllInFlow, line, W::InsertPageNumber,
                           W::InsertTextFromFile, line, W::RemoveLinks});
    addContextItems(nothing, {W::Paste, P::SelectAllShapesOnCanvas, line, W::InsertTextFromFile, W::InsertImageFromFile,
                              W::InsertGraphicFromFile, line, P::ZoomIn, P::ZoomOut, P::ZoomToCurrentPage,
                              P::ZoomToCurrentSpread, line, W::AddSpreadAfter});
    // No step enables these items again on hiding, as the bar's menus need: they own no shortcut
    // that a disabled item would block.
    for (QMenu* menu : {&graphics, &text, &nothing}) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            validateMenu(menu);
            // Validation may retitle an item; the shortcut of the menu bar's item is shown beside it.
            for (QAction* item : menu->actions()) {
                // Text after a tab is drawn in the shortcut column. "Copy" becomes "Copy", tab,
                // "Ctrl+C"; at the next opening the tab is found and nothing is added twice, while
                // a title set anew by validation has lost it and gets it again.
                const QAction* original = item->data().isValid() ? action(item->data().toInt()) : nullptr;
                if (original != nullptr && !original->shortcut().isEmpty() && !item->text().contains(QLatin1Char('\t')))
                    item->setText(item->text() + QLatin1Char('\t') +
                                  original->shortcut().toString(QKeySequence::NativeText));
            }
        });
    }
}

void WindowMenus::validateAll()
{
    // The search is recursive and each submenu is a child of the menu holding it, so nested ones
    // are validated too.
    for (QMenu* menu : m_bar->findChildren<QMenu*>())
        validateMenu(menu);
}

void WindowMenus::build()
{
    // The menus of the bar in their order, then every item in the order of its rows.
    for (const WindowMenuRow& menu : windowMenuRows())
        if (menu.parent == nullptr)
            menuFor(menu.key);
    // A row without a menu gets no item here, and action() then returns null for its tag.
    for (const WindowCommandRow& row : windowCommandRows())
        if (row.menu != nullptr)
            add(row);
    // The font submenus list what the font manager loaded, before the sizes.
    m_fonts = new WindowFontMenus(*menuFor("text"), *m_commands, menuFor("size")->menuAction());
}

} // namespace Q7_NS
