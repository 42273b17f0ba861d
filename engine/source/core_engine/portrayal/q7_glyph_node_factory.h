#pragma once

#include "core_engine/render/q7_render_styles.h"
#include "core_engine/text/q7_glyph_node_factory_if.h"

#include <memory>
#include <vector>

namespace Q7_NS {

class CSItemStyle;
class GlyphRunStyle;

/// The pooled glyph render style that draws a character style: its font at its effective
/// size, filled (or stroked for outlined text) in its colour; a mark of an invisible character
/// is filled and stroked in the light mark colour with a hairline. Equal styles share one object.
HandleType<GlyphRenderStyle> glyphRenderStyleFor(const CSItemStyle& style, bool mark);

/// Builds text layout's drawing nodes from the layout tree's own nodes: a glyph leaf, wrapped
/// in its drop shadow and its sub- or superscript locator, and the boxed "#Pn" label that
/// stands for a page number not known yet, and the highlight of a hyperlink's text on a line.
class PortrayalGlyphNodeFactory : public GlyphNodeFactory_IF {
public:
    std::unique_ptr<LE_IF> makeGlyphNode(const GlyphNodeRequest& request) override;
    /// An LEGlyphCSItem for a glyph that is neither shadowed nor shifted as a sub- or
    /// superscript, whose expansion fits 16 bits and whose ink its style can share; a mark's
    /// node is hidden (drawn only when the view shows invisibles), as the content node around
    /// a mark is.
    std::unique_ptr<LE_IF> makeGlyphContentNode(const GlyphNodeRequest& request,
                                                const CSItemPlacement& placement) override;
    /// The values of the LEGlyphCSItem makeGlyphContentNode makes, when it makes one.
    bool makePlainGlyph(const GlyphNodeRequest& request, const CSItemPlacement& placement,
                        PlainGlyph& glyph) override;
    std::unique_ptr<LE_IF> makePageNumberMarker(const CSItemStyle& style, bool mark, PWPosition& advance) override;
    /// The link highlight in the default hyperlink colour and opacity.
    std::unique_ptr<LE_IF> makeLinkNode(const LinkRunsRequest& request) override;
    /// Within a pass each character style's render style is looked up in the pools once.
    void beginLayoutPass() override;
    void endLayoutPass() override;

private:
    HandleType<GlyphRenderStyle> renderStyleOf(const GlyphNodeRequest& request);
    const GlyphRunStyle& runStyleOf(const GlyphNodeRequest& request, const CSItemPlacement& placement);

    struct KnownStyle {
        const CSItemStyle* style;
        const Font_IF* substituteFont;
        bool mark;
        HandleType<GlyphRenderStyle> render;
        /// The shared record of the style's plain glyphs, once one was asked for.
        const GlyphRunStyle* run = nullptr;
    };
    /// The render styles met in the current pass; empty outside a pass.
    std::vector<KnownStyle> m_known;
    /// The entries of m_known that answered runStyleOf last for a glyph and for a mark (a
    /// text's blanks, drawn as marks, alternate with its words); null when m_known changed since.
    KnownStyle* m_lastRun[2] = {nullptr, nullptr};
    /// The run makePlainGlyph found last for a glyph and for a mark, with the values that
    /// chose it, read without going through m_known; pooled runs outlive a pass, the styles
    /// named here only the pass, so it is forgotten when the pass ends.
    struct LastPlainRun {
        const CSItemStyle* style = nullptr;
        const Font_IF* substituteFont = nullptr;
        double ascent = 0.0;
        double descent = 0.0;
        double baselineShift = 0.0;
        const GlyphRunStyle* run = nullptr;
        /// The expansion a glyph of the run last fitted with (nearly always the same one).
        int64_t fittedIndex = -1;
        int64_t fittedLength = -1;
    };
    LastPlainRun m_lastPlain[2];
    int m_passDepth = 0;
};

} // namespace Q7_NS
