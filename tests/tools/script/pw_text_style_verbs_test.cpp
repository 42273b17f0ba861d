// The text styling verbs, run as a user's script runs them: the selected characters and
// paragraphs change style, and undo-all gives back the very file.

#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class TextStyleVerbs : public pw_test::DriverFixture {
protected:
    TextStyleVerbs() : DriverFixture("pw_text_style_verbs_") {}

    void SetUp() override
    {
        DriverFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(run("gen-book --pages 3 --graphics 4 " + path("book.xml")), 0) << err();
    }

    std::string dumpAfter(const std::string& steps, const std::string& save)
    {
        std::ofstream(path("steps.txt")) << steps;
        EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt") + " --dump --session --save " + path(save)),
                  0)
            << steps << err();
        return out();
    }

    std::string file(const std::string& name)
    {
        std::ifstream in(path(name));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(TextStyleVerbs, StyledTextUndoesToTheVeryFile)
{
    dumpAfter("", "before.xml");
    const std::string sized = dumpAfter("select-text 0 5 30\ntext.size 13\n", "sized.xml");
    EXPECT_NE(sized.find("text summary font DejaVuSans size 4.586 "), std::string::npos) << sized;
    EXPECT_NE(sized.find("runs [0,5) style 0 custom 0 [5,30) style "), std::string::npos);

    const std::string aligned = dumpAfter("caret 0 900\npara.align centre\n", "aligned.xml");
    EXPECT_NE(aligned.find("justification 2 "), std::string::npos) << aligned;

    const std::string larger = dumpAfter("select-text 0 5 30\ntext.size 12\ntext.size+\n", "larger.xml");
    EXPECT_NE(larger.find("text summary font DejaVuSans size 4.586 "), std::string::npos) << "12 pt, then 13 pt";

    const std::string bold = dumpAfter("select-text 0 5 30\nbold on\n", "bold.xml");
    EXPECT_NE(bold.find("text summary font DejaVuSans-Bold size 3.528 "), std::string::npos) << bold;

    dumpAfter("select-text 0 5 30\ntext.size 13\ntext.size+\nbold on\nitalic on\nbold off\npara.align right\n"
              "caret 0 900\npara.align force\nundo-all\n",
              "undone.xml");
    EXPECT_EQ(file("undone.xml"), file("before.xml"));

    std::ofstream(path("steps.txt")) << "caret 0 3\ntext.size 12\n";
    EXPECT_EQ(run("script " + path("book.xml") + " " + path("steps.txt")), 1) << "a caret has no characters to size";
}

} // namespace
