/*
 * Gives the flexible button vertical grey gradients for its normal and selected looks and makes
 * each left press toggle the selected state. The constructor sets the gradients once, while the
 * text colours come from PW_UIColourManager and are fetched again when the palette changes.
 */
#include "ui/widgets/GreyGradientButton.h"

#include "ui/widgets/PW_UIColourManager.h"

#include <QCoreApplication>
#include <QEvent>

namespace Q7_NS {

namespace {

void setGradientLook(BackgroundCompositor& compositor, const QColor& top, const QColor& bottom)
{
    BackgroundFiller& fill = compositor.backgroundFill();
    fill.setEnabled(true);
    fill.setFillType(BackgroundFiller::kColour);
    fill.colourFiller().setColourFillType(ColourFiller::kVerticalGradient);
    fill.colourFiller().setPrimaryColour(top);
    fill.colourFiller().setSecondaryColour(bottom);
    compositor.textFill().setTextSize(11.0F);
    // The base configuration asks for a grey frame on the selected look; this turns it off.
    compositor.border().setEnabled(false);
}

} // namespace

GreyGradientButton::GreyGradientButton(QWidget* parent)
    : FlexibleButton(parent)
{
    setTitle(QCoreApplication::translate("FlexibleButton", "GreyGradientButton"));
    setOpaque(false);
    setGradientLook(cell().normalCompositor(), QColor::fromRgbF(0.75F, 0.75F, 0.75F), QColor::fromRgbF(0.6F, 0.6F, 0.6F));
    setGradientLook(cell().selectedCompositor(), QColor::fromRgbF(0.9F, 0.9F, 1.0F), QColor::fromRgbF(0.6F, 0.6F, 0.7F));
    applyTextColours();
}

GreyGradientButton::~GreyGradientButton() = default;

void GreyGradientButton::applyTextColours()
{
    cell().normalCompositor().textFill().setTextColour(PW_UIColourManager::barButtonTextColour());
    cell().selectedCompositor().textFill().setTextColour(PW_UIColourManager::barButtonSelectedTextColour());
}

void GreyGradientButton::mouseDown(QMouseEvent* event)
{
    // The state changes before the signal goes out, so a slot on clicked() reads the new one. The
    // setter is virtual, which lets the banner's triangle follow.
    setSelectedState(!selectedState());
    FlexibleButton::mouseDown(event);
}

void GreyGradientButton::changeEvent(QEvent* event)
{
    FlexibleButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // The cell holds the colours it was last given, so a repaint alone would still use the old
        // ones.
        applyTextColours();
        update();
    }
}

} // namespace Q7_NS
