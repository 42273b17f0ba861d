// The driver opens the Qt services (image files, text files and RTF, the clipboard) only for
// a run that needs one: the others neither load nor relocate Qt Gui and what it brings.

#include "support/commands.h"
#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class DriverQtServices : public pw_test::DriverFixture {
protected:
    DriverQtServices() : DriverFixture("pw_driver_qt_services_") {}

    /// Whether the run (in the scratch folder) loaded Qt Gui, as the dynamic loader reports
    /// what it loads; the run must succeed.
    bool loadsQt(const std::string& arguments)
    {
        const pw_test::CommandResult result = pw_test::runCommand(
            "cd '" + folder.string() + "' && LD_DEBUG=files " + driver + " " + arguments + " 2>&1 >/dev/null");
        EXPECT_EQ(result.status, 0) << arguments << "\n" << result.output.substr(0, 2000);
        return result.output.find("libQt6Gui.so") != std::string::npos;
    }
};

TEST_F(DriverQtServices, AreOpenedByTheRunsThatNeedThemAndNoOther)
{
    ASSERT_EQ(run("gen-book --pages 3 --graphics 4 " + path("book.xml")), 0) << err();
    struct Case {
        std::string arguments;
        bool needsQt;
    };
    std::ofstream(path("story.txt")) << "A first paragraph.\nA second one.\n";
    const std::vector<Case> cases = {
        {"info book.xml", false},
        {"roundtrip book.xml again.xml", false},
        {"export-pdf book.xml book.pdf", false},
        {"layout-dump book.xml", false},
        // A text file is read as its encoding says, and RTF is written, through Qt.
        {"text-to-rtf story.txt story.rtf", true},
        // The demonstration page's picture is a PNG file's bytes, decoded by Qt.
        {"canvas-demo demo.pdf demo.png", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadsQt(c.arguments), c.needsQt) << c.arguments;
    // What the services did, they did: the RTF holds the text, the demonstration its picture.
    std::ifstream rtf(path("story.rtf"));
    const std::string written((std::istreambuf_iterator<char>(rtf)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("A second one."), std::string::npos) << written.substr(0, 400);
    EXPECT_TRUE(exists("demo.png"));
    EXPECT_TRUE(exists("again.xml"));
    EXPECT_TRUE(exists("book.pdf"));
}

} // namespace
