#pragma once

#include <QObject>
#include <QString>

class QMessageBox;

namespace Q7_NS {

/// Keeps every message box of the program wide enough for the window manager to show its
/// whole title: a box sizes itself to its texts, and a short message under a long title gave a
/// title bar that cut the title ("The document ... not be opened").
class AlertTitleRoom : public QObject {
    Q_OBJECT
public:
    /// The room a window manager's title bar takes besides the title: its icon, its buttons and
    /// their spacing.
    static constexpr int kTitleBarControls = 150;

    /// Follows every message box the application shows from now on (installed once).
    static void install();
    /// The width a box needs for its title to show whole in a title bar.
    static int widthForTitle(const QString& title);
    /// Gives the box that width at least; its texts wrap within it.
    static void makeRoom(QMessageBox& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace Q7_NS
