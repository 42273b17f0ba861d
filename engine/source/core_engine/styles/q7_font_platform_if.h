#pragma once

#include "core_engine/foundation/q7_seam.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

class Font_IF;
class PlatformColourObject;

/// An installed font as the system lists it: PostScript name and display name.
struct PWFontNamePair {
    std::string name;
    std::string displayName;
};

/// The user's default interface font and its size in points.
struct UserFont {
    std::unique_ptr<Font_IF> font; ///< null when the system has none
    double pointSize = 12.0;
};

/// The font services the font manager needs from the platform (fontconfig + FreeType in
/// the integration layer, fakes in engine tests).
class FontPlatform_IF {
public:
    virtual ~FontPlatform_IF() = default;

    /// Every installed font, in the system's order, unfiltered.
    virtual std::vector<PWFontNamePair> availableFonts() = 0;
    /// A new font of that PostScript name at the reference size (12 pt). Throws or returns
    /// null when the system makes no font of that name.
    virtual std::unique_ptr<Font_IF> createFont(const std::string& fontName) = 0;
    /// A new object of the user's default font at its default size.
    virtual UserFont createUserFont() = 0;
    /// The PostScript name of the last fallback font: the system's match for "sans-serif".
    virtual std::string fallbackFontName() = 0;

protected:
    FontPlatform_IF() = default;
};

/// Read access to the user defaults (QSettings in the desktop layer). A key that is absent
/// or holds another type answers nullopt / null, and the caller uses its fallback.
class UserDefaults_IF {
public:
    virtual ~UserDefaults_IF() = default;

    virtual std::optional<std::string> stringForKey(const std::string& key) const = 0;
    virtual std::optional<double> doubleForKey(const std::string& key) const = 0;
    virtual std::optional<long long> integerForKey(const std::string& key) const = 0;
    /// An archived colour, unarchived into a colour object of the platform that
    /// ColourManagerImpl_IF::createColour accepts; null when absent or unreadable.
    virtual std::shared_ptr<const PlatformColourObject> platformColourForKey(const std::string& key) const = 0;

protected:
    UserDefaults_IF() = default;
};

/// Shows a warning with one button. Implementations in tests record and return at once.
class AlertPresenter_IF {
public:
    virtual ~AlertPresenter_IF() = default;

    virtual void showAlert(const std::string& title, const std::string& message,
                           const std::string& button) = 0;

protected:
    AlertPresenter_IF() = default;
};

class FontManagerImpl;

/// Builds the font manager's two menus (the desktop layer; absent in engine tests). Called
/// once for the full menu at init and whenever the recent-font set changes.
class FontMenuBuilder_IF {
public:
    virtual ~FontMenuBuilder_IF() = default;

    virtual void buildFontMenu(const FontManagerImpl& manager) = 0;
    virtual void buildRecentFontMenu(const FontManagerImpl& manager) = 0;

protected:
    FontMenuBuilder_IF() = default;
};

/// What the platform supplies to the font manager, installed before FontManagerImpl::init.
/// A missing defaults object reads as empty defaults; missing alerts are only logged.
struct FontManagerPlatform {
    std::shared_ptr<FontPlatform_IF> fonts;
    std::shared_ptr<UserDefaults_IF> defaults;
    std::shared_ptr<AlertPresenter_IF> alerts;
    std::shared_ptr<FontMenuBuilder_IF> menus;
};

using FontPlatformSeam = Seam<FontManagerPlatform>;

} // namespace Q7_NS
