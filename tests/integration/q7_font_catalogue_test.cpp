/*
 * Checks the font catalogue against the DejaVu fonts installed on the machine: the names and
 * traits it reads, the order of its list, the variants it picks and the match for a pattern. The
 * tests share one scan, reached through two helpers that look fonts up by PostScript name.
 */
#include "integration/q7_font_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Q7_NS;

namespace {

const FontCatalogue& installed()
{
    // The scan runs once, on the first call. The static pointer keeps the catalogue alive, so
    // references handed out by font() stay valid across tests.
    static std::shared_ptr<const FontCatalogue> catalogue = FontCatalogue::scanInstalled();
    return *catalogue;
}

// Throws when the font is absent, so a missing font package fails the test with a clear message
// instead of dereferencing null.
const FontDescriptor& font(const char* postscriptName)
{
    const FontDescriptor* found = installed().findByPostScriptName(postscriptName);
    if (!found)
        throw std::runtime_error(std::string("fonts-dejavu-core lacks ") + postscriptName);
    return *found;
}

} // namespace

// Names as the fonts' name tables give them: PostScript name (ID 6), typographic family
// (ID 16, else ID 1) and full name (ID 4).
TEST(FontCatalogue, NamesAndTraitsFollowTheFontsOwnTables)
{
    struct Case {
        const char* postscript;
        const char* family;
        const char* display;
        bool bold, italic, fixedPitch;
    };
    // ExtraLight and Condensed faces still report the family "DejaVu Sans"; a light weight does
    // not count as bold, and Oblique counts as italic just as Italic does.
    const Case cases[] = {
        {"DejaVuSans", "DejaVu Sans", "DejaVu Sans", false, false, false},
        {"DejaVuSans-Bold", "DejaVu Sans", "DejaVu Sans Bold", true, false, false},
        {"DejaVuSans-Oblique", "DejaVu Sans", "DejaVu Sans Oblique", false, true, false},
        {"DejaVuSans-ExtraLight", "DejaVu Sans", "DejaVu Sans ExtraLight", false, false, false},
        {"DejaVuSansCondensed-Bold", "DejaVu Sans", "DejaVu Sans Condensed Bold", true, false, false},
        {"DejaVuSansMono-BoldOblique", "DejaVu Sans Mono", "DejaVu Sans Mono Bold Oblique", true, true, true},
        {"DejaVuSerif-Italic", "DejaVu Serif", "DejaVu Serif Italic", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.postscript);
        const FontDescriptor& f = font(c.postscript);
        EXPECT_EQ(f.familyName, c.family);
        EXPECT_EQ(f.displayName, c.display);
        EXPECT_EQ(f.isBold(), c.bold);
        EXPECT_EQ(f.isItalic(), c.italic);
        EXPECT_EQ(f.isFixedPitch(), c.fixedPitch);
        EXPECT_NE(f.file.find(".ttf"), std::string::npos);
    }
}

TEST(FontCatalogue, ListsScalableFontsOncePerFaceInNameOrder)
{
    const std::vector<FontDescriptor>& fonts = installed().fonts();
    // A lower bound, since the machine may have more fonts installed.
    ASSERT_GE(fonts.size(), 22u);
    EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end(), [](const FontDescriptor& a, const FontDescriptor& b) {
        return a.postscriptName < b.postscriptName;
    }));
    // Sorting alone would accept equal neighbours, so a face listed twice shows up only in this
    // count.
    EXPECT_EQ(std::count_if(fonts.begin(), fonts.end(), [](const FontDescriptor& f) {
        return f.postscriptName == "DejaVuSans";
    }), 1);
}

TEST(FontCatalogue, VariantsKeepFamilyWidthAndTheOtherTrait)
{
    struct Case {
        const char* from;
        FontTrait trait;
        bool wanted;
        const char* expected;
    };
    // Weight gives way when bold is asked for, so ExtraLight becomes Bold, but Condensed stays
    // condensed. A font that already has the wanted trait, or whose family offers no such face, as
    // with DejaVuMathTeXGyre, comes back unchanged.
    const Case cases[] = {
        {"DejaVuSans", FontTrait::Bold, true, "DejaVuSans-Bold"},
        {"DejaVuSans-Bold", FontTrait::Bold, false, "DejaVuSans"},
        {"DejaVuSans-Oblique", FontTrait::Bold, true, "DejaVuSans-BoldOblique"},
        {"DejaVuSansCondensed", FontTrait::Bold, true, "DejaVuSansCondensed-Bold"},
        {"DejaVuSans-ExtraLight", FontTrait::Bold, true, "DejaVuSans-Bold"},
        {"DejaVuSerif-Bold", FontTrait::Italic, true, "DejaVuSerif-BoldItalic"},
        {"DejaVuSansMono-Oblique", FontTrait::Italic, false, "DejaVuSansMono"},
        {"DejaVuSans-Bold", FontTrait::Bold, true, "DejaVuSans-Bold"},
        {"DejaVuMathTeXGyre-Regular", FontTrait::Bold, true, "DejaVuMathTeXGyre-Regular"},
        {"DejaVuMathTeXGyre-Regular", FontTrait::Italic, true, "DejaVuMathTeXGyre-Regular"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.expected);
        EXPECT_EQ(installed().variant(font(c.from), c.trait, c.wanted).postscriptName, c.expected);
    }
}

TEST(FontCatalogue, SansSerifMatchesAnInstalledFontAtTwelvePoints)
{
    const FontMatch match = matchFontPattern("sans-serif");
    // Which font answers to "sans-serif" depends on the machine's configuration, so the test asks
    // only that the catalogue knows it.
    EXPECT_NE(installed().findByPostScriptName(match.postscriptName), nullptr) << match.postscriptName;
    EXPECT_DOUBLE_EQ(match.pointSize, 12.0);
    // A size in the pattern replaces the default of 12 points.
    EXPECT_DOUBLE_EQ(matchFontPattern("sans-serif:size=9").pointSize, 9.0);
}
