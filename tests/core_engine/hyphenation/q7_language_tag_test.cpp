/*
 * Runs LanguageTag over two tables: tags that must come back as lower-cased subtags, and tags
 * whose construction must throw std::domain_error with the exact message.
 */
#include "core_engine/hyphenation/q7_language_tag.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Q7_NS;

namespace {

const char* const kLettersMessage = "RFC 3066 tags must contain only letters, spaces and dashes.";
const char* const kDigitsMessage = "RFC 3066 allows digits only in subtags.";

} // namespace

TEST(LanguageTag, SplitsAtDashesAndLowerCases)
{
    struct Case { const char* text; std::vector<std::string> subtags; };
    // A dash separates even when nothing stands beside it: the empty tag gives one empty subtag,
    // and "x--a1" keeps the empty one in its middle.
    const Case cases[] = {
        {"en", {"en"}},
        {"en-US", {"en", "us"}},
        {"", {""}},
        {"de-1996", {"de", "1996"}},
        {"x--a1", {"x", "", "a1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LanguageTag(c.text).subtags(), c.subtags);
    }
}

TEST(LanguageTag, RejectsDigitsInTheFirstSubtagAndAnyOtherByte)
{
    struct Case { const char* name; std::string text; const char* message; };
    // The UTF-8 row splits its literal after \xA7 because the hex escape would otherwise take the
    // following "a" as one more digit.
    const Case cases[] = {
        {"digit first", "1en", kDigitsMessage},
        {"digit in first subtag", "en1-us", kDigitsMessage},
        {"space", "en us", kLettersMessage},
        {"underscore", "en_US", kLettersMessage},
        // Bytes above 0x7F are no letters of a UTF-8 locale; they must be tested as unsigned.
        {"utf-8 letter", "fran\xC3\xA7" "ais", kLettersMessage},
        {"byte 0xFF", "en-\xFF", kLettersMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            LanguageTag tag(c.text);
            ADD_FAILURE() << "no exception";
        } catch (const std::domain_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}
