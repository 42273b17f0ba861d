#pragma once

// The graphic attribute operations of the fill, stroke, shadow and corners palettes, the
// object palette's runaround settings, and the whole-style, shape and hyperlink changes. Each
// parameterises DocCMD_ModifyGraphics and SelectionCMD_ModifyGraphics: kName, its Value,
// whether it keeps mementos, apply and restore per graphic, and whether the pass ends with the
// runaround update. accept clamps a value into what a graphic can take, or refuses it (not
// finite, or no such setting), which leaves the command invalid.
//
// A group is one graphic of a command's record, but its members may differ: the style and
// corner operations keep an old value for every graphic below the group, so that undo gives
// each member back its own value. Those old values live in the command's store, each distinct
// value once, so that a long history of changes to many graphics stays small.

#include "core_engine/commands/q7_memento_values.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_colour.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// False for a value that is not finite; else true, with the value clamped into [low, high].
bool acceptClamped(double& value, double low, double high);
/// An opacity: finite, clamped into 0 to 1.
inline bool acceptOpacity(double& value)
{
    return acceptClamped(value, 0.0, 1.0);
}
/// A colour with a colour object whose components are all finite.
bool acceptColour(const ColourVal& colour);

/// The operations whose value is one setting of the graphic style, read and set through the
/// attribute accessors; the graphics are told that their style changed. Derived gives kName,
/// get and set. Each graphic below an element leaves its old value in the command's store; the
/// element's memento is how many it left.
template <class Derived, class V>
struct StyleAccessorOp {
    using Value = V;
    using Memento = uint32_t;
    using Store = MementoValues<V>;
    static constexpr bool kUseMemento = true;
    static constexpr bool kRunaroundUpdate = false;

    static bool accept(Value&) { return true; }

    static Memento apply(const Value& value, DE_IF& element, Store& store)
    {
        Memento count = 0;
        forEachLeafGraphic(element, [&](DE_IF& graphic) {
            store.add(Derived::get(graphic));
            ++count;
        });
        Derived::set(element, value);
        element.styleChanged();
        return count;
    }

    static void restore(const Value&, DE_IF& element, const Memento&, Store& store)
    {
        forEachLeafGraphic(element, [&store](DE_IF& graphic) {
            if (store.hasNext())
                Derived::set(graphic, store.next());
        });
        element.styleChanged();
    }
};

/// A corner setting's old value with the image location that rebuilding the outline may move:
/// undo puts the image exactly where it was rather than moving it back by a computed amount.
template <class V>
struct OutlineMemento {
    V value;
    PWLocation imageLocation;
};

template <class V>
void appendMementoKey(std::string& key, const OutlineMemento<V>& memento)
{
    appendMementoKey(key, memento.value);
    appendMementoKey(key, memento.imageLocation);
}

/// The corner settings: each change rebuilds the outline, the graphic's observers hear that
/// its shape changed, its own flows are laid out again and the pass ends with the runaround
/// update. Derived gives kName, get and set.
template <class Derived, class V>
struct OutlineAccessorOp {
    using Value = V;
    using Memento = uint32_t;
    using Store = MementoValues<OutlineMemento<V>>;
    static constexpr bool kUseMemento = true;
    static constexpr bool kRunaroundUpdate = true;

    static bool accept(Value&) { return true; }

    static Memento apply(const Value& value, DE_IF& element, Store& store)
    {
        const std::vector<Flow*> flows = collectFlowsOfDE(element);
        Memento count = 0;
        forEachLeafGraphic(element, [&](DE_IF& graphic) {
            store.add({Derived::get(graphic), graphic.getImageLocation()});
            ++count;
        });
        Derived::set(element, value);
        rebuildOutline(element, flows);
        return count;
    }

