#pragma once

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/render/q7_styled_view.h"
#include "core_engine/render/q7_view_2d.h"

#include <memory>

namespace Q7_NS {

/// Page control of a paged output: the size of the next page, and its beginning and end.
class PrintController_IF {
public:
    virtual ~PrintController_IF() = default;

    /// Starts a page whose media box is (0, 0) to the device extents; false when there is no
    /// file to write it to or the extents are not a usable page size.
    virtual bool beginPage() = 0;
    /// Flushes and ends the current page.
    virtual void endPage() = 0;
    /// Device extents = the millimetres, widened to double precision, times the context's
    /// units per millimetre; the mapping follows at once.
    virtual void setPageSize(float width, float height) = 0;
};

/// The styled view a document is written through page by page.
class PrintView_IF : public virtual StyledView_IF, public PrintController_IF {
public:
    ~PrintView_IF() override = default;
};

/// The print view over a paged render context: the StyledView of a View2D over the canvas,
/// with the page control of the render context it owns. RenderContext provides state() (the
/// units per millimetre), setDeviceExtents(extents), deviceExtents(), beginPage(extents)
/// returning bool, and endPage().
template <class RenderContext>
class PrintView : public StyledView, public PrintView_IF {
public:
    /// Owns the canvas (through its View2D) and the render context (Q7ProgramError when null),
    /// which the canvas draws into.
    PrintView(std::unique_ptr<Canvas_IF> canvas, std::unique_ptr<RenderContext> context)
        : StyledView(std::make_unique<View2D>(std::move(canvas))), m_context(std::move(context))
    {
        if (!m_context)
            throw Q7ProgramError("PrintView", "PrintView()", "illegal state - no render context");
    }
    // The render context is destroyed first, completing the file, then the view with the canvas.
    ~PrintView() override = default;

    RenderContext& renderContext() { return *m_context; }

    bool beginPage() override { return m_context->beginPage(m_context->deviceExtents()); }
    void endPage() override { m_context->endPage(); }
    void setPageSize(float width, float height) override
    {
        m_context->setDeviceExtents(PWExtents(m_context->state().unitsPerMillimetreX * static_cast<double>(width),
                                              m_context->state().unitsPerMillimetreY * static_cast<double>(height)));
        updateMapping();
    }

private:
    std::unique_ptr<RenderContext> m_context;
};

} // namespace Q7_NS
