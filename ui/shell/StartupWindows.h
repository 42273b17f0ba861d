#pragma once

#include "ui/shell/TaskChooserController.h"

#include <QList>
#include <QUrl>

#include <functional>

namespace Q7_NS {

class PWUserDefaultsManager;

/// What a start without documents does once the welcome panel (when the settings ask for it)
/// is done: what the start-up action says (the task chooser, a new document, or the program's
/// window without a document).
class StartupWindows {
public:
    /// What the chooser's answers do.
    struct Actions {
        std::function<void()> newDocument;
        std::function<void()> openDocument;
        TaskChooserController::DocumentOpener openRecentDocument;
        std::function<QList<QUrl>()> recentDocuments;
        /// Runs the chooser and carries out its answer itself, in place of the one here.
        std::function<void()> taskChooser;
        /// Shows the program's window without a document.
        std::function<void()> programWindow;
        /// Whether a document window is open.
        std::function<bool()> anyDocumentOpen;
    };

    /// Start-up action 1 runs the task chooser, 2 makes a new document, 0 ("Do Nothing")
    /// opens no document. Whatever it did, the user is left a window to work from: without a
    /// document, the program's window, unless the user dismissed the task chooser (which,
    /// like closing the program's window, ends the program).
    static void followStartupAction(PWUserDefaultsManager& defaults, const Actions& actions);
    /// Runs the task chooser modally and carries out its answer.
    static void taskChooserPanel(PWUserDefaultsManager& defaults, const Actions& actions);
};

} // namespace Q7_NS