    static void restore(const Value&, DE_IF& element, const Memento& count, Store& store)
    {
        const std::vector<Flow*> flows = collectFlowsOfDE(element);
        std::vector<PWLocation> imageLocations;
        imageLocations.reserve(count);
        forEachLeafGraphic(element, [&](DE_IF& graphic) {
            if (!store.hasNext())
                return;
            const OutlineMemento<V>& old = store.next();
            Derived::set(graphic, old.value);
            imageLocations.push_back(old.imageLocation);
        });
        element.update();
        std::size_t next = 0;
        forEachLeafGraphic(element, [&](DE_IF& graphic) {
            if (next < imageLocations.size())
                graphic.setImageLocation(imageLocations[next++]);
        });
        element.shapeChanged();
        relayoutFlows(flows);
    }
};

/// The runaround settings of one element, as undo puts them back.
struct RunaroundSettings {
    bool enabled = false;
    int type = Runaround::kUnset;
    double outset = 0.0;
};

inline void appendMementoKey(std::string& key, const RunaroundSettings& settings)
{
    appendMementoKey(key, settings.enabled);
    appendMementoKey(key, settings.type);
    appendMementoKey(key, settings.outset);
}

/// The runaround operations: a group's own runaround is left alone, and a value the setting
/// already has changes nothing. Undo restores all three settings as they were, since switching
/// a runaround on may also set its type and outset. Every element leaves its settings in the
/// command's store; its memento says whether apply changed it. Derived gives kName, field and
/// set.
template <class Derived, class V>
struct RunaroundOp {
    using Value = V;
    using Memento = uint8_t;
    using Store = MementoValues<RunaroundSettings>;
    static constexpr bool kUseMemento = true;
    static constexpr bool kRunaroundUpdate = true;

    static bool accept(Value&) { return true; }

    static Memento apply(const Value& value, DE_IF& element, Store& store)
    {
        Runaround& runaround = element.getRunaround();
        const RunaroundSettings old{runaround.isEnabled(), runaround.getType(), runaround.getOutset()};
        store.add(old);
        if (element.isGroup() || Derived::field(old) == value)
            return 0;
        Derived::set(runaround, value);
        runaround.update();
        element.runaroundChanged();
        return 1;
    }

    static void restore(const Value&, DE_IF& element, const Memento& changed, Store& store)
    {
        const RunaroundSettings old = store.next();
        if (changed == 0)
            return;
        Runaround& runaround = element.getRunaround();
        runaround.restoreSettings(old.enabled, old.type, old.outset);
        runaround.update();
        element.runaroundChanged();
    }
};

// Fill.

struct GraphicOp_SetHasFill : StyleAccessorOp<GraphicOp_SetHasFill, bool> {
    static constexpr const char* kName = "GraphicOp_SetHasFill";
    static bool get(const DE_IF& graphic) { return graphic.getHasFill(); }
    static void set(DE_IF& graphic, bool on) { graphic.setHasFill(on); }
};

/// 0 flat, 1 gradient, 2 image; does not switch the fill on.
struct GraphicOp_SetFillType : StyleAccessorOp<GraphicOp_SetFillType, int> {
    static constexpr const char* kName = "GraphicOp_SetFillType";
    static int get(const DE_IF& graphic) { return graphic.getFillType(); }
    static void set(DE_IF& graphic, int type) { graphic.setFillType(type); }
};

struct GraphicOp_SetFlatFillColour : StyleAccessorOp<GraphicOp_SetFlatFillColour, ColourVal> {
    static constexpr const char* kName = "GraphicOp_SetFlatFillColour";
    static bool accept(ColourVal& colour) { return acceptColour(colour); }
    static ColourVal get(const DE_IF& graphic) { return graphic.getFlatFillColour(); }
    static void set(DE_IF& graphic, const ColourVal& colour) { graphic.setFlatFillColour(colour); }
};

struct GraphicOp_SetFlatFillAlpha : StyleAccessorOp<GraphicOp_SetFlatFillAlpha, double> {
    static constexpr const char* kName = "GraphicOp_SetFlatFillAlpha";
    static bool accept(double& alpha) { return acceptOpacity(alpha); }
    static double get(const DE_IF& graphic) { return graphic.getFlatFillAlpha(); }
    static void set(DE_IF& graphic, double alpha) { graphic.setFlatFillAlpha(alpha); }
};

