#include "uikit/PWPaletteBannerView.h"


PWPaletteBannerView::PWPaletteBannerView(QWidget* parent)
    : PWBackgroundView(parent, Defaults::Skipped)
{
}

PWPaletteBannerView::~PWPaletteBannerView() = default;

void PWPaletteBannerView::setup()
{
}
