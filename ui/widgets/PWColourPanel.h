#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QBoxLayout;
class QColorDialog;
class QTimer;
class QWidget;

namespace Q7_NS {

class PWColourWell;

/// The program's one colour panel: a colour chooser that stays open beside the windows. While it
/// shows, the colour well clicked last is the panel's well: the chooser starts from that well's
/// colour, the well follows what the user does in it, and each colour the user settles on goes
/// to the well as one choice (a drag through the chooser's colours is one choice, not one per
/// step of the drag).
class PWColourPanel : public QObject {
    Q_OBJECT
public:
    /// A colour is taken as chosen when the user lets go of the mouse or presses Return in the
    /// panel, or when it has not changed for this long with no button held (milliseconds).
    static constexpr int kSettleMilliseconds = 400;

    static PWColourPanel& sharedInstance();

    /// The panel's window, made hidden on first use: any frame can be given to it, the chooser
    /// scrolling within a frame smaller than itself.
    QWidget& window();
    /// The chooser in the panel.
    QColorDialog& chooser();
    /// Whether the panel shows; asking makes no window.
    bool isVisible() const;
    /// Whether the panel was shown since the program started: until then it has no place.
    bool hasBeenShown() const { return m_shown; }
    /// Whether a modal window keeps the user from the panel, which then takes no well.
    bool isBlocked() const;
    /// Shows the panel in front of the program's windows.
    void orderFront();
    /// Hides the panel; a colour still being chosen goes to its well first.
    void orderOut();
    void toggleVisible();

    /// The well the colours chosen go to; null while there is none.
    PWColourWell* activeWell() const;
    /// Makes the well the panel's, showing its colour in the chooser; the previous well keeps
    /// what was chosen for it.
    void activate(PWColourWell& well);
    /// The well stops taking colours from the panel, after the one still being chosen for it;
    /// nothing for another well.
    void deactivate(PWColourWell& well);
    /// The well goes away: the colour still being chosen for it is dropped.
    void forget(PWColourWell& well);
    /// Gives the colour still being chosen to the well now.
    void settle();

signals:
    void visibilityChanged(bool visible);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PWColourPanel();
    void colourChanged(const QColor& colour);
    void hidden();
    void setActiveWell(PWColourWell* well);
    /// Stacks the chooser's halves when the panel is narrower than they are side by side.
    void fitHalves(int width);

    QPointer<QWidget> m_window;
    QColorDialog* m_chooser = nullptr;
    QBoxLayout* m_halves = nullptr;
    int m_sideBySideWidth = 0;
    QPointer<PWColourWell> m_well;
    QColor m_pending;
    QTimer* m_settle;
    /// The chooser is being shown a well's colour: its change is no choice of the user's.
    bool m_loading = false;
    bool m_shown = false;
};

} // namespace Q7_NS
