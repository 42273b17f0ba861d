/*
 * Loads the platform's fonts, settles the default one, reads the user's text settings, steps font
 * sizes and remembers recently used fonts. init() fills the size table, runs loadAll() and then
 * has the font menu built from the finished state. The font platform, menus, alerts and stored
 * settings may each be absent, and the code then logs, skips the step or uses built-in values.
 * Fonts found by name belong to m_Fonts, so pointers to them last until the next loadAll().
 */
#include "core_engine/styles/q7_font_manager.h"

#include "core_engine/foundation/q7_content_stream_item.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_metrics_only_font.h"
#include "core_engine/styles/q7_style_values.h"

#include <loki/Singleton.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace Q7_NS {

namespace {

constexpr uint32_t kStandardSizes[] = {
    3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,   14,   15,   16,   18,   20,
    22,  24,  28,  32,  36,  40,  48,  56,  64,  72,  80,   96,   112,  128,  144,  160,
    192, 224, 256, 288, 320, 384, 448, 512, 640, 768, 1024, 1280, 1536, 2048, 4096, 8192,
};

// 12 points in millimetres, computed in single precision as the registry always has.
const double kInitialFontSize = static_cast<float>(12.0 * kMillimetresPerPoint);
// Serves both when the settings hold no size and when they hold an unusable one. The product is
// kept in double precision, so it differs from kInitialFontSize in the far decimals.
constexpr double kDefaultFontPoints = 12.0;
constexpr int32_t kDefaultLineSpacingMode = 2;
constexpr double kDefaultLineSpacingValue = 1.0;

const FontManagerPlatform& registeredPlatform()
{
    // Looked up on each use instead of being kept here, so a platform installed later is picked up
    // by the next call.
    return FontPlatformSeam::installed();
}

bool startsWithDot(const std::string& text)
{
    return !text.empty() && text.front() == '.';
}

void showAlert(const std::string& title, const std::string& message)
{
    // Alerts never block the engine: without a presenter the warning goes to the log.
    if (AlertPresenter_IF* alerts = registeredPlatform().alerts.get()) {
        alerts->showAlert(title, message, "OK");
        return;
    }
    q7Log("FontManagerImpl: %s: %s, line %d", title.c_str(), message.c_str(), __LINE__);
}

// 2^32, one more than the largest uint32_t.
constexpr double kLargestSteppedPoints = 4294967296.0;

/// Rounds half away from zero at single precision, as the size stepper compares sizes.
int64_t roundedPoints(double points)
{
    // Narrowing comes first and can decide the rounding: 11.49999999 becomes 11.5 as a float and
    // so rounds to 12.
    const float value = static_cast<float>(points);
    // Positive infinity gives the largest standard size, 8192; negative infinity and NaN give 0,
    // since NaN > 0 is false.
    if (!std::isfinite(value))
        return value > 0 ? int64_t(kStandardSizes[std::size(kStandardSizes) - 1]) : 0;
    const double sign = value < 0 ? -1.0 : 1.0;
    // Every size past the unsigned range steps alike; the cap keeps the integer cast defined.
    const double magnitude = std::min(std::fabs(double(value)), kLargestSteppedPoints);
    const double whole = std::floor(magnitude);
    // 11.5 has a floor of 11 and a rest of 0.5, giving 12; -2.5 gives -3.
    return static_cast<int64_t>(sign * (magnitude - whole >= 0.5 ? whole + 1 : whole));
}

/// The size a stepper answers for r: negative sizes step as the smallest standard size.
uint32_t unsignedPoints(int64_t r)
{
    // Clamped before the cast: the capped 4294967296 becomes 4294967295.
    return r < 0 ? 0u : static_cast<uint32_t>(std::min<int64_t>(r, std::numeric_limits<uint32_t>::max()));
}

using FontManagerHolder = Loki::SingletonHolder<FontManagerImpl>;

} // namespace

FontManagerImpl& FontManagerImpl::instance()
{
    return FontManagerHolder::Instance();
}

FontManagerImpl::FontManagerImpl()
    : m_DefaultFontSize(kInitialFontSize)
    , m_InvisiblesFontSize(kInitialFontSize)
    , m_LabelFontSize(kInitialFontSize)
    , m_DefaultTextColour(std::make_unique<ColourVal>(ColourManagerBody::instance().getStockColour(1)))
    , m_MetricsOnlyFont(std::make_unique<MetricsOnlyFont>())
{
    m_Fonts.reserve(100);
}

