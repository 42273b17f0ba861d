#pragma once

#include "uikit/PWBackgroundView.h"
#include "uikit/PWUIKitGlobal.h"

/// The body of a palette: a background view that keeps none of the defaults, so every
/// part stays off and every colour unset until its owner configures it.
class PW_UIKIT_EXPORT PWPaletteView : public PWBackgroundView {
    Q_OBJECT

public:
    explicit PWPaletteView(QWidget* parent = nullptr);
    ~PWPaletteView() override;

    void setup() override;
};
