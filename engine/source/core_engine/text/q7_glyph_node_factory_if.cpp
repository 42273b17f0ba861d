/*
 * Answers null or false for the optional nodes, which leaves the caller to its usual way of
 * drawing, and brackets a layout pass by the lifetime of one object.
 */
#include "core_engine/text/q7_glyph_node_factory_if.h"

#include "core_engine/layout/q7_le_if.h"

namespace Q7_NS {

std::unique_ptr<LE_IF> GlyphNodeFactory_IF::makeGlyphContentNode(const GlyphNodeRequest&, const CSItemPlacement&)
{
    return nullptr;
}

bool GlyphNodeFactory_IF::makePlainGlyph(const GlyphNodeRequest&, const CSItemPlacement&, PlainGlyph&)
{
    return false;
}

std::unique_ptr<LE_IF> GlyphNodeFactory_IF::makeLinkNode(const LinkRunsRequest&)
{
    return nullptr;
}

GlyphNodeLayoutPass::GlyphNodeLayoutPass() : m_factory(GlyphNodeFactorySeam::installed())
{
    // With no factory installed the pass brackets nothing, here and in the destructor.
    if (m_factory)
        m_factory->beginLayoutPass();
}

GlyphNodeLayoutPass::~GlyphNodeLayoutPass()
{
    if (m_factory)
        m_factory->endLayoutPass();
}

} // namespace Q7_NS
