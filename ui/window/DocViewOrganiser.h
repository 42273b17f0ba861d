#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

class QScrollBar;
class QVariantAnimation;
class QWheelEvent;

namespace Q7_NS {

class AppRuntimeConfig;
class DocPresentationContext;
class DocViewHolder;
class RulerController;
class RulerViewHolder;
class UnitChooser;
class UserDefaultsStore_IF;

/// The document area of a window: the document view, the two rulers with the unit chooser in
/// their corner, and the two scroll bars. Wires them to the window's context once it exists,
/// turns scroll-bar actions, wheel and pinch gestures into calls on the context, keeps the
/// scroll bars in step with the view, and shows or hides the rulers.
class DocViewOrganiser : public QWidget {
    Q_OBJECT
public:
    /// The scroll bars' range: their value is the engine's fraction times this.
    static constexpr int kScrollRange = 10000;
    /// A wheel notch (120 eighths of a degree) scrolls as far as this many pixels of a
    /// touchpad's movement.
    static constexpr double kPixelsPerNotch = 50.0;
    /// Each Ctrl+wheel notch zooms by this factor, as the zoom-in command does.
    static constexpr double kZoomPerNotch = 1.1;
    /// Reduced-quality drawing ends this long after a wheel gesture (one with phases, as a
    /// touchpad gives) ends.
    static constexpr int kScrollPhaseMilliseconds = 50;

    /// The configuration and defaults (not owned, defaults may be null) serve the unit chooser.
    DocViewOrganiser(AppRuntimeConfig& config, UserDefaultsStore_IF* defaults, QWidget* parent = nullptr);
    ~DocViewOrganiser() override;

    /// Attaches the document view to the context and makes the two ruler controllers.
    void setupQ7(DocPresentationContext* context);
    bool isQ7Setup() const { return m_IsQ7Setup; }

    DocViewHolder* docViewHolder() const { return m_DocViewHolder; }
    RulerViewHolder* HRulerViewHolder() const { return m_HorizRulerHolder; }
    RulerViewHolder* VRulerViewHolder() const { return m_VertRulerHolder; }
    UnitChooser* unitChooser() const { return m_UnitChooser; }
    QScrollBar* horizontalScroller() const { return m_Hscroller; }
    QScrollBar* verticalScroller() const { return m_Vscroller; }
    RulerController* horizontalRulerController() const { return m_HRulerController.get(); }
    RulerController* verticalRulerController() const { return m_VRulerController.get(); }

    /// Brings both scroll bars in step with the view (nothing before set-up).
    void synchScrollers();
    /// How long the rulers take to slide in or out.
    static constexpr int kRulerSlideMilliseconds = 400;

    /// Shows hidden rulers or hides shown ones (or turns round rulers on their way), sliding
    /// them when `animate` asks; nothing before set-up. Rulers sliding out count as visible
    /// until they are gone.
    void toggleRulers(bool animate);
    void hideRulers(bool animate);
    void showRulers(bool animate);
    bool rulersVisible() const;
    /// Whether the rulers are shown or on their way in.
    bool rulersHeadedVisible() const { return m_RulersTarget; }
    bool rulersSliding() const;
    void effectiveAppearanceChanged();

signals:
    /// The rulers were shown or hidden.
    void rulerVisibilityChanged();

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void scrollerAction(int axis, int action);
    void scrollPhaseComplete();
    void setScrolling(bool scrolling);
    void setRulerWidgetsVisible(bool visible);
    /// How much of the rulers shows: from their thickness down to nothing.
    void setRulerThickness(int thickness);
    /// The rulers come to rest where they were headed.
    void rulersArrived();
    void postNotification(const char* name);

    DocViewHolder* m_DocViewHolder;
    RulerViewHolder* m_VertRulerHolder;
    RulerViewHolder* m_HorizRulerHolder;
    QScrollBar* m_Vscroller;
    QScrollBar* m_Hscroller;
    UnitChooser* m_UnitChooser;
    DocPresentationContext* m_PresentationContext = nullptr;
    std::unique_ptr<RulerController> m_HRulerController;
    std::unique_ptr<RulerController> m_VRulerController;
    bool m_IsQ7Setup = false;
    bool m_RulersShown = true;
    /// Where the rulers are headed: shown or hidden.
    bool m_RulersTarget = true;
    QVariantAnimation* m_RulerSlide = nullptr;
    QTimer m_ScrollPhaseTimer;
};

} // namespace Q7_NS
