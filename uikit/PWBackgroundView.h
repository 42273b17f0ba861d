#pragma once

#include "uikit/PWUIKitGlobal.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;
class QPaintEvent;

/// What the background view measures and draws its text with. drawText writes the colour
/// and the font; an unset entry means the painter's default (black, the view's font).
struct PWTextAttributes {
    std::optional<QColor> foregroundColour;
    std::optional<QFont> font;
};

/// A configurable plain view: in one pass it paints an optional solid or gradient fill, a
/// tiled image, borders on chosen sides and one line of text. A new view draws nothing
/// until a caller switches a part on. Its coordinates have y up unless it is flipped.
class PW_UIKIT_EXPORT PWBackgroundView : public QWidget {
    Q_OBJECT

public:
    /// Background fill kinds; any other value of bgFillType draws no fill.
    static constexpr qint64 kSolidFill = 1;
    static constexpr qint64 kVerticalGradientFill = 2;
    static constexpr qint64 kHorizontalGradientFill = 3;
    /// Text placements; any other value of textAlignType centres the text.
    static constexpr qint64 kAlignRight = 1;
    static constexpr qint64 kAlignLeft = 3;
    static constexpr qint64 kAlignCentre = 8;

    explicit PWBackgroundView(QWidget* parent = nullptr);
    ~PWBackgroundView() override;

    /// Applies the defaults (all parts off, white to black, grey 1-point borders on all
    /// sides, 8-point black centred text). Subclasses may replace it.
    virtual void setup();

    /// The drawing pass over `rect` (in view coordinates): the fill, the image, the borders,
    /// the text, each when switched on. The painter's transform maps view coordinates.
    virtual void drawRect(QPainter& painter, const QRectF& rect);
    virtual void drawBackgroundFill(QPainter& painter, const QRectF& rect);
    virtual void drawImageFill(QPainter& painter, const QRectF& rect);
    /// Strokes the chosen sides half a border width inside `rect`, without antialiasing.
    virtual void drawBorders(QPainter& painter, const QRectF& rect);
    virtual void drawText(QPainter& painter, const QRectF& rect);
    /// Sets textRect from the text's measured size and `rect`'s width and height only.
    virtual void calcTextRect(const QRectF& rect);

    bool isFlipped() const { return m_IsFlipped; }
    void setFlipped(bool flipped) { m_IsFlipped = flipped; }

    bool bgFillOn() const { return m_BgFillOn; }
    void setBgFillOn(bool on) { m_BgFillOn = on; }
    bool imageFillOn() const { return m_ImageFillOn; }
    void setImageFillOn(bool on) { m_ImageFillOn = on; }
    bool borderOn() const { return m_BorderOn; }
    void setBorderOn(bool on) { m_BorderOn = on; }
    bool borderAll() const { return m_BorderAll; }
    void setBorderAll(bool on) { m_BorderAll = on; }
    bool borderLeft() const { return m_BorderLeft; }
    void setBorderLeft(bool on) { m_BorderLeft = on; }
    bool borderRight() const { return m_BorderRight; }
    void setBorderRight(bool on) { m_BorderRight = on; }
    bool borderTop() const { return m_BorderTop; }
    void setBorderTop(bool on) { m_BorderTop = on; }
    bool borderBottom() const { return m_BorderBottom; }
    void setBorderBottom(bool on) { m_BorderBottom = on; }
    bool textOn() const { return m_TextOn; }
    void setTextOn(bool on) { m_TextOn = on; }
    /// Stored for callers; the view never reads it and is not reported opaque.
    bool reallyOpaque() const { return m_ReallyOpaque; }
    void setReallyOpaque(bool opaque) { m_ReallyOpaque = opaque; }

