/*
 * Makes a button whose looks come from pictures alone. The constructor sets each of the cell's
 * three compositors to an image fill once, so setImages only swaps the pictures in them and
 * repaints.
 */
#include "ui/widgets/ImageButton.h"

#include "ui/widgets/InterfaceImage.h"

namespace Q7_NS {

ImageButton::ImageButton(QWidget* parent)
    : FlexibleButton(parent)
{
    setTitle(QString());
    for (BackgroundCompositor* compositor :
         {&cell().normalCompositor(), &cell().rolloverCompositor(), &cell().selectedCompositor()}) {
        compositor->textFill().setEnabled(false);
        compositor->border().setEnabled(false);
        compositor->backgroundFill().setEnabled(true);
        compositor->backgroundFill().setFillType(BackgroundFiller::kImage);
    }
}

ImageButton::~ImageButton() = default;

void ImageButton::setImages(const QString& normal, const QString& rollover, const QString& selected)
{
    cell().normalCompositor().backgroundFill().imageFiller().setImage(InterfaceImage::named(normal));
    cell().rolloverCompositor().backgroundFill().imageFiller().setImage(InterfaceImage::named(rollover));
    cell().selectedCompositor().backgroundFill().imageFiller().setImage(InterfaceImage::named(selected));
    update();
}

void ImageButton::mouseDown(QMouseEvent* event)
{
    // Selected first, so the base class handles the press with the new state in place; pressing
    // again leaves it selected, as nothing here clears it.
    setSelectedState(true);
    FlexibleButton::mouseDown(event);
}

} // namespace Q7_NS
