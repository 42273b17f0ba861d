/*
 * Loads and saves the link editor's style controls, works out the character style they give a
 * link's text, and draws a sample of it. The resolved style is the source style with the controls
 * laid over it, and the note on missing bold or italic comes from comparing that result with the
 * same controls. The preview widget takes over what it needs in setPreview; its size hints and
 * painting work from those members alone.
 */
#include "ui/window/LinkTextStyle.h"

#include "ui/palettes/PaletteColours.h"
#include "ui/services/FontMenus.h"
#include "ui/widgets/ColourSettingText.h"

#include "application/q7_user_defaults.h"
#include "application/q7_user_defaults_store_if.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QPainterPath>

#include <algorithm>
#include <stdexcept>

namespace Q7_NS {

namespace {

/// The registered default of a key, for a program (or a test) that installed no settings.
PropertyValue registeredDefault(const char* key)
{
    // A key that is not registered gives a null value.
    for (const RegisteredDefault& entry : registeredUserDefaults(UserDefaultsEnvironment{}))
        if (entry.first == key)
            return entry.second;
    return {};
}

PropertyValue storedOrRegistered(const UserDefaultsStore_IF* store, const char* key)
{
    PropertyValue value = store != nullptr ? store->objectForKey(key) : PropertyValue();
    // Only a null value falls back to the default; a stored value of the wrong kind is passed on,
    // so callers have to check it.
    return value.isNull() ? registeredDefault(key) : value;
}

QColor colourFrom(const PropertyValue& value)
{
    // Anything but a string gives an invalid colour, which load tests for.
    return value.isString() ? colourFromSettingText(QString::fromStdString(value.toString())) : QColor();
}

} // namespace

LinkStyleSettings LinkStyleSettings::load(const UserDefaultsStore_IF* store)
{
    LinkStyleSettings settings;
    settings.colour = colourFrom(storedOrRegistered(store, kColourKey));
    // A damaged colour entry costs the user their colour, not the editor.
    if (!settings.colour.isValid())
        settings.colour = colourFrom(registeredDefault(kColourKey));
    settings.bold = storedOrRegistered(store, kBoldKey).toBool();
    settings.italic = storedOrRegistered(store, kItalicKey).toBool();
    settings.underline = storedOrRegistered(store, kUnderlineKey).toBool();
    settings.useDefaultStyle = storedOrRegistered(store, kUseDefaultStyleKey).toBool();
    return settings;
}

void LinkStyleSettings::save(UserDefaultsStore_IF& store) const
{
    // The colour is stored as setting text, the form colourFrom reads back. Synchronising comes
    // last so that it covers all five entries.
    store.setObject(kColourKey, colourSettingText(colour).toStdString());
    store.setObject(kBoldKey, bold);
    store.setObject(kItalicKey, italic);
    store.setObject(kUnderlineKey, underline);
    store.setObject(kUseDefaultStyleKey, useDefaultStyle);
    store.synchronize();
}

bool operator==(const LinkStyleSettings& a, const LinkStyleSettings& b)
{
    // Comparing rgba() looks at 8 bits a channel, alpha included, so colours that differ only in
    // finer steps or in their colour model count as equal.
    return a.colour.rgba() == b.colour.rgba() && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.useDefaultStyle == b.useDefaultStyle;
}

CSItemStyle linkSourceStyle(int32_t styleIndex)
{
    // Zero and negative indexes never reach the cast, which would turn -1 into 4294967295.
    if (styleIndex > 0) {
        try {
            // Returned by value: changes the caller makes do not reach the pooled style.
            return *ContentStyleManagerImpl::instance().getCSItemStyleHandle(static_cast<uint32_t>(styleIndex));
        } catch (const std::out_of_range&) {
            // Not a pooled style: the default below is what such text is drawn in.
        }
    }
    const FontManagerImpl& fonts = FontManagerImpl::instance();
    return CSItemStyle(fonts.getDefaultFont(), fonts.getDefaultFontSize());
}

CSItemStyle resolveLinkStyle(const CSItemStyle& source, const LinkStyleSettings& controls)
{
    CSItemStyle resolved = source;
    // With the controls off the source style comes back untouched, its own colour and underline
    // included.
    if (!controls.useDefaultStyle)
        return resolved;
    resolved.colour = engineColourFromWellColour(controls.colour);
    resolved.underline = controls.underline;
    const FontManagerImpl& fonts = FontManagerImpl::instance();
    // The two steps build on each other: the italic variant is sought for the font the bold step
    // left, so a regular font can become bold and then bold italic. Where a variant is missing the
    // font stays, and the other step still applies.
    Font_IF* font = resolved.font.font;
    if (font != nullptr && font->isBold() != controls.bold)
        if (Font_IF* variant = fonts.getBoldFont(*font, controls.bold))
            font = variant;
    if (font != nullptr && font->isItalic() != controls.italic)
        if (Font_IF* variant = fonts.getItalicFont(*font, controls.italic))
            font = variant;
    // The derived metrics belong to the font, so they are worked out again only when it was
    // replaced, and after the new one is set.
    if (font != resolved.font.font) {
        resolved.font.setFont(font);
        resolved.font.updateDerivedMetrics();
    }
    return resolved;
}

QString boldItalicNote(const CSItemStyle& resolved, const LinkStyleSettings& controls)
{
    const Font_IF* font = resolved.font.font;
    if (!controls.useDefaultStyle || font == nullptr)
        return {};
    QStringList missing;
    // resolveLinkStyle keeps the font it had when a variant is missing, so a difference left here
    // means the request could not be met. If bold and italic are asked for and the resolved font
    // is italic only, the list holds just "bold".
    if (font->isBold() != controls.bold)
        missing << (controls.bold ? QObject::tr("bold") : QObject::tr("non-bold"));
    if (font->isItalic() != controls.italic)
        missing << (controls.italic ? QObject::tr("italic") : QObject::tr("non-italic"));
    // The text below reads the first entry, so the list must not be empty from here on.
    if (missing.isEmpty())
        return {};
    const QString subject =
        QObject::tr("\u2018%1\u2019 is not available in").arg(QString::fromStdString(font->getNames().displayName));
    const QString what = missing.size() == 2 ? QStringLiteral("%1 %2 and %3").arg(subject, missing[0], missing[1])
                                             : QStringLiteral("%1 %2").arg(subject, missing[0]);
    return QObject::tr("Note: %1.\nDefault style settings cannot all be applied.").arg(what);
}

PWLinkPreviewText::PWLinkPreviewText(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("displayPreviewText"));
    // The width takes what room there is, while the height stays at that of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

PWLinkPreviewText::~PWLinkPreviewText() = default;

void PWLinkPreviewText::setPreview(const QString& text, const CSItemStyle& style)
{
    m_text = text;
    // The sample has one size whatever the style's own. Without an engine font the widget's font
    // stands in, and its size is then set separately.
    m_font = style.font.font != nullptr ? FontMenus::qtFont(*style.font.font, kPreviewPoints) : font();
    if (style.font.font == nullptr)
        m_font.setPointSizeF(kPreviewPoints);
    m_font.setUnderline(style.underline);
    m_font.setStrikeOut(style.strikethrough);
    m_colour = wellColourFromEngineColour(style.colour);
    // The page strokes outlined text 1 mm wide whatever its size: the preview keeps that
    // proportion to the font.
    m_outlineWidth = style.outline && style.font.base_size > 0.0 ? kPreviewPoints / style.font.base_size : 0.0;
    // The size hint depends on the text and font just set, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize PWLinkPreviewText::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // The 12 pixels are the margins of 6 that paintEvent leaves at either side. A text 400 pixels
    // long still asks for only 320, and is cut with an ellipsis if it gets no more.
    return {std::min(320, static_cast<int>(metrics.horizontalAdvance(m_text)) + 12),
            static_cast<int>(metrics.height()) + 6};
}

// The width may shrink to 40 because the text is elided to fit; the height may not, or the letters
// would be clipped.
QSize PWLinkPreviewText::minimumSizeHint() const { return {40, sizeHint().height()}; }

void PWLinkPreviewText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    // The text on white paper, as the page shows it: a dark theme's background would hide a
    // dark link colour the page shows plainly.
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::white);
    // The half-pixel inset keeps the one-pixel border, which is centred on its path, inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3.0, 3.0);
    const QRectF room = QRectF(rect()).adjusted(6, 0, -6, 0);
    const QFontMetricsF metrics(m_font);
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, room.width());
    // Text is placed by its baseline, not its top. In a height of 30, a font 18 high with an
    // ascent of 14 gets the baseline 6 + 14 = 20.
    const double baseline = room.top() + (room.height() - metrics.height()) / 2.0 + metrics.ascent();
    if (m_outlineWidth > 0.0) {
        QPainterPath path;
        path.addText(QPointF(room.left(), baseline), m_font, shown);
        // The clamp keeps the stroke visible without filling the letters: a base size of 60 gives
        // 15 / 60 = 0.25, raised to 0.5, and one of 3 gives 5, cut to 3. Returning here leaves the
        // letters hollow, as the filled text below would cover them.
        painter.strokePath(path, QPen(m_colour, std::clamp(m_outlineWidth, 0.5, 3.0)));
        return;
    }
    painter.setFont(m_font);
    painter.setPen(m_colour);
    painter.drawText(QPointF(room.left(), baseline), shown);
}

} // namespace Q7_NS
