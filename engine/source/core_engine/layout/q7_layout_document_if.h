#pragma once

#include "core_engine/foundation/q7_persist.h"
#include "core_engine/foundation/q7_value_types.h"

#include <memory>

namespace Q7_NS {

// What the layout tree needs of the document model, which sits above it. The layout tree
// names the document's classes without seeing them and reaches them only through the small
// interfaces below, which the document model implements.

/// A node of the document-element tree; the layout tree only hands its pointer on.
class DE_IF;
/// A spread of a page manager; the layout tree only hands its pointer on.
class Spread;
/// The runaround tracker of a spread; the layout tree only hands its pointer on.
class RunaroundTracker;

class LE_IF;
class Workspace;

/// The document element that a layout twin stands for, as the layout tree uses it. The
/// document model's element interface (DE_IF) derives from it.
class LETwinElement_IF : public Persist_IF {
public:
    ~LETwinElement_IF() override = default;

    /// This same element as the document model's element interface.
    virtual DE_IF* asDE() = 0;
    virtual const DE_IF* asDE() const = 0;
    /// The element's location in its parent's frame; setting it stores without notifying.
    virtual PWLocation getLocation() const = 0;
    virtual void setLocation(const PWLocation& location) = 0;
    /// Creates the element's layout twin, owned by the caller.
    virtual std::unique_ptr<LE_IF> createLE() = 0;
    /// Called once the element and its twin hang in a layer or group.
    virtual void joinedHierarchy() = 0;
};

/// The document side of a workspace layer: the layer's bare element root, whose children are
/// the layer's elements in stacking order and which deletes them when it goes. The document
/// model implements it with its empty element.
class LayerElementRoot_IF {
public:
    virtual ~LayerElementRoot_IF() = default;

    /// The root as the document model's element interface.
    virtual DE_IF* asDE() = 0;
    /// Appends the element as the last child; the root owns it from then on.
    virtual void appendElement(std::unique_ptr<LETwinElement_IF> element) = 0;
    /// Writes every child element through its own persist, in order.
    virtual void persistChildren(Archiver_IF& archiver) const = 0;
};

/// The spreads of a page manager as a node path reaches them. The document model's page
/// manager implements it.
class PageManagerSpreads_IF {
public:
    virtual ~PageManagerSpreads_IF() = default;

    /// The workspace of the spread at the index; Q7RangeError for an index that names no spread.
    virtual Workspace& getSpreadWorkspace(long index) = 0;
};

} // namespace Q7_NS
