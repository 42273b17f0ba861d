#pragma once

#include "core_engine/styles/q7_colour_if.h"
#include "integration/colour/q7_platform_colour_space.h"

#include <memory>
#include <vector>

namespace Q7_NS {

/// The platform colour object behind Colour_IF::getPlatformColour and what
/// ColourManagerImpl_IF::createColour accepts: a colour space and its components with
/// alpha last (componentCount() + 1 values).
struct PlatformColourValue : PlatformColourObject {
    std::shared_ptr<const PlatformColourSpace> space;
    std::vector<double> components;

    /// A value in a space with alpha 1; missing components are 0, extra ones dropped.
    static PlatformColourValue make(std::shared_ptr<const PlatformColourSpace> space,
                                    const std::vector<double>& colourComponents);
    /// Whether a space is set, the count fits it and every component is finite.
    bool isUsable() const;
};

/// One immutable colour on a PlatformColourValue.
class PlatformColour : public Colour_IF {
public:
    /// Throws Q7DomainError when the value is not usable.
    explicit PlatformColour(PlatformColourValue value);
    ~PlatformColour() override;

    std::unique_ptr<Colour_IF> clone() const override;
    std::string getClassName() const override;
    std::string getColourSpaceName() const override;
    std::string getColourSpaceId() const override;
    double getComponent(size_t index) const override;
    double getComponentValue(size_t index) const override;
    size_t getNumberOfColourComponents() const override;
    /// A PlatformColourValue.
    const PlatformColourObject* getPlatformColour() const override;

    const PlatformColourValue& value() const { return m_value; }

private:
    PlatformColourValue m_value;
};

} // namespace Q7_NS
