#pragma once

#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/render/q7_render_styles.h"
#include "core_engine/styles/q7_colour.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

class LEBaseline_IF;

/// The scheme of links to a page of the same document; the fragment names the page.
inline constexpr const char* kInternalLinkScheme = "zoziveduvezivazar";

/// The page a URL links to inside the document: its fragment when the scheme is exactly the
/// internal one (letter case included) and there is a fragment; otherwise none (external).
std::optional<std::string> internalLinkDestination(const std::string& url);

/// Axis-aligned rectangles covering the path in horizontal bands at most 2 mm high;
/// vertically adjacent pieces of equal width and centre are merged.
std::vector<PWBounds> buildLinkOutlinePath(const PWPath_IF& path);

/// Emits one link per rectangle through the view, internal or external by the URL.
void portrayLinkRects(StyledView_IF& view, const std::string& url, const std::vector<PWBounds>& rectangles);

/// The location that draws root-frame coordinates where the node's own coordinates would be
/// drawn through `composed`; `global` is the node's own location mapped to the root.
PWLocation linkTransferLocation(const PWLocation& composed, const PWLocation& global);

/// The node's own location mapped to the root of its tree.
PWLocation globalLocationOf(const LE_IF& node);

/// The default hyperlink highlight colour and opacity.
ColourVal defaultHyperlinkColour();
inline constexpr double kDefaultHyperlinkAlpha = 0.4;

/// One rectangle over linked text: highlighted with the view's hyperlink option, emitted as
/// link rectangles when the context asks for link output.
class PW_LE_CSLinkSegment : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl> {
public:
    PW_LE_CSLinkSegment(std::string url, const PWBounds& bounds, HandleType<FillRenderStyle> style);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "PW_LE_CSLinkSegment[D: LEHostImpl]"; }
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    /// The rectangle as stored, in the segment's frame.
    PWBounds getBounds() const override { return m_bounds; }

    const std::string& url() const { return m_url; }

private:
    PW_LE_CSLinkSegment(const PW_LE_CSLinkSegment& other);

    std::string m_url;
    PWBounds m_bounds;
    HandleType<FillRenderStyle> m_style;
};

/// The runs of one text hyperlink on one line: one segment over all runs on a straight
/// line, one per run on a line along a path.
class PW_LE_CSLink : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl> {
public:
    /// {start, length} in millimetres along the baseline from its start.
    struct LinkRange {
        double start = 0.0;
        double length = 0.0;
    };

    /// The baseline is not owned; the segments are built here.
    PW_LE_CSLink(std::string url, std::vector<LinkRange> ranges, const LEBaseline_IF* baseline, const ColourVal& colour,
                 double alpha);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "PW_LE_CSLink[D: LEHostImpl]"; }

    const std::string& url() const { return m_url; }

private:
    PW_LE_CSLink(const PW_LE_CSLink& other);
    void buildSegments();

    std::string m_url;
    std::vector<LinkRange> m_ranges;
    const LEBaseline_IF* m_baseline;
    ColourVal m_colour;
    double m_alpha;
};

} // namespace Q7_NS