struct GraphicOp_SetPrimaryFillColour : StyleAccessorOp<GraphicOp_SetPrimaryFillColour, ColourVal> {
    static constexpr const char* kName = "GraphicOp_SetPrimaryFillColour";
    static bool accept(ColourVal& colour) { return acceptColour(colour); }
    static ColourVal get(const DE_IF& graphic) { return graphic.getPrimaryFillColour(); }
    static void set(DE_IF& graphic, const ColourVal& colour) { graphic.setPrimaryFillColour(colour); }
};

struct GraphicOp_SetPrimaryFillAlpha : StyleAccessorOp<GraphicOp_SetPrimaryFillAlpha, double> {
    static constexpr const char* kName = "GraphicOp_SetPrimaryFillAlpha";
    static bool accept(double& alpha) { return acceptOpacity(alpha); }
    static double get(const DE_IF& graphic) { return graphic.getPrimaryFillAlpha(); }
    static void set(DE_IF& graphic, double alpha) { graphic.setPrimaryFillAlpha(alpha); }
};

struct GraphicOp_SetSecondaryFillColour : StyleAccessorOp<GraphicOp_SetSecondaryFillColour, ColourVal> {
    static constexpr const char* kName = "GraphicOp_SetSecondaryFillColour";
    static bool accept(ColourVal& colour) { return acceptColour(colour); }
    static ColourVal get(const DE_IF& graphic) { return graphic.getSecondaryFillColour(); }
    static void set(DE_IF& graphic, const ColourVal& colour) { graphic.setSecondaryFillColour(colour); }
};

struct GraphicOp_SetSecondaryFillAlpha : StyleAccessorOp<GraphicOp_SetSecondaryFillAlpha, double> {
    static constexpr const char* kName = "GraphicOp_SetSecondaryFillAlpha";
    static bool accept(double& alpha) { return acceptOpacity(alpha); }
    static double get(const DE_IF& graphic) { return graphic.getSecondaryFillAlpha(); }
    static void set(DE_IF& graphic, double alpha) { graphic.setSecondaryFillAlpha(alpha); }
};

/// 0 linear, 1 radial.
struct GraphicOp_SetGradType : StyleAccessorOp<GraphicOp_SetGradType, int> {
    static constexpr const char* kName = "GraphicOp_SetGradType";
    static int get(const DE_IF& graphic) { return graphic.getGradType(); }
    static void set(DE_IF& graphic, int type) { graphic.setGradType(type); }
};

/// Radians, not normalised.
struct GraphicOp_SetGradAngle : StyleAccessorOp<GraphicOp_SetGradAngle, double> {
    static constexpr const char* kName = "GraphicOp_SetGradAngle";
    static bool accept(double& angle) { return std::isfinite(angle); }
    static double get(const DE_IF& graphic) { return graphic.getGradAngle(); }
    static void set(DE_IF& graphic, double angle) { graphic.setGradAngle(angle); }
};

// Stroke.

struct GraphicOp_SetHasStroke : StyleAccessorOp<GraphicOp_SetHasStroke, bool> {
    static constexpr const char* kName = "GraphicOp_SetHasStroke";
    static bool get(const DE_IF& graphic) { return graphic.getHasStroke(); }
    static void set(DE_IF& graphic, bool on) { graphic.setHasStroke(on); }
};

/// 0 solid, 1 dot, 2 to 4 the three dash patterns; does not switch the stroke on.
struct GraphicOp_SetStrokeType : StyleAccessorOp<GraphicOp_SetStrokeType, int> {
    static constexpr const char* kName = "GraphicOp_SetStrokeType";
    static int get(const DE_IF& graphic) { return graphic.getStrokeType(); }
    static void set(DE_IF& graphic, int type) { graphic.setStrokeType(type); }
};

/// 0 mitred, 1 round, 2 bevelled.
struct GraphicOp_SetJoinStyle : StyleAccessorOp<GraphicOp_SetJoinStyle, int> {
    static constexpr const char* kName = "GraphicOp_SetJoinStyle";
    static int get(const DE_IF& graphic) { return graphic.getJoinStyle(); }
    static void set(DE_IF& graphic, int join) { graphic.setJoinStyle(join); }
};

