// The driver's end after a script that leaves a PDF picture with the last drag, or only on the
// clipboard: the driver returns its status, rather than dying in exit()'s handlers as such a
// picture is taken apart after poppler's own statics have gone.

#include "support/bitmap_file.h"
#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class DriverEnd : public pw_test::ScriptFixture {
protected:
    DriverEnd() : ScriptFixture("pw_driver_end_", "gen-book --pages 1 --graphics 2", "book.xml") {}
};

TEST_F(DriverEnd, EndsWithItsStatusWhateverHoldsAPdfPicture)
{
    ASSERT_EQ(run("export-pdf " + path(document) + " " + path("page.pdf")), 0) << err();
    ASSERT_TRUE(pw_test::writeBitmapFile(path("red.bmp"), 60, 40, 72));
    // The dropped picture is the page's fourth graphic (index 3).
    const std::string drop = "drag-file " + path("page.pdf") + "\ndrop 100 100 shift\n";
    const struct {
        const char* holder;
        std::string steps;
    } cases[] = {
        {"the last drag", drop},
        {"the clipboard only", drop + "select 3\ncopy\ndrag-file " + path("red.bmp") + "\ndrop 150 50 shift\n"},
    };
    for (const auto& held : cases) {
        std::ofstream(path("steps.txt")) << held.steps;
        EXPECT_EQ(run("script " + path(document) + " " + path("steps.txt") + " --dump"), 0)
            << "a PDF picture held by " << held.holder << ": " << err();
        EXPECT_NE(out().find("graphic 3: "), std::string::npos) << out();
    }
}

} // namespace
