/*
 * Fills a document window's menu bar with the program-wide items and routes each to the
 * AppController. The constructor builds the items first, giving each an object name, and then
 * finds them again by that name to connect them. The same names let validate() set enabled states
 * and ticks from the controller's state, which happens once at construction and again as the File
 * or View menu opens. The recent documents submenu is the exception: it is emptied and rebuilt
 * each time it is about to show.
 */
#include "ui/shell/ApplicationMenus.h"

#include "ui/shell/AppController.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace Q7_NS {

// The order here is the order in the Help menu. A tag serves three times: 2001 gives the object
// name "help-2001", the action's data and the argument of openHelpPageForTag(). Tags must stay
// distinct, since connecting looks the item up by that name.
const ApplicationMenus::HelpEntry ApplicationMenus::kHelpEntries[6] = {
    {4000, "Getting Started"},       {2003, "Rapid Start Guide"}, {2001, "Keyboard Shortcuts"},
    {2002, "Mouse Actions"},         {2005, "What's New"},        {2006, "Release Notes"},
};

namespace {

// The whole text is compared, mnemonic ampersand included, so a menu titled "File" does not match
// "&File".
QMenu* menuTitled(QMenuBar& bar, const QString& title)
{
    for (QAction* item : bar.actions()) {
        if (item->menu() != nullptr && item->text() == title)
            return item->menu();
    }
    return nullptr;
}

/// The item of the menu that carries the object name; null when it has none.
QAction* itemNamed(QMenu* menu, const QString& name)
{
    // Looks at the menu's direct items only, not into its submenus.
    for (QAction* item : menu->actions()) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

/// The action after `item` in its menu; null at the end.
QAction* after(QMenu* menu, QAction* item)
{
    const QList<QAction*> items = menu->actions();
    const qsizetype at = items.indexOf(item);
    // For the last of three items, at is 2 and 2 + 1 < 3 fails, so the result is null, which
    // make() takes as "append".
    return at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
}

} // namespace

ApplicationMenus::ApplicationMenus(QMenuBar& bar, AppController& app) : QObject(&bar), m_bar(&bar), m_app(&app)
{
    setObjectName(QStringLiteral("applicationMenus"));
    QMenu* file = menuTitled(bar, tr("&File"));
    if (file == nullptr)
        file = bar.addMenu(tr("&File"));
    // Taken before anything is inserted: New, Open, Open Recent and the separator each go in front
    // of this same item and so keep their order above what the menu already held. In an empty menu
    // it is null and they are appended in that order.
    QAction* first = file->actions().isEmpty() ? nullptr : file->actions().front();
    make(file, tr("&New..."), "new", first)->setShortcut(QKeySequence::New);
    make(file, tr("&Open..."), "open", first)->setShortcut(QKeySequence::Open);
    m_recent = new QMenu(tr("Open Recen&t"), file);
    m_recent->setObjectName(QStringLiteral("recentMenu"));
    file->insertMenu(first, m_recent);
    connect(m_recent, &QMenu::aboutToShow, this, &ApplicationMenus::fillRecentMenu);
    // Filled once now, so that "clear-recent" can be found before the submenu is first opened.
    fillRecentMenu();
    file->insertSeparator(first);
    if (QAction* close = itemNamed(file, QStringLiteral("close")))
        make(file, tr("Close A&ll"), "close-all", after(file, close));
    else
        make(file, tr("Close A&ll"), "close-all");
    if (QAction* saveAs = itemNamed(file, QStringLiteral("save-as")))
        make(file, tr("Sa&ve All"), "save-all", after(file, saveAs));
    else
        make(file, tr("Sa&ve All"), "save-all");
    file->addSeparator();
    make(file, tr("&Quit"), "quit")->setShortcut(QKeySequence::Quit);
    connect(file, &QMenu::aboutToShow, this, &ApplicationMenus::validate);

    QMenu* edit = menuTitled(bar, tr("&Edit"));
    if (edit != nullptr) {
        edit->addSeparator();
        QAction* preferences = make(edit, tr("Pr&eferences..."), "preferences");
        // The desktop's own key for preferences where it has one, else Ctrl+, as the users of
        // most desktop programs know it.
        QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Preferences);
        if (!keys.contains(QKeySequence(tr("Ctrl+,"))))
            keys.append(QKeySequence(tr("Ctrl+,")));
        preferences->setShortcuts(keys);
    }

    QMenu* view = menuTitled(bar, tr("&View"));
    if (view != nullptr) {
        view->addSeparator();
        make(view, tr("View &Options..."), "view-options");
        QMenu* appearance = view->addMenu(tr("A&ppearance"));
        // The group is exclusive by default, so ticking one appearance unticks the others.
        auto* group = new QActionGroup(appearance);
        const std::pair<int, const char*> choices[] = {{AppController::kAppearanceSystem, "Follow the Desktop"},
                                                       {AppController::kAppearanceLight, "Light"},
                                                       {AppController::kAppearanceDark, "Dark"}};
        for (const auto& [tag, title] : choices) {
            QAction* item = make(appearance, tr(title), QStringLiteral("appearance-%1").arg(tag));
            item->setData(tag);
            item->setCheckable(true);
            group->addAction(item);
        }
        connect(view, &QMenu::aboutToShow, this, &ApplicationMenus::validate);
    }

