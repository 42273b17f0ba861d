#pragma once

#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/layout/q7_portray_context.h"
#include "integration/canvas/q7_cairo_screen_view.h"
#include "integration/canvas/q7_cairo_targets.h"

#include <QSize>
#include <QWidget>

#include <memory>

namespace Q7_NS {

class Document;
class LEFullDoc;
class WidgetRepaintRequest;

/// The view of a document window: draws the document's screen model through the cairo screen
/// buffer, zoomed so that the first body spread fits the view with pasteboard around it. The
/// document is not owned and must outlive the view.
class DocumentView : public QWidget, private ScreenBufferHost_IF {
    Q_OBJECT
public:
    explicit DocumentView(Document& document, QWidget* parent = nullptr);
    ~DocumentView() override;

    /// The zoom factor at which the first spread fits: 1 is real size, below 1 smaller.
    /// 0 until the first drawing pass.
    double zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PWExtents viewSize() const override;
    double backingScaleFactor() const override;
    bool canDraw() const override;
    cairo_t* windowContext() override;

    /// Prepares the buffer, or follows a new size or pixel ratio; false when nothing can be drawn.
    bool readyBuffer();
    /// Places and scales the view over the first body spread.
    void fitFirstSpread();
    void drawingPass();

    Document& m_document;
    std::unique_ptr<LEFullDoc> m_model;
    std::unique_ptr<WidgetRepaintRequest> m_repaint;
    std::unique_ptr<CairoScreenView> m_view;
    PortrayContext m_portrayContext;
    /// Non-null only inside a paint event.
    cairo_t* m_windowContext = nullptr;
    bool m_prepared = false;
    bool m_modelDrawn = false;
    QSize m_bufferSize;
    double m_bufferScale = 0.0;
    double m_zoom = 0.0;
};

} // namespace Q7_NS
