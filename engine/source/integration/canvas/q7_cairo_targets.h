#pragma once

#include "core_engine/render/q7_screen_view.h"
#include "integration/canvas/q7_cairo_handles.h"
#include "integration/canvas/q7_cairo_render_context.h"
#include "integration/pdf/q7_pdf_page_boxes.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

class AtomicFileWriter;

/// A PDF file written through a cairo PDF surface, in points. The file is created by the
/// first successful prepare, with a page of the device extents at that moment (612 x 792
/// unless set before); pages are begun and ended by the owner. The file is written to a
/// hidden temporary file beside the target and renamed over it by finish, so a failed export
/// leaves any old file in place and reports the failure.
class CairoPDFFileRenderContext : public CairoRenderContext {
public:
    explicit CairoPDFFileRenderContext(std::string path);
    /// Finishes the file when finish was not called.
    ~CairoPDFFileRenderContext() override;

    bool prepare() override;
    void addExternalLink(const std::string& url, const PWBounds& deviceRect) override;
    void addInternalLink(const std::string& destinationName, const PWBounds& deviceRect) override;
    void addDestination(const std::string& destinationName, const PWPosition& devicePoint) override;
    cairo_t* drawingContext() override { return m_context.get(); }
    bool ownsContext(cairo_t* context) const override { return context && context == m_context.get(); }
    /// Shadows are rasterised at 144 per inch, finer than the page's points.
    double shadowPixelsPerDeviceUnit() const override { return 2.0; }

    /// Starts a page with the media box (0, 0, page size in points); false without a file.
    bool beginPage(const PWExtents& pageSize);
    /// Ends the current page.
    void endPage();
    /// The file's title and author (empty ones are left out); the creator always names this
    /// program. Needs the file created by prepare.
    void setMetadata(const std::string& title, const std::string& author);
    /// The current page's trim and bleed boxes, in device units; cairo cannot write them, so
    /// finish sets them on the complete file before it is put in place.
    void setPageBoxes(const PDFPageBoxes& boxes);
    /// Completes the file: true when every byte was written and the file is in place.
    bool finish();
    /// Gives the file up: nothing is written to the path and any file there stays as it was.
    void abandon();
    /// Why the file could not be created or written, with the system's reason; empty while
    /// all is well.
    const std::string& writeError() const { return m_writeError; }

protected:
    CairoContextList stateContexts() override;
    cairo_t* replaceBrokenContext(cairo_t* broken) override;

private:
    static cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length);
    void discardTemporaryFile();
    /// Replaces the complete temporary file by a copy carrying the page boxes.
    bool applyPageBoxes(const std::string& temporaryPath, std::string& reason);
    /// Keeps the current page's links and destinations when nothing else is drawn on it.
    void anchorTags();

    std::string m_path;
    std::unique_ptr<AtomicFileWriter> m_out;
    std::string m_writeError;
    bool m_writeFailed = false;
    bool m_finished = false;
    bool m_linksTagged = false;
    bool m_pageAnchored = false;
    std::size_t m_pagesEnded = 0;
    std::vector<std::optional<PDFPageBoxes>> m_pageBoxes; // by page, when any page has boxes
    CairoSurfacePtr m_surface;
    CairoContextPtr m_context;
    double m_pageHeight = 0.0;
};

/// What the screen buffer needs of the view it draws for (the desktop layer's widget).
class ScreenBufferHost_IF {
public:
    virtual ~ScreenBufferHost_IF() = default;
    /// The view's size in logical pixels (the screen mapper's units).
    virtual PWExtents viewSize() const = 0;
    /// Device pixels per logical pixel (2 on a HiDPI screen).
    virtual double backingScaleFactor() const = 0;
    virtual bool canDraw() const = 0;
    /// The view's current cairo context, borrowed; null outside the view's drawing.
    virtual cairo_t* windowContext() = 0;
};

