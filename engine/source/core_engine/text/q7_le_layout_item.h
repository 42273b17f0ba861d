#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/layout/q7_le_wrapper.h"
#include "core_engine/foundation/q7_pooled_allocation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Q7_NS {

/// The pooled style and glyph index a plain glyph item draws with.
struct LayoutItemDrawing {
    const void* style = nullptr;
    int32_t glyph = 0;
    bool operator==(const LayoutItemDrawing&) const = default;
};

/// A laid-out text node (interface id 30): one placed glyph, tab or break on a baseline, with
/// its distance along that baseline in millimetres.
class LELayoutItem_IF : public LE_IF, public ObjectInterface_IF {
public:
    virtual void setBaselineDistance(const double& distance) = 0;
    virtual double baselineDistance() const = 0;
    /// What the item draws, as values: two items with equal drawings at the same location
    /// draw the same pixels. Nothing for an item that cannot say so.
    virtual std::optional<LayoutItemDrawing> drawing() const { return std::nullopt; }
    /// Whether the item can take its location from the straight baseline it is appended to,
    /// keeping only its distance along it: a book holds one item per character, and a location
    /// of its own would cost each of them three numbers.
    virtual bool canFollowBaseline() const { return false; }
    /// Only for an item that can, once it is a child of a straight baseline (whose ends never
    /// move): from now on its baseline distance is the distance and its location the
    /// baseline's location at that distance, until it is given a location or another parent.
    virtual void followBaseline(double distance) { setBaselineDistance(distance); }
};

/// A laid-out text node that stands for one character of a flow's content stream
/// (interface id 31), with the font metrics of its style at the effective size.
class LE_CSItem_IF : public LELayoutItem_IF {
public:
    virtual const ContentPosition& contentPosition() const = 0;
    virtual double ascent() const = 0;
    /// A positive length below the baseline.
    virtual double descent() const = 0;
    /// The vertical offset of sub- and superscript; 0 for normal text.
    virtual double baselineShift() const = 0;
    /// How many glyphs the content item expanded into (1 for an ordinary character).
    virtual int64_t expansionLength() const = 0;
    /// This glyph's index within that expansion.
    virtual int64_t expansionIndex() const = 0;
};

/// The fields common to both laid-out text nodes: the baseline distance and whether the item
/// is an invisible character, drawn only when the view shows invisibles.
template <class I>
class LELayoutItemStub : public LE_IFWrapperT<I> {
public:
    LELayoutItemStub(std::unique_ptr<LE_IF> wrapped, bool hidden);

    std::string getDebugName() const override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    void setBaselineDistance(const double& distance) override { m_baselineDistance = distance; }
    double baselineDistance() const override { return m_baselineDistance; }
    bool isHidden() const { return m_hidden; }

protected:
    double m_baselineDistance = 0.0;
    bool m_hidden;
};

extern template class LE_IFWrapperT<LELayoutItem_IF>;
extern template class LE_IFWrapperT<LE_CSItem_IF>;
extern template class LELayoutItemStub<LELayoutItem_IF>;
extern template class LELayoutItemStub<LE_CSItem_IF>;

/// A laid-out item with no content-stream character behind it (an inserted hyphen).
class LELayoutItem final : public LELayoutItemStub<LELayoutItem_IF>, public PooledAllocation<LELayoutItem> {
public:
    LELayoutItem(std::unique_ptr<LE_IF> wrapped, bool hidden);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override;
    bool supports(int id) const override;
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;
};

/// What a content node records of the character it stands for.
struct CSItemPlacement {
    ContentPosition contentPosition;
    double ascent = 0.0;
    double descent = 0.0;
    double baselineShift = 0.0;
    int64_t expansionIndex = 0;
    int64_t expansionLength = 1;
};

/// A laid-out item that stands for one character of the flow's content stream.
class LE_CSItem final : public LELayoutItemStub<LE_CSItem_IF>, public PooledAllocation<LE_CSItem> {
public:
    LE_CSItem(std::unique_ptr<LE_IF> wrapped, bool hidden, const CSItemPlacement& placement);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override;
    bool supports(int id) const override;
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

    const ContentPosition& contentPosition() const override { return m_placement.contentPosition; }
    double ascent() const override { return m_placement.ascent; }
    double descent() const override { return m_placement.descent; }
    double baselineShift() const override { return m_placement.baselineShift; }
    int64_t expansionLength() const override { return m_placement.expansionLength; }
    int64_t expansionIndex() const override { return m_placement.expansionIndex; }

private:
    CSItemPlacement m_placement;
};

} // namespace Q7_NS
