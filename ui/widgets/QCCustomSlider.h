#pragma once

#include <QSlider>

namespace Q7_NS {

/// A slider that announces, once per press, that its knob was let go, also when it did not
/// move, so that a costly change (a thumbnail zoom) is applied only then.
class QCCustomSlider : public QSlider {
    Q_OBJECT
public:
    explicit QCCustomSlider(QWidget* parent = nullptr);
    explicit QCCustomSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~QCCustomSlider() override;

signals:
    void PWNotificationCustomSliderKnobReleased(QCCustomSlider* slider);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_Tracking = false;
};

} // namespace Q7_NS
