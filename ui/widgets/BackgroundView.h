#pragma once

#include "ui/widgets/BackgroundCompositor.h"

#include <QColor>
#include <QWidget>

namespace Q7_NS {

/// A view drawn entirely by its compositor over its bounds, in y-up coordinates. Callers
/// configure it through compositor(); a new view draws nothing.
class BackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundView(QWidget* parent = nullptr);
    ~BackgroundView() override;

    BackgroundCompositor& compositor() { return m_Compositor; }

    int bgFillType() const { return m_BgFillType; }
    void setBgFillType(int type) { m_BgFillType = type; }
    /// The fill type of a view described in a layout: 1 to 3 choose a colour fill of that
    /// colour-filler type for the background layer, 4 is recorded only, others count as 1. The
    /// background layer stays disabled until a caller enables it.
    int bgFillTypeIB() const { return m_BgFillType; }
    void setBgFillTypeIB(int type);
    /// Recorded for layouts; drawing never reads it.
    QColor bgFillColour1() const { return m_TempColour; }
    void setBgFillColour1(const QColor& colour) { m_TempColour = colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BackgroundCompositor m_Compositor;
    int m_BgFillType = 0;
    QColor m_TempColour;
};

/// The hyperlink popover's background: a BackgroundView under its own name for that layout.
class PWLinkPopoverBackgroundView : public BackgroundView {
    Q_OBJECT
public:
    using BackgroundView::BackgroundView;
};

/// A BackgroundView for layouts that need a plain view of their own class.
class PWCustomTestView : public BackgroundView {
    Q_OBJECT
public:
    using BackgroundView::BackgroundView;
};

} // namespace Q7_NS
