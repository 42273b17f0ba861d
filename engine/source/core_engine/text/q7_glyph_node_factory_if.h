#pragma once

#include "core_engine/foundation/q7_seam.h"
#include "core_engine/foundation/q7_value_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS {

class CSItemStyle;
class Font_IF;
struct CSItemPlacement;
class LE_IF;
class LEBaseline_IF;
struct PlainGlyph;

/// The stretches of one hyperlink's text on one line: (distance along the baseline from its
/// start, width) in millimetres.
struct LinkRunsRequest {
    std::string url;
    std::vector<std::pair<double, double>> runs;
    /// The line the runs lie on; not owned.
    const LEBaseline_IF* baseline = nullptr;
};

/// What the drawing node of one glyph is made from.
struct GlyphNodeRequest {
    int32_t glyph = 0;
    /// The pooled character style; never null.
    const CSItemStyle* style = nullptr;
    /// The font to draw with instead of the style's (the marks of invisible characters), or null.
    const Font_IF* substituteFont = nullptr;
    PWBounds bounds;
    PWPosition advance;
    /// Draws the glyph as a mark of an invisible character.
    bool mark = false;
};

/// Makes the drawing nodes under the laid-out text nodes: the glyph node in its pooled render
/// style, wrapped in its shadow and its sub- or superscript locator, and the "#Pn" marker of a
/// page-number field on a master page. The layout tree's glyph, shadow, locator, background
/// and label nodes implement it and the engine's start-up installs it; until one is
/// installed, layout items create no nodes.
class GlyphNodeFactory_IF {
public:
    virtual ~GlyphNodeFactory_IF() = default;

    virtual std::unique_ptr<LE_IF> makeGlyphNode(const GlyphNodeRequest& request) = 0;
    /// The content node of a character drawn as one glyph that draws the glyph itself: one
    /// node where a content node around makeGlyphNode's node takes two; a mark's is hidden
    /// as that content node would be. Null (the default) when the glyph needs more than a
    /// plain glyph node; the caller then wraps that node.
    virtual std::unique_ptr<LE_IF> makeGlyphContentNode(const GlyphNodeRequest& request,
                                                        const CSItemPlacement& placement);
    /// The values of the node makeGlyphContentNode would make, when it is a plain glyph that a
    /// straight line can keep without the node (its distance along the line left to the
    /// line); false (the default) when it would make another node or none.
    virtual bool makePlainGlyph(const GlyphNodeRequest& request, const CSItemPlacement& placement,
                                PlainGlyph& glyph);
    /// The marker node; `advance` receives the room it takes on the line.
    virtual std::unique_ptr<LE_IF> makePageNumberMarker(const CSItemStyle& style, bool mark, PWPosition& advance) = 0;
    /// The highlight node of a hyperlink's runs on a line; null from a factory that shows no
    /// links.
    virtual std::unique_ptr<LE_IF> makeLinkNode(const LinkRunsRequest& request);

    /// Bracket one layout pass (they nest). Between them the character styles and colours stay
    /// as they are, so a factory may keep what it derived from a style for the next glyph.
    virtual void beginLayoutPass() {}
    virtual void endLayoutPass() {}
};

using GlyphNodeFactorySeam = Seam<std::shared_ptr<GlyphNodeFactory_IF>>;

/// Brackets one layout pass with the installed factory's beginLayoutPass and endLayoutPass.
class GlyphNodeLayoutPass {
public:
    GlyphNodeLayoutPass();
    ~GlyphNodeLayoutPass();
    GlyphNodeLayoutPass(const GlyphNodeLayoutPass&) = delete;
    GlyphNodeLayoutPass& operator=(const GlyphNodeLayoutPass&) = delete;

private:
    /// The factory that began the pass: ends it even if another was installed meanwhile.
    std::shared_ptr<GlyphNodeFactory_IF> m_factory;
};

} // namespace Q7_NS
