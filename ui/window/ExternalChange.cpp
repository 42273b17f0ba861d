#include "ui/window/ExternalChange.h"

#include "ui/documents/DocumentProxy.h"
#include "ui/services/Program_IF.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/window/DocWindow_IF.h"

#include "application/q7_document_opening.h"
#include "core_engine/document/q7_document.h"

#include <QObject>
#include <QWidget>

namespace Q7_NS {

bool ExternalChange::reload(DocWindow_IF& window, QString& reason)
{
    reason.clear();
    DocumentProxy* proxy = window.proxy();
    Program_IF* program = Program_IF::instance();
    if (proxy == nullptr || program == nullptr) {
        reason = QObject::tr("This window cannot read its file again.");
        return false;
    }
    DocumentOpening refused;
    std::unique_ptr<DocumentProxy> fresh = proxy->reopen(refused);
    if (!fresh) {
        // A warning the user declined, or a read the program's end stopped, needs no further
        // word; the window stays as it was.
        if (refused.errorCode != kOpenErrorDeclined && refused.errorCode != kOpenErrorInterrupted)
            reason = QString::fromStdString(refused.recoverySuggestion);
        return false;
    }
    // The program shows it as it shows every document it opens.
    program->showOpenedDocument(std::move(fresh));
    // The user chose the file on disk over these edits: nothing is left to review.
    proxy->getQ7Document()->clearModified();
    proxy->getQ7Document()->notifyEditStatusChange();
    // Every window on the edits the user gave up goes, once the command that asked has
    // returned, from the program's own loop; the file shows in the new one.
    for (QWidget* widget : proxy->windowControllers())
        TopLevelLoop::post(widget, [widget] { widget->close(); });
    return true;
}

} // namespace Q7_NS
