#pragma once

// A document window without a screen for the script's pointer, key and view steps: a real
// presentation context over an off-screen buffer, whose timers only run when a step fires them.

#include "core_engine/foundation/q7_timer_if.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/tools/q7_tool_base.h"

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {
class BoundedView;
class PresentationLayoutViewer;
class DocPresentationContext;
class Document;
} // namespace Q7_NS

namespace pw_tools {

/// The tool the window's events reach while the script has chosen none: it keeps what it is
/// told and changes nothing.
class IdleTool : public Q7_NS::ToolBase {
public:
    void mouseDown(const Q7_NS::PWPosition&, uint64_t, int) override { ++presses; }
    void mouseUp(const Q7_NS::PWPosition&, uint64_t, int) override { ++releases; }
    void mouseDragged(const Q7_NS::PWPosition& p, const Q7_NS::PWPosition& movement, uint64_t flags) override;
    void keyTyped(uint32_t) override { ++keys; }
    const char* toolName() const override { return "Idle Tool"; }
    /// What the clipboard steps let it select while they run; nothing otherwise.
    bool isSelectionTool() const override { return selectsGraphics; }
    bool isTextTool() const override { return selectsText; }
    void reset() override {}
    void buildFeedback() override {}
    void buildOverlay(std::vector<Q7_NS::PWBounds>&) override {}
    std::string mouseActionText() const override { return {}; }
    std::vector<Q7_NS::PWToolUserAction> keyActionList() const override { return {}; }
    void updateState(int, uint64_t) override {}

    int presses = 0;
    int drags = 0;
    int releases = 0;
    int keys = 0;
    bool selectsGraphics = false;
    bool selectsText = false;
};

/// The script's document window: its presentation context, set up and active, over a
/// 1920 by 1080 pixel off-screen buffer. Commands keep going through the run's headless
/// context, which stays the application's current one.
class ScriptWindow {
public:
    explicit ScriptWindow(Q7_NS::Document& document);
    ScriptWindow(const ScriptWindow&) = delete;
    ScriptWindow& operator=(const ScriptWindow&) = delete;
    ~ScriptWindow();

    /// Activates the context (the application's current context is put back afterwards).
    void open();
    Q7_NS::DocPresentationContext& context() { return *m_context; }
    /// The view position of a point given in millimetres of the current spread, or taken as it
    /// stands when it already is one.
    Q7_NS::PWPosition viewPosition(const Q7_NS::PWPosition& point, bool isViewPosition) const;
    /// Every armed timer's step runs once (the auto-scroller's, while a drag is outside).
    void fireTimers();
    /// What the window's idle time between two steps lays out of what edits left for later.
    void idle();

private:
    class Host;
    class ManualTimer;
    /// Shared with the timers, which may outlive the window.
    std::shared_ptr<std::vector<ManualTimer*>> m_manualTimers = std::make_shared<std::vector<ManualTimer*>>();
    Q7_NS::PlatformTimerSeam::Scoped m_timers;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<Q7_NS::BoundedView> m_view;
    std::unique_ptr<Q7_NS::DocPresentationContext> m_context;
    // As a document window does, the script's tells text layout what it shows: an edit lays
    // out what is in view, the rest follows in slices between the steps.
    std::unique_ptr<Q7_NS::PresentationLayoutViewer> m_layoutViewer;
};

} // namespace pw_tools
