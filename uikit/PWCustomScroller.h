#pragma once

#include "uikit/PWUIKitGlobal.h"

#include <QScrollBar>

class PWCustomScroller;
class QHideEvent;
class QMouseEvent;

/// Hears when the user starts and ends dragging a PWCustomScroller.
class PW_UIKIT_EXPORT PWCustomScrollerDelegate {
public:
    virtual ~PWCustomScrollerDelegate();

    virtual void mouseDownForCustomScroller(PWCustomScroller* scroller) = 0;
    virtual void mouseUpForCustomScroller(PWCustomScroller* scroller) = 0;

protected:
    PWCustomScrollerDelegate() = default;
};

/// A scroll bar that tells its delegate once before and once after the user's whole
/// tracking with the primary button, whichever part (knob, arrow or track) was pressed.
/// Without a delegate it is a plain QScrollBar.
class PW_UIKIT_EXPORT PWCustomScroller : public QScrollBar {
    Q_OBJECT

public:
    explicit PWCustomScroller(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~PWCustomScroller() override;

    /// Not owned; may be null. The caller keeps it alive while the scroller exists.
    PWCustomScrollerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(PWCustomScrollerDelegate* delegate) { m_Delegate = delegate; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void endTracking();

    PWCustomScrollerDelegate* m_Delegate = nullptr;
    bool m_Tracking = false;
};
