#pragma once

#include "ui/widgets/FlexibleButton.h"

namespace Q7_NS {

/// A flexible button on a grey vertical gradient (bluish while selected) with the bar-button
/// text colours, which follow the appearance. A click on an enabled button inverts its selected
/// state before the action is sent.
class GreyGradientButton : public FlexibleButton {
    Q_OBJECT
public:
    explicit GreyGradientButton(QWidget* parent = nullptr);
    ~GreyGradientButton() override;

protected:
    void mouseDown(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTextColours();
};

} // namespace Q7_NS
