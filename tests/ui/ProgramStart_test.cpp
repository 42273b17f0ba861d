/*
 * Checks the two ways a document window comes up at program start: opening named files and filling
 * in the new-document sheet. Both tests look for results among the application's top-level
 * widgets, so each deletes the windows it caused. The engine is started once for the whole process
 * and shared by the tests.
 */
#include "ui/shell/ProgramStart.h"

#include "ui/documents/DocumentProxy.h"
#include "ui/shell/NewDocInfoController.h"
#include "ui/widgets/PWNumberField.h"
#include "ui/window/DocWindowController.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "support/qt_test_application.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace Q7_NS;

namespace {

/// A path in a folder of this process's own, so that parallel runs keep apart.
std::string temporaryFile(const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("pw_program_start_" + std::to_string(::getpid()));
    // Called for every name; an existing folder is not an error.
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

QList<DocWindowController*> documentWindows()
{
    QList<DocWindowController*> windows;
    // Hidden windows are listed too, so a window that was made but not shown still counts.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<DocWindowController*>(widget))
            windows.append(window);
    }
    return windows;
}

void startOnce()
{
    pw_test::qtTestApplication();
    // A function-local static is initialised once per process, whichever test gets here first. The
    // comma expression discards the call's result and stores true.
    static const bool started = (ProgramStart::startEngine(), true);
    (void)started;
}

} // namespace

TEST(ProgramStart, OpensEachReadableDocumentAndNamesEachFileThatFails)
{
    startOnce();
    const std::string good = temporaryFile("good.pwd");
    std::string error;
    ASSERT_TRUE(saveDocument(Document(210.0, 297.0, 3, 1, false), good, error)) << error;
    const std::string broken = temporaryFile("broken.pwd");
    // The root element is opened but never closed, so the file exists yet is not well-formed XML.
    std::ofstream(broken) << "<?xml version=\"1.0\"?>\n<q7:File xmlns:q7=\"urn:x\">";
    const std::string missing = temporaryFile("missing.pwd");
    // Removes any leftover so that the file is certainly absent; removing a missing file does no
    // harm.
    std::filesystem::remove(missing);

    std::ostringstream errors;
    // The good file stands between two failing ones, so the test shows that a failure does not
    // keep later files from being opened or reported.
    const int opened = ProgramStart::openDocuments(
        {QString::fromStdString(missing), QString::fromStdString(good), QString::fromStdString(broken)}, errors);

    EXPECT_EQ(opened, 1);
    const QList<DocWindowController*> windows = documentWindows();
    ASSERT_EQ(windows.size(), 1);
    // The title names the file, the window's number and its zoom.
    EXPECT_TRUE(windows.front()->windowHandle()->title().startsWith("good.pwd: View 1 @ "))
        << windows.front()->windowHandle()->title().toStdString();
    EXPECT_TRUE(windows.front()->isVisible());
    EXPECT_EQ(windows.front()->document().getBodyPages().getPageCount(), 3u);

    // One line is expected for each failure, in argument order: missing first, then broken. A
    // third line would fail the test.
    std::istringstream lines(errors.str());
    std::string first, second, extra;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_TRUE(first.starts_with("pagewick: " + missing + ": ")) << first;
    EXPECT_GT(first.size(), ("pagewick: " + missing + ": ").size()) << "the reason follows the name";
    EXPECT_TRUE(second.starts_with("pagewick: " + broken + ": ")) << second;
    EXPECT_FALSE(std::getline(lines, extra)) << errors.str();

    // The windows outlive openDocuments(); left alone, they would upset the next test's check that
    // no window exists.
    for (DocWindowController* window : windows)
        delete window;
    std::filesystem::remove_all(std::filesystem::path(good).parent_path());
}

TEST(ProgramStart, ANewDocumentIsMadeFromTheSheetsSettingsAndNothingWhenItIsCancelled)
{
    startOnce();
    // Must be queued before newDocument(), whose modal sheet holds up this function; the timer
    // fires in the sheet's event loop and dismisses it.
    QTimer::singleShot(0, [] {
        auto* sheet = qobject_cast<NewDocInfoController*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr) << "no new-document sheet came up";
        sheet->reject();
    });
    ProgramStart::newDocument();
    EXPECT_TRUE(documentWindows().isEmpty());

    // The second round goes through the controls and the create button, so the page count of 3 has
    // to travel from the sheet into the document.
    QTimer::singleShot(0, [] {
        auto* sheet = qobject_cast<NewDocInfoController*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr) << "no new-document sheet came up";
        sheet->pageCountControl()->setIntValue(3);
        sheet->facingPagesControl()->setChecked(true);
        sheet->createButton()->click();
    });
    ProgramStart::newDocument();
    const QList<DocWindowController*> windows = documentWindows();
    ASSERT_EQ(windows.size(), 1);
    DocWindowController& window = *windows.front();
    ASSERT_NE(window.proxy(), nullptr) << "the document object owns the new document";
    EXPECT_TRUE(window.windowHandle()->title().startsWith("Untitled-")) << window.windowHandle()->title().toStdString();
    EXPECT_EQ(window.document().getBodyPages().getPageCount(), 3u);
    EXPECT_TRUE(window.isVisible());
    // Applying the sheet's settings must not mark a fresh document as edited.
    EXPECT_FALSE(window.proxy()->isDocumentEdited());
    delete &window;
}
