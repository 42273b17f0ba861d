/*
 * Tests a font catalogue from two sides: against the fonts installed on the machine, and against
 * descriptors made up in memory, whose names, weights and paths the tests control. The installed
 * fonts are scanned once and shared, as is the made-up family, so tests must not depend on
 * changing either. Lookup helpers turn a missing face into an exception that names it. The cases
 * cover traits, name order, merging of duplicate files, bold and italic variants, and the matching
 * of a font pattern.
 */
#include "integration/fonts/q7_font_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Q7_NS;

namespace {

const FontCatalogue& installed()
{
    // The scan runs on the first call and its result serves every later test. The static pointer
    // keeps the catalogue alive until the program exits, so references handed out here stay valid.
    static std::shared_ptr<const FontCatalogue> catalogue = FontCatalogue::scanInstalled();
    return *catalogue;
}

// Throws instead of asserting, because GoogleTest's ASSERT macros work only in functions returning
// void. An uncaught exception ends the running test, so later rows of a table are not checked once
// a font is missing.
const FontDescriptor& font(const char* postscriptName)
{
    const FontDescriptor* found = installed().findByPostScriptName(postscriptName);
    if (!found)
        throw std::runtime_error(std::string("fonts-dejavu-core lacks ") + postscriptName);
    return *found;
}

// A family laid out as fontconfig lists DejaVu with its extra faces; the variant rules read
// only these fields, so no font file is needed.
FontDescriptor face(const char* postscript, const char* family, double weight, int slant, int width = 100)
{
    // Fields not set below, such as the spacing, keep the descriptor's defaults. Tests that care
    // about the file's format overwrite the made-up .ttf path.
    FontDescriptor f;
    f.postscriptName = postscript;
    f.familyName = family;
    f.displayName = postscript;
    f.file = std::string("/nonexistent/") + postscript + ".ttf";
    f.weight = weight;
    f.slant = slant;
    f.width = width;
    return f;
}

// The gaps are part of the test data: the Mono family has no bold face, Math TeX Gyre has a single
// face, and Serif has only bold ones. Adding a face can change what the variant cases should
// expect.
const FontCatalogue& family()
{
    static const FontCatalogue catalogue(std::vector<FontDescriptor>{
        face("DejaVuSans", "DejaVu Sans", 80, 0),
        face("DejaVuSans-Bold", "DejaVu Sans", 200, 0),
        face("DejaVuSans-Oblique", "DejaVu Sans", 80, 110),
        face("DejaVuSans-BoldOblique", "DejaVu Sans", 200, 110),
        face("DejaVuSans-ExtraLight", "DejaVu Sans", 40, 0),
        face("DejaVuSansCondensed", "DejaVu Sans", 80, 0, 87),
        face("DejaVuSansCondensed-Bold", "DejaVu Sans", 200, 0, 87),
        face("DejaVuSansMono", "DejaVu Sans Mono", 80, 0),
        face("DejaVuSansMono-Oblique", "DejaVu Sans Mono", 80, 110),
        face("DejaVuSerif-Bold", "DejaVu Serif", 200, 0),
        face("DejaVuSerif-BoldItalic", "DejaVu Serif", 200, 100),
        face("DejaVuMathTeXGyre-Regular", "DejaVu Math TeX Gyre", 80, 0),
    });
    return catalogue;
}

const FontDescriptor& familyFace(const char* postscriptName)
{
    // A mistyped name in a case table surfaces here as an exception with that name, not as a null
    // dereference.
    const FontDescriptor* found = family().findByPostScriptName(postscriptName);
    if (!found)
        throw std::runtime_error(std::string("no test face ") + postscriptName);
    return *found;
}

} // namespace

