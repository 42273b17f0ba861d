#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_collections.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/styles/q7_colour_if.h"
#include "core_engine/styles/q7_colour_manager_impl_if.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Loki {
template <class T> struct CreateUsingNew;
}

namespace Q7_NS {

/// A colour: a platform colour plus the run-time index of its colour space in
/// ColourManagerBody (0 is never assigned). A platform colour never changes, so copies share
/// it: a book's graphics each hold five colours, most of them alike.
class ColourVal {
public:
    ColourVal() = default;
    ColourVal(std::unique_ptr<Colour_IF> colour, int64_t colourspaceIndex);

    /// The platform colour; null only for a default-constructed value.
    const Colour_IF* get() const { return colour.get(); }
    /// 0 when there is no colour.
    size_t getComponentCount() const;
    /// Throws Q7RangeError when there is no colour.
    double getComponent(size_t index) const;

    std::shared_ptr<const Colour_IF> colour;
    int64_t colourspaceIndex = 0;
};

/// Components closer than this compare equal.
inline constexpr double kColourComponentTolerance = 1e-6;

/// Same index, same component count and components within 1e-6.
bool operator==(const ColourVal& a, const ColourVal& b);
inline bool operator!=(const ColourVal& a, const ColourVal& b) { return !(a == b); }
/// By index, then by the first component pair differing by 1e-6 or more.
bool operator<(const ColourVal& a, const ColourVal& b);

/// A colour space as documents store it: display name, platform context, id and ICC
/// profile bytes (not owned). Two definitions are equal when their names are.
class ColourspaceDef : public Persist_IF {
public:
    ColourspaceDef();
    ColourspaceDef(std::string context, std::string id, const uint8_t* profile, size_t profileSize);
    ColourspaceDef(const ColourspaceDef&) = default;
    ColourspaceDef& operator=(const ColourspaceDef&) = default;
    ~ColourspaceDef() override = default;

    /// "Colourspace" with "context" and "id", the profile as a "Bytes" child.
    void persist(Archiver_IF& archiver) const override;
    void readAttributes(const AttributeList& attributes);
    void setProfileData(const uint8_t* bytes, size_t count);

    std::string name;
    std::string context;
    std::string id;
    const uint8_t* profile;
    size_t profileSize;
};

inline bool operator==(const ColourspaceDef& a, const ColourspaceDef& b) { return a.name == b.name; }

/// The process-wide colour registry: owns the platform colour manager, the thirty stock
/// colours and the run-time colour-space table (indices from 1, never reused in a run).
class ColourManagerBody {
public:
    static constexpr int kStockColourCount = 30;

    /// Created on first use with the installed platform factory (ColourPlatformSeam); throws
    /// Q7ProgramError when none is installed.
    static ColourManagerBody& instance();
    /// Starts afresh with a new platform manager from the installed factory: empty colour-space table,
    /// stock colours made again. Indices handed out before are void (tests, restarts).
    void reset();

    ColourManagerBody(const ColourManagerBody&) = delete;
    ColourManagerBody& operator=(const ColourManagerBody&) = delete;

    /// Throws std::out_of_range for an id outside the table.
    const ColourVal& getStockColour(int id) const;
    ColourVal makeRGBColour(double red, double green, double blue);
    /// Black (stock colour 1) when the platform cannot use the object.
    ColourVal colourFromPlatformColour(const PlatformColourObject* platformColour);
    ColourVal convertColour(const ColourVal& colour);
    int64_t getColourspaceIndex(const Colour_IF& colour);
    int64_t registerColourspace(const ColourspaceDef& definition);
    /// Throws std::out_of_range for an unregistered index.
    ColourspaceDef getColourspaceDef(int64_t index) const;
    void serialiseColour(const ColourVal& colour, AttributeList& attributes) const;
    void serialiseColour(const ColourVal& colour, PlainAttributes& attributes) const;
    /// index: the run-time colour-space index, -1 for "rgb", 0 when unknown.
    ColourVal deserialiseColour(const AttributeList& attributes, int64_t index);

    ColourManagerImpl_IF& platform() { return *m_platform; }

private:
    ColourManagerBody();
    ~ColourManagerBody();
    template <class> friend struct Loki::CreateUsingNew;

    void registerStockColours();
    int64_t findOrAddColourspace(const ColourspaceDef& definition);

    std::unique_ptr<ColourManagerImpl_IF> m_platform;
    std::map<int32_t, ColourVal> m_stockColours;
    std::map<int64_t, ColourspaceDef> m_colourspaces;
    std::map<std::string, int64_t> m_colourspaceIndexByName;
    /// The colours deserialiseColour made, by colour-space index and the bits of the stored
    /// components; emptied when full, so that a long session keeps no more than this many.
    using LoadedColourKey = std::pair<int64_t, std::array<std::uint64_t, 8>>;
    static constexpr std::size_t kMaxLoadedColours = 256;
    std::map<LoadedColourKey, ColourVal> m_loadedColours;
    int64_t m_nextColourspaceIndex = 1;
};

} // namespace Q7_NS
