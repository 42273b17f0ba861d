#pragma once

#include "core_engine/document/q7_element_layout_factory.h"

#include <string>
#include <vector>

namespace Q7_NS::test {

/// Records which element nodes were asked for and answers with the plain stand-in nodes;
/// installed while it lives.
class RecordingElementLayoutFactory : public ElementLayoutFactory_IF {
public:
    RecordingElementLayoutFactory();
    ~RecordingElementLayoutFactory() override;
    RecordingElementLayoutFactory(const RecordingElementLayoutFactory&) = delete;
    RecordingElementLayoutFactory& operator=(const RecordingElementLayoutFactory&) = delete;

    std::unique_ptr<LE_IF> createGraphicNode(DEGraphic& graphic) override;
    std::unique_ptr<LE_IF> createGroupNode(DEGrouper& group, bool buildChildren) override;

    /// "graphic" or "group" (with " children" when asked to build them), in call order.
    std::vector<std::string> calls;

private:
    ElementLayoutFactorySeam::Scoped m_installation{unowned<ElementLayoutFactory_IF>(*this)};
};

} // namespace Q7_NS::test
