#include "ui/shell/StartupWindows.h"

#include "application/q7_user_defaults.h"

namespace Q7_NS {

void StartupWindows::followStartupAction(PWUserDefaultsManager& defaults, const Actions& actions)
{
    switch (defaults.startupAction()) {
    case 1:
        // Dismissing the chooser is the user's answer: it is the program's window, and closing
        // it ends the program.
        if (actions.taskChooser)
            actions.taskChooser();
        else
            taskChooserPanel(defaults, actions);
        return;
    case 2:
        if (actions.newDocument)
            actions.newDocument();
        break;
    default:
        break;
    }
    // "Do Nothing" opens no document, and a new document's sheet may be cancelled: a program
    // with no window on this desktop would be gone to its user, so the program's own window
    // stays.
    if (actions.programWindow && !(actions.anyDocumentOpen && actions.anyDocumentOpen()))
        actions.programWindow();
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
