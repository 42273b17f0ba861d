#include "ui/window/RulerViewHolder.h"

#include "ui/widgets/PW_UIColourManager.h"
#include "ui/window/WidgetRepaintRequest.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/presentation/q7_ruler_controller.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_handles.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWindow>

#include <cmath>

namespace Q7_NS {

RulerViewHolder::RulerViewHolder(QWidget* parent)
    : QWidget(parent), m_Repaint(std::make_unique<WidgetRepaintRequest>(this))
{
    ScreenBufferHost_IF* host = this;
    auto buffer = std::make_unique<CairoScreenBufferRenderContext>(host);
    auto canvas = std::make_unique<PWCairoCanvas>(*buffer);
    m_Q7ScreenView = std::make_unique<CairoScreenView>(std::move(canvas), std::move(buffer), m_Repaint.get());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

RulerViewHolder::~RulerViewHolder() = default;

void RulerViewHolder::setupQ7(RulerController* controller)
{
    m_RulerController = controller;
    m_IsQ7Setup = controller != nullptr;
}

PWExtents RulerViewHolder::viewSize() const { return PWExtents(width(), height()); }

double RulerViewHolder::backingScaleFactor() const { return devicePixelRatioF(); }

bool RulerViewHolder::canDraw() const { return m_WindowContext != nullptr; }

cairo_t* RulerViewHolder::windowContext() { return m_WindowContext; }

bool RulerViewHolder::readyFrame()
{
    const double scale = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(width() * scale)), static_cast<int>(std::ceil(height() * scale)));
    if (pixels.isEmpty())
        return false;
    if (m_Frame.size() != pixels || m_Frame.devicePixelRatio() != scale) {
        m_Frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (m_Frame.isNull())
            return false;
        m_Frame.setDevicePixelRatio(scale);
        m_Frame.fill(PW_UIColourManager::rulerViewBackgroundColour());
    }
    return true;
}

void RulerViewHolder::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!m_IsQ7Setup || !readyFrame()) {
        painter.fillRect(rect(), PW_UIColourManager::rulerViewBackgroundColour());
        return;
    }
    const double scale = m_Frame.devicePixelRatio();
    CairoSurfacePtr surface(cairo_image_surface_create_for_data(m_Frame.bits(), CAIRO_FORMAT_ARGB32, m_Frame.width(),
                                                                m_Frame.height(),
                                                                static_cast<int>(m_Frame.bytesPerLine())));
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    CairoContextPtr context(cairo_create(surface.get()));
    m_WindowContext = context.get();
    try {
        m_RulerController->drawView();
    } catch (const Q7Exception& exception) {
        q7Log("RulerViewHolder::drawRect ERROR: %s", exception.what());
    }
    m_WindowContext = nullptr;
    context.reset();
    cairo_surface_flush(surface.get());
    surface.reset();
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(0, 0), m_Frame);
}

void RulerViewHolder::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_RulerController)
        m_RulerController->frameChanged();
}

void RulerViewHolder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_ScreenConnected && window()->windowHandle()) {
        connect(window()->windowHandle(), &QWindow::screenChanged, this, [this] {
            if (m_RulerController)
                m_RulerController->requestRedraw(RA_ResizeView);
            update();
        });
        m_ScreenConnected = true;
    }
}

} // namespace Q7_NS
