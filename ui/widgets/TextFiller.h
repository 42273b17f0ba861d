#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace Q7_NS {

/// One line of text laid into a rectangle (y-up coordinates): left aligned (type 3) after the
/// margin and indent, right aligned (type 1) ending at the margin, otherwise centred; always
/// centred vertically. Optionally a second copy in the background colour sits a little lower,
/// as an engraved shadow.
class TextFiller {
public:
    static constexpr int kAlignRight = 1;
    static constexpr int kAlignLeft = 3;
    static constexpr int kAlignCentre = 8;

    TextFiller();

    void drawRect(QPainter& painter, const QRectF& rect);
    /// Measures the string and stores where it goes in `rect`; returns that rectangle.
    QRectF calcTextRect(const QRectF& rect);

    bool enabled() const { return m_IsEnabled; }
    void setEnabled(bool enabled) { m_IsEnabled = enabled; }
    QString string() const { return m_Text; }
    void setString(const QString& text) { m_Text = text; }
    int alignType() const { return m_AlignType; }
    void setAlignType(int type) { m_AlignType = type; }
    QColor textColour() const { return m_TextColour; }
    void setTextColour(const QColor& colour) { m_TextColour = colour; }
    QColor backgroundTextColour() const { return m_BackgroundTextColor; }
    void setBackgroundTextColour(const QColor& colour) { m_BackgroundTextColor = colour; }
    void setUseBackgroundText(bool use) { m_UseBackgroundText = use; }
    /// The label font of that size, in points.
    void setTextSize(float size);
    QFont font() const { return m_Font; }
    float margin() const { return m_Margin; }
    void setMargin(float margin) { m_Margin = margin; }
    void setTextLeftIndent(float indent) { m_TextLeftIndent = indent; }
    void setTextOriginOffset(const QPointF& offset) { m_TextOriginOffset = offset; }
    /// The rectangle last computed.
    QRectF textRect() const { return m_TextRect; }

private:
    void drawString(QPainter& painter, const QRectF& box, const QColor& colour) const;

    bool m_IsEnabled = true;
    QString m_Text;
    QRectF m_TextRect;
    QPointF m_TextOriginOffset;
    float m_BackgroundTextOffset = 0.6F;
    int m_AlignType = kAlignCentre;
    float m_Margin = 2.0F;
    float m_TextLeftIndent = 0.0F;
    QFont m_Font;
    QColor m_TextColour = QColor::fromRgbF(0, 0, 0, 1);
    QColor m_BackgroundTextColor = QColor::fromRgbF(0.8F, 0.8F, 0.8F, 1);
    bool m_UseBackgroundText = false;
};

} // namespace Q7_NS
