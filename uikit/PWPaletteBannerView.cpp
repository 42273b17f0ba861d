#include "uikit/PWPaletteBannerView.h"


PWPaletteBannerView::PWPaletteBannerView(QWidget* parent)
    : PWBackgroundView(parent, Defaults::Skipped)
{
    // Its owner configures it, but nothing it draws may meet an unset field.
    setBlankFields();
}

PWPaletteBannerView::~PWPaletteBannerView() = default;

void PWPaletteBannerView::setup()
{
}
