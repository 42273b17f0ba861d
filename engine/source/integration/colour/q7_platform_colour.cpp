/*
 * Holds one colour as a shared colour space plus a vector of doubles with alpha in the last slot,
 * and exposes it through Colour_IF. The make() function builds a vector of the right length,
 * isUsable() checks a value, and the PlatformColour constructor throws for one that fails. The
 * accessors can therefore use the space and the vector size without testing them again.
 */
#include "integration/colour/q7_platform_colour.h"

#include "core_engine/foundation/q7_exception.h"

#include <cmath>

namespace Q7_NS {

PlatformColourValue PlatformColourValue::make(std::shared_ptr<const PlatformColourSpace> space,
                                              const std::vector<double>& colourComponents)
{
    PlatformColourValue value;
    const size_t count = space ? space->componentCount() : 0;
    // With a three-component space, {0.2} becomes {0.2, 0, 0, 1}; a null space leaves just the
    // alpha slot, which isUsable() rejects.
    value.components.assign(count + 1, 0.0);
    for (size_t i = 0; i < count && i < colourComponents.size(); ++i)
        value.components[i] = colourComponents[i];
    value.components[count] = 1.0;
    value.space = std::move(space);
    return value;
}

bool PlatformColourValue::isUsable() const
{
    if (!space || components.size() != space->componentCount() + 1)
        return false;
    for (double c : components) {
        if (!std::isfinite(c))
            return false;
    }
    return true;
}

PlatformColour::PlatformColour(PlatformColourValue value) : m_value(std::move(value))
{
    if (!m_value.isUsable())
        throw Q7DomainError("PlatformColour", "PlatformColour()", "no colour space or wrong components");
}

PlatformColour::~PlatformColour() = default;

std::unique_ptr<Colour_IF> PlatformColour::clone() const
{
    return std::make_unique<PlatformColour>(m_value);
}

std::string PlatformColour::getClassName() const
{
    return "PlatformColour";
}

std::string PlatformColour::getColourSpaceName() const
{
    return m_value.space->name();
}

std::string PlatformColour::getColourSpaceId() const
{
    return m_value.space->id();
}

double PlatformColour::getComponent(size_t index) const
{
    // Alpha counts as in range: for an RGB colour index 3 returns it and index 4 throws.
    if (index >= m_value.components.size())
        throw Q7RangeError("PlatformColour", "getComponent()",
                           rangeErrorText(static_cast<long long>(index), m_value.components.size()));
    return m_value.components[index];
}

double PlatformColour::getComponentValue(size_t index) const
{
    return getComponent(index);
}

size_t PlatformColour::getNumberOfColourComponents() const
{
    return m_value.components.size() - 1;
}

const PlatformColourObject* PlatformColour::getPlatformColour() const
{
    // The pointer refers to this colour's own member, so it is valid only while the colour lives.
    return &m_value;
}

} // namespace Q7_NS
