#include "ui/window/WindowFontMenus.h"

#include "ui/services/FontMenus.h"
#include "ui/window/WindowCommands.h"

#include "core_engine/styles/q7_font_platform_if.h"

#include <QAction>
#include <QMenu>

namespace Q7_NS {

namespace {

FontMenus* installedFontMenus()
{
    return dynamic_cast<FontMenus*>(FontPlatformSeam::installed().menus.get());
}

bool isFontItem(const QAction* item)
{
    const int tag = item->data().toInt();
    return tag == static_cast<int>(WindowTag::FontEntry) || tag == static_cast<int>(WindowTag::FontEntryOther);
}

/// Moves the items of a menu the font manager handed out into one of ours.
void takeItems(QMenu& target, std::unique_ptr<QMenu> source)
{
    if (!source)
        return;
    for (QAction* item : source->actions()) {
        // Taken out first, so that a line drawn by a widget of its own is free to show here.
        source->removeAction(item);
        item->setParent(&target);
        target.addAction(item);
    }
}

} // namespace

WindowFontMenus::WindowFontMenus(QMenu& parent, WindowCommands& commands, QAction* before)
    : QObject(&parent)
    , m_Commands(&commands)
    , m_Fonts(new QMenu(tr("Font"), &parent))
    , m_Recent(new QMenu(tr("Recent Fonts"), &parent))
{
    parent.insertMenu(before, m_Fonts);
    parent.insertMenu(before, m_Recent);
    m_Fonts->setObjectName("fontMenu");
    m_Recent->setObjectName("recentFontMenu");
    m_Fonts->menuAction()->setData(static_cast<int>(WindowTag::FontsMenu));
    m_Recent->menuAction()->setData(static_cast<int>(WindowTag::RecentFontsMenu));
    // Long font lists scroll rather than run off the screen.
    for (QMenu* menu : {m_Fonts, m_Recent}) {
        menu->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
        connect(menu, &QMenu::triggered, this, &WindowFontMenus::choose);
    }
    connect(m_Fonts, &QMenu::aboutToShow, this, [this] {
        fillFonts();
        validate(*m_Fonts);
    });
    connect(m_Recent, &QMenu::aboutToShow, this, [this] {
        fillRecent();
        validate(*m_Recent);
    });
}

WindowFontMenus::~WindowFontMenus() = default;

void WindowFontMenus::refresh()
{
    fillFonts();
    fillRecent();
    validate(*m_Fonts);
    validate(*m_Recent);
}

QAction* WindowFontMenus::fontItem(const QString& displayName) const
{
    for (QAction* item : m_Fonts->actions())
        if (isFontItem(item) && item->property("fontDisplayName").toString() == displayName)
            return item;
    return nullptr;
}

void WindowFontMenus::fillFonts()
{
    // The font list does not change while the program runs: it is laid out once.
    if (m_FontsFilled)
        return;
    if (FontMenus* menus = installedFontMenus()) {
        takeItems(*m_Fonts, menus->fontMenu());
        m_FontsFilled = !m_Fonts->actions().isEmpty();
    }
}

void WindowFontMenus::fillRecent()
{
    // Fonts just used appear at once: the recent menu is taken anew every time.
    m_Recent->clear();
    if (FontMenus* menus = installedFontMenus())
        takeItems(*m_Recent, menus->recentFontMenu());
}

void WindowFontMenus::validate(QMenu& menu)
{
    for (QAction* item : menu.actions()) {
        if (!isFontItem(item))
            continue;
        const MenuItemState state = m_Commands->validateFontItem(item->property("fontDisplayName").toString());
        item->setEnabled(state.enabled);
        // Only the selection's font carries a mark; the others show no empty box.
        const bool on = state.state.value_or(0) == 1;
        item->setCheckable(on);
        item->setChecked(on);
    }
}

void WindowFontMenus::choose(QAction* item)
{
    if (item == nullptr || !isFontItem(item))
        return;
    // A shortcut-free menu item is only chosen while enabled, but validation may have moved on.
    if (!m_Commands->validateFontItem(item->property("fontDisplayName").toString()).enabled)
        return;
    m_Commands->chooseFont(item->property("fontDisplayName").toString());
}

} // namespace Q7_NS
