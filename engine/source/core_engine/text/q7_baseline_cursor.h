#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/foundation/q7_iterators.h"
#include "core_engine/foundation/q7_value_types.h"

#include <cstddef>
#include <memory>

namespace Q7_NS {

class LE_CSItem_IF;
class LE_IF;

/// A position among the laid-out items of one baseline (a line), for walking the line and
/// placing a caret. Only "mapped" children are visited; which ones depends on the kind. Valid
/// while the baseline keeps its children.
class PW_LEBaselineCursor_IF {
public:
    virtual ~PW_LEBaselineCursor_IF() = default;

    virtual std::unique_ptr<PW_LEBaselineCursor_IF> clone() const = 0;
    virtual void moveToFirst() = 0;
    virtual void moveToEnd() = 0;
    virtual void next() = 0;
    /// Does nothing on the first mapped item.
    virtual void prev() = 0;
    virtual bool isAtFirst() const = 0;
    virtual bool isAtEnd() const = 0;
    virtual const LE_IF& getBaseline() const = 0;
    /// 1 direct-mapped, 2 all-mapped.
    virtual int mode() const = 0;
    /// Null at the end.
    virtual const LE_CSItem_IF* currentCSItem() const = 0;
    virtual const LE_IF* currentNode() const = 0;
    /// The content position of the current item; only asked when not at the end. Told without
    /// the item's node where the line keeps its glyphs as values.
    virtual const ContentPosition& currentContentPosition() const = 0;
    /// (0, 0) with angle 0 at the end.
    virtual PWLocation currentLocation() const = 0;
    /// Only asked when not at the end.
    virtual double currentDistance() const = 0;
    /// Moves to the mapped item whose start is nearest the distance x along the line.
    virtual void moveToDistance(double x) = 0;
    virtual bool equals(const PW_LEBaselineCursor_IF& other) const = 0;
    virtual bool isBefore(const PW_LEBaselineCursor_IF& other) const = 0;
    virtual bool isTrailing() const = 0;
    virtual void setTrailing(bool trailing) = 0;

protected:
    PW_LEBaselineCursor_IF() = default;
    PW_LEBaselineCursor_IF(const PW_LEBaselineCursor_IF&) = default;
    PW_LEBaselineCursor_IF& operator=(const PW_LEBaselineCursor_IF&) = default;
};

/// The walk shared by both kinds; a kind says which children it stops at. On a line that keeps
/// its plain glyphs as values (LEBaselineBase) the cursor walks those values: a layout pass
/// that only passes a line, or places a position on it, makes no node. The line's nodes are
/// made only when a caller asks for a node (currentCSItem, currentNode, currentLocation).
class PW_LEBaselineCursorBase : public PW_LEBaselineCursor_IF {
public:
    ~PW_LEBaselineCursorBase() override;

    void moveToFirst() override;
    void moveToEnd() override;
    bool isAtFirst() const override;
    bool isAtEnd() const override;
    const LE_IF& getBaseline() const override { return *m_baseline; }
    const LE_CSItem_IF* currentCSItem() const override;
    const LE_IF* currentNode() const override;
    const ContentPosition& currentContentPosition() const override;
    PWLocation currentLocation() const override;
    double currentDistance() const override;
    void moveToDistance(double x) override;
    bool equals(const PW_LEBaselineCursor_IF& other) const override;
    bool isBefore(const PW_LEBaselineCursor_IF& other) const override;
    bool isTrailing() const override { return m_trailing; }
    void setTrailing(bool trailing) override { m_trailing = trailing; }

protected:
    /// The baseline must outlive the cursor. Call start() from the kind's constructor.
    explicit PW_LEBaselineCursorBase(const LE_IF& baseline);
    PW_LEBaselineCursorBase(const PW_LEBaselineCursorBase& other);

    /// Stands the cursor on the first mapped child.
    void start();
    void stepForward();
    void stepBack();
    virtual bool isMapped(const LE_IF& child) const = 0;

private:
    struct KeptGlyphs;

    /// Whether the cursor walks the line's kept glyphs rather than its nodes.
    bool onKeptGlyphs() const { return m_kept != nullptr; }
    bool isMappedKept(std::size_t index) const;
    /// The node of the kept glyph at the index, the line's nodes made first.
    const LE_IF* keptNode(std::size_t index) const;

    std::unique_ptr<IterRO_IF<LE_IF*>> m_current;
    std::unique_ptr<IterRO_IF<LE_IF*>> m_start;
    /// The line's kept glyphs as the cursor was made, shared by its copies; null on nodes.
    std::shared_ptr<const KeptGlyphs> m_kept;
    std::size_t m_keptIndex = 0;
    std::size_t m_keptStart = 0;
    const LE_IF* m_baseline;
    bool m_trailing = false;
};

/// Stops only at content items that map one to one onto a content position (expansion
/// index 0): the cursor of flow cursors.
class PW_LEDirectMappedBaselineCursor : public PW_LEBaselineCursorBase {
public:
    explicit PW_LEDirectMappedBaselineCursor(const LE_IF& baseline);

    std::unique_ptr<PW_LEBaselineCursor_IF> clone() const override;
    void next() override { stepForward(); }
    void prev() override { stepBack(); }
    int mode() const override { return 1; }

private:
    PW_LEDirectMappedBaselineCursor(const PW_LEDirectMappedBaselineCursor& other) = default;
    bool isMapped(const LE_IF& child) const override;
};

/// Stops at every content item, the further glyphs of an expanded item included.
class PW_LEAllMappedBaselineCursor : public PW_LEBaselineCursorBase {
public:
    explicit PW_LEAllMappedBaselineCursor(const LE_IF& baseline);

    std::unique_ptr<PW_LEBaselineCursor_IF> clone() const override;
    void next() override { stepForward(); }
    void prev() override { stepBack(); }
    int mode() const override { return 2; }

private:
    PW_LEAllMappedBaselineCursor(const PW_LEAllMappedBaselineCursor& other) = default;
    bool isMapped(const LE_IF& child) const override;
};

} // namespace Q7_NS
