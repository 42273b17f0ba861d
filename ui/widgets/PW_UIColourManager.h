#pragma once

#include <QColor>
#include <QPalette>

namespace Q7_NS {

/// The colours of the program's own interface by role. Most roles are named colours with a
/// light and a dark value, chosen by the appearance the application runs in; the others follow
/// the style's palette or are fixed. Nothing is cached: every call reads the current appearance.
class PW_UIColourManager {
public:
    enum class Appearance { Light, Dark };

    PW_UIColourManager() = delete;

    /// The program's style (Fusion, see InterfaceStyle) with the light or dark palette of that appearance, for the application;
    /// then every widget that keeps an interface colour takes the new one (AppearanceFollower).
    static void applyAppearance(Appearance appearance);
    /// The palettes applyAppearance installs.
    static QPalette lightPalette();
    static QPalette darkPalette();
    /// The appearance of the application's palette now.
    static Appearance currentAppearance();
    /// The light or dark value of a named colour for the current appearance; invalid for a name
    /// not in the table.
    static QColor namedColour(const char* name);

    static QColor primarySeparatorColour();
    static QColor secondarySeparatorColour();
    static QColor lockToolKeyActionBackgroundColour();
    static QColor barButtonSelectedTextColour();
    static QColor barButtonTextColour();
    static QColor infoBarActionMessageTextColour();
    static QColor infoBarMouseActionTextColour();
    static QColor infoBarMouseActionBackgroundColour();
    static QColor infoBarMouseActionBorderColour();
    static QColor infoBarKeyActionTextColour();
    static QColor infoBarKeyActionBackgroundColour();
    static QColor infoBarKeyActionHighlightBackgroundColour();
    static QColor infoBarKeyActionBorderColour();
    static QColor statusBarControlBackgroundColour();
    static QColor statusBarControlBorderColour();
    static QColor inspectorsPanelBackgroundColour();
    static QColor inspectorPaletteBackgroundColour();
    static QColor documentViewBackgroundColour();
    static QColor thumbnailsViewBackgroundColour();
    static QColor rulerViewBackgroundColour();
    static QColor bodyCanvasColour();
    static QColor masterCanvasColour();
    static QColor rulerBackgroundColour();
    static QColor rulerTickColour();
    static QColor rulerPrimaryLabelColour();
    static QColor rulerSecondaryLabelColour();
    static QColor labelTextWarningColour();
    static QColor labelTextColour();
    static QColor quaternaryLabelColour();
};

} // namespace Q7_NS
