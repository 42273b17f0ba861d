#pragma once

#include "uikit/PWBackgroundView.h"
#include "uikit/PWUIKitGlobal.h"

#include <QLabel>
#include <QPointer>

/// The title banner of a palette: a background view without defaults that refers to the
/// label showing the palette's title (a subview it does not own).
class PW_UIKIT_EXPORT PWPaletteBannerView : public PWBackgroundView {
    Q_OBJECT

public:
    explicit PWPaletteBannerView(QWidget* parent = nullptr);
    ~PWPaletteBannerView() override;

    void setup() override;

    /// Null when unset or when the label has been destroyed.
    QLabel* title() const { return m_Title.data(); }
    void setTitle(QLabel* title) { m_Title = title; }

private:
    QPointer<QLabel> m_Title;
};