/// The document window's screen buffer: an ARGB32 image surface of the view's size at the
/// backing scale (with that device scale), so the window can be refreshed without drawing
/// the model again. While buffered, drawing goes into the buffer's layer, otherwise into
/// the window's context; state goes to both.
class CairoScreenBufferRenderContext : public CairoRenderContext {
public:
    /// `host` is not owned and may be null (prepare then fails).
    explicit CairoScreenBufferRenderContext(ScreenBufferHost_IF* host);
    ~CairoScreenBufferRenderContext() override;

    bool prepare() override;
    void updateMapping() override;
    bool canDraw() const override;
    cairo_t* drawingContext() override;
    bool ownsContext(cairo_t* context) const override { return context && context == m_layerContext.get(); }
    bool rastersGradientsWithAlpha() const override { return false; }
    double shadowPixelsPerDeviceUnit() const override { return m_scale; }

    /// The buffer (null before the first successful prepare) and its context.
    cairo_surface_t* layer() const { return m_layer.get(); }
    cairo_t* layerContext() const { return m_layerContext.get(); }
    bool isLayerCreated() const { return m_layer != nullptr; }
    /// The buffer once a pass has cleared it opaque and drawn the model into it: the view's
    /// picture without the overlay, at the size and scale it was made for. Null before.
    cairo_surface_t* picture() const { return m_layerOpaque ? m_layer.get() : nullptr; }
    bool isBuffered() const { return m_buffered; }
    void setBuffered(bool buffered) { m_buffered = buffered; }
    ColourVal& backgroundColour() { return m_backgroundColour; }
    const ColourVal& backgroundColour() const { return m_backgroundColour; }
    /// Dirty rectangles in device units, kept for the screen view's buffer operations.
    std::vector<PWBounds>& modelRegions() { return m_modelRegions; }
    std::vector<PWBounds>& overlayRegions() { return m_overlayRegions; }
    std::vector<PWBounds>& previousOverlayRegions() { return m_previousOverlayRegions; }
    const std::vector<PWBounds>& modelRegions() const { return m_modelRegions; }
    const std::vector<PWBounds>& overlayRegions() const { return m_overlayRegions; }
    const std::vector<PWBounds>& previousOverlayRegions() const { return m_previousOverlayRegions; }

    /// Fills the drawing target (the buffer while buffered, else the window) with the
    /// background colour at full opacity. Logs, and still acts, when not active.
    void clearBuffer();
    /// Copies the whole buffer into the window.
    void updateScreenFromBuffer();
    /// Shifts the buffer's pixels by the device offset (y up) when it is whole buffer pixels
    /// within a ten-thousandth; the strips that came into view keep stale pixels for the caller to
    /// draw over.
    std::optional<BufferScroll> scrollBuffer(const PWPosition& deviceOffset);
    /// Copies the buffer into the window inside each region (device units), one unit beyond
    /// it on every side.
    void updateScreenFromBufferDirtyRegionCache(const std::vector<PWBounds>& regions);

protected:
    CairoContextList stateContexts() override;
    cairo_t* replaceBrokenContext(cairo_t* broken) override;

private:
    /// The host's current context, flipped and given the state the first time it is seen.
    cairo_t* windowContext();
    /// Makes the buffer if there is none and gives it a fresh drawing context.
    void createLayer();
    void releaseLayer();
    /// Whether the buffer still has the host's size and scale.
    bool layerFitsHost() const;
    double hostScale() const;
    void updateExtentsFromView();
    /// Paints the buffer over the view's rectangle of a context in the engine's device space.
    void paintLayer(cairo_t* window);

    ScreenBufferHost_IF* m_host;
    CairoSurfacePtr m_layer;
    CairoContextPtr m_layerContext;
    bool m_buffered = true;
    /// Set once the buffer is cleared opaque; the engine draws into it only with OVER after that.
    bool m_layerOpaque = false;
    ColourVal m_backgroundColour;
    std::vector<PWBounds> m_modelRegions;
    std::vector<PWBounds> m_overlayRegions;
    std::vector<PWBounds> m_previousOverlayRegions;
    double m_scale = 1.0;
};

} // namespace Q7_NS
