/*
 * Converts colours to settings text and back. Writing goes through RGB, so the text has four
 * components whatever the colour's own model; reading looks only at the ending of the space's id
 * and gives up on the whole text at one bad word or a wrong count.
 */
#include "ui/widgets/ColourSettingText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Q7_NS {

QString colourSettingText(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    // QString::number is locale-free, as the settings' numbers must be.
    return QStringLiteral("NSCalibratedRGBColorSpace %1 %2 %3 %4")
        .arg(QString::number(rgb.redF()), QString::number(rgb.greenF()), QString::number(rgb.blueF()),
             QString::number(rgb.alphaF()));
}

QColor colourFromSettingText(const QString& text)
{
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    std::vector<double> components;
    for (qsizetype at = 1; at < words.size(); ++at) {
        bool ok = false;
        const double value = words[at].toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return {};
        // Finite numbers out of range are pulled in, not refused: 1.2 reads as 1 and -0.1 as 0.
        components.push_back(std::clamp(value, 0.0, 1.0));
    }
    // The one grey value serves all three channels: 0.5 and 1 give red, green and blue 0.5 with
    // alpha 1.
    if (words[0].endsWith("WhiteColorSpace") && components.size() == 2)
        return QColor::fromRgbF(float(components[0]), float(components[0]), float(components[0]), float(components[1]));
    if (words[0].endsWith("RGBColorSpace") && components.size() == 4)
        return QColor::fromRgbF(float(components[0]), float(components[1]), float(components[2]), float(components[3]));
    return {};
}

} // namespace Q7_NS
