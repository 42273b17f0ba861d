/*
 * Joins a ruler controller to a Qt widget drawn through Cairo. A paint event goes to m_Frame with
 * a callback, which lends the frame's Cairo context to the widget for one drawView call. The
 * screen buffer is built with the widget as its host, so size, scale and context are asked of the
 * methods here. Resizes and screen changes reach the controller too, once setupQ7 has given one.
 */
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
    : QWidget(parent),
      m_Repaint(std::make_unique<WidgetRepaintRequest>(
          this, [this](int dx, int dy) { return m_Frame.scrollWithWidget(*this, dx, dy); }))
{
    // The base is private, so the conversion must be made inside the class; make_unique could not
    // make it from `this`.
    ScreenBufferHost_IF* host = this;
    auto buffer = std::make_unique<CairoScreenBufferRenderContext>(host);
    auto canvas = std::make_unique<PWCairoCanvas>(*buffer);
    m_Q7ScreenView = std::make_unique<CairoScreenView>(std::move(canvas), std::move(buffer), m_Repaint.get());
    // Qt no longer clears the widget before a paint, so each paint has to cover its own
    // background.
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

// True only inside the paint callback, while a context is lent.
bool RulerViewHolder::canDraw() const { return m_WindowContext != nullptr; }

cairo_t* RulerViewHolder::windowContext() { return m_WindowContext; }

void RulerViewHolder::paintEvent(QPaintEvent* event)
{
    const QColor background = PW_UIColourManager::rulerViewBackgroundColour();
    if (!m_IsQ7Setup) {
        QPainter(this).fillRect(rect(), background);
        return;
    }
    m_Frame.paint(*this, background, *event, m_Q7ScreenView->renderContext().picture(), [&](cairo_t* context) {
        m_WindowContext = context;
        // A Q7Exception stops here, so the context is still cleared below and nothing unwinds into
        // Qt's event delivery.
        try {
            m_RulerController->drawView();
        } catch (const Q7Exception& exception) {
            q7Log("RulerViewHolder::drawRect ERROR: %s", exception.what());
        }
        m_WindowContext = nullptr;
    });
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
    // The native window may not exist before the first show, so the connection waits until then;
    // the flag keeps later shows from adding a second one.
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
