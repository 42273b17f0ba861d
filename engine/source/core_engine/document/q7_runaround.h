#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_path.h"

#include <memory>

namespace Q7_NS {

/// The area text keeps clear of around a graphic or group: on or off, following the bounding
/// box or the tight outline, reaching an outset beyond it. Keeps the exclusion outline in the
/// owner's own coordinates and in spread coordinates; writes "Runaround". Outlines and bounds
/// are valid after `update` and follow the owner through `setLocation`.
class Runaround : public Persist_IF {
public:
    enum Type : int { kUnset = 0, kBoundingBox = 1, kTightShape = 4 };

    /// The largest outset a file may ask for, in millimetres: far larger than any page, and
    /// small enough for the outline offset to stay in range.
    static constexpr double kMaxOutset = 1000.0;

    Runaround() = default;
    Runaround(const Runaround& other);
    Runaround& operator=(const Runaround& other);
    ~Runaround() override = default;

    /// The owner's outline in its own coordinates (not owned; null: none).
    void setSource(const PWPath_IF* source) { m_source = source; }
    const PWPath_IF* source() const { return m_source; }
    /// Without a source the runaround stays off. Switching an unset runaround on makes it
    /// tight with the working units' default outset; an open outline forces the bounding box.
    void setEnabled(bool enabled);
    /// A tight type needs a source with every contour closed; otherwise it becomes the
    /// bounding box. Without a source the type is stored as given.
    void setType(const int& type);
    void setOutset(const double& outset) { m_outset = outset; }
    /// Puts back settings taken from this runaround earlier, as they were: undo must not apply
    /// the rules of setEnabled and setType a second time.
    void restoreSettings(bool enabled, int type, double outset)
    {
        m_enabled = enabled;
        m_type = type;
        m_outset = outset;
    }
    /// Rebuilds both outlines when enabled; nothing otherwise.
    void update();
    /// Places the outline at the owner's new location.
    void setLocation(const PWLocation& location);

    bool isEnabled() const { return m_enabled; }
    int getType() const { return m_type; }
    double getOutset() const { return m_outset; }
    const PWPathDef& getLocalOutline() const { return shown().localOutline; }
    /// In spread coordinates.
    const PWPathDef& getOutline() const { return shown().outline; }
    const PWBounds& getBounds() const { return shown().bounds; }
    const PWLocation& getLocation() const { return m_location; }

    /// "Runaround" with "enabled", "type" and "outset".
    void persist(Archiver_IF& archiver) const override;
    /// Missing attributes leave their field; an outset that is not finite reads as 0 and one
    /// beyond kMaxOutset is clamped, each with a logged warning.
    void readAttributes(const AttributeList& attributes);
    /// The reader's end of the element: nothing to finish.
    void completeLoad() {}

    /// The default outset of the working units (0 mm, 1 and 2 in, 3 pt, 4 pc), in millimetres.
    static double defaultOutset(int workingUnits);

private:
    /// What the runaround keeps clear, made the first time it is switched on: most graphics
    /// never wrap text, and the two outlines would only take room in each.
    struct Shape {
        PWPathDef localOutline;
        PWPathDef outline;
        PWBounds bounds;
    };
    /// The shape, empty until made.
    const Shape& shown() const;
    /// The shape, made now if it was not.
    Shape& shape();

    void rebuildBoundingBox();
    void rebuildTightShape();
    /// The spread-coordinate outline and bounds from the local outline.
    void placeLocalOutline();
    void moveBoundingBox(const PWPosition& offset);

    bool m_enabled = false;
    int m_type = kUnset;
    double m_outset = 0.0;
    const PWPath_IF* m_source = nullptr;
    std::unique_ptr<Shape> m_shape;
    PWLocation m_location;
};

/// A copy of the path with every contour transformed by the location (rotation, then
/// translation), updated.
PWPathDef runaroundOutline(const PWPath_IF& source, const PWLocation& location);
/// The bounds of runaroundOutline(source, location).
PWBounds runaroundOutlineBounds(const PWPath_IF& source, const PWLocation& location);

} // namespace Q7_NS
