/*
 * Runs what surrounds a document in its window: two sliding bars, rulers, view modes, display
 * options and the buttons that show their state. The constructor reads the kept choices and builds
 * the widgets; setupQ7 then subscribes to the presentation context, and until the window reports
 * itself set up, context() gives null and the methods that need it do nothing. A click or menu tag
 * changes the context, the organiser or a bar, and the buttons are then set by reading that state
 * back rather than trusting the click. Bar slides finish later: flag, setting and button change
 * only in the completion that slide() runs.
 */
#include "ui/window/WindowRealEstate.h"

#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/QCHUDSpreadGallery.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/palettes/ShapeLibraryPalettes.h"
#include "ui/services/ViewChoiceSettings.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/services/ShellNotifications.h"
#include "ui/window/DocWindow_IF.h"
#include "ui/window/SlidingBar.h"
#include "ui/window/WindowArrangements.h"
#include "ui/window/WindowNotifications.h"

#include "application/q7_user_defaults.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/foundation/q7_subject_observer.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace Q7_NS {

namespace {

/// The display options of tags 106 to 114: the portray-context bit each toggles and the
/// setting that keeps it (none for the two debugging views of the text, which are not kept).
struct DisplayOption {
    // The command tag that changePortrayContext looks up.
    int tag;
    int bit;
    // Null means the option is toggled in the context but never stored.
    const char* key;
};

// The bits don't follow the order of the tags (106 goes with bit 11, 107 with bit 3), so a bit
// can't be computed from its tag and has to be looked up here. The size in the type must grow with
// every row added.
constexpr std::array<DisplayOption, 9> kDisplayOptions = {{{106, 11, "ShowGrid"},
                                                           {107, 3, "ShowShapeOutlines"},
                                                           {108, 5, "ShowColumnsAndGutters"},
                                                           {109, 4, "ShowMarginsAndBleed"},
                                                           {110, 6, "ShowInvisibleFlowItems"},
                                                           {111, 9, nullptr},
                                                           {112, 10, nullptr},
                                                           {113, 12, "ShowRunarounds"},
                                                           {114, 13, "ShowHyperlinks"}}};

// Makes one button of the view or toggle bar, owned by its parent. Callers connect to its clicked
// signal and leave its pressed look to showState.
QToolButton* barButton(QWidget* parent, const QString& text, const QString& tip, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setObjectName(QString::fromLatin1(name));
    // Qt flips a checkable button by itself before it emits clicked, so handlers set the state
    // again from what really holds.
    button->setCheckable(true);
    button->setAutoRaise(true);
    // The keyboard stays with the document.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

/// Pressed or not, with the bar's text colour for its state in the appearance of the moment.
void showState(QToolButton* button, bool on)
{
    // setChecked doesn't emit clicked, so setting the state from code can't start the button's own
    // action again.
    button->setChecked(on);
    // The colour is passed as a function, not as a value; both branches must therefore name
    // functions of the same type.
    AppearanceFollower::setPaletteColour(*button, QPalette::ButtonText,
                                         on ? &PW_UIColourManager::barButtonSelectedTextColour
                                            : &PW_UIColourManager::barButtonTextColour);
}

/// The lit tool-lock key is the same light blue in both appearances, so its text is dark in
/// both: the key-action text colour of the light appearance is white, for the dark grey key.
QColor litKeyActionTextColour() { return QColor::fromRgbF(0.12F, 0.12F, 0.12F); }

/// A vertical line one device pixel wide at its right edge, in the window's separator colour,
/// whatever the screen's scale: a whole logical pixel would be two device pixels at scale 2.
class DevicePixelSeparator final : public QWidget {
public:
    // The widget is a full logical pixel wide because widget widths are whole numbers; paintEvent
    // fills just the part it needs.
    explicit DevicePixelSeparator(QWidget* parent) : QWidget(parent)
    {
        setObjectName("sideBarSeparator");
        setFixedWidth(1);
        // Mouse events pass through to what lies under the line.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // At scale 2 a device pixel is 0.5 logical, so the fill runs from x = 0.5 to 1, the right
        // half of the widget. At scale 1 it covers the whole width.
        const qreal pixel = 1.0 / devicePixelRatioF();
        painter.fillRect(QRectF(width() - pixel, 0, pixel, height()), PW_UIColourManager::primarySeparatorColour());
    }
};

} // namespace

// Passes the context's change notices on to the real estate. It ignores the subject it is handed,
// since each target method reads the state afresh through context(). The real estate owns it
// through m_observer, so the target pointer stays valid for as long as the observer lives.
class WindowRealEstate::Observer final : public ObserverBaseImpl<DocPresentationContextObserver_IF> {
public:
    // The target is set before subscribing, so a notice can't meet an unset pointer.
    Observer(DocPresentationContext& context, WindowRealEstate& target) : m_target(&target) { subscribe(&context); }

