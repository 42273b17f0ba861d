#include "ui/shell/ProgramStart.h"

#include "ui/shell/ExceptionDelegate.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/window/DocumentWindow.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/foundation/q7_exception.h"
#include "integration/q7_platform_services.h"

#include <QApplication>

#include <memory>
#include <iostream>
#include <ostream>
#include <string>

namespace Q7_NS {

void ProgramStart::startEngine()
{
    DesktopServices desktop;
    desktop.timers = &PlatformTimerAdapter::create;
    startPlatformEngine(std::move(desktop));
}

int ProgramStart::openDocuments(const QStringList& paths, std::ostream& errors)
{
    int opened = 0;
    for (const QString& path : paths) {
        const std::string file = path.toStdString();
        DocumentOpenReport report;
        std::unique_ptr<Document> document = openDocument(file, report);
        if (!document) {
            errors << "pagewick: " << file << ": " << report.error << "\n";
            continue;
        }
        for (const std::string& warning : report.warnings)
            errors << "pagewick: " << file << ": " << warning << "\n";
        try {
            (new DocumentWindow(std::move(document), path))->show();
            ++opened;
        } catch (const Q7Exception& exception) {
            errors << "pagewick: " << file << ": " << exception.what() << "\n";
        }
    }
    return opened;
}

int ProgramStart::run(int& argc, char** argv)
{
    ExceptionDelegate::install();
    QApplication application(argc, argv);
    QApplication::setApplicationName("pagewick");
    QGuiApplication::setDesktopFileName("pagewick");
    const QStringList paths = QApplication::arguments().mid(1);
    if (paths.isEmpty()) {
        std::cerr << "usage: pagewick DOCUMENT...\n";
        return 2;
    }
    startEngine();
    if (openDocuments(paths, std::cerr) == 0)
        return 1;
    return ExceptionDelegate::runEventLoop();
}

} // namespace Q7_NS
