#include "integration/fonts/q7_font_catalogue.h"

#include "integration/q7_platform_handles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace Q7_NS {

bool FontDescriptor::isBold() const
{
    return weight >= FC_WEIGHT_DEMIBOLD;
}

bool FontDescriptor::isItalic() const
{
    return slant != FC_SLANT_ROMAN;
}

bool FontDescriptor::isFixedPitch() const
{
    return spacing >= FC_MONO;
}

namespace {

std::string stringValue(FcPattern* pattern, const char* object, int n = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch || !value)
        return std::string();
    return reinterpret_cast<const char*>(value);
}

// Fonts name themselves in several languages; the user sees the English name when there
// is one, as the rest of the program's texts are English.
std::string englishValue(FcPattern* pattern, const char* object, const char* langObject)
{
    for (int n = 0;; ++n) {
        FcChar8* lang = nullptr;
        if (FcPatternGetString(pattern, langObject, n, &lang) != FcResultMatch)
            break;
        if (lang && std::string(reinterpret_cast<const char*>(lang)) == "en")
            return stringValue(pattern, object, n);
    }
    return stringValue(pattern, object);
}

int intValue(FcPattern* pattern, const char* object, int fallback)
{
    int value = 0;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

double doubleValue(FcPattern* pattern, const char* object, double fallback)
{
    double value = 0;
    if (FcPatternGetDouble(pattern, object, 0, &value) == FcResultMatch)
        return value;
    return intValue(pattern, object, static_cast<int>(fallback));
}

bool isVariableMaster(FcPattern* pattern)
{
    FcBool variable = FcFalse;
    return FcPatternGetBool(pattern, FC_VARIABLE, 0, &variable) == FcResultMatch && variable;
}

bool describe(FcPattern* pattern, FontDescriptor& out)
{
    // A variable font is listed once whole (its weight a range) and once per named
    // instance; only the instances are fonts a user can pick.
    if (isVariableMaster(pattern))
        return false;
    out.postscriptName = stringValue(pattern, FC_POSTSCRIPT_NAME);
    out.file = stringValue(pattern, FC_FILE);
    if (out.postscriptName.empty() || out.file.empty())
        return false;
    out.familyName = englishValue(pattern, FC_FAMILY, FC_FAMILYLANG);
    out.displayName = englishValue(pattern, FC_FULLNAME, FC_FULLNAMELANG);
    if (out.displayName.empty()) {
        const std::string style = englishValue(pattern, FC_STYLE, FC_STYLELANG);
        out.displayName = style.empty() ? out.familyName : out.familyName + " " + style;
    }
    out.index = intValue(pattern, FC_INDEX, 0);
    out.weight = doubleValue(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    out.slant = intValue(pattern, FC_SLANT, FC_SLANT_ROMAN);
    out.width = intValue(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    out.spacing = intValue(pattern, FC_SPACING, FC_PROPORTIONAL);
    return true;
}

bool sameFace(const FontDescriptor& a, const FontDescriptor& b)
{
    return a.postscriptName == b.postscriptName && a.file == b.file && a.index == b.index;
}

} // namespace

std::shared_ptr<const FontCatalogue> FontCatalogue::scanInstalled()
{
    FcInit();
    FcPatternPtr query(FcPatternBuild(nullptr, FC_SCALABLE, FcTypeBool, FcTrue, nullptr));
    FcObjectSetPtr objects(FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FAMILY, FC_FAMILYLANG,
        FC_FULLNAME, FC_FULLNAMELANG, FC_STYLE, FC_STYLELANG, FC_FILE, FC_INDEX, FC_WEIGHT,
        FC_SLANT, FC_WIDTH, FC_SPACING, FC_VARIABLE, nullptr));
    std::vector<FontDescriptor> fonts;
    if (query && objects) {
        FcFontSetPtr set(FcFontList(nullptr, query.get(), objects.get()));
        for (int i = 0; set && i < set->nfont; ++i) {
            FontDescriptor font;
            if (describe(set->fonts[i], font))
                fonts.push_back(std::move(font));
        }
    }
    return std::make_shared<const FontCatalogue>(std::move(fonts));
}

namespace {

/// Lower is better. One font is often installed in several files (the same faces as OpenType,
/// Type 1 and X11 Type 1); OpenType and TrueType files carry the complete tables.
int formatRank(const std::string& file)
{
    const std::size_t dot = file.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "otf" || extension == "ttf" || extension == "otc" || extension == "ttc" ? 0 : 1;
}

} // namespace

FontCatalogue::FontCatalogue(std::vector<FontDescriptor> fonts) : m_fonts(std::move(fonts))
{
    // Fonts are known by their PostScript name, so a name listed from several files keeps one
    // face: the best format, then the first file by path, so that every run picks the same.
    std::stable_sort(m_fonts.begin(), m_fonts.end(), [](const FontDescriptor& a, const FontDescriptor& b) {
        if (a.postscriptName != b.postscriptName)
            return a.postscriptName < b.postscriptName;
        const int rankA = formatRank(a.file);
        const int rankB = formatRank(b.file);
        if (rankA != rankB)
            return rankA < rankB;
        return a.file < b.file;
    });
    m_fonts.erase(std::unique(m_fonts.begin(), m_fonts.end(),
                      [](const FontDescriptor& a, const FontDescriptor& b) {
                          return a.postscriptName == b.postscriptName;
                      }),
        m_fonts.end());
}

const FontDescriptor* FontCatalogue::findByPostScriptName(const std::string& name) const
{
    for (const FontDescriptor& font : m_fonts) {
        if (font.postscriptName == name)
            return &font;
    }
    return nullptr;
}

const FontDescriptor& FontCatalogue::variant(const FontDescriptor& font, FontTrait trait, bool wanted) const
{
    const bool has = trait == FontTrait::Bold ? font.isBold() : font.isItalic();
    if (has == wanted)
        return font;
    double targetWeight = font.weight;
    if (trait == FontTrait::Bold)
        targetWeight = wanted ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;

    const FontDescriptor* best = &font;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const FontDescriptor& candidate : m_fonts) {
        if (sameFace(candidate, font) || candidate.familyName != font.familyName || candidate.width != font.width)
            continue;
        const bool keeps = trait == FontTrait::Bold ? candidate.isItalic() == font.isItalic()
                                                    : candidate.isBold() == font.isBold();
        const bool gets = trait == FontTrait::Bold ? candidate.isBold() == wanted : candidate.isItalic() == wanted;
        if (!keeps || !gets)
            continue;
        const double distance = std::abs(candidate.weight - targetWeight);
        if (distance < bestDistance) {
            best = &candidate;
            bestDistance = distance;
        }
    }
    return *best;
}

FontMatch matchFontPattern(const std::string& pattern)
{
    FcInit();
    FontMatch match;
    FcPatternPtr query(FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str())));
    if (!query)
        return match;
    FcConfigSubstitute(nullptr, query.get(), FcMatchPattern);
    FcDefaultSubstitute(query.get());
    FcResult result = FcResultNoMatch;
    FcPatternPtr found(FcFontMatch(nullptr, query.get(), &result));
    if (!found)
        return match;
    match.postscriptName = stringValue(found.get(), FC_POSTSCRIPT_NAME);
    // A desktop setting may name a size in pixels only (Qt writes -1 points then) or no
    // sensible size at all; a font cannot be made at such a size.
    const double size = doubleValue(query.get(), FC_SIZE, match.pointSize);
    if (std::isfinite(size) && size > 0)
        match.pointSize = size;
    return match;
}

} // namespace Q7_NS
