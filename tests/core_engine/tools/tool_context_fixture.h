#pragma once

#include "core_engine/presentation/presentation_fixture.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_mouse_manager.h"
#include "core_engine/foundation/q7_timer_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/tools/q7_tool_base.h"
#include "support/fake_application_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {

/// The cursors shown, in order.
class RecordingCursors : public MouseManagerImpl_IF {
public:
    explicit RecordingCursors(std::vector<int>& shown) : m_shown(shown) {}
    void setCursor(uint16_t cursorId) override { m_shown.push_back(cursorId); }

private:
    std::vector<int>& m_shown;
};

/// A tool that does nothing, current before the tool under test.
class IdleTool : public QuietTool {
public:
    IdleTool() : QuietTool("Idle Tool") {}
};

/// An active context, the current one of the application manager, over a one-page document
/// fitted to a 400 by 300 mm view, with the tool under test registered under its identifier.
class ToolContextFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = makeRecordingView(PWExtents(400, 300), &canvas);
        app.tools[kPointerToolId] = &idle;
        context = std::make_unique<DocPresentationContext>(document, *view);
        app.currentPC = context.get();
        MouseManager::instance().setImpl(std::make_unique<RecordingCursors>(cursors));
        showFirstPageFitted(*context, *view);
    }
    void TearDown() override
    {
        MouseManager::instance().setImpl(nullptr);
        app.currentPC = nullptr;
        context.reset();
    }

    /// Makes the tool current under its identifier.
    void use(Tool_IF& tool, long toolId)
    {
        app.tools[toolId] = &tool;
        context->setTool(toolId);
    }
    /// The view position of a point of the first spread.
    PWPosition at(double x, double y) { return view->worldToDevice(context->getSpreadLocation().position + PWPosition(x, y)); }
    void move(const PWPosition& v, uint64_t flags = 0) { context->mouseMoved(v, flags, 0); }
    void click(const PWPosition& v, int clicks = 1, uint64_t flags = 0)
    {
        context->mouseDown(v, flags, clicks);
        context->mouseUp(v, flags, clicks);
    }
    /// The name of the command the next undo takes back, found by taking it back and doing it
    /// again; empty when there is nothing to undo or it does not come back.
    std::string lastCommand()
    {
        const DocCMD_IF* undone = document.undo();
        if (undone == nullptr)
            return std::string();
        const std::string name = undone->getName();
        return document.redo() != nullptr ? name : std::string();
    }
    /// The graphics of the first spread's first layer.
    std::size_t graphicCount()
    {
        return document.getBodyPages().getSpread(0).getWorkspace().getLayer(0).getDocumentRoot().asDE()->getChildCount();
    }

    PlatformTimerSeam::Scoped timers{makeStillTimer};
    pw_test::FakeApplicationManager app;
    IdleTool idle;
    Document document{210.0, 297.0, 1, 1, false};
    pw_test::RecordingCanvas* canvas = nullptr;
    std::unique_ptr<BoundedView> view;
    std::unique_ptr<DocPresentationContext> context;
    std::vector<int> cursors;
};

} // namespace Q7_NS::test
