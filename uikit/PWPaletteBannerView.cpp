#include "uikit/PWPaletteBannerView.h"

#include <QLabel>

PWPaletteBannerView::PWPaletteBannerView(QWidget* parent)
    : PWBackgroundView(parent, Defaults::Skipped)
{
}

PWPaletteBannerView::~PWPaletteBannerView() = default;

void PWPaletteBannerView::setup()
{
}