FontManagerImpl::~FontManagerImpl() = default;

void FontManagerImpl::init()
{
    initStandardSizes();
    loadAll();
    if (FontMenuBuilder_IF* menus = registeredPlatform().menus.get())
        menus->buildFontMenu(*this);
}

void FontManagerImpl::initStandardSizes()
{
    m_StandardSizes.assign(std::begin(kStandardSizes), std::end(kStandardSizes));
}

void FontManagerImpl::loadAll()
{
    ++m_Generation;
    // Points into m_Fonts, so it is dropped before the fonts are destroyed. settleDefaultFont()
    // also relies on its being null.
    m_DefaultFont = nullptr;
    m_Fonts.clear();
    m_RecentFontNames.clear();
    FontPlatform_IF* platform = registeredPlatform().fonts.get();
    if (!platform) {
        q7Log("FontManagerImpl::loadAll() no font platform registered, line %d", __LINE__);
        // Size, spacing and colour still get values here. The default font stays null, so
        // getDefaultFont() answers with the metrics-only font.
        readDefaults(registeredPlatform().defaults.get());
        return;
    }
    loadFonts(*platform);
    // Needs the loaded list, because a default can only be a font that getFontByName() finds.
    settleDefaultFont(*platform, registeredPlatform().defaults.get());
    readDefaults(registeredPlatform().defaults.get());
    makeLabelFonts(*platform);
}

void FontManagerImpl::loadFonts(FontPlatform_IF& platform)
{
    for (const PWFontNamePair& pair : platform.availableFonts()) {
        // A dot at the start of either name keeps the font out of the list, so a desktop font
        // named that way can send settleDefaultFont() on to the fallback.
        if (startsWithDot(pair.name) || startsWithDot(pair.displayName))
            continue;
        // The try block sits inside the loop so that one font that fails to load is logged and the
        // rest still load.
        try {
            std::unique_ptr<Font_IF> font = platform.createFont(pair.name);
            if (!font)
                throw std::runtime_error("no font of that name");
            const std::string& loadedName = font->getNames().fontName;
            // A mismatch is only logged. The font is kept under the name it reports itself, which
            // is the name later lookups compare.
            if (loadedName != pair.name) {
                const std::string problem = "Loaded font name does not match platform supplied name: \nName to load: "
                    + pair.name + "\nName of loaded:" + loadedName;
                q7Log("FontManagerImpl: Platform font problem: %s", problem.c_str());
            }
            // Compares the reported name, so two platform names that lead to the same font leave
            // one entry, the first.
            if (getFontByName(loadedName)) {
                q7Log("FontManagerImpl: Tried to load a duplicate font, ignoring:  %s", pair.name.c_str());
                continue;
            }
            // The vector owns the fonts through pointers, so its growth does not move the Font_IF
            // objects.
            m_Fonts.push_back(std::move(font));
        } catch (const std::exception&) {
            q7Log("FontManagerImpl::loadAll() Exception loading font: %s", pair.name.c_str());
        }
    }
}

void FontManagerImpl::settleDefaultFont(FontPlatform_IF& platform, const UserDefaults_IF* defaults)
{
    // Only the name is taken from this font, which is destroyed on return; the default must be the
    // copy held in m_Fonts.
    UserFont userFont = platform.createUserFont();
    const std::string userFontName = userFont.font ? userFont.font->getNames().fontName : std::string();
    // An unset preference is the registered default: the user font.
    std::string chosen = userFontName;
    if (defaults) {
        if (std::optional<std::string> preferred = defaults->stringForKey("DefaultFontName"))
            chosen = *preferred;
    }

    // Candidates are tried in order: preferred name, desktop font, platform fallback. When no
    // preference is set and the desktop font is not loaded, both alerts appear.
    if (!getFontByName(chosen)) {
        showAlert("Unable To Load Default Font",
                  "Preferred default font is not available: \n\n      " + chosen
                      + "\n\nUsing the desktop's default font:\n\n      " + userFontName);
        chosen = userFontName;
    }
    if (!getFontByName(chosen)) {
        const std::string fallback = platform.fallbackFontName();
        showAlert("Unable To Load the Desktop's Default Font",
                  "Default desktop font cannot be used: \n\n      " + userFontName
                      + "\n\nUsing fallback font:\n\n      " + fallback);
        chosen = fallback;
    }
    // setDefaultFont() reports whether any default exists. As loadAll() cleared it, true here
    // means that the chosen name was found.
    if (setDefaultFont(chosen))
        return;
    // Not even the fallback is loaded: any loaded font beats none, and with none at all the
    // metrics-only font keeps text measurable.
    if (!m_Fonts.empty() && setDefaultFont(m_Fonts.front()->getNames().fontName)) {
        q7Log("FontManagerImpl::loadAll() fallback font %s not loaded, using %s, line %d", chosen.c_str(),
              m_DefaultFont->getNames().fontName.c_str(), __LINE__);
        return;
    }
    q7Log("FontManagerImpl::loadAll() no usable font, using metrics-only font, line %d", __LINE__);
}

