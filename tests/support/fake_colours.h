#pragma once

#include "core_engine/styles/q7_colour_if.h"
#include "core_engine/styles/q7_colour_manager_impl_if.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS::test {

/// The fake platform's colour object: the stored values of a colour, alpha left out.
struct FakePlatformColour : PlatformColourObject {
    FakePlatformColour() = default;
    FakePlatformColour(std::string spaceName, std::string spaceId, std::vector<double> components)
        : spaceName(std::move(spaceName)), spaceId(std::move(spaceId)), components(std::move(components))
    {
    }

    std::string spaceName;
    std::string spaceId;
    std::vector<double> components; // without alpha
};

/// A colour that is just its stored values; its platform colour is its own copy of them.
class FakeColour : public Colour_IF {
public:
    explicit FakeColour(FakePlatformColour value) : m_value(std::move(value)) {}

    std::unique_ptr<Colour_IF> clone() const override { return std::make_unique<FakeColour>(m_value); }
    std::string getClassName() const override { return "FakeColour"; }
    std::string getColourSpaceName() const override { return m_value.spaceName; }
    std::string getColourSpaceId() const override { return m_value.spaceId; }
    double getComponent(size_t index) const override;
    double getComponentValue(size_t index) const override { return getComponent(index); }
    size_t getNumberOfColourComponents() const override { return m_value.components.size(); }
    const PlatformColourObject* getPlatformColour() const override { return &m_value; }

private:
    FakePlatformColour m_value;
};

/// Colour spaces of the fake platform. A profile is the text "PROFILE:<name>:<components>";
/// other bytes are refused with an exception. Colours are made only from FakePlatformColour.
class FakeColourManager : public ColourManagerImpl_IF {
public:
    static constexpr const char* kGenericRGB = "Generic RGB";
    static constexpr const char* kGenericGrey = "Generic Gray";
    static constexpr const char* kDeviceRGB = "Device RGB";
    static constexpr const char* kDeviceGrey = "Device Gray";
    static constexpr const char* kDeviceCMYK = "Device CMYK";

    bool init() override;
    std::unique_ptr<Colour_IF> createColour(const PlatformColourObject* platformColour) override;
    std::unique_ptr<Colour_IF> createColourUnregistered(const PlatformColourObject* platformColour) override;
    std::unique_ptr<Colour_IF> createRGBColour(double red, double green, double blue) override;
    std::string registerICCProfile(const uint8_t* bytes, size_t count) override;
    std::string registerStandardColourSpace(const std::string& colourSpaceId) override;
    std::unique_ptr<Colour_IF> createColourInSpace(const std::string& displayName,
                                                   const std::string& colourSpaceId,
                                                   const std::vector<double>& components) override;
    std::string getPlatformName() const override { return kPlatformColourContext; }
    void getICCProfile(const std::string& displayName, const uint8_t*& bytes, size_t& count) const override;
    std::unique_ptr<Colour_IF> convertToCalibratedRGB(const Colour_IF& colour) override;

    /// The factory the engine's start-up takes (ColourPlatformSeam).
    static std::unique_ptr<ColourManagerImpl_IF> create();
    /// Installs the fake as ColourManagerBody's platform and resets the body.
    static void install();

private:
    void registerSpace(const std::string& name, std::optional<std::string> profile);

    std::map<std::string, std::optional<std::string>> m_profiles; // name -> profile, or none
};

/// Test profile bytes for a colour space of that name and component count.
std::string fakeProfile(const std::string& name, int components);

} // namespace Q7_NS::test
