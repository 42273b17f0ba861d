/*
 * Gives scripts a document window with no screen: a buffer that would be copied to a window is
 * copied to a cairo image, and a bounded view and a presentation context sit on top of it. The
 * constructor stacks these layers from the bottom up, and open() then builds the view, activates
 * the context and draws it. Timers requested through the window's timer seam become manual ones in
 * a shared list, and they do nothing until fireTimers() walks that list.
 */
#include "script/pw_script_window.h"

#include "core_engine/presentation/q7_presentation_layout_viewer.h"
#include "core_engine/text/q7_layout_viewers.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/presentation/q7_bounded_view.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_handles.h"
#include "integration/canvas/q7_cairo_screen_view.h"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace Q7_NS;

namespace pw_tools {

namespace {
// One size serves the image, the reported view size and the activation point in open(), so the
// three agree.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
} // namespace

void IdleTool::mouseDragged(const PWPosition& p, const PWPosition& movement, uint64_t flags)
{
    // A drag goes through the base class before it is counted, while presses, releases and keys
    // are just counted.
    ToolBase::mouseDragged(p, movement, flags);
    ++drags;
}

/// The window the buffer is copied to: an image of the view's size.
class ScriptWindow::Host : public ScreenBufferHost_IF {
public:
    Host()
        : m_window(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)), m_context(cairo_create(m_window.get()))
    {
    }
    PWExtents viewSize() const override { return PWExtents(kWidth, kHeight); }
    double backingScaleFactor() const override { return 1.0; }
    bool canDraw() const override { return true; }
    cairo_t* windowContext() override { return m_context.get(); }

private:
    // Members are built in declaration order, and cairo_create needs the finished surface, so the
    // surface must stay above the context.
    CairoSurfacePtr m_window;
    CairoContextPtr m_context;
};

/// A platform timer that runs only when the script fires it. It is listed in the window's
/// shared list, which it keeps alive: a tool's timer (the text tool's caret) may outlive the
/// window that made it.
class ScriptWindow::ManualTimer : public Timer_IF {
public:
    ManualTimer(std::shared_ptr<std::vector<ManualTimer*>> list, Timer_IF* notifyee)
        : m_list(std::move(list)), m_notifyee(notifyee)
    {
        m_list->push_back(this);
    }
    // Leaving the list here is what lets fireTimers() recognise a timer that has been destroyed.
    ~ManualTimer() override { m_list->erase(std::remove(m_list->begin(), m_list->end(), this), m_list->end()); }
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    void restart() override { m_running = true; }
    bool isRunning() const override { return m_running; }
    void fire() override
    {
        // Firing leaves m_running set, so a timer fires again on each later round until it is
        // stopped.
        if (m_running && m_notifyee)
            m_notifyee->fire();
    }

private:
    std::shared_ptr<std::vector<ManualTimer*>> m_list;
    Timer_IF* m_notifyee;
    bool m_running = false;
};

// The lambda copies the shared pointer, which works because m_manualTimers is declared before
// m_timers and so exists already. The timer mode and interval are ignored, since time plays no
// part here.
ScriptWindow::ScriptWindow(Document& document)
    : m_timers([list = m_manualTimers](TimerMode, Timer_IF* notifyee, double) -> std::unique_ptr<Timer_IF> {
          return std::make_unique<ManualTimer>(list, notifyee);
      }),
      m_host(std::make_unique<Host>())
{
    // The canvas keeps to the buffer it was built on; moving the unique_ptr afterwards hands over
    // ownership but leaves the buffer at the same address.
    auto buffer = std::make_unique<CairoScreenBufferRenderContext>(m_host.get());
    auto canvas = std::make_unique<PWCairoCanvas>(*buffer);
    m_view = std::make_unique<BoundedView>(
        std::make_unique<CairoScreenView>(std::move(canvas), std::move(buffer), nullptr));
    m_context = std::make_unique<DocPresentationContext>(document, *m_view);
}

ScriptWindow::~ScriptWindow()
{
    // The viewer was built on the context and the context on the view, so they are taken down in
    // that order while the view still exists.
    m_layoutViewer.reset();
    m_context.reset();
}

void ScriptWindow::idle()
{
    // One slice of a window's length: pending layout then often outlives a few steps.
    layOutPendingSlice(std::chrono::milliseconds(4));
}

void ScriptWindow::open()
{
    m_view->beginDrawing();
    m_context->rebuildView();
    m_context->initView();
    m_layoutViewer = std::make_unique<PresentationLayoutViewer>(*m_context);
    // The current context has to be read before activate(), or there would be nothing to put back
    // afterwards.
    ApplicationManager_IF* app = applicationManager();
    DocPresentationContext_IF* current = app ? app->getCurrentPC() : nullptr;
    m_context->activate(PWPosition(kWidth / 2.0, kHeight / 2.0), 0);
    if (app && current)
        app->activatePC(*current);
    m_context->drawView();
}

PWPosition ScriptWindow::viewPosition(const PWPosition& point, bool isViewPosition) const
{
    if (isViewPosition)
        return point;
    // The point is turned about the spread's origin first and moved by the spread's position
    // second; swapping the two would turn the offset as well. On an unturned spread at (10, 20),
    // the point (5, 5) becomes world (15, 25) before the view converts it.
    const PWLocation& spread = m_context->getSpreadLocation();
    PWPosition model = point;
    if (std::fabs(spread.orientation.angle) > 1e-6)
        model = model.rotated(spread.orientation.angle);
    return m_view->worldToDevice(model + spread.position);
}

void ScriptWindow::fireTimers()
{
    // Firing may create or destroy timers, so the loop walks a copy and looks each pointer up in
    // the live list before using it. Timers added meanwhile wait for the next call. The copy holds
    // stopped timers too; fire() passes over them.
    const std::vector<ManualTimer*> running = *m_manualTimers;
    for (ManualTimer* timer : running)
        if (std::find(m_manualTimers->begin(), m_manualTimers->end(), timer) != m_manualTimers->end())
            timer->fire();
}

} // namespace pw_tools
