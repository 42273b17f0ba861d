/*
 * Sets up a banner's left-aligned title and its checkable triangle button; setup places the button
 * once, so a banner whose height changes needs placeDisclosureTriangle again.
 */
#include "ui/widgets/DisclosureTriangle.h"

#include "ui/widgets/FlexibleButton.h"
#include "ui/widgets/InterfaceImage.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>

namespace Q7_NS {

void setBannerTextLayout(FlexibleButtonCell& cell)
{
    for (BackgroundCompositor* compositor :
         {&cell.normalCompositor(), &cell.selectedCompositor(), &cell.rolloverCompositor()}) {
        compositor->textFill().setAlignType(TextFiller::kAlignLeft);
        // The triangle covers x 4 to 14, so an indent of 15 just clears it.
        compositor->textFill().setTextLeftIndent(15.0F);
    }
}

void setUpDisclosureTriangle(QAbstractButton& button, QWidget& banner)
{
    // Reparenting hides the button and resets its position, so placement comes afterwards and a
    // banner already visible needs the button shown.
    button.setParent(&banner);
    button.setCheckable(true);
    button.setText(QString());
    button.setToolTip(QCoreApplication::translate("FlexibleButton", "Show / Hide"));
    button.setFocusPolicy(Qt::NoFocus);
    button.setIcon(InterfaceImage::named(QStringLiteral("disclosure-closed")).icon(
        InterfaceImage::named(QStringLiteral("disclosure-open"))));
    button.setIconSize(QSize(10, 10));
    if (auto* push = qobject_cast<QPushButton*>(&button))
        push->setFlat(true);
    button.setStyleSheet(QStringLiteral("border: none; padding: 0px; background: transparent;"));
    placeDisclosureTriangle(button, banner);
}

void placeDisclosureTriangle(QAbstractButton& button, const QWidget& banner)
{
    constexpr int kX = 4;
    constexpr int kBottom = 2;
    constexpr int kWidth = 10;
    constexpr int kHeight = 15;
    // Qt's y grows downward: a banner 20 high gives y = 20 - 2 - 15 = 3, and one under 17 gives a
    // negative y.
    button.setGeometry(kX, banner.height() - kBottom - kHeight, kWidth, kHeight);
}

} // namespace Q7_NS
