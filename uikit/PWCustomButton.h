#pragma once

#include "uikit/PWUIKitGlobal.h"

#include <QColor>
#include <QPushButton>

/// A push button whose title takes a colour of the caller's choosing, through its palette.
class PW_UIKIT_EXPORT PWCustomButton : public QPushButton {
    Q_OBJECT

public:
    explicit PWCustomButton(QWidget* parent = nullptr);
    explicit PWCustomButton(const QString& title, QWidget* parent = nullptr);
    ~PWCustomButton() override;

    QColor textColor() const { return m_TextColor; }
    /// Rebuilds the title only when the colour differs from the one held; always asks for a
    /// redraw. An unset (invalid) colour gives the title back its inherited colour.
    void setTextColor(const QColor& colour);
    /// Applies textColor to the title of the enabled button; a disabled button keeps its
    /// style's dimmed title so that it still looks disabled.
    void doSetTextColour();

    bool supportsVibrancy() const { return m_SupportsVibrancy; }
    void setSupportsVibrancy(bool supports) { m_SupportsVibrancy = supports; }
    bool allowsVibrancy() const { return m_SupportsVibrancy; }
    /// Stored for callers; the button does not read them.
    double horizontalPadding() const { return m_HorizontalPadding; }
    void setHorizontalPadding(double padding) { m_HorizontalPadding = padding; }
    double verticalPadding() const { return m_VerticalPadding; }
    void setVerticalPadding(double padding) { m_VerticalPadding = padding; }

private:
    bool m_SupportsVibrancy = false;
    double m_HorizontalPadding = 0.0;
    double m_VerticalPadding = 0.0;
    QColor m_TextColor;
};