void FontManagerImpl::readDefaults(const UserDefaults_IF* defaults)
{
    // Starting from the built-in values means that a missing setting returns to its built-in value
    // on reload, instead of keeping the previous one.
    double points = kDefaultFontPoints;
    int32_t mode = kDefaultLineSpacingMode;
    double spacing = kDefaultLineSpacingValue;
    std::shared_ptr<const PlatformColourObject> textColour;
    if (defaults) {
        points = defaults->doubleForKey("DefaultFontSize").value_or(points);
        const long long storedMode = defaults->integerForKey("DefaultLineSpacingMode").value_or(mode);
        // Clamped while still 64 bits wide, as a plain cast would change the number: 3000000000
        // becomes 2147483647.
        mode = static_cast<int32_t>(std::clamp<long long>(storedMode, std::numeric_limits<int32_t>::min(),
                                                          std::numeric_limits<int32_t>::max()));
        spacing = defaults->doubleForKey("DefaultLineSpacingValue").value_or(spacing);
        textColour = defaults->platformColourForKey("DefaultTextColour");
    }
    // Goes through the setter for its check of unusable sizes; 10 points are stored as 3.5278 mm.
    setDefaultFontSize(points * kMillimetresPerPoint);
    m_DefaultLineSpacingMode = mode;
    m_DefaultLineSpacingValue = clampToInt16(spacing);
    *m_DefaultTextColour = ColourManagerBody::instance().colourFromPlatformColour(textColour.get());
}

void FontManagerImpl::makeLabelFonts(FontPlatform_IF& platform)
{
    UserFont label = platform.createUserFont();
    m_LabelFont = std::move(label.font);
    // A negative size becomes 0, and so does NaN, because max returns its first argument when the
    // comparison is false.
    m_LabelFontSize = std::max(0.0, label.pointSize * kMillimetresPerPoint);
    // A second font object is requested because the first was moved into m_LabelFont, its sole
    // owner.
    UserFont invisibles = platform.createUserFont();
    m_InvisiblesFont = std::move(invisibles.font);
    m_InvisiblesFontSize = std::max(0.0, invisibles.pointSize * kMillimetresPerPoint);
}

Font_IF* FontManagerImpl::getFontByName(const std::string& name) const
{
    for (const std::unique_ptr<Font_IF>& font : m_Fonts) {
        if (font->getNames().fontName == name)
            return font.get();
    }
    return nullptr;
}

Font_IF* FontManagerImpl::getFontByDisplayName(const std::string& name) const
{
    // Loading removes duplicate font names but not duplicate display names, so the first loaded
    // font with this one wins.
    for (const std::unique_ptr<Font_IF>& font : m_Fonts) {
        if (font->getNames().displayName == name)
            return font.get();
    }
    return nullptr;
}

bool FontManagerImpl::setDefaultFont(const std::string& name)
{
    if (Font_IF* font = getFontByName(name)) {
        m_DefaultFont = font;
        addRecentFont(font);
    }
    // An unknown name leaves the earlier default in place and still gives true, so the result does
    // not tell whether the name was found.
    return m_DefaultFont != nullptr;
}

Font_IF* FontManagerImpl::getBoldFont(const Font_IF& font, bool bold) const
{
    // When the family lacks the variant, the font's own name comes back and the lookup normally
    // yields the same font. Null means that the named font is not loaded.
    return getFontByName(font.getBoldVariantName(bold));
}

Font_IF* FontManagerImpl::getItalicFont(const Font_IF& font, bool italic) const
{
    return getFontByName(font.getItalicVariantName(italic));
}

bool FontManagerImpl::canSetBold(const Font_IF& font, bool bold) const
{
    // Compares names without checking that the variant is loaded, so getBoldFont() can still
    // return null after a true answer.
    return font.isBold() == bold || font.getBoldVariantName(bold) != font.getNames().fontName;
}

