#include "ui/widgets/PWNumberFormatter.h"

#include <algorithm>
#include <cmath>

namespace Q7_NS {

PWNumberFormatter::PWNumberFormatter()
{
    m_Locale.setNumberOptions(QLocale::OmitGroupSeparator);
}

void PWNumberFormatter::setMinimumFractionDigits(int digits)
{
    m_MinimumFractionDigits = std::max(digits, 0);
}

void PWNumberFormatter::setMaximumFractionDigits(int digits)
{
    m_MaximumFractionDigits = std::max(digits, 0);
}

QString PWNumberFormatter::stringFromNumber(double value) const
{
    const int most = std::max(m_MaximumFractionDigits, m_MinimumFractionDigits);
    const double scale = std::pow(10.0, most);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0.0)
        rounded = 0.0; // drops the sign of minus zero
    QLocale locale = m_Locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = locale.toString(rounded, 'f', most);
    // Optional digits beyond the minimum are written only when they are not zero.
    const QString decimal = locale.decimalPoint();
    const qsizetype point = text.indexOf(decimal);
    if (point >= 0) {
        const qsizetype keep = point + decimal.size() + m_MinimumFractionDigits;
        while (text.size() > keep && text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(decimal))
            text.chop(decimal.size());
    }
    return text + (rounded < 0.0 ? m_NegativeSuffix : m_PositiveSuffix);
}

QString PWNumberFormatter::withoutSuffix(const QString& text, bool& hadSuffix) const
{
    hadSuffix = false;
    for (const QString& suffix : {m_PositiveSuffix, m_NegativeSuffix}) {
        const QString trimmed = suffix.trimmed();
        if (!trimmed.isEmpty() && text.endsWith(trimmed)) {
            hadSuffix = true;
            return text.chopped(trimmed.size()).trimmed();
        }
    }
    return text;
}

std::optional<double> PWNumberFormatter::readNumber(const QString& digits) const
{
    bool ok = false;
    double value = m_Locale.toDouble(digits, &ok);
    // A lenient field also takes the point as decimal sign under a comma locale.
    if (!ok && m_Lenient)
        value = QLocale::c().toDouble(digits, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> PWNumberFormatter::numberFromString(const QString& text) const
{
    const QString trimmed = text.trimmed();
    bool hadSuffix = false;
    const QString digits = withoutSuffix(trimmed, hadSuffix);
    if (digits.isEmpty() || (!hadSuffix && !m_Lenient && !m_PositiveSuffix.trimmed().isEmpty()))
        return std::nullopt;
    return readNumber(digits);
}

PWNumberFormatter::TextCheck PWNumberFormatter::check(const QString& text) const
{
    bool hadSuffix = false;
    const QString digits = withoutSuffix(text.trimmed(), hadSuffix);
    if (digits == QLatin1String("-"))
        return (m_Minimum && *m_Minimum >= 0.0) ? TextCheck::Invalid : TextCheck::Intermediate;
    if (digits.isEmpty() || digits == QLatin1String("+"))
        return TextCheck::Intermediate;
    const std::optional<double> value = readNumber(digits);
    if (!value) {
        // A number that ends in its decimal sign is on its way to a fraction.
        const QString decimal = m_Locale.decimalPoint();
        const bool trailingDecimal = digits.endsWith(decimal) || (m_Lenient && digits.endsWith(QLatin1Char('.')));
        if (trailingDecimal && readNumber(digits.chopped(1)))
            return TextCheck::Intermediate;
        return TextCheck::Invalid;
    }
    const double v = *value;
    // A bound in another unit rarely fits the fraction digits: written, it may lie a hair
    // outside itself. The text the field writes for its bound is that bound, or a value moved
    // into the bounds could never be finished.
    const auto writesAs = [this, v](double bound) { return stringFromNumber(v) == stringFromNumber(bound); };
    if (m_Maximum && v > *m_Maximum) {
        if (writesAs(*m_Maximum))
            return TextCheck::Acceptable;
        // More digits only move a number away from zero, so above a bound that is not
        // negative nothing typed later can bring it back.
        return (v >= 0.0 && *m_Maximum >= 0.0) ? TextCheck::Invalid : TextCheck::Intermediate;
    }
    if (m_Minimum && v < *m_Minimum) {
        if (writesAs(*m_Minimum))
            return TextCheck::Acceptable;
        return (v <= 0.0 && *m_Minimum <= 0.0) ? TextCheck::Invalid : TextCheck::Intermediate;
    }
    return TextCheck::Acceptable;
}

double PWNumberFormatter::clamped(double value) const
{
    if (m_Minimum && value < *m_Minimum)
        return *m_Minimum;
    if (m_Maximum && value > *m_Maximum)
        return *m_Maximum;
    return value;
}

} // namespace Q7_NS
