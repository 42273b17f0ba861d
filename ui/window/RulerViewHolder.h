#pragma once

#include "ui/window/CairoPaintFrame.h"

#include "integration/canvas/q7_cairo_screen_view.h"
#include "integration/canvas/q7_cairo_targets.h"

#include <QWidget>

#include <memory>

namespace Q7_NS {

class RulerController;
class WidgetRepaintRequest;

/// The view of one ruler: owns the screen view its ruler controller draws into and hands the
/// controller its resizes, backing changes and paints. Before setupQ7 it paints a plain fill.
class RulerViewHolder : public QWidget, private ScreenBufferHost_IF {
    Q_OBJECT
public:
    /// The rulers' thickness in logical pixels.
    static constexpr int kThickness = 18;

    explicit RulerViewHolder(QWidget* parent = nullptr);
    ~RulerViewHolder() override;

    CairoScreenView& getQ7View() { return *m_Q7ScreenView; }
    /// The controller (not owned) outlives the view's use of it.
    void setupQ7(RulerController* controller);
    RulerController* rulerController() const { return m_RulerController; }
    bool isQ7Setup() const { return m_IsQ7Setup; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    PWExtents viewSize() const override;
    double backingScaleFactor() const override;
    bool canDraw() const override;
    cairo_t* windowContext() override;

    std::unique_ptr<WidgetRepaintRequest> m_Repaint;
    std::unique_ptr<CairoScreenView> m_Q7ScreenView;
    RulerController* m_RulerController = nullptr;
    bool m_IsQ7Setup = false;
    CairoPaintFrame m_Frame;
    cairo_t* m_WindowContext = nullptr;
    bool m_ScreenConnected = false;
};

} // namespace Q7_NS
