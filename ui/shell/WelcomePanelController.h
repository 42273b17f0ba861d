#pragma once

#include "ui/widgets/InterfaceImage.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QRect>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

class QCheckBox;
class QPropertyAnimation;

namespace Q7_NS {

class HelpPages;
class PWUserDefaultsManager;
class WelcomePanelController;

/// The welcome picture, three pages wide, with the hot areas that turn its pages and open
/// the videos page; the controller shows one page of it at a time.
class WelcomeInfoView : public QWidget {
    Q_OBJECT

public:
    /// Without the picture the view keeps no hot areas and draws nothing.
    explicit WelcomeInfoView(QWidget* parent = nullptr);
    ~WelcomeInfoView() override;

    void setController(WelcomePanelController* controller) { m_WelcomePanelController = controller; }
    /// The message of the first hot area holding the point (view coordinates, y down); -1
    /// for none.
    int messageAt(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    InterfaceImage m_BaseImage;
    /// Each area in y-up coordinates with its message, in test order.
    std::vector<std::pair<QRectF, int>> m_HitRegions;
    WelcomePanelController* m_WelcomePanelController = nullptr;
};

/// The welcome panel: one page of the welcome picture at a time, sliding between them, and
/// the switch that shows it at the start of this version.
class WelcomePanelController : public QDialog {
    Q_OBJECT

public:
    static constexpr int kPageWidth = 800;

    /// `help` opens the pages the picture links to (may be null: nothing opens); both must
    /// outlive the panel.
    WelcomePanelController(PWUserDefaultsManager& defaults, const HelpPages* help, QWidget* parent = nullptr);
    ~WelcomePanelController() override;

    void receiveMessage(int message);
    /// Slides to page 0, 1 or 2 over one second.
    void scrollToPosition(int page);
    void scrollLeft() { scrollToPosition(0); }
    void scrollCentre() { scrollToPosition(1); }
    void scrollRight() { scrollToPosition(2); }
    void showAtStartupButtonClicked();
    /// Ends the panel; it opens on the middle page next time.
    void done(int result) override;

    /// Where the picture's leading edge stands, or is heading: minus the page times 800.
    int leadingConstraint() const;
    WelcomeInfoView* welcomeInfoView() const { return m_welcomeInfoView; }
    QCheckBox* showAtStartupCheckbox = nullptr;

    /// Where the panel's frame goes to stand clear of the inspector's: `panel` as it is when
    /// nothing overlaps. A frame not drawn yet equals its inside. Before the panel is framed
    /// only a sure overlap moves it (with room for the borders to come); once it is, the
    /// inspector's frame, when not drawn yet, is taken to get the panel's borders. A place
    /// given once is so kept on the next start, whatever was framed when it looked.
    static QRect besideInspector(const QRect& panel, const QRect& panelInside, const QRect& inspector,
                                 const QRect& inspectorInside, const QRect& available);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Moves the panel off the inspector, when it reaches under it, as far as the screen allows.
    void standBesideInspector();
    /// Once the panel (and the inspector, for a while) is seen framed, stands beside it.
    void lookForFrame();

    // After each show the frame is looked for this often, for this long: the frame the window
    // manager draws makes the panel wider than it was at first.
    static constexpr int kFrameWatchInterval = 20;
    static constexpr qint64 kFrameWatchMilliseconds = 20000;
    static constexpr qint64 kInspectorFrameWaitMilliseconds = 2000;
    QTimer m_frameWatch;
    QElapsedTimer m_frameWatchClock;

    PWUserDefaultsManager& m_defaults;
    const HelpPages* m_help;
    WelcomeInfoView* m_welcomeInfoView = nullptr;
    QPropertyAnimation* m_slide = nullptr;
    int m_target = -kPageWidth;
};

} // namespace Q7_NS
