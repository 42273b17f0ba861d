/*
 * Ties a child triangle button to the banner: a click on the triangle becomes a click on the
 * banner, and a selected state set on the banner is copied to the triangle.
 */
#include "ui/widgets/BlueGradientBanner.h"

#include "ui/widgets/DisclosureTriangle.h"

#include <QPushButton>

namespace Q7_NS {

BlueGradientBanner::BlueGradientBanner(QWidget* parent)
    : BlueGradientButton(parent)
    , m_DisclosureButton(new QPushButton(this))
{
    setBannerTextLayout(cell());
    setUpDisclosureTriangle(*m_DisclosureButton, *this);
    connect(m_DisclosureButton, &QPushButton::clicked, this, &BlueGradientBanner::clickDisclosureButton);
}

BlueGradientBanner::~BlueGradientBanner() = default;

void BlueGradientBanner::setSelectedState(bool selected)
{
    BlueGradientButton::setSelectedState(selected);
    // setChecked() does not emit clicked, so copying the state here cannot start another click on
    // the banner.
    m_DisclosureButton->setChecked(selected);
}

void BlueGradientBanner::clickDisclosureButton()
{
    performClick();
}

void BlueGradientBanner::resizeEvent(QResizeEvent* event)
{
    BlueGradientButton::resizeEvent(event);
    placeDisclosureTriangle(*m_DisclosureButton, *this);
}

} // namespace Q7_NS
