#pragma once

#include "core_engine/styles/q7_font_platform_if.h"
#include "integration/fonts/q7_font_catalogue.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// The font manager's source of fonts on fontconfig: the installed scalable fonts in
/// PostScript-name order, fonts made from them on request (their files opened only when
/// used), the user font and the last fallback.
class FontconfigFontPlatform : public FontPlatform_IF {
public:
    /// The fontconfig pattern of the last fallback font.
    static constexpr const char* kFallbackPattern = "sans-serif";

    /// Lists the installed fonts now. The user font is fontconfig's match for
    /// `userFontPattern`: the empty pattern gives fontconfig's default font; the desktop
    /// layer may pass its document font (such as "Cantarell:size=11").
    explicit FontconfigFontPlatform(std::string userFontPattern = std::string());
    /// Over a given catalogue (tests).
    FontconfigFontPlatform(std::shared_ptr<const FontCatalogue> catalogue, std::string userFontPattern);
    ~FontconfigFontPlatform() override;

    std::vector<PWFontNamePair> availableFonts() override;
    /// Null when no listed font has that PostScript name or its file cannot be read.
    std::unique_ptr<Font_IF> createFont(const std::string& fontName) override;
    /// A null font when fontconfig matches nothing listed.
    UserFont createUserFont() override;
    std::string fallbackFontName() override;

    const FontCatalogue& catalogue() const { return *m_catalogue; }

private:
    std::shared_ptr<const FontCatalogue> m_catalogue;
    std::string m_userFontPattern;
};

} // namespace Q7_NS