// Names as the fonts' name tables give them: PostScript name (ID 6), typographic family
// (ID 16, else ID 1) and full name (ID 4); traits from OS/2 weight class and post fixed pitch.
TEST(FontCatalogue, NamesAndTraitsFollowTheFontsOwnTables)
{
    struct Case {
        const char* postscript;
        const char* family;
        const char* display;
        bool bold, italic, fixedPitch;
    };
    const Case cases[] = {
        {"DejaVuSans", "DejaVu Sans", "DejaVu Sans", false, false, false},
        {"DejaVuSans-Bold", "DejaVu Sans", "DejaVu Sans Bold", true, false, false},
        {"DejaVuSansMono-Bold", "DejaVu Sans Mono", "DejaVu Sans Mono Bold", true, false, true},
        {"DejaVuSerif", "DejaVu Serif", "DejaVu Serif", false, false, false},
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

// fontconfig's scales: semibold (180) and heavier are bold; italic (100) and oblique (110)
// are both italic; mono (100) and charcell (110) spacing are fixed pitch, dual (90) is not.
TEST(FontCatalogue, TraitsFromFontconfigWeightSlantAndSpacing)
{
    struct Case {
        double weight;
        int slant, spacing;
        bool bold, italic, fixedPitch;
    };
    // The second row sits just below two limits: weight 170 is not yet bold and spacing 90 not yet
    // fixed pitch, while slant 100 is already italic. The third starts at those limits, 180 and
    // 100, with the other italic slant, 110.
    const Case cases[] = {
        {80, 0, 0, false, false, false},
        {170, 100, 90, false, true, false},
        {180, 110, 100, true, true, true},
        {210, 0, 110, true, false, true},
    };
    for (const Case& c : cases) {
        // The weight differs in each row, so it is enough to tell which one failed.
        SCOPED_TRACE(c.weight);
        FontDescriptor f;
        f.weight = c.weight;
        f.slant = c.slant;
        f.spacing = c.spacing;
        EXPECT_EQ(f.isBold(), c.bold);
        EXPECT_EQ(f.isItalic(), c.italic);
        EXPECT_EQ(f.isFixedPitch(), c.fixedPitch);
    }
}

TEST(FontCatalogue, ListsScalableFontsOncePerFaceInNameOrder)
{
    const std::vector<FontDescriptor>& fonts = installed().fonts();
    // fonts-dejavu-core alone holds six faces.
    ASSERT_GE(fonts.size(), 6u);
    // Equal neighbours also count as sorted, so this check alone would let a face listed twice
    // pass; the count below covers that for one face.
    EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end(), [](const FontDescriptor& a, const FontDescriptor& b) {
        return a.postscriptName < b.postscriptName;
    }));
    EXPECT_EQ(std::count_if(fonts.begin(), fonts.end(), [](const FontDescriptor& f) {
        return f.postscriptName == "DejaVuSans";
    }), 1);
}

TEST(FontCatalogue, AFontInstalledTwiceIsListedOnceFromItsOpenTypeCopy)
{
    // Ghostscript's fonts come as Type 1 and OpenType files of the same PostScript names.
    FontDescriptor type1 = face("C059-Bold", "C059", 200, 0);
    type1.file = "/usr/share/fonts/X11/Type1/C059-Bold.pfb";
    FontDescriptor openType = face("C059-Bold", "C059", 200, 0);
    openType.file = "/usr/share/fonts/opentype/urw-base35/C059-Bold.otf";
    FontDescriptor otherType1 = face("C059-Bold", "C059", 200, 0);
    otherType1.file = "/usr/share/fonts/type1/urw-base35/C059-Bold.t1";
    // Type 1 copies stand both before and after the OpenType one, so taking simply the first or
    // the last copy fails. Four descriptors become two fonts, with Bold ahead of Roman by name.
    const FontCatalogue catalogue({type1, face("C059-Roman", "C059", 80, 0), openType, otherType1});
    ASSERT_EQ(catalogue.fonts().size(), 2u);
    EXPECT_EQ(catalogue.fonts()[0].postscriptName, "C059-Bold");
    EXPECT_EQ(catalogue.fonts()[0].file, openType.file);
    EXPECT_EQ(catalogue.fonts()[1].postscriptName, "C059-Roman");
    EXPECT_EQ(catalogue.findByPostScriptName("C059-Bold")->file, openType.file);
}

