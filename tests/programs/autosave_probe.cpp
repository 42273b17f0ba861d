// A program that edits a new document and keeps running with a short autosave period, so that
// a test can kill it once the autosave is written and see the next start recover the edit.
// usage: autosave_probe SECONDS TITLE
#include "ui/documents/DocumentProxy.h"
#include "ui/shell/ProgramStart.h"

#include "application/q7_application_manager.h"
#include "application/q7_process_managers.h"
#include "core_engine/document/q7_document.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <iostream>

int main(int argc, char** argv)
{
    using namespace Q7_NS;
    if (argc != 3)
        return 2;
    QApplication application(argc, argv);
    // The copy and drag managers belong to this run, as they do to the program's.
    const ProcessManagers managers;
    ProgramStart::startEngine();
    ApplicationManagerImpl manager;
    NewDocumentSettings settings;
    settings.pageCount = 3;
    QString error;
    std::unique_ptr<DocumentProxy> proxy = DocumentProxy::createNew(settings, manager, error);
    if (!proxy)
        return 1;
    proxy->getQ7Document()->title = argv[2];
    proxy->getQ7Document()->setModified();
    proxy->setAutosaveInterval(QString(argv[1]).toDouble());
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!proxy->autosavePath().isEmpty() && QFile::exists(proxy->autosavePath())) {
            std::cout << "autosaved " << proxy->autosavePath().toStdString() << std::endl;
            watch.stop();
        }
    });
    watch.start(20);
    return application.exec();
}
