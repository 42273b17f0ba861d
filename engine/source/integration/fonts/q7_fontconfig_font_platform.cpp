/*
 * Serves fonts by PostScript name from one catalogue, which is fixed at construction and shared
 * with every font made here. The names listed by availableFonts() are the keys createFont() looks
 * up. The user and fallback fonts are instead matched by fontconfig anew on each call, so they
 * follow its current configuration while the catalogue does not.
 */
#include "integration/fonts/q7_fontconfig_font_platform.h"

#include "integration/fonts/q7_platform_font.h"

#include <unistd.h>

namespace Q7_NS {

FontconfigFontPlatform::FontconfigFontPlatform(std::string userFontPattern)
    : FontconfigFontPlatform(FontCatalogue::scanInstalled(), std::move(userFontPattern))
{
}

FontconfigFontPlatform::FontconfigFontPlatform(std::shared_ptr<const FontCatalogue> catalogue,
                                               std::string userFontPattern)
    : m_catalogue(std::move(catalogue)), m_userFontPattern(std::move(userFontPattern))
{
}

FontconfigFontPlatform::~FontconfigFontPlatform() = default;

std::vector<PWFontNamePair> FontconfigFontPlatform::availableFonts()
{
    std::vector<PWFontNamePair> pairs;
    pairs.reserve(m_catalogue->fonts().size());
    for (const FontDescriptor& font : m_catalogue->fonts())
        pairs.push_back(PWFontNamePair{font.postscriptName, font.displayName});
    return pairs;
}

std::unique_ptr<Font_IF> FontconfigFontPlatform::createFont(const std::string& fontName)
{
    // The file is only checked, not opened: a font whose file went away since fontconfig
    // listed it is refused here, where the font manager can skip it.
    const FontDescriptor* font = m_catalogue->findByPostScriptName(fontName);
    if (!font || access(font->file.c_str(), R_OK) != 0)
        return nullptr;
    return std::make_unique<PlatformFont>(m_catalogue, *font);
}

UserFont FontconfigFontPlatform::createUserFont()
{
    const FontMatch match = matchFontPattern(m_userFontPattern);
    UserFont user;
    // The matched size is passed on even when the matched face is not in the catalogue and the
    // font stays null.
    user.pointSize = match.pointSize;
    if (const FontDescriptor* font = m_catalogue->findByPostScriptName(match.postscriptName))
        user.font = std::make_unique<PlatformFont>(m_catalogue, *font, match.pointSize);
    return user;
}

std::string FontconfigFontPlatform::fallbackFontName()
{
    // The name is not checked against the catalogue, so createFont() may still return null for it.
    return matchFontPattern(kFallbackPattern).postscriptName;
}

} // namespace Q7_NS