    QMenu* help = bar.addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    for (const HelpEntry& entry : kHelpEntries)
        make(help, tr(entry.title), QStringLiteral("help-%1").arg(entry.tag))->setData(entry.tag);
    help->addSeparator();
    make(help, tr("&Welcome Panel..."), "welcome");
    make(help, tr("&Task Chooser..."), "task-chooser");
    help->addSeparator();
    make(help, tr("&About Pagewick Vuzuzuzaz"), "about");

    // The item must already exist under this name, so the connections come after the building.
    // With m_app as context, a connection ends when the controller is destroyed.
    const auto on = [this](const char* name, auto slot) { connect(action(QString::fromLatin1(name)), &QAction::triggered, m_app, slot); };
    on("new", [app = m_app] { app->newDocument(); });
    on("open", [app = m_app] { app->openDocument(); });
    on("close-all", [app = m_app] { app->closeAllDocuments(); });
    on("save-all", [app = m_app] { app->saveAllDocuments(); });
    on("quit", [app = m_app] { app->quit(); });
    // Without an Edit menu no "preferences" item was made, and the lookup would give null.
    if (edit != nullptr)
        on("preferences", [app = m_app] { app->preferencesPanel(); });
    if (view != nullptr) {
        on("view-options", [app = m_app] { app->viewOptionsPanel(); });
        for (int tag : {AppController::kAppearanceSystem, AppController::kAppearanceLight, AppController::kAppearanceDark})
            connect(action(QStringLiteral("appearance-%1").arg(tag)), &QAction::triggered, m_app,
                    [app = m_app, tag] { app->setAppearanceForTag(tag); });
    }
    for (const HelpEntry& entry : kHelpEntries)
        connect(action(QStringLiteral("help-%1").arg(entry.tag)), &QAction::triggered, m_app,
                [app = m_app, tag = entry.tag] { app->openHelpPageForTag(tag); });
    on("welcome", [app = m_app] { app->welcomeInfoPanel(); });
    on("task-chooser", [app = m_app] { app->taskChooserPanel(); });
    on("about", [app = m_app] { app->aboutPanel(); });
    validate();
}

// The menu owns the new item. A null `before` appends it.
QAction* ApplicationMenus::make(QMenu* menu, const QString& title, const QString& name, QAction* before)
{
    auto* item = new QAction(title, menu);
    item->setObjectName(name);
    menu->insertAction(before, item);
    return item;
}

// Searches the bar's descendants at any depth, so items in submenus such as the appearance ones
// are found too. The first match wins.
QAction* ApplicationMenus::action(const QString& name) const
{
    for (QAction* item : m_bar->findChildren<QAction*>(name))
        return item;
    return nullptr;
}

void ApplicationMenus::validate()
{
    const bool anyOpen = !AppController::documentWindows().isEmpty();
    if (QAction* item = action(QStringLiteral("close-all")))
        item->setEnabled(anyOpen);
    if (QAction* item = action(QStringLiteral("save-all")))
        item->setEnabled(AppController::hasEditedDocuments());
    // These items are absent when the bar had no View menu, hence the null check.
    for (int tag : {AppController::kAppearanceSystem, AppController::kAppearanceLight, AppController::kAppearanceDark}) {
        if (QAction* item = action(QStringLiteral("appearance-%1").arg(tag)))
            item->setChecked(m_app->appearanceTicked(tag));
    }
}

void ApplicationMenus::fillRecentMenu()
{
    // Deletes the items the menu owns, and their connections with them, so a pointer to
    // "clear-recent" does not outlive a refill.
    m_recent->clear();
    const QStringList documents = m_app->recentDocuments().documents();
    for (const QString& path : documents) {
        // Only the file name is shown; two documents of the same name in different folders are
        // told apart by the full path in the tooltip and data, which is also what gets opened.
        QAction* item = m_recent->addAction(QFileInfo(path).fileName());
        item->setToolTip(path);
        item->setData(path);
        connect(item, &QAction::triggered, m_app, [app = m_app, path] { app->openRecentDocument(path); });
    }
    m_recent->addSeparator();
    QAction* clear = m_recent->addAction(tr("&Clear Menu"));
    clear->setObjectName(QStringLiteral("clear-recent"));
    clear->setEnabled(!documents.isEmpty());
    // The submenu's own items are left as they are here; the next opening rebuilds them from the
    // emptied list.
    connect(clear, &QAction::triggered, m_app, [app = m_app] {
        app->recentDocuments().clear();
        emit app->recentDocumentsChanged();
    });
}

} // namespace Q7_NS
