#pragma once

#include "core_engine/styles/q7_font_platform_if.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <vector>

class QMenu;

namespace Q7_NS {

/// The font manager's two menus on Qt: the full font menu (every loaded font in its own face,
/// grouped by family) and the recent-font menu. Each is laid out once, when first asked for,
/// and every caller gets a menu of its own. After the full menu is laid out, a worker thread
/// draws a letter in every font so that later drawing finds the faces ready.
class FontMenus : public QObject, public FontMenuBuilder_IF {
    Q_OBJECT
public:
    /// Tags of the menus' items.
    static constexpr int kInformationTag = 1;
    static constexpr int kFontTag = 510;
    static constexpr int kRecentFontTag = 511;

    FontMenus();
    /// Waits for the warm-up pass.
    ~FontMenus() override;

    /// Waits for the warm-up pass and ends its thread, with the fonts it loaded. Called before
    /// the application goes: these menus outlive it, and a thread ended after Qt's own statics
    /// keeps every face it drew to the end.
    void endWarmUp();

    /// Called by the font manager: the menus are laid out again when next asked for.
    void buildFontMenu(const FontManagerImpl& manager) override;
    void buildRecentFontMenu(const FontManagerImpl& manager) override;

    /// A new full font menu (laid out first when needed); null before the font manager has
    /// called buildFontMenu.
    std::unique_ptr<QMenu> fontMenu();
    /// A new recent-font menu; null before buildRecentFontMenu.
    std::unique_ptr<QMenu> recentFontMenu();
    bool isFontMenuLaidOut() const { return m_fontMenuReady; }

    /// One item of a menu: a font item's title and face, or an information line, a spacer
    /// or a separator.
    struct Item {
        enum class Kind { Font, Information, Spacer, Separator } kind = Kind::Font;
        QString title;
        QString displayName;
        QFont font;
        int tag = 0;
    };

    /// The face a menu item of that font is drawn in, at the size.
    static QFont qtFont(const Font_IF& font, double points);

signals:
    /// The warm-up pass has drawn the fonts, reported on the main thread.
    void warmUpFinished(int fontsDrawn);

private:
    void layOutFontMenu();
    void layOutRecentFontMenu();
    void startWarmUp(const std::vector<QFont>& fonts);
    std::unique_ptr<QMenu> makeMenu(const QString& title, const std::vector<Item>& items) const;

    const FontManagerImpl* m_manager = nullptr;
    bool m_fontMenuReady = false;
    bool m_recentMenuReady = false;
    bool m_recentMenuWanted = false;
    std::vector<Item> m_fontItems;
    std::vector<Item> m_recentItems;
    QThreadPool m_worker;
};

} // namespace Q7_NS
