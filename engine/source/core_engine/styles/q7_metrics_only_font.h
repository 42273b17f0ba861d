#pragma once

#include "core_engine/styles/q7_proportional_font.h"

namespace Q7_NS {

/// A font with plain proportional metrics and no outlines, for when no installed font can
/// be used: text still measures and lays out, it just draws nothing.
class MetricsOnlyFont : public ProportionalFont {
public:
    /// Fractions of the size.
    static constexpr double kAscent = 0.8;
    static constexpr double kDescent = 0.2;
    static constexpr double kAdvance = 0.5;

    MetricsOnlyFont();

    const FontNames& getNames() const override { return m_names; }
    double getWeight() const override;
    bool isBold() const override { return false; }
    bool isItalic() const override { return false; }
    bool isFixedPitch() const override { return true; }
    bool isSerif() const override { return false; }
    std::string getBoldVariantName(bool bold) const override;
    std::string getItalicVariantName(bool italic) const override;

private:
    FontNames m_names;
};

} // namespace Q7_NS