/// The cap both line ends share and the decorations of both ends: what setting one end's
/// combined value may change, and so what undo puts back.
struct LineEndStyles {
    int cap = 0;
    int first = 0;
    int last = 0;
};

inline void appendMementoKey(std::string& key, const LineEndStyles& styles)
{
    appendMementoKey(key, styles.cap);
    appendMementoKey(key, styles.first);
    appendMementoKey(key, styles.last);
}

/// The combined line-end operations: 0 to 2 set the shared cap and clear the end's decoration,
/// 3 a blob, more an arrow. Undo restores the cap and both decorations, not the combined value,
/// which cannot say what the cap was under a decoration.
template <class Derived>
struct CombinedEndStyleOp : StyleAccessorOp<Derived, int> {
    using Memento = uint32_t;
    using Store = MementoValues<LineEndStyles>;

    static Memento apply(const int& value, DE_IF& element, Store& store)
    {
        Memento count = 0;
        forEachLeafGraphic(element, [&](DE_IF& graphic) {
            store.add({graphic.getCapStyle(), graphic.getFirstEndStyle(), graphic.getLastEndStyle()});
            ++count;
        });
        Derived::set(element, value);
        element.styleChanged();
        return count;
    }

    static void restore(const int&, DE_IF& element, const Memento&, Store& store)
    {
        forEachLeafGraphic(element, [&store](DE_IF& graphic) {
            if (!store.hasNext())
                return;
            const LineEndStyles& styles = store.next();
            graphic.setCapStyle(styles.cap);
            graphic.setFirstEndStyle(styles.first);
            graphic.setLastEndStyle(styles.last);
        });
        element.styleChanged();
    }
};

struct GraphicOp_SetFirstCombinedEndStyle : CombinedEndStyleOp<GraphicOp_SetFirstCombinedEndStyle> {
    static constexpr const char* kName = "GraphicOp_SetFirstCombinedEndStyle";
    static int get(const DE_IF& graphic) { return graphic.getFirstCombinedEndStyle(); }
    static void set(DE_IF& graphic, int style) { graphic.setFirstCombinedEndStyle(style); }
};

struct GraphicOp_SetLastCombinedEndStyle : CombinedEndStyleOp<GraphicOp_SetLastCombinedEndStyle> {
    static constexpr const char* kName = "GraphicOp_SetLastCombinedEndStyle";
    static int get(const DE_IF& graphic) { return graphic.getLastCombinedEndStyle(); }
    static void set(DE_IF& graphic, int style) { graphic.setLastCombinedEndStyle(style); }
};

/// Millimetres, clamped into 0 to 1000 (what a document file may hold).
struct GraphicOp_SetStrokeWidth : StyleAccessorOp<GraphicOp_SetStrokeWidth, double> {
    static constexpr const char* kName = "GraphicOp_SetStrokeWidth";
    static bool accept(double& width) { return acceptClamped(width, 0.0, 1000.0); }
    static double get(const DE_IF& graphic) { return graphic.getStrokeWidth(); }
    static void set(DE_IF& graphic, double width) { graphic.setStrokeWidth(width); }
};

struct GraphicOp_SetStrokeColour : StyleAccessorOp<GraphicOp_SetStrokeColour, ColourVal> {
    static constexpr const char* kName = "GraphicOp_SetStrokeColour";
    static bool accept(ColourVal& colour) { return acceptColour(colour); }
    static ColourVal get(const DE_IF& graphic) { return graphic.getStrokeColour(); }
    static void set(DE_IF& graphic, const ColourVal& colour) { graphic.setStrokeColour(colour); }
};

struct GraphicOp_SetStrokeAlpha : StyleAccessorOp<GraphicOp_SetStrokeAlpha, double> {
    static constexpr const char* kName = "GraphicOp_SetStrokeAlpha";
    static bool accept(double& alpha) { return acceptOpacity(alpha); }
    static double get(const DE_IF& graphic) { return graphic.getStrokeAlpha(); }
    static void set(DE_IF& graphic, double alpha) { graphic.setStrokeAlpha(alpha); }
};

// Shadow.

