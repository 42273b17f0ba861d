/*
 * Replaces real glyph, marker and link nodes with named box leaves, keeping the requests for tests
 * to inspect.
 */
#include "support/recording_glyph_node_factory.h"

#include "support/layout_fakes.h"

namespace pw_test {

std::unique_ptr<Q7_NS::LE_IF> RecordingGlyphNodeFactory::makeGlyphNode(const Q7_NS::GlyphNodeRequest& request)
{
    glyphRequests.push_back(request);
    // Glyph 97 is named "glyph 97", or "mark glyph 97" when the request is a mark.
    const std::string name = std::string(request.mark ? "mark glyph " : "glyph ") + std::to_string(request.glyph);
    return std::make_unique<TargetLeaf>(name, request.bounds);
}

std::unique_ptr<Q7_NS::LE_IF> RecordingGlyphNodeFactory::makePageNumberMarker(const Q7_NS::CSItemStyle&, bool,
                                                                              Q7_NS::PWPosition& advance)
{
    ++markerRequests;
    // Output parameter: the caller's value is overwritten with the marker's width.
    advance = Q7_NS::PWPosition(kMarkerWidth, 0.0);
    return std::make_unique<TargetLeaf>("#Pn", rect(0, 0, kMarkerWidth, 1));
}

std::unique_ptr<Q7_NS::LE_IF> RecordingGlyphNodeFactory::makeLinkNode(const Q7_NS::LinkRunsRequest& request)
{
    linkRequests.push_back(request);
    return std::make_unique<TargetLeaf>("link " + request.url, rect(0, 0, 1, 1));
}

// The installation is built from m_factory, so that member must stay declared first.
ScopedGlyphNodeFactory::ScopedGlyphNodeFactory()
    : m_factory(std::make_shared<RecordingGlyphNodeFactory>()), m_installation(m_factory)
{
}

} // namespace pw_test
