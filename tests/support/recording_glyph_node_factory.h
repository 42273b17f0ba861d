#pragma once

#include "core_engine/text/q7_glyph_node_factory_if.h"

#include <memory>
#include <string>
#include <vector>

namespace pw_test {

/// Stands in for the layout tree's glyph, shadow, locator and label nodes: records every
/// request and answers with a box leaf named after it ("glyph 97", "mark glyph 182", "#Pn").
class RecordingGlyphNodeFactory : public Q7_NS::GlyphNodeFactory_IF {
public:
    /// The room a "#Pn" marker takes.
    static constexpr double kMarkerWidth = 7.0;

    std::vector<Q7_NS::GlyphNodeRequest> glyphRequests;
    int markerRequests = 0;
    std::vector<Q7_NS::LinkRunsRequest> linkRequests;

    std::unique_ptr<Q7_NS::LE_IF> makeGlyphNode(const Q7_NS::GlyphNodeRequest& request) override;
    std::unique_ptr<Q7_NS::LE_IF> makePageNumberMarker(const Q7_NS::CSItemStyle& style, bool mark,
                                                       Q7_NS::PWPosition& advance) override;
    std::unique_ptr<Q7_NS::LE_IF> makeLinkNode(const Q7_NS::LinkRunsRequest& request) override;
};

/// Installs a recording factory for the life of the object, and puts back the one before.
class ScopedGlyphNodeFactory {
public:
    ScopedGlyphNodeFactory();

    RecordingGlyphNodeFactory& factory() { return *m_factory; }

private:
    std::shared_ptr<RecordingGlyphNodeFactory> m_factory;
    Q7_NS::GlyphNodeFactorySeam::Scoped m_installation;
};

} // namespace pw_test
