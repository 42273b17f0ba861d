#pragma once

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/shapes/q7_shape.h"
#include "support/geometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {

/// Records the notifications of a selection manager by name, in order.
class RecordingSelectionSink : public SelectionNotification_IF {
public:
    void textSelectionChanged() override { log.push_back("text"); }
    void graphicSelectionChanged() override { log.push_back("graphics"); }

    std::vector<std::string> log;
};

/// A one-page document whose first layer the test fills with rectangles, and a selection.
class SelectionGraphicsTest : public ::testing::Test {
protected:
    WorkspaceLayer& layer() { return m_document.getBodyPages().getSpread(0).getWorkspace().getLayer(0); }

    /// A rectangle of the given shape bounds placed at the location; its layout node.
    LE_IF* addRectangle(const PWBounds& bounds, const PWLocation& location = PWLocation())
    {
        std::unique_ptr<DEGraphic> element =
            makeDefaultShapeDE(std::make_unique<GenericShape>(PWPathDef(bounds), false));
        element->setLocation(location);
        return layer().appendGraphic(std::move(element));
    }
    /// Rectangles 5 mm square, 10 mm apart along x; their layout nodes in stacking order.
    std::vector<LE_IF*> addRectangles(int count)
    {
        std::vector<LE_IF*> nodes;
        for (int i = 0; i < count; ++i)
            nodes.push_back(addRectangle(box(0, 0, 5, 5), PWLocation(PWPosition(10.0 * i, 0), PWOrientation(0))));
        return nodes;
    }

    Document m_document{210.0, 297.0, 1, 1, false};
    RecordingSelectionSink m_sink;
    SelectionManager m_selection{m_sink};
};

} // namespace Q7_NS::test
