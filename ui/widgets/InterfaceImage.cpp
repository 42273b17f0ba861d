#include "ui/widgets/InterfaceImage.h"

#include "ui/widgets/PW_UIColourManager.h"
#include "ui/widgets/ShapeIcons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace Q7_NS {

namespace {

/// The parsed drawings alive, by their text: the same icon on many buttons, palettes and
/// windows is parsed once. Only the interface thread draws them.
QHash<QByteArray, std::weak_ptr<QSvgRenderer>>& heldDrawings()
{
    static QHash<QByteArray, std::weak_ptr<QSvgRenderer>> held;
    return held;
}

std::size_t g_drawingsAlive = 0;

std::shared_ptr<QSvgRenderer> rendererFor(const QByteArray& svg)
{
    auto& held = heldDrawings();
    if (const auto found = held.constFind(svg); found != held.cend())
        if (std::shared_ptr<QSvgRenderer> renderer = found->lock())
            return renderer;
    ++g_drawingsAlive;
    std::shared_ptr<QSvgRenderer> renderer(new QSvgRenderer(svg), [](QSvgRenderer* parsed) {
        --g_drawingsAlive;
        delete parsed;
    });
    if (!renderer->isValid())
        return nullptr;
    // Drawings no image holds any more are let go of as new ones come.
    held.removeIf([](const auto& entry) { return entry.value().expired(); });
    held.insert(svg, renderer);
    return renderer;
}

QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

/// Draws an InterfaceImage (off) or its checked form (on) at the size and scale asked, and dims
/// it when disabled, so icons stay sharp on every screen.
class InterfaceIconEngine : public QIconEngine {
public:
    InterfaceIconEngine(InterfaceImage off, InterfaceImage on)
        : m_Off(std::move(off))
        , m_On(std::move(on))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const InterfaceImage& image = (state == QIcon::On && !m_On.isNull()) ? m_On : m_Off;
        painter->save();
        if (mode == QIcon::Disabled)
            painter->setOpacity(painter->opacity() * 0.4);
        image.draw(*painter, fitted(image, rect));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    /// `size` is in device pixels already (the icon multiplies by the scale before it asks).
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            paint(&painter, QRect(QPoint(), size), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new InterfaceIconEngine(m_Off, m_On); }
    QString key() const override { return QStringLiteral("pagewick-interface"); }

private:
    /// The largest rectangle of the image's proportions centred in `rect`.
    static QRectF fitted(const InterfaceImage& image, const QRect& rect)
    {
        const QSizeF natural = image.size();
        if (natural.isEmpty())
            return rect;
        const QSizeF size = natural.scaled(rect.size(), Qt::KeepAspectRatio);
        return QRectF(rect.x() + (rect.width() - size.width()) / 2.0, rect.y() + (rect.height() - size.height()) / 2.0,
                      size.width(), size.height());
    }

    InterfaceImage m_Off;
    InterfaceImage m_On;
};

} // namespace

struct InterfaceImage::DarkDrawing {
    QByteArray svg;
    std::shared_ptr<QSvgRenderer> renderer;
};

std::size_t InterfaceImage::drawingsHeld()
{
    return g_drawingsAlive;
}

InterfaceImage::InterfaceImage(const QImage& bitmap)
    : m_Bitmap(bitmap)
{
}

InterfaceImage InterfaceImage::fromSvg(const QByteArray& svg)
{
    InterfaceImage image;
    image.m_Light = rendererFor(svg);
    if (!image.m_Light)
        return image;
    QByteArray dark = svg;
    dark.replace(kInk, kDarkInk);
    if (dark != svg)
        image.m_Dark = std::make_shared<DarkDrawing>(DarkDrawing{std::move(dark), nullptr});
    return image;
}

InterfaceImage InterfaceImage::named(const QString& name)
{
    InterfaceImage image = fromSvg(readResource(QStringLiteral(":/pagewick/images/%1.svg").arg(name)));
    // Drawings whose light colours are more than ink (backgrounds, banners) keep a drawing of
    // their own for the dark appearance, which the text drawn over them is chosen against.
    const QByteArray dark = readResource(QStringLiteral(":/pagewick/images/%1.dark.svg").arg(name));
    if (image.m_Light && !dark.isEmpty())
        image.m_Dark = std::make_shared<DarkDrawing>(DarkDrawing{dark, nullptr});
    return image;
}

InterfaceImage InterfaceImage::namedCursor(const QString& name)
{
    return fromSvg(readResource(QStringLiteral(":/pagewick/cursors/%1.svg").arg(name)));
}

InterfaceImage InterfaceImage::shapeIcon(int toolId)
{
    const char* svg = shapeIconSvg(toolId);
    return svg ? fromSvg(QByteArray(svg)) : InterfaceImage();
}

QSvgRenderer* InterfaceImage::rendererForAppearance() const
{
    if (m_Dark && PW_UIColourManager::currentAppearance() == PW_UIColourManager::Appearance::Dark) {
        if (!m_Dark->renderer && !m_Dark->svg.isEmpty()) {
            m_Dark->renderer = rendererFor(m_Dark->svg);
            // Asked once: a text that is no drawing is not parsed again at every paint.
            m_Dark->svg.clear();
        }
        if (m_Dark->renderer)
            return m_Dark->renderer.get();
    }
    return m_Light.get();
}

QSizeF InterfaceImage::size() const
{
    if (m_Light)
        return m_Light->viewBoxF().size();
    return m_Bitmap.size();
}

void InterfaceImage::draw(QPainter& painter, const QRectF& target) const
{
    if (QSvgRenderer* renderer = rendererForAppearance()) {
        renderer->render(&painter, target);
        return;
    }
    if (!m_Bitmap.isNull())
        painter.drawImage(target, m_Bitmap);
}

QPixmap InterfaceImage::pixmap(const QSizeF& size, qreal scale) const
{
    const QSize pixels(static_cast<int>(std::ceil(size.width() * scale)), static_cast<int>(std::ceil(size.height() * scale)));
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        draw(painter, QRectF(QPointF(), QSizeF(pixels)));
    }
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QIcon InterfaceImage::icon(const InterfaceImage& onImage) const
{
    return QIcon(new InterfaceIconEngine(*this, onImage));
}

} // namespace Q7_NS
