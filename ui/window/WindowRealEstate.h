#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

namespace Q7_NS {

class DocPresentationContext;
class DocWindow_IF;
class PaletteManager;
class SlidingBar;

/// How a document window shows its document rather than what the document holds: the side bar
/// of shape libraries, the information bar, the rulers, the tool bars, full screen, the view
/// modes and display options (each choice kept in the settings for the next start), the top-
/// and bottom-bar buttons that show them, the tool-lock panel and the window arrangements.
class WindowRealEstate : public QObject {
    Q_OBJECT
public:
    static constexpr int kSideBarWidth = 176;
    /// How long the side bar and the information bar take to slide in or out.
    static constexpr int kSidebarSlideMilliseconds = 500;
    static constexpr int kInfoBarSlideMilliseconds = 400;

    /// Builds the side bar, the top-bar view buttons and the bottom-bar toggles as children of
    /// the window, which lays them out. The side bar and information bar start as the settings
    /// say. The window destroys it before its context.
    explicit WindowRealEstate(DocWindow_IF& window);
    ~WindowRealEstate() override;

    /// Starts following the context (set up, outliving the real estate's observer).
    void setupQ7(DocPresentationContext& context);

    QWidget* sideBar() const { return m_SidebarView; }
    /// The holder the side bar slides in, which the window lays out at the document's left.
    SlidingBar* sideBarHolder() const { return m_SidebarHolder; }
    /// Takes the window's information bar into a holder it slides in, which the window lays out
    /// under the document; it starts as the settings say.
    SlidingBar* holdInfoBar(QWidget& infoBar);
    SlidingBar* infoBarHolder() const { return m_InfoBarHolder; }
    PaletteManager& shapeLibraries() const { return *m_ShapeLibraryPaletteManager; }
    QWidget* viewModeButtons() const { return m_ViewModeBar; }
    QWidget* toggleButtons() const { return m_ToggleBar; }
    QFrame* lockToolPanel() const { return m_LockToolInfoHolder; }
    QLabel* capsKeyLabel() const { return m_CapsKeyAction; }
    bool sidebarShown() const { return m_SidebarShown; }
    bool infoBarShown() const { return m_InfoBarShown; }

    QToolButton* masterPageButton() const { return m_MasterPageButton; }
    QToolButton* bodyPageButton() const { return m_BodyPageButton; }
    QToolButton* normalViewButton() const { return m_NormalViewButton; }
    QToolButton* previewButton() const { return m_PreviewButton; }
    QToolButton* outlineViewButton() const { return m_OutlineViewButton; }
    QToolButton* sidebarToggleButton() const { return m_SidebarToggleButton; }
    QToolButton* infoBarToggleButton() const { return m_KeyModifierPanelToggleButton; }
    QToolButton* rulersToggleButton() const { return m_RulersToggleButton; }
    QToolButton* inspectorsToggleButton() const { return m_InspectorsToggleButton; }
    QToolButton* thumbsToggleButton() const { return m_ThumbsToggleButton; }

    // ---- real estate
    /// Slides the side bar or the information bar out when it is shown or on its way in, else
    /// in; the choice is kept, and the bar's flag changes, once it has arrived. A toggle while
    /// the bar slides turns it round.
    void toggleLeftSidebarDisplay();
    void toggleInfoBarDisplay();
    void toggleRuler();
    /// Hides the rulers, the side bar, the information bar and the tool bars; never shows any.
    void hideAllRealEstate();
    void toggleFullScreen();
    /// Tags 1200 to 1205; the document window stays the one worked in.
    void windowArrangement(int tag);

    // ---- view modes, each kept in the settings
    /// The view tags (NormalView, PreviewView, OutlineView): the view's edit mode.
    void changeEditMode(int tag);
    /// The display-option tags (ShowGrid to ShowHyperlinks): toggles the display option and
    /// keeps it (all but the two debugging views of the text).
    void changePortrayContext(int tag);
    /// The image tags (ImagesFullQuality, ImagesMediumQuality, ImagesFast).
    void changeImageDisplay(int tag);
    /// The edit mode a view tag sets (a DocPresentationContext view mode); the normal view
    /// for any other tag.
    static int editModeOfTag(int tag);
    /// The image display quality an image tag sets; full quality for any other tag.
    static int imageQualityOfTag(int tag);
    /// The portray-option bit a display-option tag toggles; -1 for any other tag.
    static int displayOptionBitOfTag(int tag);
    void masterView();
    void bodyView();

    // ---- what the buttons show
    void setSidebarToggleButtonState();
    void setKeyModifierPanelToggleButtonState();
    void setRulerToggleButtonState();
    void setInspectorsToggleButtonState();
    void setThumbsToggleButtonState();
    void setMasterBodyControls();
    void setViewModeControls();
    /// The tool-lock panel shows while a drawing tool is current; its key lights while the tool
    /// stays after drawing (Caps Lock).
    void configureDrawingOptionsDisplay();
    /// Presses the shape button of the current tool.
    void receiveToolChange();

private:
    class Observer;

    void buildSideBar();
    void buildViewModeBar();
    void buildToggleBar();
    DocPresentationContext* context() const;
    /// Slides the bar, bracketed by the resize-animation notifications (one pair however often
    /// the slide is turned round); `arrived` runs before the closing one.
    void slide(SlidingBar& bar, bool show, int milliseconds, std::function<void()> arrived);
    void post(const char* name);

    DocWindow_IF* m_window;
    QWidget* m_SidebarView = nullptr;
    SlidingBar* m_SidebarHolder = nullptr;
    SlidingBar* m_InfoBarHolder = nullptr;
    PaletteManager* m_ShapeLibraryPaletteManager = nullptr;
    QFrame* m_LockToolInfoHolder = nullptr;
    QLabel* m_CapsKeyAction = nullptr;
    QWidget* m_ViewModeBar = nullptr;
    QToolButton* m_MasterPageButton = nullptr;
    QToolButton* m_BodyPageButton = nullptr;
    QToolButton* m_NormalViewButton = nullptr;
    QToolButton* m_PreviewButton = nullptr;
    QToolButton* m_OutlineViewButton = nullptr;
    QWidget* m_ToggleBar = nullptr;
    QToolButton* m_SidebarToggleButton = nullptr;
    QToolButton* m_KeyModifierPanelToggleButton = nullptr;
    QToolButton* m_RulersToggleButton = nullptr;
    QToolButton* m_InspectorsToggleButton = nullptr;
    QToolButton* m_ThumbsToggleButton = nullptr;
    bool m_SidebarShown = true;
    bool m_InfoBarShown = true;
    std::unique_ptr<Observer> m_observer;
};

} // namespace Q7_NS
