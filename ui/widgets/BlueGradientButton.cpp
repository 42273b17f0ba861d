/*
 * Sets up the three compositors of the inherited cell once, in the constructor: pictures for the
 * normal and selected looks, a colour gradient for the rollover. The picture setters later
 * exchange only the image inside the filler, so the fill type, text size and disabled border
 * chosen at construction stay in force.
 */
#include "ui/widgets/BlueGradientButton.h"

#include "ui/widgets/InterfaceImage.h"

#include <QCoreApplication>

namespace Q7_NS {

namespace {

void setImageLook(BackgroundCompositor& compositor, const InterfaceImage& image)
{
    BackgroundFiller& fill = compositor.backgroundFill();
    fill.setEnabled(true);
    fill.setFillType(BackgroundFiller::kImage);
    fill.imageFiller().setImage(image);
    compositor.textFill().setTextSize(10.0F);
    compositor.border().setEnabled(false);
}

} // namespace

BlueGradientButton::BlueGradientButton(QWidget* parent)
    : FlexibleButton(parent)
{
    setTitle(QCoreApplication::translate("FlexibleButton", "<Title>"));
    setImageLook(cell().normalCompositor(), InterfaceImage::named(QStringLiteral("bar_button_bg_100x22")));
    setImageLook(cell().selectedCompositor(), InterfaceImage::named(QStringLiteral("bar_button_bg_d_100x22")));
    cell().selectedCompositor().textFill().setTextColour(QColor::fromRgbF(0, 0, 0, 1));

    BackgroundCompositor& rollover = cell().rolloverCompositor();
    BackgroundFiller& fill = rollover.backgroundFill();
    fill.setEnabled(true);
    fill.setFillType(BackgroundFiller::kColour);
    fill.colourFiller().setColourFillType(ColourFiller::kVerticalGradient);
    // The primary colour is the top of a vertical gradient, so the button darkens downwards from
    // 0.85 to 0.5 grey.
    fill.colourFiller().setPrimaryColour(QColor::fromRgbF(0.85F, 0.85F, 0.85F));
    fill.colourFiller().setSecondaryColour(QColor::fromRgbF(0.5F, 0.5F, 0.5F));
    rollover.textFill().setTextColour(QColor::fromRgbF(1, 1, 1, 1));
    rollover.textFill().setTextSize(10.0F);
    rollover.border().setEnabled(false);
}

BlueGradientButton::~BlueGradientButton() = default;

void BlueGradientButton::setNormalImage(const InterfaceImage& image)
{
    cell().normalCompositor().backgroundFill().imageFiller().setImage(image);
    // The fillers hold no link to the widget, so a new image shows only once a repaint is asked
    // for.
    update();
}

void BlueGradientButton::setSelectedImage(const InterfaceImage& image)
{
    cell().selectedCompositor().backgroundFill().imageFiller().setImage(image);
    update();
}

void BlueGradientButton::mouseDown(QMouseEvent* event)
{
    // Inverted before the base handler runs, so what that handler sets off finds the new state.
    // The call is virtual: in a banner it also turns the triangle.
    setSelectedState(!selectedState());
    FlexibleButton::mouseDown(event);
}

} // namespace Q7_NS
