#pragma once

#include "ui/widgets/GreyGradientButton.h"

class PWCustomButton;

namespace Q7_NS {

/// The title bar of a palette: a grey gradient button with its title at the left and a
/// disclosure triangle that shows the selected (expanded) state. A click on the triangle acts
/// as a click on the bar, but only a click on the bar itself inverts the state first.
class GreyGradientBanner : public GreyGradientButton {
    Q_OBJECT
public:
    explicit GreyGradientBanner(QWidget* parent = nullptr);
    ~GreyGradientBanner() override;

    void setSelectedState(bool selected) override;
    void clickDisclosureButton();
    PWCustomButton& disclosureButton() { return *m_DisclosureButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PWCustomButton* m_DisclosureButton;
};

} // namespace Q7_NS
