#pragma once

#include "core_engine/layout/q7_le_if.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// The base of every decorator: takes the place of another node (the wrapped node, which it
/// owns) in the tree and forwards every operation to it unchanged, so that a subclass
/// overrides only what it changes and the rest of the tree cannot tell the two apart.
///
/// The wrapper has no parent, children, location or name of its own: the parent's child list
/// holds the wrapper while the wrapped node's parent pointer holds the wrapper's parent. The
/// forwarding operations throw Q7ProgramError when there is no wrapped node; only destruction
/// (and the clones of decorators that allow it) accept a missing one.
///
/// `I` is the layout interface the wrapper exposes: LE_IF for the decorators, an extension of
/// it for wrappers that add operations of their own (the laid-out text nodes).
template <class I>
class LE_IFWrapperT : public I {
public:
    /// Takes the node over; its parent and location stay as they are.
    explicit LE_IFWrapperT(std::unique_ptr<LE_IF> wrapped);
    ~LE_IFWrapperT() override;
    LE_IFWrapperT(const LE_IFWrapperT&) = delete;
    LE_IFWrapperT& operator=(const LE_IFWrapperT&) = delete;

    /// The wrapped node's clone, without the wrapper; decorators override it to copy themselves.
    std::unique_ptr<LE_IF> clone() const override;

    const LE_IF* getParent() const override;
    LE_IF* getParent() override;
    void setParent(LE_IF* parent) override;
    void appendChild(std::unique_ptr<LE_IF> child) override;
    void insertChild(IterRWI_IF<LE_IF*>& position, std::unique_ptr<LE_IF> child) override;
    bool detachChild(LE_IF* child) override;
    void detachAllChildren() override;
    bool deleteChild(LE_IF* child) override;
    void deleteAllChildren() override;
    bool hasChild(const LE_IF* child) const override;
    bool isComposite() const override;
    bool hasChildren() const override;
    bool hasParent() const override;
    std::size_t getChildCount() const override;
    std::unique_ptr<IterRWI_IF<LE_IF*>> getChildIterator() override;
    std::unique_ptr<IterRO_IF<LE_IF*>> getChildIteratorRO() const override;
    const LE_IF* getFirstChild() const override;
    LE_IF* getFirstChild() override;
    const LE_IF* getLastChild() const override;
    LE_IF* getLastChild() override;

    std::string getDebugName() const override;
    bool supports(int id) const override;
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;
    int getObjectID() const override;

    void update() override;
    void finishUpdate() override;
    void portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                 bool cull) override;
    PWBounds getBounds() const override;
    PWBounds getStyledBounds() const override;
    PWBounds getRenderBounds(PWView_IF& view) const override;
    bool hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
             bool suppressVisit) override;
    bool hasDE() const override;
    const DE_IF* getDE() const override;
    DE_IF* getDE() override;
    const LE_IF* getDEOwner() const override;
    LE_IF* getDEOwner() override;
    bool isGroup() const override;
    bool isInGroup() const override;
    const LE_IF* getOutermostGroup() const override;
    LE_IF* getOutermostGroup() override;
    void setLocation(const PWLocation& location) override;
    PWLocation getLocation() const override;
    void recordChange(const LE_IF* node, const PWBounds* area) override;
    PWPathDef getOutline() const override;
    void invalidateBounds() override;

protected:
    /// The wrapped node; throws Q7ProgramError when there is none.
    LE_IF& wrapped() const;
    /// The wrapped node or null.
    LE_IF* wrappedOrNull() const { return m_wrapped.get(); }
    /// The wrapped node's clone, or null when there is none.
    std::unique_ptr<LE_IF> cloneWrapped() const { return m_wrapped ? m_wrapped->clone() : nullptr; }

private:
    friend class LEWrapperPriv;

    std::unique_ptr<LE_IF> m_wrapped;
};

/// The wrapper of plain layout nodes, the base of every decorator.
using LE_IFWrapper = LE_IFWrapperT<LE_IF>;

/// Reaches the node a decorator wraps, for the tests that check in which order builders put
/// decorators on; everything else goes through the decorator.
class LEWrapperPriv {
public:
    /// The wrapped node or null; owned by the wrapper.
    template <class I>
    static LE_IF* wrappedOf(const LE_IFWrapperT<I>& wrapper)
    {
        return wrapper.m_wrapped.get();
    }
};
extern template class LE_IFWrapperT<LE_IF>;

} // namespace Q7_NS
