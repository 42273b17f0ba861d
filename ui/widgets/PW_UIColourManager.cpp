/*
 * Answers requests for interface colours from a table of light and dark pairs, from the
 * application palette's window text, or from constants. The application palette is the only record
 * of the appearance: applyAppearance installs one of two palettes, and each later table lookup
 * judges from the palette in force whether it is dark. A colour fetched before a switch therefore
 * stays as it was, and whoever keeps one must fetch it again; the call that ends applyAppearance
 * announces that moment.
 */
#include "ui/widgets/PW_UIColourManager.h"

#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/InterfaceStyle.h"
#include "ui/widgets/InterfaceUtilities.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleFactory>

#include <cstring>

namespace Q7_NS {

namespace {

// A grey with equal red, green and blue, from 0 for black to 1 for white. The casts match the
// float parameters of fromRgbF.
QColor white(double level, double alpha = 1.0)
{
    return QColor::fromRgbF(static_cast<float>(level), static_cast<float>(level), static_cast<float>(level),
                            static_cast<float>(alpha));
}

QColor srgb(int red, int green, int blue)
{
    return QColor(red, green, blue);
}

// The name is a plain pointer that is not owned, which suits the string literals of the table.
struct NamedColour {
    const char* name;
    QColor light;
    QColor dark;
};

// The light values are the fixed colours the roles have wherever no named colour exists; the
// dark values keep each role's contrast against the dark palette's window (0.21 white).
const NamedColour kNamedColours[] = {
    {"PWSeparatorPrimaryColour", white(0.5), white(0.42)},
    {"PWSeparatorSecondaryColour", white(0.5), white(0.32)},
    {"PWLockToolKeyActionBackgroundColour", white(1.0 / 3.0), white(0.7)},
    {"PWBarButtonSelectedTextColour", white(0.15), white(0.95)},
    {"PWBarButtonTextColour", white(0.15), white(0.88)},
    {"PWInfoBarActionMessageTextColour", white(0.15), white(0.88)},
    {"PWInfoBarMouseActionMessageTextColour", white(1.0), white(0.12)},
    {"PWInfoBarActionBackgroundColour", white(0.35), white(0.78)},
    {"PWInfoBarActionBorderColour", white(0.45), white(0.62)},
    {"PWInfoBarKeyActionMessageTextColour", white(1.0), white(0.12)},
    {"PWStatusBarControlBackgroundColour", white(1.0, 0.9), white(0.18, 0.9)},
    {"PWStatusBarControlBorderColour", white(0.5), white(0.45)},
    {"PWInspectorsPanelBackgroundColour", white(0.35), white(0.16)},
    {"PWInspectorPaletteBackgroundColour", white(0.94), white(0.21)},
    {"PWDocumentViewBackgroundColour", white(0.35), white(0.15)},
    {"PWRulerViewBackgroundColour", white(0.4), white(0.18)},
    {"PWDocumentBodyCanvasColour", white(0.55), white(0.27)},
    {"PWDocumentMasterCanvasColour", QColor::fromRgbF(0.4F, 0.5F, 0.6F), QColor::fromRgbF(0.22F, 0.28F, 0.35F)},
    {"PWRulerBackgroundColour", white(0.9), white(0.24)},
    {"PWRulerTickColour", white(0.25), white(0.78)},
    {"PWRulerPrimaryLabelColour", white(0.0), white(0.9)},
    {"PWRulerSecondaryLabelColour", srgb(170, 52, 1), srgb(255, 140, 90)},
};

/// The style's label colours: its window text, more transparent for each lower level.
QColor labelColour(double alpha)
{
    // Read from the application palette on each call, so label text turns pale under the dark
    // palette without a table entry. setAlphaF then replaces whatever alpha the palette colour
    // had.
    QColor colour = QGuiApplication::palette().color(QPalette::WindowText);
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

QPalette PW_UIColourManager::lightPalette()
{
    // The style is made only to be asked for its palette, which is a value and outlives it. The
    // factory returns null if it has no such style, and otherwise the caller owns the result,
    // hence the delete. The fallback derives a whole palette from one light grey.
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    const QPalette palette = fusion ? fusion->standardPalette() : QPalette(white(0.94));
    delete fusion;
    return palette;
}

QPalette PW_UIColourManager::darkPalette()
{
    // Roles not set below, such as LinkVisited, stay as the default QPalette has them.
    QPalette palette;
    const QColor window = white(0.21);
    const QColor text = white(0.9);
    const QColor disabledText = white(0.5);
    const QColor highlight(42, 130, 218);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, white(0.14));
    palette.setColor(QPalette::AlternateBase, white(0.18));
    palette.setColor(QPalette::ToolTipBase, white(0.25));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, white(0.24));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(255, 80, 80));
    // The bevel shades must keep falling in this order round the button's 0.24, or raised edges
    // would look sunken: 0.32 and 0.27 above it, then 0.17, 0.1 and 0.
    palette.setColor(QPalette::Light, white(0.32));
    palette.setColor(QPalette::Midlight, white(0.27));
    palette.setColor(QPalette::Mid, white(0.17));
    palette.setColor(QPalette::Dark, white(0.1));
    palette.setColor(QPalette::Shadow, white(0.0));
    // A factor of 130 multiplies the HSV value by 1.3. The highlight's 218 would pass 255, so
    // QColor stops at the maximum and lowers the saturation instead, which gives a paler blue.
    palette.setColor(QPalette::Link, highlight.lighter(130));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, white(1.0));
    // The calls above name no colour group and so set the disabled group too. These must come
    // after them, or the disabled colours would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, white(0.3));
    return palette;
}

