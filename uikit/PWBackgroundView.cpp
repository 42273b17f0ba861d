#include "uikit/PWBackgroundView.h"

#include <QApplication>
#include <QBrush>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

PWBackgroundView::PWBackgroundView(QWidget* parent)
    : PWBackgroundView(parent, Defaults::Applied)
{
}

PWBackgroundView::PWBackgroundView(QWidget* parent, Defaults defaults)
    : QWidget(parent)
{
    // A virtual call from a constructor would reach this class's setup anyway; subclasses
    // that keep no defaults say so through `defaults` instead.
    if (defaults == Defaults::Applied)
        PWBackgroundView::setup();
}

PWBackgroundView::~PWBackgroundView() = default;

void PWBackgroundView::setup()
{
    m_BgFillOn = false;
    m_BgFillType = kSolidFill;
    m_BgFillColour1 = QColor(Qt::white);
    m_BgFillColour2 = QColor(Qt::black);
    m_Grad = QLinearGradient();
    m_Grad.setColorAt(0.0, m_BgFillColour1);
    m_Grad.setColorAt(1.0, m_BgFillColour2);
    m_ImageFillOn = false;
    m_BorderOn = false;
    m_BorderColour = QColor(128, 128, 128);
    m_BorderWidth = 1.0F;
    m_BorderAll = true;
    m_BorderTop = false;
    m_BorderBottom = false;
    m_BorderLeft = false;
    m_BorderRight = false;
    m_TextAttributes = PWTextAttributes();
    m_TextRect = QRectF();
    m_TextOn = false;
    m_Text = QStringLiteral("");
    m_TextColour = QColor(Qt::black);
    m_TextSize = 8.0F;
    m_TextOriginOffset = QPointF();
    m_TextAlignType = kAlignCentre;
    m_TextLeftIndent = 0.0F;
    m_TextMargin = 0.0F;
    m_IsFlipped = false;
    m_ReallyOpaque = false;
}

void PWBackgroundView::setBlankFields()
{
    m_IsFlipped = false;
    m_BgFillOn = false;
    m_ImageFillOn = false;
    m_BorderOn = false;
    m_BorderAll = false;
    m_BorderLeft = false;
    m_BorderRight = false;
    m_BorderTop = false;
    m_BorderBottom = false;
    m_TextOn = false;
    m_ReallyOpaque = false;
    m_BorderWidth = 0.0F;
    m_TextSize = 0.0F;
    m_TextLeftIndent = 0.0F;
    m_TextMargin = 0.0F;
    m_BgFillType = 0;
    m_BgFillColour1 = QColor();
    m_BgFillColour2 = QColor();
    m_Image = QImage();
    m_BorderColour = QColor();
    m_Text = QString();
    m_TextColour = QColor(Qt::black);
    m_TextAlignType = 0;
    m_Grad = QLinearGradient();
    m_TextAttributes = PWTextAttributes();
    m_TextOriginOffset = QPointF();
    m_TextRect = QRectF();
}

void PWBackgroundView::setBgFillColour1(const QColor& colour)
{
    m_BgFillColour1 = colour;
    update();
}

void PWBackgroundView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (!m_IsFlipped) {
        painter.translate(0.0, height());
        painter.scale(1.0, -1.0);
    }
    // The borders and the text are laid out on the rectangle being drawn, so drawing only
    // the damaged part with its own rectangle would put a border or the text in the middle
    // of the view. The whole bounds are drawn instead; Qt clips to the damaged region.
    drawRect(painter, QRectF(0.0, 0.0, width(), height()));
}

void PWBackgroundView::drawRect(QPainter& painter, const QRectF& rect)
{
    if (m_BgFillOn)
        drawBackgroundFill(painter, rect);
    if (m_ImageFillOn)
        drawImageFill(painter, rect);
    if (m_BorderOn)
        drawBorders(painter, rect);
    if (m_TextOn)
        drawText(painter, rect);
}

