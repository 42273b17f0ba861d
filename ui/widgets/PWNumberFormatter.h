#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace Q7_NS {

/// The number format of one field: how a value is written (fraction digits, unit suffix, the
/// user's decimal sign) and which texts are read back, within optional bounds. Lenient reading
/// accepts a text without its suffix and either decimal sign.
class PWNumberFormatter {
public:
    /// What a text being typed can still become.
    enum class TextCheck { Acceptable, Intermediate, Invalid };

    PWNumberFormatter();

    /// The value with the suffix of its sign; minus zero is written as zero.
    QString stringFromNumber(double value) const;
    /// The number a text stands for, bounds not checked; nullopt for an empty or unreadable text.
    std::optional<double> numberFromString(const QString& text) const;
    /// Acceptable: a number within the bounds. Intermediate: empty, a sign alone (a minus only
    /// where negative numbers are allowed), or a number
    /// below the smallest magnitude the bounds allow, which more digits can still bring in.
    /// Invalid: anything else, so a field refuses the key that made it.
    TextCheck check(const QString& text) const;
    /// The value moved into the bounds.
    double clamped(double value) const;

    QString positiveSuffix() const { return m_PositiveSuffix; }
    void setPositiveSuffix(const QString& suffix) { m_PositiveSuffix = suffix; }
    QString negativeSuffix() const { return m_NegativeSuffix; }
    void setNegativeSuffix(const QString& suffix) { m_NegativeSuffix = suffix; }
    int minimumFractionDigits() const { return m_MinimumFractionDigits; }
    /// Negative counts as 0.
    void setMinimumFractionDigits(int digits);
    int maximumFractionDigits() const { return m_MaximumFractionDigits; }
    void setMaximumFractionDigits(int digits);
    /// Unset: no bound.
    std::optional<double> minimum() const { return m_Minimum; }
    void setMinimum(std::optional<double> minimum) { m_Minimum = minimum; }
    std::optional<double> maximum() const { return m_Maximum; }
    void setMaximum(std::optional<double> maximum) { m_Maximum = maximum; }
    bool isLenient() const { return m_Lenient; }
    void setLenient(bool lenient) { m_Lenient = lenient; }
    /// The user's locale unless set.
    QLocale locale() const { return m_Locale; }
    void setLocale(const QLocale& locale) { m_Locale = locale; }

private:
    std::optional<double> readNumber(const QString& digits) const;
    QString withoutSuffix(const QString& text, bool& hadSuffix) const;

    QString m_PositiveSuffix;
    QString m_NegativeSuffix;
    int m_MinimumFractionDigits = 0;
    int m_MaximumFractionDigits = 0;
    std::optional<double> m_Minimum;
    std::optional<double> m_Maximum;
    bool m_Lenient = false;
    QLocale m_Locale;
};

} // namespace Q7_NS
