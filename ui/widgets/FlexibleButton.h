#pragma once

#include "ui/widgets/BackgroundCompositor.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace Q7_NS {

class FlexibleButton;

/// The drawing state of a flexible button: one compositor for each look (normal, selected,
/// rollover) and the two states that choose among them; selected wins over rollover. The title
/// is the text of all three looks.
class FlexibleButtonCell {
public:
    void drawWithFrame(QPainter& painter, const QRectF& frame);

    BackgroundCompositor& normalCompositor() { return m_NormalCompositor; }
    BackgroundCompositor& selectedCompositor() { return m_SelectedCompositor; }
    BackgroundCompositor& rolloverCompositor() { return m_RolloverCompositor; }
    bool rolloverState() const { return m_RolloverState; }
    void setRolloverState(bool state) { m_RolloverState = state; }
    bool selectedState() const { return m_SelectedState; }
    void setSelectedState(bool state) { m_SelectedState = state; }
    QString stringValue() const { return m_StringValue; }
    void setStringValue(const QString& text);

private:
    BackgroundCompositor m_NormalCompositor;
    BackgroundCompositor m_SelectedCompositor;
    BackgroundCompositor m_RolloverCompositor;
    bool m_RolloverState = false;
    bool m_SelectedState = false;
    QString m_StringValue;
};

/// Gives a new flexible button its default look: the title "FlexButton", no fill, a black
/// frame when the pointer is over it and a grey frame with grey text when selected.
class FlexibleButtonConfig {
public:
    virtual ~FlexibleButtonConfig() = default;
    virtual void configure(FlexibleButton& button) const;
};

/// A button drawn by compositors instead of the style's bevels. It sends `clicked` when the
/// left button goes down on it (while enabled) and shows its rollover look while the pointer is
/// over it.
class FlexibleButton : public QWidget {
    Q_OBJECT
public:
    explicit FlexibleButton(QWidget* parent = nullptr);
    ~FlexibleButton() override;

    const FlexibleButtonConfig& config() const { return *m_ButtonConfig; }
    /// Takes the configuration and applies it at once; null is ignored.
    void setConfig(std::unique_ptr<FlexibleButtonConfig> config);
    /// Applies the current configuration again.
    void configure();

    FlexibleButtonCell& cell() { return m_Cell; }
    QString title() const { return m_Cell.stringValue(); }
    void setTitle(const QString& title);
    /// Recorded for owners; the button draws only what its compositors draw.
    bool isOpaque() const { return m_IsOpaque; }
    void setOpaque(bool opaque) { m_IsOpaque = opaque; }
    bool selectedState() const { return m_Cell.selectedState(); }
    virtual void setSelectedState(bool selected);
    /// Sends the action as a click would, without the click's own effects on the state.
    void performClick();

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    /// A left button press on an enabled button: sends the action. Subclasses act first.
    virtual void mouseDown(QMouseEvent* event);
    virtual void mouseEntered();
    virtual void mouseExited();

    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FlexibleButtonCell m_Cell;
    std::unique_ptr<FlexibleButtonConfig> m_ButtonConfig;
    bool m_IsOpaque = false;
};

} // namespace Q7_NS
