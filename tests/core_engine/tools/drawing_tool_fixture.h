#pragma once

// An open document window without a screen for driving the drawing tools through their
// context: a one-page A4 document fitted into a 400 by 300 mm view, snapping off, the tools
// under test made from the registry, and quiet stand-ins for the pointer and text tools.

#include "core_engine/presentation/presentation_fixture.h"

#include "core_engine/commands/q7_record_lookup.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_timer_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/tools/q7_drawing_tool_support.h"
#include "core_engine/tools/q7_tool_registry.h"
#include "support/fake_application_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace Q7_NS::test {

/// Stands in for a tool the drawing tools hand over to; it counts what reaches it.
class StandInTool : public QuietTool {
public:
    explicit StandInTool(const char* name) : QuietTool(name) {}
    void mouseDown(const PWPosition&, uint64_t, int clicks) override { pressClicks.push_back(clicks); }

    std::vector<int> pressClicks;
};

class DrawingToolTest : public ::testing::Test {
protected:

    void SetUp() override
    {
        m_view = makeRecordingView(PWExtents(400, 300), &m_canvas);
        m_app.tools[kPointerToolId] = &m_pointer;
        m_app.tools[kTextToolId] = &m_text;
        m_context = std::make_unique<DocPresentationContext>(m_document, *m_view);
        m_app.currentPC = m_context.get();
        m_context->rebuildView();
        m_context->activate(PWPosition(200, 150), 0);
        m_context->gotoPage(0, kShowFitted);
        m_context->setSnapToGrid(false);
        m_context->setSnapToMargins(false);
        m_view->beginDrawing();
        m_context->drawView(PWPosition(200, 150), 0);
    }
    void TearDown() override
    {
        m_context->setTool(kPointerToolId);
        m_context.reset();
        m_app.currentPC = nullptr;
    }

    /// Makes the registered tool of the identifier current.
    Tool_IF& choose(long id)
    {
        if (!m_made.count(id)) {
            const ToolFactory* factory = toolFactories().find(id);
            EXPECT_NE(factory, nullptr) << "no tool " << id;
            m_made[id] = (*factory)();
            m_app.tools[id] = m_made[id].get();
        }
        m_context->setTool(id);
        return *m_made[id];
    }

    /// The view position of a point of the first spread, in millimetres.
    PWPosition at(double x, double y) const
    {
        return m_view->worldToDevice(m_context->getSpreadLocation().position + PWPosition(x, y));
    }
    void move(double x, double y, uint64_t flags = 0) { m_context->mouseMoved(at(x, y), flags, 0); }
    void press(double x, double y, uint64_t flags = 0, int clicks = 1)
    {
        move(x, y, flags);
        m_context->mouseDown(at(x, y), flags, clicks);
    }
    /// A drag as the hand makes it: the first drags after a press are the context's jitter.
    void drag(double x, double y, uint64_t flags = 0)
    {
        while (m_jitter-- > 0)
            m_context->mouseDragged(m_context->getViewPosition(), PWPosition(), flags);
        m_context->mouseDragged(at(x, y), PWPosition(), flags);
    }
    void release(double x, double y, uint64_t flags = 0, int clicks = 1)
    {
        m_context->mouseUp(at(x, y), flags, clicks);
        m_jitter = 4;
    }
    void click(double x, double y, uint64_t flags = 0, int clicks = 1)
    {
        press(x, y, flags, clicks);
        release(x, y, flags, clicks);
    }
    void dragFromTo(double x0, double y0, double x1, double y1, uint64_t flags = 0)
    {
        press(x0, y0, flags);
        drag((x0 + x1) / 2.0, (y0 + y1) / 2.0, flags);
        drag(x1, y1, flags);
        release(x1, y1, flags);
    }

    WorkspaceLayer& layer() { return m_document.getBodyPages().getSpread(0).getWorkspace().getLayer(0); }
    long graphicCount() { return static_cast<long>(layer().getDocumentRoot().asDE()->getChildCount()); }
    DEGraphic& graphic(long index)
    {
        return dynamic_cast<DEGraphic&>(childAt(*layer().getDocumentRoot().asDE(), index));
    }
    /// A graphic's outline bounds on its spread.
    PWBounds spreadBounds(DEGraphic& element)
    {
        PWBounds bounds = element.getShape()->getBounds();
        bounds.origin += element.getLocation().position;
        return bounds;
    }
    /// A graphic's outline points on its spread, curve by curve (control points included).
    std::vector<PWPosition> spreadPoints(DEGraphic& element)
    {
        std::vector<PWPosition> points;
        for (const PWContour_IF& contour : element.getShape()->getPath().contours())
            for (const PWCurve_IF& curve : contour.curves())
                for (std::size_t i = 0; i < curve.pointCount(); ++i)
                    points.push_back(curve.pointAt(i) + element.getLocation().position);
        return points;
    }
    double scale() const { return toolViewScale(*m_context); }

    PlatformTimerSeam::Scoped m_timers{makeStillTimer};
    pw_test::FakeApplicationManager m_app;
    StandInTool m_pointer{"Pointer Tool"};
    StandInTool m_text{"Text Tool"};
    Document m_document{210.0, 297.0, 1, 1, true};
    pw_test::RecordingCanvas* m_canvas = nullptr;
    std::unique_ptr<BoundedView> m_view;
    std::unique_ptr<DocPresentationContext> m_context;
    std::map<long, std::unique_ptr<Tool_IF>> m_made;
    int m_jitter = 4;
};

} // namespace Q7_NS::test
