#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

namespace Q7_NS {

class AppController;

/// The application's own items in a document window's menu bar: New, Open, Open Recent, Close
/// All, Save All and Quit in the File menu, Preferences in Edit, View Options and the
/// appearance in View, and a Help menu with the help pages, the welcome panel, the task
/// chooser and About. They act through the program's AppController.
class ApplicationMenus : public QObject {
    Q_OBJECT
public:
    /// Help menu entries: the help page's tag and its title.
    struct HelpEntry {
        int tag;
        const char* title;
    };
    static const HelpEntry kHelpEntries[6];

    /// Adds the items to the bar's File, Edit and View menus (found by their titles) and a Help
    /// menu at its end. Owned by the bar.
    ApplicationMenus(QMenuBar& bar, AppController& app);

    /// The item of that object name ("new", "open", "close-all", "save-all", "quit",
    /// "preferences", "view-options", "appearance-10" ... "help-2001", "welcome",
    /// "task-chooser", "about", "clear-recent"); null when there is none.
    QAction* action(const QString& name) const;
    QMenu* recentMenu() const { return m_recent; }
    /// Enables and ticks the items as opening their menus does.
    void validate();

private:
    QAction* make(QMenu* menu, const QString& title, const QString& name, QAction* before = nullptr);
    void fillRecentMenu();

    QMenuBar* m_bar;
    AppController* m_app;
    QMenu* m_recent = nullptr;
};

} // namespace Q7_NS
