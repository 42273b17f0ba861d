#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/styles/q7_font_if.h"

#include <cstdint>
#include <string>

namespace Q7_NS {

/// A font with a size (mm) and typographic markup, and the metrics derived from them.
/// The derived fields are valid after updateDerivedMetrics and are never written.
/// `font` is never null once constructed (the font manager's default stands in).
class MarkupFont : public Persist_IF {
public:
    enum SubSuperScript : int32_t { None = 0, Subscript = 1, Superscript = 2 };

    /// A null font means the font manager's default font.
    MarkupFont(Font_IF* font, double size);
    MarkupFont(const MarkupFont&) = default;
    MarkupFont& operator=(const MarkupFont&) = default;
    ~MarkupFont() override = default;

    void updateDerivedMetrics();
    /// base_size x 1.2 x height_stretch.
    double getAutoLineHeight() const;
    PWPosition getGlyphAdvance(const Glyph& glyph) const;
    PWBounds getGlyphBounds(const Glyph& glyph) const;
    PWPosition getKerning(const Glyph& glyph, const Glyph& following) const;

    /// A null font keeps the current one. Forgets any unresolved name.
    void setFont(Font_IF* font);
    /// Resolves a stored font name through the font manager. A font that is not installed
    /// is replaced by the default font for layout, but its name is kept and written back.
    void setFontByName(const std::string& name);
    /// The name written as "FontName": the unresolved stored name, or the font's name.
    const std::string& getFontName() const;
    /// True when the stored font was not installed and a substitute stands in.
    bool isSubstituted() const { return !requestedFontName.empty(); }

    /// Reads the stored attributes; derived fields are left for the caller to update.
    void readAttributes(const AttributeList& attributes);
    /// "MarkupFont" with a "FontName" child.
    void persist(Archiver_IF& archiver) const override;

    Font_IF* font;
    /// Non-empty only while `font` substitutes for a font of this name.
    std::string requestedFontName;
    double base_size;
    double width_stretch = 1.0;
    double height_stretch = 1.0;
    int32_t sub_super_script = None;
    bool flip = false;
    bool mirror = false;
    bool skew = false;
    double skew_angle = 0.0;

    FontMetrics baseMetrics;
    FontMetrics stretchedMetrics;
    FontMetrics effectiveMetrics;
    PWExtents stretchedSize;
    PWExtents effectiveSize;
    double baselineShift = 0.0;
    double halfUnderlineThickness = 0.0;
    double effectiveAscent = 0.0;
    double effectiveDescent = 0.0;
};

/// Same font (pointer and any unresolved name) and markup; derived fields take no part.
bool operator==(const MarkupFont& a, const MarkupFont& b);
inline bool operator!=(const MarkupFont& a, const MarkupFont& b) { return !(a == b); }
/// Lexicographic over font pointer, unresolved name, then the markup fields in order.
bool operator<(const MarkupFont& a, const MarkupFont& b);

} // namespace Q7_NS
