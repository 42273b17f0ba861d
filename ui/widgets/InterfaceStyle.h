#pragma once

#include <QProxyStyle>

namespace Q7_NS {

/// The program's widget style: Fusion, with the rims of radio buttons and check boxes drawn to
/// stand out of the window in the dark look as they do in the light one.
class InterfaceStyle final : public QProxyStyle {
    Q_OBJECT
public:
    InterfaceStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace Q7_NS
