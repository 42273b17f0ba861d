#pragma once

#include "uikit/PWBackgroundView.h"

#include <QSize>

#include <functional>
#include <memory>

namespace Q7_NS {

class GreyGradientBanner;
class PaletteView;

/// Told before a pane expands (a palette makes its body then) and after it expanded or
/// collapsed (the palette controller records its open state).
class PWPaletteViewDelegate {
public:
    virtual ~PWPaletteViewDelegate() = default;
    virtual void willExpandPaletteView() {}
    virtual void didExpandPaletteView() {}
    virtual void didCollapsePaletteView() {}
};

/// One collapsible pane of a palette stack: a 20-point title banner above the palette's body.
class PaletteView : public PWBackgroundView {
    Q_OBJECT
public:
    static constexpr int kBannerHeight = 20;

    /// Makes a pane around the body (which may be null): the pane takes the body's origin and
    /// width and is 20 points taller; the body keeps its own frame below the banner.
    explicit PaletteView(PWBackgroundView* bodyContents, QWidget* parent = nullptr);
    ~PaletteView() override;

    GreyGradientBanner& controlBanner() { return *m_ControlBanner; }
    PWBackgroundView* bodyView() const { return m_BodyView; }
    bool isExpanded() const { return m_IsExpanded; }
    QSize fullSize() const { return m_FullSize; }

    /// The banner's click: collapses an expanded pane, expands a collapsed one.
    void toggle();
    /// Nothing when already expanded: else the delegate is asked first (a body made on first
    /// need is made then), the pane grows back to its remembered height, its top edge staying,
    /// and the action and delegate are told.
    void expand();
    /// Nothing when already collapsed: else the pane shrinks to its banner, remembering its
    /// size, and the action and delegate are told.
    void collapse();
    void setTitle(const QString& title);
    QString title() const;
    /// Puts a body made after the pane into the bodiless pane: the body takes the width of the
    /// pane in its stack (its own while the pane stands alone) and keeps its height, which the
    /// pane takes (at once when expanded, on the next expand when collapsed). A pane that has
    /// a body keeps it and the one given is dropped.
    void setBodyView(std::unique_ptr<PWBackgroundView> body);

    /// Called with the pane after every expand and collapse (the manager restacks).
    void setAction(std::function<void(PaletteView&)> action) { m_Action = std::move(action); }
    PWPaletteViewDelegate* delegate() const { return m_Delegate; }
    /// Not owned.
    void setDelegate(PWPaletteViewDelegate* delegate) { m_Delegate = delegate; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void changed(bool expanded);

    GreyGradientBanner* m_ControlBanner;
    PWBackgroundView* m_BodyView;
    QSize m_FullSize;
    bool m_IsExpanded = true;
    std::function<void(PaletteView&)> m_Action;
    PWPaletteViewDelegate* m_Delegate = nullptr;
};

} // namespace Q7_NS
