#pragma once

#include "uikit/PWUIKitGlobal.h"

#include <QColor>
#include <QWidget>

class QPaintEvent;

/// A view filled with one background colour, for holders drawn behind other controls. Its
/// border colour is kept for callers but shows no border: the border width stays 0.
class PW_UIKIT_EXPORT PWLayerBasedBackgroundView : public QWidget {
    Q_OBJECT

public:
    explicit PWLayerBasedBackgroundView(QWidget* parent = nullptr);
    ~PWLayerBasedBackgroundView() override;

    void setup();
    /// Takes the current colours into the drawing (a repaint); an unset colour clears it.
    void setColours();
    void updateLayer();

    QColor backgroundColour() const { return m_BackgroundColour; }
    /// Also asks for a redraw.
    void setBackgroundColour(const QColor& colour);
    QColor borderColour() const { return m_BorderColour; }
    void setBorderColour(const QColor& colour) { m_BorderColour = colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_BackgroundColour;
    QColor m_BorderColour;
};
