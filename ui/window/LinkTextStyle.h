#pragma once

#include "core_engine/styles/q7_cs_item_style.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>

namespace Q7_NS {

class UserDefaultsStore_IF;

/// The link editor's text-style controls as the settings keep them between showings: the
/// colour, bold, italic and underline of a link's display text, and whether they are applied
/// at all ("use default style") or the text keeps the style it had.
struct LinkStyleSettings {
    static constexpr const char* kColourKey = "DefaultLinkTextColour";
    static constexpr const char* kBoldKey = "DefaultLinkBold";
    static constexpr const char* kItalicKey = "DefaultLinkItalic";
    static constexpr const char* kUnderlineKey = "DefaultLinkUnderline";
    static constexpr const char* kUseDefaultStyleKey = "DefaultUseDefaultStyle";

    QColor colour;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool useDefaultStyle = false;

    /// The stored controls; without a store, or for a colour the store cannot give back, the
    /// registered defaults stand in, so the editor always starts from a whole style.
    static LinkStyleSettings load(const UserDefaultsStore_IF* store);
    /// Writes every control (whatever "use default style" says) and synchronises the store.
    void save(UserDefaultsStore_IF& store) const;
};

bool operator==(const LinkStyleSettings& a, const LinkStyleSettings& b);

/// The character style of a pooled index; 0, or an index never issued, gives the default
/// style made from the font manager's default font and size.
CSItemStyle linkSourceStyle(int32_t styleIndex);

/// The style a link's display text gets: the source style, and only with "use default style"
/// on, the controls' colour, underline, and bold and italic variants of its font (a font
/// without the variant stays as it is).
CSItemStyle resolveLinkStyle(const CSItemStyle& source, const LinkStyleSettings& controls);

/// Why the resolved font cannot show the bold or italic the controls ask for ("Note: ‘Font’ is
/// not available in bold.\n..."); empty when it can or the controls are not applied.
QString boldItalicNote(const CSItemStyle& resolved, const LinkStyleSettings& controls);

/// The display text drawn in a resolved link style at 15 points on white, cut at the tail when
/// it is longer than the room, so the user sees the link as the page will show it.
class PWLinkPreviewText final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPreviewPoints = 15.0;

    explicit PWLinkPreviewText(QWidget* parent = nullptr);
    ~PWLinkPreviewText() override;

    void setPreview(const QString& text, const CSItemStyle& style);
    const QString& text() const { return m_text; }
    /// The font, underline and strike-out flags the preview draws with.
    const QFont& previewFont() const { return m_font; }
    const QColor& previewColour() const { return m_colour; }
    /// Outline stroke width in points; 0 for filled text.
    double outlineWidth() const { return m_outlineWidth; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_colour;
    double m_outlineWidth = 0.0;
};

} // namespace Q7_NS