    /// Points.
    float borderWidth() const { return m_BorderWidth; }
    void setBorderWidth(float width) { m_BorderWidth = width; }
    float textSize() const { return m_TextSize; }
    void setTextSize(float size) { m_TextSize = size; }
    float textLeftIndent() const { return m_TextLeftIndent; }
    void setTextLeftIndent(float indent) { m_TextLeftIndent = indent; }
    float textMargin() const { return m_TextMargin; }
    void setTextMargin(float margin) { m_TextMargin = margin; }

    qint64 bgFillType() const { return m_BgFillType; }
    void setBgFillType(qint64 type) { m_BgFillType = type; }
    QColor bgFillColour1() const { return m_BgFillColour1; }
    /// The only setter that asks for a redraw by itself.
    void setBgFillColour1(const QColor& colour);
    QColor bgFillColour2() const { return m_BgFillColour2; }
    void setBgFillColour2(const QColor& colour) { m_BgFillColour2 = colour; }
    QImage image() const { return m_Image; }
    void setImage(const QImage& image) { m_Image = image; }
    QColor borderColour() const { return m_BorderColour; }
    void setBorderColour(const QColor& colour) { m_BorderColour = colour; }
    /// A null string means no text at all; an empty one draws nothing either.
    QString text() const { return m_Text; }
    void setText(const QString& text) { m_Text = text; }
    QColor textColour() const { return m_TextColour; }
    void setTextColour(const QColor& colour) { m_TextColour = colour; }
    qint64 textAlignType() const { return m_TextAlignType; }
    void setTextAlignType(qint64 type) { m_TextAlignType = type; }
    /// The gradient made at set-up from the default colours; drawing builds its own.
    QLinearGradient grad() const { return m_Grad; }
    void setGrad(const QLinearGradient& gradient) { m_Grad = gradient; }
    /// Unset until set-up (or a caller) provides one.
    const std::optional<PWTextAttributes>& textAttributes() const { return m_TextAttributes; }
    void setTextAttributes(const std::optional<PWTextAttributes>& attributes) { m_TextAttributes = attributes; }
    QPointF textOriginOffset() const { return m_TextOriginOffset; }
    void setTextOriginOffset(const QPointF& offset) { m_TextOriginOffset = offset; }
    /// The text rectangle last computed, in view coordinates.
    QRectF textRect() const { return m_TextRect; }
    void setTextRect(const QRectF& rect) { m_TextRect = rect; }

protected:
    /// Whether the constructor applies PWBackgroundView's defaults or leaves every field
    /// zero, off and unset (the palette views fill theirs from their owners).
    enum class Defaults { Applied, Skipped };
    PWBackgroundView(QWidget* parent, Defaults defaults);
    /// Sets every field to its blank value: parts off, numbers 0, colours, image and text
    /// unset, but an empty text style, so text switched on later is drawn in the label font
    /// and black rather than in no style at all.
    void setBlankFields();

    void paintEvent(QPaintEvent* event) override;

private:
    bool hasAnyBorderSide() const;
    QFont textFont() const;

    bool m_IsFlipped = false;
    bool m_BgFillOn = false;
    bool m_ImageFillOn = false;
    bool m_BorderOn = false;
    bool m_BorderAll = false;
    bool m_BorderLeft = false;
    bool m_BorderRight = false;
    bool m_BorderTop = false;
    bool m_BorderBottom = false;
    bool m_TextOn = false;
    bool m_ReallyOpaque = false;
    float m_BorderWidth = 0.0F;
    float m_TextSize = 0.0F;
    float m_TextLeftIndent = 0.0F;
    float m_TextMargin = 0.0F;
    qint64 m_BgFillType = 0;
    QColor m_BgFillColour1;
    QColor m_BgFillColour2;
    QImage m_Image;
    QColor m_BorderColour;
    QString m_Text;
    QColor m_TextColour;
    qint64 m_TextAlignType = 0;
    QLinearGradient m_Grad;
    std::optional<PWTextAttributes> m_TextAttributes;
    QPointF m_TextOriginOffset;
    QRectF m_TextRect;
};
