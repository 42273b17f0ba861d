#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

class PWBackgroundView;

namespace Q7_NS {

class PaletteManager;

/// The inspector panel: one floating window holding the palette stack of every registered
/// inspector palette.
class QCInspectorController : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kFrameAutosaveName = "PWInspectorWindow";

    explicit QCInspectorController(QWidget* parent = nullptr);
    ~QCInspectorController() override;

    PaletteManager& paletteManager() { return *m_PaletteManager; }
    /// Moves the panel's top-right corner to that of the main screen's free area, same size.
    void park();
    void openAll();
    void closeAll();

signals:
    /// The user closed the panel with its close button.
    void windowWillClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    /// Appends the registered palettes in their order, gives them the banner images and the
    /// panel's colours and puts the panel against the right edge of the main screen.
    void windowDidLoad();
    /// The panel's and the palettes' backgrounds in the colours of the appearance now; a body
    /// made later takes its colour when it is made.
    void applyBackgroundColours();
    /// A palette's body filled in the colour of the appearance now.
    static void fillPaletteBody(PWBackgroundView& body);

    PaletteManager* m_PaletteManager;
};

/// The only way to the inspector panel: made on first use, it makes the panel on the first
/// show and then only shows and hides it, keeping "InspectorsVisible" and telling the windows.
class QCInspectorControllerSingleton : public QObject {
    Q_OBJECT
public:
    static QCInspectorControllerSingleton& sharedInstance();

    void showInspectors();
    /// Only when visible: hides the panel, posts the change and notes it in the settings.
    void hideInspectors();
    bool isVisible() const;
    void toggleVisible();
    /// The panel, or null before the first show (asking makes none).
    QCInspectorController* window() const { return m_InspectorsController.data(); }
    void fixRenderingForVersion_1_5();
    /// Whether the program is ending: it quits, or a quit is closing its windows.
    bool appIsTerminating() const { return m_appIsTerminating || m_quitRequested; }
    void appWillTerminate() { m_appIsTerminating = true; }
    void appDidBecomeActive();

signals:
    void PWNotificationInspectorsVisibilityChange(QCInspectorControllerSingleton* singleton);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCInspectorControllerSingleton();
    void windowWillClose();
    void setVisibleDefault(bool visible);
    /// Keeps the panel with the document window that became the one worked in.
    void followMainWindow(QWindow* window);

    QPointer<QCInspectorController> m_InspectorsController;
    QPointer<QWindow> m_mainWindow;
    bool m_appIsTerminating = false;
    // A quit closes every window, the panel among them, before the program announces that it
    // ends; this holds from the quit's request until it went through or was refused.
    bool m_quitRequested = false;
};

} // namespace Q7_NS
