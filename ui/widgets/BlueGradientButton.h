#pragma once

#include "ui/widgets/FlexibleButton.h"

namespace Q7_NS {

class InterfaceImage;

/// A bar button on pictures: "bar_button_bg_100x22" normally, "bar_button_bg_d_100x22" when
/// selected, and a grey gradient with white text under the pointer. A click on an enabled button
/// inverts its selected state before the action is sent.
class BlueGradientButton : public FlexibleButton {
    Q_OBJECT
public:
    explicit BlueGradientButton(QWidget* parent = nullptr);
    ~BlueGradientButton() override;

    void setNormalImage(const InterfaceImage& image);
    void setSelectedImage(const InterfaceImage& image);

protected:
    void mouseDown(QMouseEvent* event) override;
};

} // namespace Q7_NS