struct GraphicOp_SetHasShadow : StyleAccessorOp<GraphicOp_SetHasShadow, bool> {
    static constexpr const char* kName = "GraphicOp_SetHasShadow";
    static bool get(const DE_IF& graphic) { return graphic.getHasShadow(); }
    static void set(DE_IF& graphic, bool on) { graphic.setHasShadow(on); }
};

struct GraphicOp_SetShadowColour : StyleAccessorOp<GraphicOp_SetShadowColour, ColourVal> {
    static constexpr const char* kName = "GraphicOp_SetShadowColour";
    static bool accept(ColourVal& colour) { return acceptColour(colour); }
    static ColourVal get(const DE_IF& graphic) { return graphic.getShadowColour(); }
    static void set(DE_IF& graphic, const ColourVal& colour) { graphic.setShadowColour(colour); }
};

/// Radians, not normalised.
struct GraphicOp_SetShadowAngle : StyleAccessorOp<GraphicOp_SetShadowAngle, double> {
    static constexpr const char* kName = "GraphicOp_SetShadowAngle";
    static bool accept(double& angle) { return std::isfinite(angle); }
    static double get(const DE_IF& graphic) { return graphic.getShadowAngle(); }
    static void set(DE_IF& graphic, double angle) { graphic.setShadowAngle(angle); }
};

/// Millimetres, clamped into -1000 to 1000 (a negative offset casts the shadow the other way).
struct GraphicOp_SetShadowOffset : StyleAccessorOp<GraphicOp_SetShadowOffset, double> {
    static constexpr const char* kName = "GraphicOp_SetShadowOffset";
    static bool accept(double& offset) { return acceptClamped(offset, -1000.0, 1000.0); }
    static double get(const DE_IF& graphic) { return graphic.getShadowOffset(); }
    static void set(DE_IF& graphic, double offset) { graphic.setShadowOffset(offset); }
};

/// Clamped into 0 to 1000.
struct GraphicOp_SetShadowBlur : StyleAccessorOp<GraphicOp_SetShadowBlur, double> {
    static constexpr const char* kName = "GraphicOp_SetShadowBlur";
    static bool accept(double& blur) { return acceptClamped(blur, 0.0, 1000.0); }
    static double get(const DE_IF& graphic) { return graphic.getShadowBlur(); }
    static void set(DE_IF& graphic, double blur) { graphic.setShadowBlur(blur); }
};

struct GraphicOp_SetShadowAlpha : StyleAccessorOp<GraphicOp_SetShadowAlpha, double> {
    static constexpr const char* kName = "GraphicOp_SetShadowAlpha";
    static bool accept(double& alpha) { return acceptOpacity(alpha); }
    static double get(const DE_IF& graphic) { return graphic.getShadowAlpha(); }
    static void set(DE_IF& graphic, double alpha) { graphic.setShadowAlpha(alpha); }
};

// Runaround.

/// Switching an unset runaround on makes it tight with the working units' default outset; an
/// open outline gets the bounding box.
struct GraphicOp_SetRunaroundEnabled : RunaroundOp<GraphicOp_SetRunaroundEnabled, bool> {
    static constexpr const char* kName = "GraphicOp_SetRunaroundEnabled";
    static bool field(const RunaroundSettings& settings) { return settings.enabled; }
    static void set(Runaround& runaround, bool on) { runaround.setEnabled(on); }
};

/// 0 unset, 1 bounding box, 4 tight shape; any other value is refused.
struct GraphicOp_SetRunaroundType : RunaroundOp<GraphicOp_SetRunaroundType, int> {
    static constexpr const char* kName = "GraphicOp_SetRunaroundType";
    static bool accept(int& type)
    {
        return type == Runaround::kUnset || type == Runaround::kBoundingBox || type == Runaround::kTightShape;
    }
    static int field(const RunaroundSettings& settings) { return settings.type; }
    static void set(Runaround& runaround, int type) { runaround.setType(type); }
};

