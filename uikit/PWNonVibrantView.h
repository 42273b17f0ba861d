#pragma once

#include "uikit/PWUIKitGlobal.h"

#include <QWidget>

/// A plain container view that asks never to be drawn with translucent effects behind it.
class PW_UIKIT_EXPORT PWNonVibrantView : public QWidget {
    Q_OBJECT

public:
    explicit PWNonVibrantView(QWidget* parent = nullptr);
    ~PWNonVibrantView() override;

    bool allowsVibrancy() const { return false; }
};
