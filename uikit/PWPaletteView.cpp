#include "uikit/PWPaletteView.h"

PWPaletteView::PWPaletteView(QWidget* parent)
    : PWBackgroundView(parent, Defaults::Skipped)
{
    // Its owner configures it, but nothing it draws may meet an unset field.
    setBlankFields();
}

PWPaletteView::~PWPaletteView() = default;

void PWPaletteView::setup()
{
}
