#include "ui/window/ExternalChange.h"

#include "ui/documents/DocumentProxy.h"
#include "ui/services/Program_IF.h"
#include "ui/window/DocWindow_IF.h"

#include "application/q7_document_opening.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_interaction_services.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace Q7_NS {

ExternalChange::Answer ExternalChange::ask(const QString& path)
{
    const QString message =
        QObject::tr("%1\n\nAnother program changed this file after you opened or last saved it.\n\n"
                    "Save As keeps both: this document goes to a new file.\n"
                    "Keep Mine replaces the file with this document; the other program's changes are lost.\n"
                    "Reload gives up your changes and opens the file as it is now.")
            .arg(path);
    const int answer = runModalAlert(kTitle, message.toStdString(),
                                     {"Save As\u2026", "Keep Mine", "Reload", "Cancel"});
    switch (answer) {
    case 0: return Answer::SaveAs;
    case 1: return Answer::KeepMine;
    case 2: return Answer::Reload;
    default: return Answer::Cancel;
    }
}

ExternalChange::GoneAnswer ExternalChange::askGone(const QString& path, const QString& movedTo)
{
    QString message = QObject::tr("%1\n\nThis file is no longer there: another program moved, renamed or deleted it "
                                  "after you opened or last saved it.")
                          .arg(path);
    if (!movedTo.isEmpty())
        message += QObject::tr("\n\nIt is now named %1.").arg(movedTo);
    message += QObject::tr("\n\nSave As saves this document to a file you choose.\n"
                           "Save Here writes it at the old place again, as a new file.");
    const int answer = runModalAlert(kGoneTitle, message.toStdString(), {"Save As\u2026", "Save Here", "Cancel"});
    switch (answer) {
    case 0: return GoneAnswer::SaveAs;
    case 1: return GoneAnswer::SaveHere;
    default: return GoneAnswer::Cancel;
    }
}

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
        // A warning the user declined needs no further word; the window stays as it was.
        if (refused.errorCode != kOpenErrorDeclined)
            reason = QString::fromStdString(refused.recoverySuggestion);
        return false;
    }
    // The program shows it as it shows every document it opens.
    program->showOpenedDocument(std::move(fresh));
    // The user chose the file on disk over these edits: nothing is left to review.
    proxy->getQ7Document()->clearModified();
    proxy->getQ7Document()->notifyEditStatusChange();
    // Every window on the edits the user gave up goes, once the command that asked has
    // returned (it may run inside a window's own close review); the file shows in the new one.
    for (QWidget* widget : proxy->windowControllers()) {
        QTimer::singleShot(0, widget, [target = QPointer<QWidget>(widget)] {
            if (target)
                target->close();
        });
    }
    return true;
}

} // namespace Q7_NS
