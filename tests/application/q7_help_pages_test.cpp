/*
 * Checks that a help tag is answered with a built-in page name or with an address from the text
 * resource, and that unusable resource lines add nothing.
 */
#include "application/q7_help_pages.h"

#include <gtest/gtest.h>

using namespace Q7_NS;

TEST(HelpAndWebPages, HelpPagesAndAddressesByTag)
{
    const HelpAndWebPages pages("# comment\n"
                                "3000 https://pagewick.example/\n"
                                "3001 https://pagewick.example/video-tutorials/\n"
                                "3004 https://pagewick.example/unused/\n"
                                "2000 https://pagewick.example/not-a-help-page/\n"
                                "30x2 https://bad.example/\n"
                                "\n"
                                "3008\n");
    EXPECT_EQ(pages.entryForTag(2000), "creating-a-new-document.html");
    EXPECT_EQ(pages.entryForTag(2100), "document-file-size.html");
    EXPECT_EQ(pages.entryForTag(4000), "getting-started.html");
    EXPECT_EQ(pages.entryForTag(3000), "https://pagewick.example/");
    EXPECT_EQ(pages.entryForTag(3001), "https://pagewick.example/video-tutorials/");
    EXPECT_EQ(pages.entryForTag(3004), std::nullopt);
    EXPECT_EQ(pages.entryForTag(3008), std::nullopt);
    EXPECT_EQ(pages.entryForTag(3002), std::nullopt) << "an address the resource does not give";
    // Only 3000 and 3001 add to the 26 built-in pages: 3004 is not taken, 2000 keeps its own page,
    // 30x2 is no number and 3008 has no address.
    EXPECT_EQ(pages.entries().size(), 26u + 2u);
    EXPECT_TRUE(HelpAndWebPages::isHelpTag(2030));
    EXPECT_FALSE(HelpAndWebPages::isHelpTag(3000));
}
