#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// What fontconfig says about one installed scalable face, read without opening the face.
struct FontDescriptor {
    std::string postscriptName;
    std::string familyName;   ///< the English (else first) family fontconfig lists
    std::string displayName;  ///< the full name, else family and style
    std::string file;
    int index = 0;            ///< face index in the file, named instance in the high 16 bits
    double weight = 80;       ///< fontconfig weight (80 regular, 200 bold)
    int slant = 0;            ///< fontconfig slant (0 roman, 100 italic, 110 oblique)
    int width = 100;          ///< fontconfig width (100 normal)
    int spacing = 0;          ///< fontconfig spacing (100 mono)

    /// Semibold and heavier count as bold.
    bool isBold() const;
    /// Oblique counts as italic.
    bool isItalic() const;
    bool isFixedPitch() const;
};

/// Which trait a variant look-up changes.
enum class FontTrait { Bold, Italic };

/// The installed scalable fonts as fontconfig lists them, sorted by PostScript name so that
/// every run sees the same order, one face per name (a font installed twice is listed once,
/// preferring an OpenType or TrueType copy). Built once; immutable afterwards, so any thread
/// may read it.
class FontCatalogue {
public:
    /// Lists the fonts of the current fontconfig configuration.
    static std::shared_ptr<const FontCatalogue> scanInstalled();
    /// A catalogue of the given faces (tests, and fonts added by hand), sorted and kept to one
    /// face per name the same way.
    explicit FontCatalogue(std::vector<FontDescriptor> fonts);

    const std::vector<FontDescriptor>& fonts() const { return m_fonts; }
    /// The font of that PostScript name, or null.
    const FontDescriptor* findByPostScriptName(const std::string& name) const;

    /// The face of the same family, width and other trait that has the trait set as asked,
    /// nearest in weight to bold (or regular) and, for italics, to the font's own weight.
    /// The font itself when it already has the trait as asked or no face of the family has.
    const FontDescriptor& variant(const FontDescriptor& font, FontTrait trait, bool wanted) const;

private:
    std::vector<FontDescriptor> m_fonts;
};

/// The PostScript name of the face fontconfig picks for a pattern such as "sans-serif"
/// (empty when it picks none), and that pattern's size in points (12 unless it names a
/// positive, finite one).
struct FontMatch {
    std::string postscriptName;
    double pointSize = 12.0;
};
FontMatch matchFontPattern(const std::string& pattern);

} // namespace Q7_NS