void PWBackgroundView::drawBackgroundFill(QPainter& painter, const QRectF& rect)
{
    const QRectF bounds(0.0, 0.0, width(), height());
    switch (m_BgFillType) {
    case kSolidFill: {
        if (!m_BgFillColour1.isValid())
            return;
        // A copy, not a blend: the colour replaces what lies below, alpha included.
        const QPainter::CompositionMode mode = painter.compositionMode();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect, m_BgFillColour1);
        painter.setCompositionMode(mode);
        return;
    }
    case kVerticalGradientFill:
    case kHorizontalGradientFill: {
        if (!m_BgFillColour1.isValid() || !m_BgFillColour2.isValid())
            return;
        // Built on every pass from the current colours, so a changed end colour shows at
        // the next redraw. Vertical runs from the bottom (y up) to the top, horizontal from
        // the left to the right.
        const bool vertical = m_BgFillType == kVerticalGradientFill;
        QLinearGradient gradient(bounds.left(), bounds.top(),
                                 vertical ? bounds.left() : bounds.right(),
                                 vertical ? bounds.bottom() : bounds.top());
        gradient.setColorAt(0.0, m_BgFillColour1);
        gradient.setColorAt(1.0, m_BgFillColour2);
        painter.fillRect(bounds, QBrush(gradient));
        return;
    }
    default:
        return;
    }
}

void PWBackgroundView::drawImageFill(QPainter& painter, const QRectF& rect)
{
    if (m_Image.isNull())
        return;
    QBrush pattern(m_Image);
    // Under the y-up transform the tiles would stand on their heads; turning the pattern
    // back keeps them upright and anchors the tiling at the view's lower edge.
    if (!m_IsFlipped)
        pattern.setTransform(QTransform::fromScale(1.0, -1.0));
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, pattern);
    painter.setCompositionMode(mode);
}

bool PWBackgroundView::hasAnyBorderSide() const
{
    return m_BorderAll || m_BorderTop || m_BorderBottom || m_BorderLeft || m_BorderRight;
}

void PWBackgroundView::drawBorders(QPainter& painter, const QRectF& rect)
{
    const double w = m_BorderWidth;
    if (!hasAnyBorderSide() || !(w > 0.0) || !m_BorderColour.isValid())
        return;
    // Square caps make the open end of a side reach the corner.
    QPen pen(m_BorderColour, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    const double left = rect.x() + w / 2.0;
    const double right = rect.x() + rect.width() - w / 2.0;
    const double bottom = rect.y() + w / 2.0;
    const double top = rect.y() + rect.height() - w / 2.0;

    QPainterPath path(QPointF(left, bottom));
    const QPointF corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    const bool sides[] = {m_BorderLeft, m_BorderTop, m_BorderRight, m_BorderBottom};
    for (int side = 0; side < 4; ++side) {
        if (m_BorderAll || sides[side])
            path.lineTo(corners[side]);
        else
            path.moveTo(corners[side]);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.strokePath(path, pen);
}

QFont PWBackgroundView::textFont() const
{
    QFont font = QApplication::font("QLabel");
    // A size of zero or less asks for the label font's own size.
    if (m_TextSize > 0.0F)
        font.setPointSizeF(m_TextSize);
    return font;
}

void PWBackgroundView::drawText(QPainter& painter, const QRectF& rect)
{
    if (!m_TextOn || m_Text.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (m_TextAttributes) {
        m_TextAttributes->foregroundColour = m_TextColour;
        m_TextAttributes->font = textFont();
    }
    calcTextRect(rect);

    const QFont font = m_TextAttributes && m_TextAttributes->font ? *m_TextAttributes->font : this->font();
    const QColor colour = m_TextAttributes && m_TextAttributes->foregroundColour
                              ? *m_TextAttributes->foregroundColour
                              : QColor(Qt::black);
    // Glyphs are drawn upright in device space: the text rectangle is mapped out of the
    // view's y-up coordinates and the text laid from its top edge down.
    const QRectF target = painter.worldTransform().mapRect(m_TextRect);
    painter.setWorldTransform(QTransform());
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetricsF metrics(font);
    painter.drawText(QPointF(target.left(), target.top() + metrics.ascent()), m_Text);
    painter.restore();
}

void PWBackgroundView::calcTextRect(const QRectF& rect)
{
    const QFont font = m_TextAttributes && m_TextAttributes->font ? *m_TextAttributes->font : this->font();
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(m_Text), metrics.height());
    double x = 0.0;
    switch (m_TextAlignType) {
    case kAlignLeft:
        x = m_TextMargin + m_TextLeftIndent;
        break;
    case kAlignRight:
        x = rect.width() - size.width() - m_TextMargin;
        break;
    default:
        x = (rect.width() - size.width()) / 2.0;
        break;
    }
    const double y = (rect.height() - size.height()) / 2.0;
    m_TextRect = QRectF(QPointF(x + m_TextOriginOffset.x(), y + m_TextOriginOffset.y()), size);
}
