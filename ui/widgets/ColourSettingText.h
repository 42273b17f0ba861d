#pragma once

#include <QColor>
#include <QString>

namespace Q7_NS {

// Colours as the settings file keeps them, shared by the preferences and the link editor.

/// A colour as the settings keep it: its colour space's id and components, alpha last.
QString colourSettingText(const QColor& colour);
/// The colour a settings text stands for (grey or RGB spaces); invalid when unreadable.
QColor colourFromSettingText(const QString& text);

} // namespace Q7_NS
