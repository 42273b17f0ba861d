#pragma once

#include "core_engine/geometry/q7_path.h"
#include "core_engine/shapes/q7_corner_settings.h"

#include <vector>

namespace Q7_NS {

/// The parameters of a star preset; its outline is built by StarShape.
struct PWStarParameters {
    unsigned points = 0;
    double innerRadius = 0.0;
    double outerRadius = 0.0;
};

/// One outline of the shape libraries, registered as a shape tool under its identifier.
struct PWPresetShape {
    int id = 0;
    /// The preset's name, as the shape libraries show it.
    const char* name = "";
    /// Builds the outline at its small fixed size; null for the stars.
    PWPathDef (*build)() = nullptr;
    /// Meaningful for the stars only.
    PWStarParameters star;
    /// The shape tool draws the outline with corner fillets switched on.
    bool hasCorners = false;
    /// The corner decoration when hasCorners is set.
    PWContourFilletSpecification corners;
};

/// Every preset, in identifier order (100 to 709, with gaps).
const std::vector<PWPresetShape>& presetShapes();
/// The preset with that identifier, or null.
const PWPresetShape* findPresetShape(int id);
/// The outline of a preset (a star's is its StarShape outline); throws Q7DomainError for an
/// unknown identifier.
PWPathDef buildPresetOutline(int id);

} // namespace Q7_NS