    void receiveToolChange(DocPresentationContextSubject_IF&) override { m_target->receiveToolChange(); }
    void receiveToolLockStatusChange(DocPresentationContextSubject_IF&) override
    {
        // Locking leaves the current tool as it is, so only the tool-lock panel is refreshed and
        // the palette selection is left alone.
        m_target->configureDrawingOptionsDisplay();
    }
    void receiveEditModeChange(DocPresentationContextSubject_IF&) override { m_target->setViewModeControls(); }
    void receivePageContextChange(DocPresentationContextSubject_IF&) override { m_target->setMasterBodyControls(); }

private:
    WindowRealEstate* m_target;
};

// The two flags must be read before the bars are built: buildSideBar places its holder by
// m_SidebarShown, and buildToggleBar presses its buttons by both. Nothing here needs the
// presentation context, which arrives with setupQ7.
WindowRealEstate::WindowRealEstate(DocWindow_IF& window) : m_window(&window)
{
    m_SidebarShown = storedChoice("ShowSidebar", true);
    m_InfoBarShown = storedChoice("ShowKeyModifiers", true);
    buildSideBar();
    buildViewModeBar();
    buildToggleBar();
    // The inspectors are shared by all windows, so another window may show or hide them; the
    // button follows the signal rather than its own clicks. Passing this as the receiver ends the
    // connection when the window's real estate goes.
    connect(&QCInspectorControllerSingleton::sharedInstance(),
            &QCInspectorControllerSingleton::PWNotificationInspectorsVisibilityChange, this,
            [this] { setInspectorsToggleButtonState(); });
    // Opening and closing share one handler, because it asks the gallery whether it is visible
    // instead of relying on which signal came.
    for (auto signal : {&QCHUDSpreadGallerySingleton::PWNotificationThumbnailGalleryOpen,
                        &QCHUDSpreadGallerySingleton::PWNotificationThumbnailGalleryClose})
        connect(&QCHUDSpreadGallerySingleton::sharedInstance(), signal, this, [this] { setThumbsToggleButtonState(); });
}

WindowRealEstate::~WindowRealEstate()
{
    // A window closed while a bar slides keeps the choice the user made, and the other windows
    // are told that the slide is over; the bar's completion, which would reach this object, is
    // dropped.
    const std::pair<SlidingBar*, const char*> bars[] = {{m_SidebarHolder, "ShowSidebar"},
                                                        {m_InfoBarHolder, "ShowKeyModifiers"}};
    for (const auto& [bar, key] : bars) {
        // The information bar's holder is null if holdInfoBar was never called. A bar at rest
        // needs nothing, as its completion has already stored the choice.
        if (bar == nullptr || !bar->isSliding())
            continue;
        // The target is stored, not the flag, which changes only on arrival. For a side bar caught
        // sliding out, m_SidebarShown is still true while the target is false, and false is what
        // the user chose.
        storeChoice(key, bar->target());
        bar->setShown(bar->target());
        // Closes the pair that slide() opened; without it the other windows would go on keeping
        // their views still.
        post(PWNotificationEndResizeAnimation);
    }
}

// Nests the widgets as view, then panel beside separator, then libraries above the tool-lock
// panel. The finished view goes into a SlidingBar, and it is that holder which moves.
void WindowRealEstate::buildSideBar()
{
    m_SidebarView = new QWidget(&m_window->windowWidget());
    m_SidebarView->setObjectName("sideBar");
    m_SidebarView->setFixedWidth(kSideBarWidth);
    auto* frame = new QHBoxLayout(m_SidebarView);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    auto* panel = new QWidget(m_SidebarView);
    frame->addWidget(panel, 1);
    // The bar's edge against the document: it slides with the bar, so a hidden bar leaves none.
    frame->addWidget(new DevicePixelSeparator(m_SidebarView));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_ShapeLibraryPaletteManager = new PaletteManager(panel);
    m_ShapeLibraryPaletteManager->setObjectName("shapeLibraries");
    // The context is looked up when a shape is chosen, not when the palette is built, because at
    // this point there is none yet.
    appendShapeLibraries(*m_ShapeLibraryPaletteManager, [this](int toolId) {
        if (DocPresentationContext* pc = context())
            pc->setTool(toolId);
        // Selects the shape again from the tool the context reports, so the palette shows the real
        // tool even if setTool brought no change notice.
        receiveToolChange();
    });
    // The stretch gives the libraries all the spare height, which keeps the tool-lock panel at its
    // own height at the foot.
    column->addWidget(m_ShapeLibraryPaletteManager, 1);

    // Under the libraries, while a drawing tool is current: what Caps Lock does to it.
    m_LockToolInfoHolder = new QFrame(panel);
    m_LockToolInfoHolder->setObjectName("lockToolPanel");
    m_LockToolInfoHolder->setFrameShape(QFrame::NoFrame);
    auto* row = new QHBoxLayout(m_LockToolInfoHolder);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(6);
    m_CapsKeyAction = new QLabel(tr("caps lock"), m_LockToolInfoHolder);
    m_CapsKeyAction->setObjectName("capsKeyAction");
    // A label doesn't paint its Window colour by default; without this the background that
    // configureDrawingOptionsDisplay sets would not show.
    m_CapsKeyAction->setAutoFillBackground(true);
    m_CapsKeyAction->setContentsMargins(4, 1, 4, 1);
    auto* explanation = new QLabel(tr("keep tool"), m_LockToolInfoHolder);
    explanation->setObjectName("capsKeyMessage");
    row->addWidget(m_CapsKeyAction);
    row->addWidget(explanation);
    row->addStretch(1);
    column->addWidget(m_LockToolInfoHolder);
    // Stays hidden until configureDrawingOptionsDisplay finds a drawing tool.
    m_LockToolInfoHolder->hide();
    m_SidebarHolder = new SlidingBar(*m_SidebarView, SlidingBar::Edge::Left, &m_window->windowWidget());
    m_SidebarHolder->setObjectName("sideBarHolder");
    // The starting place is set directly, without a slide, so no resize notifications are posted.
    m_SidebarHolder->setShown(m_SidebarShown);
}

// The information bar is made elsewhere and handed over after construction, so m_InfoBarHolder is
// null until this call and its users check for that. The flag was already read in the constructor
// and decides where the bar starts.
SlidingBar* WindowRealEstate::holdInfoBar(QWidget& infoBar)
{
    m_InfoBarHolder = new SlidingBar(infoBar, SlidingBar::Edge::Bottom, &m_window->windowWidget());
    m_InfoBarHolder->setObjectName("infoBarHolder");
    m_InfoBarHolder->setShown(m_InfoBarShown);
    setKeyModifierPanelToggleButtonState();
    return m_InfoBarHolder;
}

// Builds the page and view buttons. They form no exclusive group: setMasterBodyControls and
// setViewModeControls set every button of their set, which is what keeps a single one pressed.
// Their states are first set in setupQ7, since both need the context.
void WindowRealEstate::buildViewModeBar()
{
    m_ViewModeBar = new QWidget(&m_window->windowWidget());
    m_ViewModeBar->setObjectName("viewModeBar");
    auto* row = new QHBoxLayout(m_ViewModeBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_MasterPageButton = barButton(m_ViewModeBar, tr("Master"), tr("Show the master pages"), "masterPageButton");
    m_BodyPageButton = barButton(m_ViewModeBar, tr("Body"), tr("Show the body pages"), "bodyPageButton");
    m_NormalViewButton = barButton(m_ViewModeBar, tr("Normal"), tr("Normal View"), "normalViewButton");
    m_PreviewButton = barButton(m_ViewModeBar, tr("Preview"), tr("Preview"), "previewButton");
    m_OutlineViewButton = barButton(m_ViewModeBar, tr("Outline"), tr("Outline View"), "outlineViewButton");
    auto* separator = new QFrame(m_ViewModeBar);
    separator->setFrameShape(QFrame::VLine);
    row->addWidget(m_MasterPageButton);
    row->addWidget(m_BodyPageButton);
    row->addWidget(separator);
    row->addWidget(m_NormalViewButton);
    row->addWidget(m_PreviewButton);
    row->addWidget(m_OutlineViewButton);
    connect(m_MasterPageButton, &QToolButton::clicked, this, [this] { masterView(); });
    connect(m_BodyPageButton, &QToolButton::clicked, this, [this] { bodyView(); });
    // The buttons use the same tags as the view commands, so both go through one mapping: 132
    // gives mode 0, 133 gives 1 and 136 gives 2.
    connect(m_NormalViewButton, &QToolButton::clicked, this, [this] { changeEditMode(132); });
    connect(m_PreviewButton, &QToolButton::clicked, this, [this] { changeEditMode(133); });
    connect(m_OutlineViewButton, &QToolButton::clicked, this, [this] { changeEditMode(136); });
}

void WindowRealEstate::buildToggleBar()
{
    m_ToggleBar = new QWidget(&m_window->windowWidget());
    m_ToggleBar->setObjectName("toggleBar");
    auto* row = new QHBoxLayout(m_ToggleBar);
    // Tight: the foot holds these, the page buttons and the zoom buttons in a window beside
    // the inspectors.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_SidebarToggleButton = barButton(m_ToggleBar, tr("Shapes"), tr("Show or hide the shape libraries"), "sidebarToggle");
    m_KeyModifierPanelToggleButton =
        barButton(m_ToggleBar, tr("Info"), tr("Show or hide the tool information bar"), "infoBarToggle");
    m_RulersToggleButton = barButton(m_ToggleBar, tr("Rulers"), tr("Show or hide the rulers"), "rulersToggle");
    m_InspectorsToggleButton =
        barButton(m_ToggleBar, tr("Inspectors"), tr("Show or hide the inspectors"), "inspectorsToggle");
    row->addWidget(m_SidebarToggleButton);
    row->addWidget(m_KeyModifierPanelToggleButton);
    row->addWidget(m_RulersToggleButton);
    row->addWidget(m_InspectorsToggleButton);
    m_ThumbsToggleButton =
        barButton(m_ToggleBar, tr("Gallery"), tr("Show or hide the spread gallery"), "thumbsToggle");
    row->addWidget(m_ThumbsToggleButton);
    // The handler only asks the shared gallery to toggle; the button is set when the gallery's
    // open or close signal arrives.
    connect(m_ThumbsToggleButton, &QToolButton::clicked, this,
            [] { QCHUDSpreadGallerySingleton::sharedInstance().toggleVisible(); });
    connect(m_SidebarToggleButton, &QToolButton::clicked, this, [this] { toggleLeftSidebarDisplay(); });
    connect(m_KeyModifierPanelToggleButton, &QToolButton::clicked, this, [this] { toggleInfoBarDisplay(); });
    connect(m_RulersToggleButton, &QToolButton::clicked, this, [this] { toggleRuler(); });
    connect(m_InspectorsToggleButton, &QToolButton::clicked, this, [] {
        QCInspectorControllerSingleton::sharedInstance().toggleVisible();
    });
    // The rulers' button is left out here; setupQ7 sets it from the organiser.
    setSidebarToggleButtonState();
    setKeyModifierPanelToggleButtonState();
    setInspectorsToggleButtonState();
    setThumbsToggleButtonState();
}

// Call this once the window counts as set up, since the calls below reach the context through
// context() and would otherwise return without effect. Subscribing comes before the first reading,
// so no change can slip in between.
void WindowRealEstate::setupQ7(DocPresentationContext& context)
{
    m_observer = std::make_unique<Observer>(context, *this);
    // Rulers can be shown or hidden by other routes than toggleRuler, and this keeps the button
    // right for those too.
    connect(&m_window->organiser(), &DocViewOrganiser::rulerVisibilityChanged, this,
            [this] { setRulerToggleButtonState(); });
    setRulerToggleButtonState();
    setMasterBodyControls();
    setViewModeControls();
    receiveToolChange();
}

// The one way to the presentation context in this class. Callers must allow for null, which is
// what they get before the window is set up.
DocPresentationContext* WindowRealEstate::context() const
{
    return m_window->isQ7Setup() ? m_window->getDocPresentationContext() : nullptr;
}

// ---------------------------------------------------------------- real estate

void WindowRealEstate::post(const char* name) { ShellNotifications::instance().post(QString::fromLatin1(name), this); }

// Both toggles go through here. The caller's `arrived` runs before the end notification, so
// whoever hears that the slide is over already finds the new flag and setting.
void WindowRealEstate::slide(SlidingBar& bar, bool show, int milliseconds, std::function<void()> arrived)
{
    // A slide turned round is still the one animation: the view stays frozen until the bar
    // comes to rest, and is drawn once then.
    if (!bar.isSliding())
        post(PWNotificationBeginResizeAnimation);
    // The callback is moved into the completion because it has to outlive this call, which returns
    // while the bar is still moving.
    bar.slide(show, SlidingBar::slideMilliseconds(milliseconds), [this, arrived = std::move(arrived)] {
        arrived();
        post(PWNotificationEndResizeAnimation);
    });
}

void WindowRealEstate::toggleLeftSidebarDisplay()
{
    // Where the bar is headed, not the flag, decides: a second toggle while it slides out
    // brings it back rather than sending it out again under a flag that would then say
    // "shown" over an empty place.
    const bool show = !m_SidebarHolder->target();
    // The value of `show` is captured, so the completion records the direction it was started
    // with. Starting from a shown bar, a first toggle gives false; a second one in mid-slide finds
    // the target false and gives true, and m_SidebarShown stays true throughout.
    slide(*m_SidebarHolder, show, kSidebarSlideMilliseconds, [this, show] {
        m_SidebarShown = show;
        storeChoice("ShowSidebar", show);
        setSidebarToggleButtonState();
        post(PWNotificationSidebarVisibilityChange);
    });
}

// Works as toggleLeftSidebarDisplay does, with its own duration, setting and notification.
void WindowRealEstate::toggleInfoBarDisplay()
{
    // Without a holder there is nothing to slide, and the stored choice is left as it is.
    if (m_InfoBarHolder == nullptr)
        return;
    const bool show = !m_InfoBarHolder->target();
    slide(*m_InfoBarHolder, show, kInfoBarSlideMilliseconds, [this, show] {
        m_InfoBarShown = show;
        storeChoice("ShowKeyModifiers", show);
        setKeyModifierPanelToggleButtonState();
        post(PWNotificationKeyModifierPanelVisibilityChange);
    });
}

void WindowRealEstate::toggleRuler()
{
    DocViewOrganiser& organiser = m_window->organiser();
    if (organiser.rulersVisible())
        organiser.hideRulers(true);
    else
        organiser.showRulers(true);
    // The click has already flipped the button, so its state is taken again from the organiser.
    setRulerToggleButtonState();
}

// Returns before the bars are gone: they slide out, and their flags, settings and buttons follow
// on arrival. Each toggle is guarded by its bar's target, as an unguarded one would bring a hidden
// bar in.
void WindowRealEstate::hideAllRealEstate()
{
    m_window->organiser().hideRulers(true);
    // A bar on its way in counts as shown: it is sent back out.
    if (m_SidebarHolder->target())
        toggleLeftSidebarDisplay();
    if (m_InfoBarHolder != nullptr && m_InfoBarHolder->target())
        toggleInfoBarDisplay();
    if (m_window->toolBarShown())
        m_window->setToolBarShown(false);
    setRulerToggleButtonState();
}

// The window itself is asked for its state, so full screen entered by another route is left
// correctly too.
void WindowRealEstate::toggleFullScreen()
{
    if (m_window->windowWidget().isFullScreen())
        m_window->windowWidget().showNormal();
    else
        m_window->windowWidget().showFullScreen();
}

void WindowRealEstate::windowArrangement(int tag)
{
    WindowArrangements::arrange(tag, m_window->windowWidget());
    // The panels were shown last: the document window is the one worked in again.
    m_window->windowWidget().activateWindow();
    // Activating gives the window the keyboard, while raising puts it above the others; each is
    // asked for separately.
    m_window->windowWidget().raise();
}

// ---------------------------------------------------------------- view modes

void WindowRealEstate::changeEditMode(int tag)
{
    // 132 gives 0 and 136 gives 2; 133 and any other tag give 1.
    const int mode = tag == 132 ? 0 : tag == 136 ? 2 : 1;
    // The mode is stored even when there is no context yet, unlike the display options and image
    // quality, which need one.
    if (PWUserDefaultsManager* settings = viewChoiceSettings())
        settings->setViewEditMode(mode);
    if (DocPresentationContext* pc = context())
        pc->setEditMode(mode);
    // Needed even when the mode didn't change: clicking the button of the current mode has just
    // unpressed it, and this presses it again.
    setViewModeControls();
}

// Tag 107, for example, finds bit 3, toggles it and stores the result under "ShowShapeOutlines". A
// tag that isn't in the table changes nothing.
void WindowRealEstate::changePortrayContext(int tag)
{
    DocPresentationContext* pc = context();
    if (pc == nullptr)
        return;
    for (const DisplayOption& option : kDisplayOptions) {
        if (option.tag != tag)
            continue;
        // The toggle returns the option's new state, and that is what gets stored, so the setting
        // can't drift from the context.
        const bool on = pc->changePortrayContext(option.bit);
        if (option.key != nullptr)
            storeChoice(option.key, on);
        return;
    }
}

void WindowRealEstate::changeImageDisplay(int tag)
{
    // 155 gives 6, 154 gives 5 and any other tag gives 0.
    const int quality = tag == 155 ? 6 : tag == 154 ? 5 : 0;
    DocPresentationContext* pc = context();
    // Leaves before the settings are touched, so without a context the choice isn't stored either.
    if (pc == nullptr)
        return;
    // The context first: the settings tell every window to read the quality back.
    pc->setImageDisplayQuality(quality);
    if (PWUserDefaultsManager* settings = viewChoiceSettings())
        settings->setImageDisplayQuality(quality);
}

// Passes 1 for the master pages, where bodyView passes 0. The buttons are then set from the
// context, so clicking the view already shown leaves its button pressed.
void WindowRealEstate::masterView()
{
    if (DocPresentationContext* pc = context())
        pc->setBodyOrMasterView(1);
    setMasterBodyControls();
}

void WindowRealEstate::bodyView()
{
    if (DocPresentationContext* pc = context())
        pc->setBodyOrMasterView(0);
    setMasterBodyControls();
}

// ---------------------------------------------------------------- button states

void WindowRealEstate::setSidebarToggleButtonState() { showState(m_SidebarToggleButton, m_SidebarShown); }

// Shows the flag, not the target, so a refresh during a slide still gives the state from before
// it.
void WindowRealEstate::setKeyModifierPanelToggleButtonState()
{
    showState(m_KeyModifierPanelToggleButton, m_InfoBarShown);
}

// No copy of the ruler state is kept in this class; the organiser holds it.
void WindowRealEstate::setRulerToggleButtonState()
{
    showState(m_RulersToggleButton, m_window->organiser().rulersVisible());
}

void WindowRealEstate::setInspectorsToggleButtonState()
{
    showState(m_InspectorsToggleButton, QCInspectorControllerSingleton::sharedInstance().isVisible());
}

void WindowRealEstate::setThumbsToggleButtonState()
{
    showState(m_ThumbsToggleButton, QCHUDSpreadGallerySingleton::sharedInstance().isVisible());
}

void WindowRealEstate::setMasterBodyControls()
{
    DocPresentationContext* pc = context();
    if (pc == nullptr)
        return;
    // The context's current page manager is compared by address with the document's master pages.
    // One result drives both buttons, so exactly one of them is pressed.
    const bool master = pc->getPageManager() == &m_window->document().getMasterPages();
    showState(m_MasterPageButton, master);
    showState(m_BodyPageButton, !master);
}

void WindowRealEstate::setViewModeControls()
{
    DocPresentationContext* pc = context();
    if (pc == nullptr)
        return;
    // Uses the same numbers as changeEditMode. A mode outside 0 to 2 would leave all three buttons
    // unpressed.
    const int mode = pc->getEditMode();
    showState(m_NormalViewButton, mode == 0);
    showState(m_PreviewButton, mode == 1);
    showState(m_OutlineViewButton, mode == 2);
}

// Reached through receiveToolChange when the tool changes, and directly from the observer when
// only the lock does.
void WindowRealEstate::configureDrawingOptionsDisplay()
{
    DocPresentationContext* pc = context();
    if (pc == nullptr)
        return;
    const Tool_IF* tool = pc->getTool();
    // Having no tool counts as not drawing, which hides the panel.
    const bool drawing = tool != nullptr && tool->isDrawingTool();
    m_LockToolInfoHolder->setVisible(drawing);
    // The colours of a hidden panel can wait: they are set again when a drawing tool makes it
    // visible.
    if (!drawing)
        return;
    const bool lit = pc->getLockedToolOption();
    AppearanceFollower::setPaletteColour(*m_CapsKeyAction, QPalette::Window,
                                         lit ? &PW_UIColourManager::infoBarKeyActionHighlightBackgroundColour
                                             : &PW_UIColourManager::lockToolKeyActionBackgroundColour);
    // Text and background change together, since dark text belongs to the light blue key and the
    // other text colour to the unlit one.
    AppearanceFollower::setPaletteColour(*m_CapsKeyAction, QPalette::WindowText,
                                         lit ? &litKeyActionTextColour
                                             : &PW_UIColourManager::infoBarKeyActionTextColour);
    // Keeps the lit state on the label itself, where it can be read by property name without
    // comparing colours.
    m_CapsKeyAction->setProperty("lit", pc->getLockedToolOption());
}

// Brings the side bar in line with the context's tool. It runs on the observer's notice, after a
// choice in the palette and once at setup, and repeating it does no harm because it only reads the
// context.
void WindowRealEstate::receiveToolChange()
{
    DocPresentationContext* pc = context();
    if (pc == nullptr)
        return;
    // The palette goes by the same tool ids that its own callback passes to setTool.
    m_ShapeLibraryPaletteManager->selectTool(static_cast<int>(pc->getToolId()));
    configureDrawingOptionsDisplay();
}

} // namespace Q7_NS
