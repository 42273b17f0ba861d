#pragma once

#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "support/layout_fakes.h"

#include <memory>
#include <string>

namespace Q7_NS::test {

/// A content item node named `name`, `width` mm wide and 1 mm tall, standing for `position`.
inline std::unique_ptr<LE_CSItem> contentNode(const std::string& name, double width, ContentPosition position = {})
{
    CSItemPlacement placement;
    placement.contentPosition = position;
    return std::make_unique<LE_CSItem>(std::make_unique<pw_test::TargetLeaf>(name, pw_test::rect(0, 0, width, 1)),
                                       false, placement);
}

/// The debug name of the content node made by contentNode(name, ...).
inline std::string nodeName(const std::string& name) { return "LE_CSItem[LELayoutItemStub[" + name + "]]"; }

/// Sets `count` items of `width` side by side on the segment from `offset` on; returns the
/// last node added.
inline LE_IF* fillSegment(LEBaselineSegment_IF& segment, int count, double width, double offset = 0.0,
                          const std::string& prefix = "i")
{
    LE_IF* last = nullptr;
    for (int i = 0; i < count; ++i) {
        auto node = contentNode(prefix + std::to_string(i), width);
        last = node.get();
        segment.addItemNode(std::move(node), offset + i * width, width);
    }
    return last;
}

} // namespace Q7_NS::test
