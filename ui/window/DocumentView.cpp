#include "ui/window/DocumentView.h"

#include "ui/window/WidgetRepaintRequest.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/portrayal/q7_full_doc.h"
#include "core_engine/styles/q7_colour.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_handles.h"
#include "integration/canvas/q7_spread_png.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

// The spread takes this share of the view's width or height, whichever is tighter, so that
// some pasteboard always shows around it.
constexpr double kSpreadShareOfView = 0.9;
// The document view's background where the model leaves the buffer uncovered: a dark grey.
constexpr double kBackgroundGrey = 0.35;

/// The spread canvas of the model that shows spread 0; null when the model holds none.
LESpreadCanvas* firstSpreadCanvas(LEFullDoc& model)
{
    for (auto it = model.getChildIterator(); !it->isAtEnd(); it->next()) {
        auto* canvas = dynamic_cast<LESpreadCanvas*>(it->current());
        if (canvas && canvas->getSpreadIndex() == 0)
            return canvas;
    }
    return nullptr;
}

} // namespace

DocumentView::DocumentView(Document& document, QWidget* parent)
    : QWidget(parent),
      m_document(document),
      m_model(std::make_unique<LEFullDoc>(document, document.getBodyPages())),
      m_repaint(std::make_unique<WidgetRepaintRequest>(this)),
      m_portrayContext(defaultScreenPortrayContext())
{
    ScreenBufferHost_IF* host = this;
    auto buffer = std::make_unique<CairoScreenBufferRenderContext>(host);
    auto canvas = std::make_unique<PWCairoCanvas>(*buffer);
    m_view = std::make_unique<CairoScreenView>(std::move(canvas), std::move(buffer), m_repaint.get());
    m_view->setBackgroundColour(ColourManagerBody::instance().makeRGBColour(kBackgroundGrey, kBackgroundGrey,
                                                                            kBackgroundGrey));
    // Every pixel comes from the buffer, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

DocumentView::~DocumentView() = default;

PWExtents DocumentView::viewSize() const { return PWExtents(width(), height()); }

double DocumentView::backingScaleFactor() const { return devicePixelRatioF(); }

bool DocumentView::canDraw() const { return m_windowContext != nullptr; }

cairo_t* DocumentView::windowContext() { return m_windowContext; }

bool DocumentView::readyBuffer()
{
    const double scale = devicePixelRatioF();
    if (m_prepared && m_bufferSize == size() && m_bufferScale == scale)
        return true;
    if (!m_prepared) {
        if (!m_view->beginDrawing())
            return false;
        m_prepared = true;
    } else {
        m_view->updateMapping();
    }
    m_bufferSize = size();
    m_bufferScale = scale;
    m_modelDrawn = false;
    return true;
}

void DocumentView::fitFirstSpread()
{
    LESpreadCanvas* canvas = firstSpreadCanvas(*m_model);
    const PWExtents& canvasExtents = m_view->getCanvasExtents();
    if (!canvas || !(canvasExtents.width > 0.0) || !(canvasExtents.height > 0.0))
        return;
    const PWBounds spread = m_document.getBodyPages().getSpread(0).getBounds();
    // Millimetres of the view per millimetre at real size: above 1 shows more than fits.
    const double factor = std::max(spread.extents.width / (canvasExtents.width * kSpreadShareOfView),
                                   spread.extents.height / (canvasExtents.height * kSpreadShareOfView));
    if (!std::isfinite(factor) || !(factor > 0.0))
        return;
    m_view->setExtentsFactor(ViewScale{factor, factor});
    m_zoom = 1.0 / factor;

    PWLocation centre;
    centre.position = spread.centre;
    leLocationToGlobal(*canvas->getSpreadContents(), centre);
    const PWExtents& viewExtents = m_view->getExtents();
    const PWPosition origin(centre.position.x - viewExtents.width / 2.0,
                            centre.position.y - viewExtents.height / 2.0);
    m_view->setLocation(PWLocation(origin, PWOrientation(0.0)));
}

void DocumentView::drawingPass()
{
    if (!readyBuffer())
        return;
    // The pass ends with the view inactive even when drawing throws.
    struct ActivePass {
        explicit ActivePass(CairoScreenView& view) : view(view) { view.activate(); }
        ~ActivePass() { view.deactivate(); }
        CairoScreenView& view;
    } pass(*m_view);
    if (!m_modelDrawn) {
        fitFirstSpread();
        m_view->clearBuffer();
        m_model->portray(*m_view, PWLocation(), m_portrayContext, /*cull=*/true);
        m_modelDrawn = true;
    }
    m_view->updateScreenFromBuffer();
}

void DocumentView::paintEvent(QPaintEvent* event)
{
    const double scale = devicePixelRatioF();
    QImage frame(size() * scale, QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull())
        return;
    frame.setDevicePixelRatio(scale);
    // What shows should the drawing pass fail.
    frame.fill(QColor::fromRgbF(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
    // cairo's ARGB32 is Qt's premultiplied ARGB32: both are native-endian 32-bit words.
    CairoSurfacePtr surface(cairo_image_surface_create_for_data(frame.bits(), CAIRO_FORMAT_ARGB32, frame.width(),
                                                                frame.height(), static_cast<int>(frame.bytesPerLine())));
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    CairoContextPtr context(cairo_create(surface.get()));
    m_windowContext = context.get();
    try {
        drawingPass();
    } catch (const Q7Exception& exception) {
        q7Log("DocumentView drawing failed: %s", exception.what());
        m_modelDrawn = false;
    }
    m_windowContext = nullptr;
    context.reset();
    cairo_surface_flush(surface.get());
    surface.reset();

    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(0, 0), frame);
}

} // namespace Q7_NS
