#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_font_platform_if.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Loki {
template <class T> struct CreateUsingNew;
}

namespace Q7_NS {

class Font_IF;

/// The process-wide registry of fonts: loads the installed fonts through the installed
/// FontPlatform_IF (FontPlatformSeam), settles the default font, size, colour and line spacing from the user
/// defaults, steps sizes through the standard sizes and keeps the recent-font set.
/// After init the default font is never null (a metrics-only font stands in at worst).
class FontManagerImpl {
public:
    /// Created on first use (empty until init).
    static FontManagerImpl& instance();

    FontManagerImpl(const FontManagerImpl&) = delete;
    FontManagerImpl& operator=(const FontManagerImpl&) = delete;

    /// Standard sizes, all fonts and defaults, then the font menu. Called once at launch;
    /// calling it again starts from scratch and leaves styles holding the old fonts dangling,
    /// so ContentStyleManagerImpl::reset must follow (tests do this).
    void init();
    void initStandardSizes();
    void loadAll();

    /// Null when no loaded font has that font name (byte for byte).
    Font_IF* getFontByName(const std::string& name) const;
    Font_IF* getFontByDisplayName(const std::string& name) const;
    /// False, changing nothing, when no loaded font has that name.
    bool setDefaultFont(const std::string& name);
    Font_IF* getBoldFont(const Font_IF& font, bool bold) const;
    Font_IF* getItalicFont(const Font_IF& font, bool italic) const;
    bool canSetBold(const Font_IF& font, bool bold) const;
    bool canSetItalic(const Font_IF& font, bool italic) const;
    /// Points in, standard points out.
    uint32_t getNextLargerSize(double points) const;
    uint32_t getNextSmallerSize(double points) const;

    void addRecentFont(const Font_IF* font);
    void addRecentFontNames(const std::vector<std::string>& names);
    /// The fonts of the items [first, last) of a content stream: paragraph separators by
    /// their paragraph style, other items by their character style (index 0 skipped).
    void addRecentFontsFromText(ContentItemPosition first, ContentItemPosition last);
    const std::set<std::string>& getRecentFontNames() const { return m_RecentFontNames; }

    /// Counts the loads of the fonts: a font of one load may sit at the address of a font of an
    /// earlier one, so what was learnt of fonts by address holds only while this stays the same.
    uint64_t generation() const { return m_Generation; }

    /// The loaded fonts in load order.
    const std::vector<std::unique_ptr<Font_IF>>& getFonts() const { return m_Fonts; }
    const std::vector<uint32_t>& getStandardSizes() const { return m_StandardSizes; }

    /// Never null: before init or with no usable font it is a metrics-only font.
    Font_IF* getDefaultFont() const;
    /// Millimetres, never negative.
    double getDefaultFontSize() const { return m_DefaultFontSize; }
    void setDefaultFontSize(double millimetres);
    const ColourVal& getDefaultTextColour() const;
    void setDefaultTextColour(const ColourVal& colour);
    /// 0 scaled, 1 absolute, 2 auto.
    int32_t getDefaultLineSpacingMode() const { return m_DefaultLineSpacingMode; }
    void setDefaultLineSpacingMode(int32_t mode) { m_DefaultLineSpacingMode = mode; }
    int16_t getDefaultLineSpacingValue() const { return m_DefaultLineSpacingValue; }
    void setDefaultLineSpacingValue(int16_t value) { m_DefaultLineSpacingValue = value; }
    Font_IF* getLabelFont() const { return m_LabelFont.get(); }
    double getLabelFontSize() const { return m_LabelFontSize; }
    Font_IF* getInvisiblesFont() const { return m_InvisiblesFont.get(); }
    double getInvisiblesFontSize() const { return m_InvisiblesFontSize; }

private:
    FontManagerImpl();
    ~FontManagerImpl();
    template <class> friend struct Loki::CreateUsingNew;

    void loadFonts(FontPlatform_IF& platform);
    void settleDefaultFont(FontPlatform_IF& platform, const UserDefaults_IF* defaults);
    void readDefaults(const UserDefaults_IF* defaults);
    void makeLabelFonts(FontPlatform_IF& platform);
    bool addRecentFontName(const std::string& name);
    void rebuildRecentFontMenu();

    std::vector<std::unique_ptr<Font_IF>> m_Fonts;
    Font_IF* m_DefaultFont = nullptr;
    double m_DefaultFontSize;
    std::unique_ptr<Font_IF> m_InvisiblesFont;
    double m_InvisiblesFontSize;
    std::unique_ptr<Font_IF> m_LabelFont;
    double m_LabelFontSize;
    std::unique_ptr<ColourVal> m_DefaultTextColour;
    int32_t m_DefaultLineSpacingMode = 0;
    int16_t m_DefaultLineSpacingValue = 0;
    std::vector<uint32_t> m_StandardSizes;
    std::set<std::string> m_RecentFontNames;
    std::unique_ptr<Font_IF> m_MetricsOnlyFont;
    uint64_t m_Generation = 0;
};

} // namespace Q7_NS