/// Millimetres, clamped into 0 to Runaround::kMaxOutset.
struct GraphicOp_SetRunaroundOutset : RunaroundOp<GraphicOp_SetRunaroundOutset, double> {
    static constexpr const char* kName = "GraphicOp_SetRunaroundOutset";
    static bool accept(double& outset) { return acceptClamped(outset, 0.0, Runaround::kMaxOutset); }
    static double field(const RunaroundSettings& settings) { return settings.outset; }
    static void set(Runaround& runaround, double outset) { runaround.setOutset(outset); }
};

// Style, shape and hyperlink.

/// Gives every graphic below the element the whole style. Most styles change only how a
/// graphic is drawn; one with other corner settings changes its outline too, which is then
/// rebuilt with its flows and the wrapped text, as a corner change would.
struct GraphicOp_SetGraphicStyle {
    static constexpr const char* kName = "GraphicOp_SetGraphicStyle";
    using Value = GraphicStyle;
    struct Memento {
        /// Every graphic's own style, in member order.
        std::vector<GraphicStyle> styles;
        bool outlineChanged = false;
    };
    static constexpr bool kUseMemento = true;
    static constexpr bool kRunaroundUpdate = false;

    /// Refuses a style with a number that is not finite; the value keeps no outline binding.
    static bool accept(GraphicStyle& style);
    static Memento apply(const GraphicStyle& style, DE_IF& element);
    static void restore(const GraphicStyle& style, DE_IF& element, const Memento& old);
    static bool changedOutline(const Memento& old) { return old.outlineChanged; }
};

/// A shape held by value: every copy is a deep copy, so no two commands share one.
class ShapeCopy {
public:
    ShapeCopy() = default;
    ShapeCopy(const PWShape_IF& shape) : m_Shape(shape.clone()) {}
    explicit ShapeCopy(std::unique_ptr<PWShape_IF> shape) : m_Shape(std::move(shape)) {}
    ShapeCopy(const ShapeCopy& other) : m_Shape(other.m_Shape ? other.m_Shape->clone() : nullptr) {}
    ShapeCopy& operator=(const ShapeCopy& other)
    {
        if (this != &other)
            m_Shape = other.m_Shape ? other.m_Shape->clone() : nullptr;
        return *this;
    }
    ShapeCopy(ShapeCopy&&) noexcept = default;
    ShapeCopy& operator=(ShapeCopy&&) noexcept = default;
    ~ShapeCopy() = default;

    /// Null for an empty copy.
    const PWShape_IF* get() const { return m_Shape.get(); }
    /// A new clone, owned by the caller; null for an empty copy.
    std::unique_ptr<PWShape_IF> clone() const { return m_Shape ? m_Shape->clone() : nullptr; }

private:
    std::unique_ptr<PWShape_IF> m_Shape;
};

/// Gives each graphic (not a group) a clone of the shape fitted into its present shape bounds;
/// a dimension the pasted shape does not have is left unscaled.
struct GraphicOp_SetShape {
    static constexpr const char* kName = "GraphicOp_SetShape";
    using Value = ShapeCopy;
    struct Memento {
        /// The shape before; empty for a group, left unchanged.
        ShapeCopy shape;
        PWLocation imageLocation;
    };
    static constexpr bool kUseMemento = true;
    static constexpr bool kRunaroundUpdate = true;

    /// Refuses no shape, and a shape without finite bounds or without any extent.
    static bool accept(ShapeCopy& shape);
    static Memento apply(const ShapeCopy& shape, DE_IF& element);
    static void restore(const ShapeCopy& shape, DE_IF& element, const Memento& old);
};

/// Replaces the element's hyperlink (a group's own one for a group).
struct GraphicOp_AddHyperlink {
    static constexpr const char* kName = "GraphicOp_AddHyperlink";
    using Value = PWGraphicHyperlink;
    using Memento = PWGraphicHyperlink;
    static constexpr bool kUseMemento = true;
    static constexpr bool kRunaroundUpdate = false;

    static bool accept(PWGraphicHyperlink&) { return true; }
    static Memento apply(const PWGraphicHyperlink& link, DE_IF& element);
    static void restore(const PWGraphicHyperlink& link, DE_IF& element, const Memento& old);
};

/// The value of an operation that takes none.
struct NoValue {};

