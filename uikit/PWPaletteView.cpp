#include "uikit/PWPaletteView.h"

PWPaletteView::PWPaletteView(QWidget* parent)
    : PWBackgroundView(parent, Defaults::Skipped)
{
}

PWPaletteView::~PWPaletteView() = default;

void PWPaletteView::setup()
{
}
