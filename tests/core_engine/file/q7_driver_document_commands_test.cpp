/*
 * Runs pw_driver commands on files in the test's own folder and checks the exit code, the printed
 * text and which files are left behind. The output file of one command is the input of the next,
 * so the order of the runs matters. The codes seen are 0 for success, 1 for a file that cannot be
 * read and 2 for a refused argument.
 */
#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using pw_test::readAll;

class DriverDocumentCommands : public pw_test::DriverFixture {
protected:
    DriverDocumentCommands() : DriverFixture("pw_driver_documents_") {}
};

TEST_F(DriverDocumentCommands, NewRoundTripAndInfo)
{
    // At two facing pages to a spread, five pages need three spreads, the number info prints
    // below.
    ASSERT_EQ(run("new --pages 5 --facing " + path("new.q7")), 0) << err();
    ASSERT_EQ(run("roundtrip " + path("new.q7") + " " + path("copy.q7")), 0) << err();
    // Colour profiles included: the built-in ones carry a fixed date, not the time of the run.
    EXPECT_EQ(readAll(folder / "copy.q7"), readAll(folder / "new.q7"));
    ASSERT_EQ(run("info " + path("copy.q7")), 0);
    EXPECT_EQ(out(),
              "pages: 5\nspreads: 3\nmaster spreads: 3\nlayers: 1\nflows: 0\ngraphics: 0\n");

    std::ofstream(path("in.txt")) << "one\ntwo\n";
    ASSERT_EQ(run("import-text " + path("in.txt") + " " + path("text.q7")), 0) << err();
    ASSERT_EQ(run("info " + path("text.q7")), 0);
    EXPECT_NE(out().find("flows: 1\ngraphics: 1\n"), std::string::npos) << out();
}

TEST_F(DriverDocumentCommands, UnreadableInputFailsWithoutCreatingTheOutput)
{
    // The q7:File and Header tags take 9 characters each, so Document begins at character 19, the
    // place named in the message.
    std::ofstream(path("bad.q7")) << "<q7:File><Header/><Document no_of_layers=\"0\"/></q7:File>";
    EXPECT_EQ(run("roundtrip " + path("bad.q7") + " " + path("out.q7")), 1);
    // One line for the user (a sanitizer build may add its own report after it).
    EXPECT_EQ(err().substr(0, err().find('\n') + 1),
              "pw_driver: " + path("bad.q7") +
                  ": The file asks for 0 layers, but a document has 1 to 100 on line 1, character 19\n");
    EXPECT_FALSE(exists("out.q7"));
    EXPECT_EQ(run("info " + path("missing.q7")), 1);
    EXPECT_EQ(run("new --pages 0 " + path("zero.q7")), 2);
    EXPECT_FALSE(exists("zero.q7"));
}

} // namespace
