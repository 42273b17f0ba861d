#include "integration/q7_platform_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Q7_NS;

using Cosine = double (*)(double);

TEST(PlatformLibrary, OpensOnDemandAndNamesWhatIsMissing)
{
    struct Case {
        const char* library;
        const char* function;
        bool found;
        const char* errorNames; // what the error must name when the function is not found
    };
    const Case cases[] = {
        {"libm.so.6", "cos", true, ""},
        {"libm.so.6", "pagewick_no_such_function", false, "pagewick_no_such_function"},
        {"libpagewick-no-such-library.so.1", "cos", false, "libpagewick-no-such-library.so.1"},
    };
    for (const Case& c : cases) {
        PlatformLibrary library(c.library);
        const auto cosine = library.function<Cosine>(c.function);
        EXPECT_EQ(cosine != nullptr, c.found) << c.library << " " << c.function;
        if (c.found) {
            EXPECT_TRUE(library.error().empty()) << library.error();
            EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
        } else {
            EXPECT_NE(library.error().find(c.errorNames), std::string::npos) << library.error();
        }
    }
}

TEST(PlatformLibrary, AMissingFunctionLeavesTheErrorSetForTheWholeTable)
{
    // A table of functions is usable only when every one was found: a later hit must not hide
    // an earlier miss.
    PlatformLibrary library("libm.so.6");
    EXPECT_EQ(library.function<Cosine>("pagewick_no_such_function"), nullptr);
    EXPECT_NE(library.function<Cosine>("sin"), nullptr);
    EXPECT_NE(library.error().find("pagewick_no_such_function"), std::string::npos);
    EXPECT_TRUE(library.isOpen());
}

} // namespace
