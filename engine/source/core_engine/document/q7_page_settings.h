#pragma once

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/styles/q7_colour.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// The page margins every page of a document shares, in millimetres. Writes "Margins".
class MarginManager : public Persist_IF {
public:
    void persist(Archiver_IF& archiver) const override;
    /// The four margins, single precision; missing attributes leave their field.
    void readAttributes(const AttributeList& attributes);

    double left = 15.0;
    double right = 15.0;
    double top = 15.0;
    double bottom = 15.0;
    double factor = 1.0;
};

/// How far printed content may run past the page edge, and the cut marks. Writes "Bleed".
class BleedInfo : public Persist_IF {
public:
    void persist(Archiver_IF& archiver) const override;
    /// "use" and "exportCutMarks" are true unless "0"; missing attributes leave their field.
    void readAttributes(const AttributeList& attributes);

    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    bool use = false;
    bool exportCutMarks = true;
    double cutMarkLength = 6.0;
};

/// The look of the grid lines: one point wide, the grid's opacity and colour, solid.
struct GridStroke {
    double width = 25.4 / 72.0;
    double alpha = 0.1;
    ColourVal colour;
};

/// The document grid: its spacing, anchor, colour and opacity, the grid lines (the children
/// of a small layout node) and snapping of positions to it. Writes "Grid".
class Grid : public Persist_IF {
public:
    /// More lines than this in one direction are not drawn: a grid that fine is a solid fill
    /// and would only exhaust memory.
    static constexpr std::size_t kMaxLinesPerDirection = 20000;

    Grid();
    ~Grid() override;
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    PWPosition snapToGrid(const PWPosition& position) const;
    double snapX(double x) const;
    double snapY(double y) const;

    /// Replaces the line nodes with lines at origin + k x line frequency x interval inside the
    /// bounds, edges included.
    void rebuildGridLines();
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context, bool cull);

    void persist(Archiver_IF& archiver) const override;
    /// Intervals that are not finite or not positive, an alpha that is not finite, and a line
    /// frequency below 1 keep their current values, each with a logged line.
    void readAttributes(const AttributeList& attributes);
    /// The "Colour" child replaces the grid colour; any other element name is ignored.
    void readColour(const std::string& elementName, const AttributeList& attributes, int64_t colourspaceIndex);

    double horizontalInterval = 5.0;
    double verticalInterval = 5.0;
    uint64_t lineFrequency = 1;
    PWPosition origin;
    PWBounds bounds;
    ColourVal colour;
    double alpha = 0.1;
    int appearance = 0;
    bool shouldPrint = false;

    const LEGroupHost& getLineHost() const { return m_lineHost; }
    GridStroke getStroke() const;

private:
    LEGroupHost m_lineHost;
};

} // namespace Q7_NS