void PW_UIColourManager::applyAppearance(Appearance appearance)
{
    // A new style object polishes every widget again, with the palette it finds then: the
    // style is set once, and a switch changes only the palette.
    if (dynamic_cast<const InterfaceStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new InterfaceStyle);
    QApplication::setPalette(appearance == Appearance::Dark ? darkPalette() : lightPalette());
    // The followers are told only once the palette is in place, because namedColour chooses by
    // that palette. Told earlier, they would fetch the colours of the old appearance again.
    AppearanceFollower::appearanceDidChange();
}

PW_UIColourManager::Appearance PW_UIColourManager::currentAppearance()
{
    // No choice is stored: a palette set elsewhere with QApplication::setPalette counts just as
    // one set by applyAppearance does.
    return isDarkAppearance(QGuiApplication::palette()) ? Appearance::Dark : Appearance::Light;
}

// Searches the table from the top, comparing text with case, so the name must not be null.
// "PWRulerTickColour" gives grey 0.25 in the light appearance and 0.78 in the dark one.
QColor PW_UIColourManager::namedColour(const char* name)
{
    const bool dark = currentAppearance() == Appearance::Dark;
    for (const NamedColour& entry : kNamedColours) {
        if (std::strcmp(entry.name, name) == 0)
            return dark ? entry.dark : entry.light;
    }
    // A misspelt name ends up here without any message, so a getter must spell its name exactly as
    // the table does.
    return QColor();
}

QColor PW_UIColourManager::primarySeparatorColour() { return namedColour("PWSeparatorPrimaryColour"); }
QColor PW_UIColourManager::secondarySeparatorColour() { return namedColour("PWSeparatorSecondaryColour"); }
QColor PW_UIColourManager::lockToolKeyActionBackgroundColour() { return namedColour("PWLockToolKeyActionBackgroundColour"); }
QColor PW_UIColourManager::barButtonSelectedTextColour() { return namedColour("PWBarButtonSelectedTextColour"); }
QColor PW_UIColourManager::barButtonTextColour() { return namedColour("PWBarButtonTextColour"); }
QColor PW_UIColourManager::infoBarActionMessageTextColour() { return namedColour("PWInfoBarActionMessageTextColour"); }
QColor PW_UIColourManager::infoBarMouseActionTextColour() { return namedColour("PWInfoBarMouseActionMessageTextColour"); }
// Mouse and key actions share one background entry and one border entry. The key getters below
// call the mouse ones, so a changed entry changes both.
QColor PW_UIColourManager::infoBarMouseActionBackgroundColour() { return namedColour("PWInfoBarActionBackgroundColour"); }
QColor PW_UIColourManager::infoBarMouseActionBorderColour() { return namedColour("PWInfoBarActionBorderColour"); }
QColor PW_UIColourManager::infoBarKeyActionTextColour() { return namedColour("PWInfoBarKeyActionMessageTextColour"); }
QColor PW_UIColourManager::infoBarKeyActionBackgroundColour() { return infoBarMouseActionBackgroundColour(); }
// The same pale blue in both appearances, as it does not come from the table.
QColor PW_UIColourManager::infoBarKeyActionHighlightBackgroundColour() { return srgb(168, 191, 218); }
QColor PW_UIColourManager::infoBarKeyActionBorderColour() { return infoBarMouseActionBorderColour(); }
QColor PW_UIColourManager::statusBarControlBackgroundColour() { return namedColour("PWStatusBarControlBackgroundColour"); }
QColor PW_UIColourManager::statusBarControlBorderColour() { return namedColour("PWStatusBarControlBorderColour"); }
QColor PW_UIColourManager::inspectorsPanelBackgroundColour() { return namedColour("PWInspectorsPanelBackgroundColour"); }
QColor PW_UIColourManager::inspectorPaletteBackgroundColour() { return namedColour("PWInspectorPaletteBackgroundColour"); }
QColor PW_UIColourManager::documentViewBackgroundColour() { return namedColour("PWDocumentViewBackgroundColour"); }
// Forwarded, so that thumbnails keep the same backdrop as the document view.
QColor PW_UIColourManager::thumbnailsViewBackgroundColour() { return documentViewBackgroundColour(); }
QColor PW_UIColourManager::rulerViewBackgroundColour() { return namedColour("PWRulerViewBackgroundColour"); }
QColor PW_UIColourManager::bodyCanvasColour() { return namedColour("PWDocumentBodyCanvasColour"); }
QColor PW_UIColourManager::masterCanvasColour() { return namedColour("PWDocumentMasterCanvasColour"); }
QColor PW_UIColourManager::rulerBackgroundColour() { return namedColour("PWRulerBackgroundColour"); }
QColor PW_UIColourManager::rulerTickColour() { return namedColour("PWRulerTickColour"); }
QColor PW_UIColourManager::rulerPrimaryLabelColour() { return namedColour("PWRulerPrimaryLabelColour"); }
QColor PW_UIColourManager::rulerSecondaryLabelColour() { return namedColour("PWRulerSecondaryLabelColour"); }
QColor PW_UIColourManager::labelTextWarningColour() { return QColor(Qt::red); }
QColor PW_UIColourManager::labelTextColour() { return labelColour(1.0); }
QColor PW_UIColourManager::quaternaryLabelColour() { return labelColour(0.1); }

} // namespace Q7_NS
