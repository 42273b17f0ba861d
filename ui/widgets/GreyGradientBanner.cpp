/*
 * Keeps a bar and its triangle showing one selected state: setSelectedState() passes the bar's
 * state on to the triangle, and the triangle's click comes back through performClick().
 */
#include "ui/widgets/GreyGradientBanner.h"

#include "ui/widgets/DisclosureTriangle.h"

#include "uikit/PWCustomButton.h"

#include <QCoreApplication>

namespace Q7_NS {

GreyGradientBanner::GreyGradientBanner(QWidget* parent)
    : GreyGradientButton(parent)
    , m_DisclosureButton(new PWCustomButton(this))
{
    setBannerTextLayout(cell());
    m_DisclosureButton->setSupportsVibrancy(false);
    setUpDisclosureTriangle(*m_DisclosureButton, *this);
    connect(m_DisclosureButton, &PWCustomButton::clicked, this, &GreyGradientBanner::clickDisclosureButton);
}

GreyGradientBanner::~GreyGradientBanner() = default;

void GreyGradientBanner::setSelectedState(bool selected)
{
    GreyGradientButton::setSelectedState(selected);
    m_DisclosureButton->setChecked(selected);
}

void GreyGradientBanner::clickDisclosureButton()
{
    // Skips the toggle in mouseDown(), so the selected state is left to whatever handles
    // clicked().
    performClick();
}

void GreyGradientBanner::resizeEvent(QResizeEvent* event)
{
    GreyGradientButton::resizeEvent(event);
    // The triangle's place is worked out from the bar, so it is set again after each resize.
    placeDisclosureTriangle(*m_DisclosureButton, *this);
}

} // namespace Q7_NS