TEST(FontCatalogue, VariantsKeepFamilyWidthAndTheOtherTrait)
{
    struct Case {
        const char* from;
        FontTrait trait;
        bool wanted;
        const char* expected;
    };
    // Bold on the condensed face (width 87) must give the condensed bold, not the bold of width
    // 100. Removing bold from weight 200 gives the regular face at 80, although ExtraLight at 40
    // is not bold either. Where the face already has the trait, or the family has no face to
    // offer, the starting face comes back.
    const Case cases[] = {
        {"DejaVuSans", FontTrait::Bold, true, "DejaVuSans-Bold"},
        {"DejaVuSans-Bold", FontTrait::Bold, false, "DejaVuSans"},
        {"DejaVuSans-Oblique", FontTrait::Bold, true, "DejaVuSans-BoldOblique"},
        {"DejaVuSansCondensed", FontTrait::Bold, true, "DejaVuSansCondensed-Bold"},
        {"DejaVuSans-ExtraLight", FontTrait::Bold, true, "DejaVuSans-Bold"},
        {"DejaVuSerif-Bold", FontTrait::Italic, true, "DejaVuSerif-BoldItalic"},
        {"DejaVuSansMono-Oblique", FontTrait::Italic, false, "DejaVuSansMono"},
        {"DejaVuSans-Bold", FontTrait::Bold, true, "DejaVuSans-Bold"},
        {"DejaVuSansMono", FontTrait::Bold, true, "DejaVuSansMono"},
        {"DejaVuMathTeXGyre-Regular", FontTrait::Bold, true, "DejaVuMathTeXGyre-Regular"},
        {"DejaVuMathTeXGyre-Regular", FontTrait::Italic, true, "DejaVuMathTeXGyre-Regular"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.expected);
        EXPECT_EQ(family().variant(familyFace(c.from), c.trait, c.wanted).postscriptName, c.expected);
    }
}

TEST(FontCatalogue, SansSerifMatchesAnInstalledFontAtTwelvePoints)
{
    // Which font matches depends on the machine, so the test asks only that the catalogue can find
    // it by name. A pattern without a size gives 12 points; one with a size keeps its own.
    const FontMatch match = matchFontPattern("sans-serif");
    EXPECT_NE(installed().findByPostScriptName(match.postscriptName), nullptr) << match.postscriptName;
    EXPECT_DOUBLE_EQ(match.pointSize, 12.0);
    EXPECT_DOUBLE_EQ(matchFontPattern("sans-serif:size=9").pointSize, 9.0);
}

// The same font installed as OpenType, Type 1 and X11 Type 1 files is one font of the catalogue:
// the font manager knows fonts by PostScript name, and a second face of that name would be a
// font that no name reaches.
TEST(FontCatalogue, AFontInstalledInSeveralFilesIsListedOnceFromItsBestFile)
{
    auto file = [](const char* name, const char* path) {
        FontDescriptor f = face(name, "Z003", 80, 100);
        f.file = path;
        return f;
    };
    // The copy to be kept comes last and has its extension in upper case, so neither the order of
    // the input nor the case of the extension may decide against it.
    const FontCatalogue catalogue(std::vector<FontDescriptor>{
        file("Z003-MediumItalic", "/usr/share/fonts/X11/Type1/Z003-MediumItalic.pfb"),
        file("Z003-MediumItalic", "/usr/share/fonts/type1/urw-base35/Z003-MediumItalic.t1"),
        file("A-Regular", "/fonts/a.ttf"),
        file("Z003-MediumItalic", "/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.OTF"),
    });
    // Stops the test here if the count is wrong, since the lines below index both entries.
    ASSERT_EQ(catalogue.fonts().size(), 2u);
    EXPECT_EQ(catalogue.fonts()[0].postscriptName, "A-Regular");
    // A-Regular was given third but sorts first, which puts the merged font at index 1.
    EXPECT_EQ(catalogue.fonts()[1].file, "/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.OTF");
}
