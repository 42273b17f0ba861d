#pragma once

#include <QObject>

#include <memory>

class QAction;
class QMenu;

namespace Q7_NS {

class WindowCommands;

/// The Text menu's Font and Recent Fonts submenus: every loaded font by name, each drawn in
/// its own face, and the fonts used lately. Choosing one sets the selected text's font as one
/// step; the font of the selection is checked.
class WindowFontMenus : public QObject {
    Q_OBJECT
public:
    /// The two submenus go into the parent before the item given (at its end when null).
    WindowFontMenus(QMenu& parent, WindowCommands& commands, QAction* before = nullptr);
    ~WindowFontMenus() override;

    QMenu* fontMenu() const { return m_Fonts; }
    QMenu* recentFontMenu() const { return m_Recent; }
    /// Fills the full menu the first time and the recent one every time, then enables and
    /// checks the font items for the selection.
    void refresh();
    /// The font item of that display name in the full menu; null when there is none.
    QAction* fontItem(const QString& displayName) const;

private:
    void fillFonts();
    void fillRecent();
    void validate(QMenu& menu);
    void choose(QAction* item);

    WindowCommands* m_Commands;
    QMenu* m_Fonts;
    QMenu* m_Recent;
    bool m_FontsFilled = false;
};

} // namespace Q7_NS
