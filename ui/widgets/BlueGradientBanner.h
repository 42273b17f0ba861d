#pragma once

#include "ui/widgets/BlueGradientButton.h"

class QPushButton;

namespace Q7_NS {

/// The banner built on the picture-backed bar button: its title at the left and a disclosure
/// triangle that shows the selected state, as in the grey banner.
class BlueGradientBanner : public BlueGradientButton {
    Q_OBJECT
public:
    explicit BlueGradientBanner(QWidget* parent = nullptr);
    ~BlueGradientBanner() override;

    void setSelectedState(bool selected) override;
    void clickDisclosureButton();
    QPushButton& disclosureButton() { return *m_DisclosureButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_DisclosureButton;
};

} // namespace Q7_NS