/// Empties the element's hyperlink (a group's own one for a group).
struct GraphicOp_ClearHyperlink {
    static constexpr const char* kName = "GraphicOp_ClearHyperlink";
    using Value = NoValue;
    using Memento = PWGraphicHyperlink;
    static constexpr bool kUseMemento = true;
    static constexpr bool kRunaroundUpdate = false;

    static bool accept(NoValue&) { return true; }
    static Memento apply(const NoValue&, DE_IF& element);
    static void restore(const NoValue&, DE_IF& element, const Memento& old);
};

// Corners.

struct GraphicOp_SetHasFillets : OutlineAccessorOp<GraphicOp_SetHasFillets, bool> {
    static constexpr const char* kName = "GraphicOp_SetHasFillets";
    static bool get(const DE_IF& graphic) { return graphic.getHasFillets(); }
    static void set(DE_IF& graphic, bool on) { graphic.setHasFillets(on); }
};

/// 0 radius, 1 scoop, 2 chamfer, 3 notch, 4 twist, 5 ear, 6 knot, 7 swirl; others are refused.
struct GraphicOp_SetFilletType : OutlineAccessorOp<GraphicOp_SetFilletType, int> {
    static constexpr const char* kName = "GraphicOp_SetFilletType";
    static bool accept(int& type) { return type >= PWCornerRadius && type <= PWCornerSwirl; }
    static int get(const DE_IF& graphic) { return graphic.getFilletType(); }
    static void set(DE_IF& graphic, int type) { graphic.setFilletType(type); }
};

/// Percent, clamped into 0 to 100.
struct GraphicOp_SetFilletSmoothing : OutlineAccessorOp<GraphicOp_SetFilletSmoothing, int> {
    static constexpr const char* kName = "GraphicOp_SetFilletSmoothing";
    static bool accept(int& smoothing);
    static int get(const DE_IF& graphic) { return graphic.getSmoothing(); }
    static void set(DE_IF& graphic, int smoothing) { graphic.setSmoothing(smoothing); }
};

/// 0 percent, 1 exact; others are refused. The size is not converted.
struct GraphicOp_SetSizeUnits : OutlineAccessorOp<GraphicOp_SetSizeUnits, int> {
    static constexpr const char* kName = "GraphicOp_SetSizeUnits";
    static bool accept(int& units) { return units == PWCornerPercent || units == PWCornerExact; }
    static int get(const DE_IF& graphic) { return graphic.getSizeUnits(); }
    static void set(DE_IF& graphic, int units) { graphic.setSizeUnits(units); }
};

/// Percent or millimetres by the units, clamped into 0 to 1000.
struct GraphicOp_SetFilletSize : OutlineAccessorOp<GraphicOp_SetFilletSize, double> {
    static constexpr const char* kName = "GraphicOp_SetFilletSize";
    static bool accept(double& size) { return acceptClamped(size, 0.0, 1000.0); }
    static double get(const DE_IF& graphic) { return graphic.getFilletSize(); }
    static void set(DE_IF& graphic, double size) { graphic.setFilletSize(size); }
};

struct GraphicOp_SetMatchSmallest : OutlineAccessorOp<GraphicOp_SetMatchSmallest, bool> {
    static constexpr const char* kName = "GraphicOp_SetMatchSmallest";
    static bool get(const DE_IF& graphic) { return graphic.getMatchSmallest(); }
    static void set(DE_IF& graphic, bool match) { graphic.setMatchSmallest(match); }
};

/// The bits of PWCornerAngleRange; bits above them are dropped.
struct GraphicOp_SetFilletAngleRange : OutlineAccessorOp<GraphicOp_SetFilletAngleRange, unsigned> {
    static constexpr const char* kName = "GraphicOp_SetFilletAngleRange";
    static bool accept(unsigned& ranges)
    {
        ranges &= PWAngleAll;
        return true;
    }
    static unsigned get(const DE_IF& graphic) { return graphic.getFilletAngleRange(); }
    static void set(DE_IF& graphic, unsigned ranges) { graphic.setFilletAngleRange(ranges); }
};

} // namespace Q7_NS
