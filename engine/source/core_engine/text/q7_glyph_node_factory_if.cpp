#include "core_engine/text/q7_glyph_node_factory_if.h"

#include "core_engine/layout/q7_le_if.h"

namespace Q7_NS {
namespace {

std::shared_ptr<GlyphNodeFactory_IF>& installedFactory()
{
    static std::shared_ptr<GlyphNodeFactory_IF> factory;
    return factory;
}

} // namespace

std::unique_ptr<LE_IF> GlyphNodeFactory_IF::makeGlyphContentNode(const GlyphNodeRequest&, const CSItemPlacement&)
{
    return nullptr;
}

std::unique_ptr<LE_IF> GlyphNodeFactory_IF::makeLinkNode(const LinkRunsRequest&)
{
    return nullptr;
}

void GlyphNodeFactory_IF::install(std::shared_ptr<GlyphNodeFactory_IF> factory)
{
    installedFactory() = std::move(factory);
}

GlyphNodeFactory_IF* GlyphNodeFactory_IF::installed()
{
    return installedFactory().get();
}

GlyphNodeLayoutPass::GlyphNodeLayoutPass() : m_factory(installedFactory())
{
    if (m_factory)
        m_factory->beginLayoutPass();
}

GlyphNodeLayoutPass::~GlyphNodeLayoutPass()
{
    if (m_factory)
        m_factory->endLayoutPass();
}

} // namespace Q7_NS
