#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <optional>
#include <string>

class QWidget;

namespace Q7_NS {

class UserDefaultsStore_IF;

/// Keeps where a named window was in the settings: puts it back there each time it is shown
/// and notes its place whenever it hides, so windows open where the user last left them; and
/// keeps every window it follows with its title bar on a screen, where it can be moved.
class WindowFrameMemory : public QObject {
    Q_OBJECT
public:
    /// Follows `window` (which then owns the memory) under the settings key "WindowFrame
    /// <name>", in `store` (the installed user defaults store when null; with none, nothing
    /// is remembered). A resizable window gets its size back too; a window sized for its
    /// contents only its place.
    static void remember(QWidget* window, const QString& name, UserDefaultsStore_IF* store = nullptr);
    /// Follows `window` without remembering its place: once shown and framed, a title bar
    /// above or beside every screen is brought onto the nearest one.
    static void keepTitleBarOnScreen(QWidget* window);
    /// Places a window followed by one of the above so that its frame, once the window manager
    /// has drawn it, fills `frame`; until then its inside lies below room assumed for the title
    /// bar, which is so on the screen even where the frame comes late. A place restored from
    /// the settings, or a size given meanwhile, stands instead.
    static void placeFrame(QWidget* window, const QRect& frame);

    static std::string settingsKey(const QString& name);
    /// The room a window manager's frame is taken to add above a window (its title bar) while
    /// the frame is not known.
    static constexpr int kAssumedTitleHeight = 30;

    /// A window's place as the settings keep it: its inside (what setGeometry places) and its
    /// frame, title bar included, as the window manager drew it (the inside when unknown).
    struct Frame {
        QRect inside;
        QRect frame;
    };
    /// Whether the window manager has put the window on the screen. Until it has, the place Qt
    /// reports may be one the window only passes through: while the manager fits its frame
    /// around the window, the window is reported where that frame was first made (the screen's
    /// corner), a moment before the manager moves the frame to where the window was put.
    static bool onScreen(const QWidget& window);
    /// Where the window is, as the window manager shows it. A window followed by one of the
    /// above that is not on the screen yet is where the program put it, its frame not known
    /// (the inside), whatever place it passes through meanwhile.
    static Frame shownPlace(const QWidget& window);

    /// "x y w h fx fy fw fh": the inside, then the frame.
    static std::string encode(const Frame& frame);
    /// The stored place; nothing for text that is not one or that holds a place no screen
    /// could show: sizes far beyond every screen, a title bar off every screen, numbers out of
    /// range. The four numbers of the inside alone are read too, as earlier versions wrote.
    static std::optional<Frame> decode(const std::string& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowFrameMemory(QWidget* window, std::string key, UserDefaultsStore_IF* store);
    void restore();
    void store();
    /// Moves (and for a resizable window shortens) the frame so that its title bar lies on
    /// the screen nearest to it; true once the frame's size was known to do so.
    bool settle();
    void stopSettling();
    /// Puts a window that moved away from where it was first framed back there, while that
    /// was a moment ago; false when the move stands.
    bool keepPlaced();

    QWidget* m_window;
    std::string m_key;
    UserDefaultsStore_IF* m_store;
    // From each show until the window manager has framed the window: the frame's size is only
    // known then, and only then can the title bar be kept on a screen.
    bool m_settling = false;
    // The inside the stored place put the window at, until the window is first seen framed: a
    // window manager that framed it elsewhere (or a passing place reported while it did) is
    // not where the user left it, and the window is put back once.
    std::optional<QRect> m_restored;
    // Where the window was left once it was first seen framed, and until when a move that no
    // one asked for is undone: a window manager may report its own placement after the frame
    // (and Qt may read the frame before the move), which would otherwise leave the window
    // where the user never put it.
    std::optional<QRect> m_placed;
    // The frame placeFrame asked for, and the inside it gave the window meanwhile: the inside
    // is fitted to the frame once its size is known, unless the window was resized since (the
    // window manager may have moved it meanwhile, to make room for its frame).
    struct Fit {
        QRect frame;
        QRect inside;
    };
    std::optional<Fit> m_fit;
    // Where the program put the window, from its show until it is first seen on the screen.
    std::optional<QRect> m_given;
    QDeadlineTimer m_placedGuard;
    int m_putBacks = 0;
    QTimer m_framePoll;
    QElapsedTimer m_settleClock;
};

} // namespace Q7_NS
