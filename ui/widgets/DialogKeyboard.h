#pragma once

#include <QObject>

class QWidget;

namespace Q7_NS {

/// Every modal dialog of the program takes the keyboard when it shows, whatever window had it
/// (an application event filter, installed once), and one brought forward takes it again.
///
/// Under a window manager the toolkit gives a panel that stands in front of a window (the
/// inspector, the colour panel) the same blocking as the window itself: when a dialog opens over
/// the window while such a panel has the keyboard, the panel, losing it, hands it to the window
/// the dialog blocks, racing the window manager that gives it to the dialog. Lost that race, the
/// keyboard rests in a window that takes no keys until the user clicks the dialog. So a shown
/// dialog claims the keyboard back from any window it blocks until it has had it once.
class DialogKeyboard final : public QObject {
    Q_OBJECT
public:
    /// Follows every dialog of the application from now on.
    static void install();
    /// Brings the dialog to the front with the keyboard: the question stacked on it (a
    /// question over a file chooser) when there is one, since that is what must be answered. The
    /// dialog claims the keyboard from any window of the program until it has had it.
    static void bringForward(QWidget& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace Q7_NS