bool FontManagerImpl::canSetItalic(const Font_IF& font, bool italic) const
{
    return font.isItalic() == italic || font.getItalicVariantName(italic) != font.getNames().fontName;
}

uint32_t FontManagerImpl::getNextLargerSize(double points) const
{
    const int64_t r = roundedPoints(points);
    // At or past the largest standard size the rounded size itself is returned: 9000 stays 9000.
    if (m_StandardSizes.empty() || r >= int64_t(m_StandardSizes.back()))
        return unsignedPoints(r);
    // The table ascends, so the first larger entry is the nearest: 11.5 rounds to 12 and gives 13.
    for (uint32_t size : m_StandardSizes) {
        if (int64_t(size) > r)
            return size;
    }
    return unsignedPoints(r);
}

uint32_t FontManagerImpl::getNextSmallerSize(double points) const
{
    const int64_t r = roundedPoints(points);
    if (m_StandardSizes.empty() || r <= int64_t(m_StandardSizes.front()))
        return unsignedPoints(r);
    // Walked from the end, so the first smaller entry is the nearest: 17 gives 16, and 12.4 rounds
    // to 12 and gives 11.
    for (auto size = m_StandardSizes.rbegin(); size != m_StandardSizes.rend(); ++size) {
        if (int64_t(*size) < r)
            return *size;
    }
    return unsignedPoints(r);
}

bool FontManagerImpl::addRecentFontName(const std::string& name)
{
    // True only for a name not yet in the set, which lets addRecentFont() skip the menu rebuild
    // for repeats.
    return m_RecentFontNames.insert(name).second;
}

void FontManagerImpl::rebuildRecentFontMenu()
{
    if (FontMenuBuilder_IF* menus = registeredPlatform().menus.get())
        menus->buildRecentFontMenu(*this);
}

void FontManagerImpl::addRecentFont(const Font_IF* font)
{
    if (!font || font->getNames().fontName.empty())
        return;
    if (addRecentFontName(font->getNames().fontName))
        rebuildRecentFontMenu();
}

void FontManagerImpl::addRecentFontNames(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        addRecentFontName(name);
    // One rebuild after the whole batch, instead of one for each new name.
    rebuildRecentFontMenu();
}

void FontManagerImpl::addRecentFontsFromText(ContentItemPosition first, ContentItemPosition last)
{
    ContentStyleManagerImpl& styles = ContentStyleManagerImpl::instance();
    for (auto item = first; item != last; ++item) {
        const ContentStreamItem_IF& current = **item;
        const int32_t index = current.styleIndex();
        // The same index field names a paragraph style on a separator and a character style on
        // other items. Index 0 is not skipped for separators, so the default paragraph style's
        // font counts as used.
        if (current.isParagraphSeparator()) {
            addRecentFont(styles.getCSParaStyleHandle(static_cast<uint32_t>(index))->itemStyle.font.font);
            continue;
        }
        // Skipped before the lookup, which would log a warning and add the default style's font.
        if (index == 0)
            continue;
        // The handle lookup throws for an index that was not issued; a negative one such as -1
        // turns into 4294967295, which registration does not give out.
        addRecentFont(styles.getCSItemStyleHandle(static_cast<uint32_t>(index))->font.font);
    }
}

Font_IF* FontManagerImpl::getDefaultFont() const
{
    // Not null even before loading, as the constructor makes the metrics-only font; styles can
    // therefore be built at any time.
    return m_DefaultFont ? m_DefaultFont : m_MetricsOnlyFont.get();
}

void FontManagerImpl::setDefaultFontSize(double millimetres)
{
    // A size from the settings that is not a usable size falls back to 12 points.
    if (!std::isfinite(millimetres) || millimetres <= 0.0) {
        q7Log("FontManagerImpl::setDefaultFontSize() unusable size, using 12 points, line %d", __LINE__);
        millimetres = kDefaultFontPoints * kMillimetresPerPoint;
    }
    // Default styles built earlier keep their old size until
    // ContentStyleManagerImpl::resetDefaultStyles() or reset() runs.
    m_DefaultFontSize = millimetres;
}

const ColourVal& FontManagerImpl::getDefaultTextColour() const
{
    // The colour is replaced in place by its setter and by readDefaults(), so a held reference
    // stays valid and shows the new value.
    return *m_DefaultTextColour;
}

void FontManagerImpl::setDefaultTextColour(const ColourVal& colour)
{
    *m_DefaultTextColour = colour;
}

} // namespace Q7_NS
