// A program whose document's save is held in its commit, as on a network disk that stopped
// answering, when the program ends: the end writes the autosave by its deadline and the program
// returns from main with the commit still running ("forever"), or with the commit let go only
// after the document went ("after"), so that a test sees the program end cleanly either way.
// Prints "end RESULT AUTOSAVE" once the program's end has written.
// usage: end_probe FOLDER forever|after
#include "ui/documents/DocumentProxy.h"
#include "ui/shell/ProgramStart.h"

#include "application/q7_application_manager.h"
#include "application/q7_process_managers.h"
#include "core_engine/commands/q7_document_setting_commands.h"
#include "core_engine/document/q7_document.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

using namespace Q7_NS;

/// Where the held commit waits; never freed, so that a commit still waiting when the program
/// ends waits on something that is still there.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    bool entered = false;
};
Gate* const g_gate = new Gate;

class HeldSink : public SaveFileSink {
public:
    HeldSink() : SaveFileSink(Writing::AtCommit) {}
    bool commit() override
    {
        {
            std::unique_lock lock(g_gate->mutex);
            g_gate->entered = true;
            g_gate->opened.wait(lock, [] { return g_gate->open; });
        }
        return SaveFileSink::commit();
    }
};

const char* nameOf(EndAutosave result)
{
    switch (result) {
    case EndAutosave::Written: return "Written";
    case EndAutosave::NothingToWrite: return "NothingToWrite";
    case EndAutosave::Held: return "Held";
    case EndAutosave::Failed: return "Failed";
    }
    return "?";
}

bool commitEntered()
{
    const std::lock_guard lock(g_gate->mutex);
    return g_gate->entered;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool letGoAfter = QByteArray(argv[2]) == "after";
    qputenv("XDG_DATA_HOME", (folder + "/data").toUtf8());
    QApplication application(argc, argv);
    // The copy and drag managers belong to this run, as they do to the program's.
    const ProcessManagers managers;
    ProgramStart::startEngine();
    ApplicationManagerImpl manager;
    NewDocumentSettings settings;
    settings.pageCount = 1;
    QString error;
    std::unique_ptr<DocumentProxy> proxy = DocumentProxy::createNew(settings, manager, error);
    if (!proxy || !proxy->save(folder + "/Doc.pwd", &error)) {
        std::cerr << "end_probe: " << error.toStdString() << std::endl;
        return 1;
    }
    proxy->getQ7Document()->executeCommand(std::make_unique<DocCMD_SetDocumentTitle>("the held save"));
    proxy->setSinkFactory([] { return std::make_unique<HeldSink>(); });
    proxy->startSave(QString(), nullptr, {});
    QElapsedTimer waited;
    waited.start();
    while (!commitEntered() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!commitEntered()) {
        std::cerr << "end_probe: the save never reached its commit" << std::endl;
        return 1;
    }
    proxy->getQ7Document()->executeCommand(std::make_unique<DocCMD_SetDocumentTitle>("typed during the held save"));
    proxy->setSinkFactory([] { return std::make_unique<SaveFileSink>(SaveFileSink::Writing::AtCommit); });
    const EndAutosave result =
        proxy->autosaveForProgramEnd(std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
    std::cout << "end " << nameOf(result) << " " << proxy->autosavePath().toStdString() << std::endl;
    proxy.reset();
    if (letGoAfter) {
        {
            const std::lock_guard lock(g_gate->mutex);
            g_gate->open = true;
        }
        g_gate->opened.notify_all();
        // Time for the left commit to end, with nothing of the document left to touch.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return 0;
}
