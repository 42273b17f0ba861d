#pragma once

class QAbstractButton;
class QWidget;

namespace Q7_NS {

class FlexibleButtonCell;

/// What the two banners share: their title's place and their disclosure triangle.
/// Left-aligned titles indented past the triangle, in all three looks.
void setBannerTextLayout(FlexibleButtonCell& cell);
/// A flat on/off button drawn as a triangle pointing right (off) or down (on), titled by its
/// tool tip "Show / Hide".
void setUpDisclosureTriangle(QAbstractButton& button, QWidget& banner);
/// 10 by 15 at (4, 2) from the banner's lower left corner.
void placeDisclosureTriangle(QAbstractButton& button, const QWidget& banner);

} // namespace Q7_NS
