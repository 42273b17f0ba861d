#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include <cstdint>

namespace Q7_NS {

class PWStarRatingsView;

/// The host of a star ratings view: told when the lit stars change while hovering (or the
/// pointer leaves) and when a click fixes the rating.
class PWStarRatingsViewDelegate {
public:
    virtual ~PWStarRatingsViewDelegate() = default;
    virtual void selectionDidChangeForStarRatingsView(PWStarRatingsView& view) = 0;
    virtual void selectionDidLatchForStarRatingsView(PWStarRatingsView& view) = 0;

protected:
    PWStarRatingsViewDelegate() = default;
};

/// A row of five stars, 68 units apart on the view's centre line, for a rating of 1 to 5. While
/// the pointer moves over the row (in the active window) the stars up to the one under it light
/// up; a pressed button shows them larger and paler; releasing fixes (latches) the rating,
/// which hovering then no longer changes until reset.
class PWStarRatingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kStarSpacing = 68.0;
    static constexpr double kStarRadius = 30.0;
    static constexpr double kScaledStarRadius = 34.5;

    explicit PWStarRatingsView(QWidget* parent = nullptr);
    ~PWStarRatingsView() override;

    void setup();
    void reset();
    void makeStarPaths();

    bool isLatched() const { return m_IsLatched; }
    bool isLatching() const { return m_IsLatching; }
    int64_t numSelectedStars() const { return m_NumSelectedStars; }
    /// Not owned; may be null.
    void setDelegate(PWStarRatingsViewDelegate* delegate) { m_Delegate = delegate; }
    const QPainterPath& starShape() const { return m_StarShape; }
    const QPainterPath& scaledStarShape() const { return m_ScaledStarShape; }
    QColor starFillColorLatching() const { return m_StarFillColor_Latching; }
    QColor starFillColorSelected() const { return m_StarFillColor_Selected; }
    QColor starFillColorDeselected() const { return m_StarFillColor_Deselected; }

    /// The rating the pointer's x (view units) stands for; tells the delegate when it changes.
    void setSelectedStarsFromMousePosition(double x);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool followsPointer() const;

    bool m_IsLatched = false;
    bool m_IsLatching = false;
    int64_t m_NumSelectedStars = 0;
    PWStarRatingsViewDelegate* m_Delegate = nullptr;
    QColor m_StarFillColor_Latching;
    QColor m_StarFillColor_Selected;
    QColor m_StarFillColor_Deselected;
    QPainterPath m_StarShape;
    QPainterPath m_ScaledStarShape;
};

} // namespace Q7_NS
