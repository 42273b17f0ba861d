#pragma once

#include "core_engine/foundation/q7_collections.h"
#include "core_engine/render/q7_render_attributes.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_font_if.h"

#include <cstdint>
#include <map>

namespace Loki {
template <class T> struct CreateUsingNew;
}

namespace Q7_NS {

/// How outlines are stroked. Pooled styles are immutable: a different look is a different
/// pooled object, so a view tells a change of style by comparing pointers.
class StrokeRenderStyle {
public:
    StrokeRenderStyle(const StrokeAttributes& attributes, const ColourVal& colour, bool antialias, uint16_t drawMode);

    StrokeAttributes strokeAttributes;
    ColourVal colour;
    bool antialias = true;
    uint16_t drawMode = 0;
};

/// How areas are filled: the primary colour is the flat colour and a gradient's start, the
/// secondary colour a gradient's end.
class FillRenderStyle {
public:
    FillRenderStyle(const FillAttributes& attributes, const ColourVal& primaryColour, bool antialias,
                    const ColourVal& secondaryColour, uint16_t drawMode);

    FillAttributes fillAttributes;
    ColourVal primaryColour;
    bool antialias = true;
    ColourVal secondaryColour;
    uint16_t drawMode = 0;
};

/// How text is drawn: a font (not owned), the text attributes and the pooled stroke and fill
/// styles of the stroking and filling text modes.
class GlyphRenderStyle {
public:
    GlyphRenderStyle(const Font_IF* font, const GlyphRenderAttributes& attributes, const StrokeRenderStyle* stroke,
                     const FillRenderStyle* fill)
        : font(font), textAttributes(attributes), stroke(stroke), fill(fill)
    {
    }

    const Font_IF* font = nullptr;
    GlyphRenderAttributes textAttributes;
    const StrokeRenderStyle* stroke = nullptr;
    const FillRenderStyle* fill = nullptr;
};

/// A handle to a pooled style; it never owns it. Null until given a style.
template <class T>
class HandleType {
public:
    HandleType() = default;
    explicit HandleType(const T* style) : m_style(style) {}

    const T* get() const { return m_style; }
    const T& operator*() const { return *m_style; }
    const T* operator->() const { return m_style; }
    explicit operator bool() const { return m_style != nullptr; }
    friend bool operator==(const HandleType& a, const HandleType& b) { return a.m_style == b.m_style; }

private:
    const T* m_style = nullptr;
};

/// Exact comparison of every field (dash lists entry by entry).
bool operator==(const StrokeAttributes& a, const StrokeAttributes& b);
bool operator<(const StrokeAttributes& a, const StrokeAttributes& b);
bool operator<(const FillAttributes& a, const FillAttributes& b);
bool operator==(const GlyphRenderAttributes& a, const GlyphRenderAttributes& b);
bool operator<(const GlyphRenderAttributes& a, const GlyphRenderAttributes& b);

/// The pools' orders. Colours are compared by their components quantised to the 16 bits
/// per channel that the drawing layer keeps, so the order is a strict weak ordering (a
/// tolerance is not) and colours that look the same share one pooled style.
bool operator<(const StrokeRenderStyle& a, const StrokeRenderStyle& b);
bool operator<(const FillRenderStyle& a, const FillRenderStyle& b);
bool operator<(const GlyphRenderStyle& a, const GlyphRenderStyle& b);

/// Negative, zero or positive as the colour orders before, with or after the other in the
/// pools: colour-space index, component count, then the quantised components.
int comparePooledColours(const ColourVal& a, const ColourVal& b);

/// The small-integer names of the pooled styles of one kind, handed out from 1 in order of
/// first request and never reused.
template <class T>
class RenderStyleIndex {
public:
    /// The style's index, taking the next one the first time the style is asked for.
    uint32_t indexOf(const T* style)
    {
        const auto found = m_indices.find(style);
        if (found != m_indices.end())
            return found->second;
        const uint32_t index = m_nextIndex++;
        m_objects.insert(index, style);
        m_indices.emplace(style, index);
        return index;
    }
    /// Throws std::out_of_range ("ObjectIndexer::getObject(): Object not found with requested
    /// index") for an index never handed out.
    const T* getObject(uint32_t index) const { return m_objects.getObject(index); }
    uint32_t nextIndex() const { return m_nextIndex; }

private:
    ObjectIndexer<const T> m_objects;
    std::map<const T*, uint32_t> m_indices; // the reverse map, so indexOf need not scan
    uint32_t m_nextIndex = 1;
};

/// The process-wide interning pools of the three style kinds and their indices. Created on
/// first use, destroyed once at exit; pooled styles live until then. Main thread only.
class RenderStylePools {
public:
    /// Throws std::logic_error ("Dead Reference Detected") once destroyed at exit.
    static RenderStylePools* instance();

    RenderStylePools(const RenderStylePools&) = delete;
    RenderStylePools& operator=(const RenderStylePools&) = delete;

    HandleType<StrokeRenderStyle> pooled(const StrokeRenderStyle& style)
    {
        return HandleType<StrokeRenderStyle>(strokePool.findOrInsert(style));
    }
    HandleType<FillRenderStyle> pooled(const FillRenderStyle& style)
    {
        return HandleType<FillRenderStyle>(fillPool.findOrInsert(style));
    }
    HandleType<GlyphRenderStyle> pooled(const GlyphRenderStyle& style)
    {
        return HandleType<GlyphRenderStyle>(glyphPool.findOrInsert(style));
    }

    // Destroyed in reverse: the indices first, then the glyph, fill and stroke pools.
    ObjectPool<StrokeRenderStyle> strokePool;
    ObjectPool<FillRenderStyle> fillPool;
    ObjectPool<GlyphRenderStyle> glyphPool;
    RenderStyleIndex<StrokeRenderStyle> strokeIndex;
    RenderStyleIndex<FillRenderStyle> fillIndex;
    RenderStyleIndex<GlyphRenderStyle> glyphIndex;

private:
    RenderStylePools() = default;
    ~RenderStylePools() = default;
    template <class> friend struct Loki::CreateUsingNew;
};

} // namespace Q7_NS
