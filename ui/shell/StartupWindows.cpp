#include "ui/shell/StartupWindows.h"

#include "application/q7_user_defaults.h"

namespace Q7_NS {

void StartupWindows::followStartupAction(PWUserDefaultsManager& defaults, const Actions& actions)
{
    switch (defaults.startupAction()) {
    case 1:
        if (actions.taskChooser)
            actions.taskChooser();
        else
            taskChooserPanel(defaults, actions);
        break;
    case 2:
        if (actions.newDocument)
            actions.newDocument();
        break;
    default:
        break;
    }
}

void StartupWindows::taskChooserPanel(PWUserDefaultsManager& defaults, const Actions& actions)
{
    TaskChooserController chooser(defaults, actions.openRecentDocument);
    chooser.loadRecentFiles(actions.recentDocuments ? actions.recentDocuments() : QList<QUrl>());
    chooser.exec();
    if (chooser.shouldCreateNewDocument() && actions.newDocument)
        actions.newDocument();
    else if (chooser.shouldOpenExistingDocument() && actions.openDocument)
        actions.openDocument();
}

} // namespace Q7_NS
