#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace Q7_NS {

/// A colour object of the platform layer, which the engine carries without looking inside.
/// The platform layer derives its colour objects from it and alone reads them back (with a
/// checked cast), so that nothing else can cross the seam where a colour is expected.
class PlatformColourObject {
public:
    virtual ~PlatformColourObject() = default;

protected:
    PlatformColourObject() = default;
    PlatformColourObject(const PlatformColourObject&) = default;
    PlatformColourObject& operator=(const PlatformColourObject&) = default;
};

/// One platform colour, immutable. Every colour the engine makes has alpha 1; alpha is
/// not counted by getNumberOfColourComponents but is stored after the colour components.
/// A colour must stay usable after the ColourManagerImpl_IF that made it is destroyed.
class Colour_IF {
public:
    virtual ~Colour_IF() = default;

    virtual std::unique_ptr<Colour_IF> clone() const = 0;
    virtual std::string getClassName() const = 0;
    /// The colour space's display name: the key of the manager's profile table.
    virtual std::string getColourSpaceName() const = 0;
    /// The stored colour-space id, e.g. "NSCalibratedRGBColorSpace".
    virtual std::string getColourSpaceId() const = 0;
    /// Component `index` (0 to 1 nominally); index getNumberOfColourComponents() is alpha.
    /// Throws Q7RangeError beyond alpha.
    virtual double getComponent(size_t index) const = 0;
    virtual double getComponentValue(size_t index) const = 0;
    /// Components without alpha: 1 grey, 3 RGB, 4 CMYK.
    virtual size_t getNumberOfColourComponents() const = 0;
    /// The platform colour object, not owned by the caller.
    virtual const PlatformColourObject* getPlatformColour() const = 0;

protected:
    Colour_IF() = default;
    Colour_IF(const Colour_IF&) = default;
    Colour_IF& operator=(const Colour_IF&) = default;
};

} // namespace Q7_NS
