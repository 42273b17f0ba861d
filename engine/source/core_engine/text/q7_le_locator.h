#pragma once

#include "core_engine/layout/q7_le_host.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// Places one item node at a location along a path while the item keeps its own turn
/// relative to it; answers the interfaces of the item it wraps, so cursors visit the item.
class LELocator final : public LEHostImpl<LENullImpl, LE_IF, CompositeNodeImpl> {
public:
    LELocator(std::unique_ptr<LE_IF> item, const PWLocation& location);

    std::unique_ptr<LE_IF> clone() const override;
    std::string getDebugName() const override { return "LELocator"; }
    bool supports(int id) const override;
    const ObjectInterface_IF* getInterface(int id) const override;
    ObjectInterface_IF* getInterface(int id) override;

private:
    LELocator() = default;
};

} // namespace Q7_NS
