#include "ui/window/ExternalChange.h"

#include "ui/documents/DocumentProxy.h"
#include "ui/documents/OpenJob.h"
#include "ui/services/Program_IF.h"
#include "ui/services/TopLevelLoop.h"
#include "ui/window/DocWindow_IF.h"

#include "application/q7_document_opening.h"
#include "core_engine/document/q7_document.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace Q7_NS {

namespace {

/// The read has come back: the file as it is now shows in a window of its own, and only then
/// are the edits of this window's document given up.
void replaceWith(DocWindow_IF& window, OpenJob::Found found, const ExternalChange::Failed& failed)
{
    DocumentProxy* proxy = window.proxy();
    Program_IF* program = Program_IF::instance();
    if (proxy == nullptr || program == nullptr)
        return;
    DocumentOpening refused;
    std::unique_ptr<DocumentProxy> fresh = proxy->reopened(std::move(found.file), refused);
    if (!fresh) {
        // A warning the user declined, or a read the program's end stopped, needs no further
        // word; the window stays as it was.
        const bool quiet = refused.errorCode == kOpenErrorDeclined || refused.errorCode == kOpenErrorInterrupted;
        failed(quiet ? QString() : QString::fromStdString(refused.recoverySuggestion));
        return;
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
}

} // namespace

void ExternalChange::reload(DocWindow_IF& window, Failed failed)
{
    DocumentProxy* proxy = window.proxy();
    if (proxy == nullptr || Program_IF::instance() == nullptr || proxy->fileName().isEmpty()) {
        failed(QObject::tr("This window cannot read its file again."));
        return;
    }
    std::string error;
    std::unique_ptr<OpenJob> job = OpenJob::start(proxy->fileName(), {}, error);
    if (!job) {
        failed(QObject::tr("The file could not be read: the system gives no thread for it (%1).")
                   .arg(QString::fromStdString(error)));
        return;
    }
    // The window owns the read: its close gives it up, and nothing is heard of it then.
    QWidget& widget = window.windowWidget();
    OpenJob* reading = job.release();
    reading->setParent(&widget);
    window.setOpeningNote(QObject::tr(" \u2014 Opening\u2026"));
    QObject::connect(reading, &OpenJob::fellSilent, reading, [&window] {
        window.setOpeningNote(QObject::tr(" \u2014 Opening\u2026 the disk does not answer"));
    });
    QObject::connect(reading, &OpenJob::read, reading, [&window, reading, failed = std::move(failed)] {
        // Built from the program's own loop: the file's questions never stack inside another's.
        TopLevelLoop::run(reading, [&window, reading, failed] {
            OpenJob::Found found = reading->take();
            // Its end may be what runs this: it goes once that has returned.
            reading->deleteLater();
            window.setOpeningNote(QString());
            replaceWith(window, std::move(found), failed);
        });
    });
}

} // namespace Q7_NS
