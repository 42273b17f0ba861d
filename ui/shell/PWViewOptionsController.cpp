/*
 * Shows a tool panel of view settings and opens it on request. A click on a control writes one
 * setting through the defaults manager, and setupFromDefaults then reads all the controls back, so
 * the stored settings and not the widgets decide what is shown. A posted
 * PWNotificationViewDefaultsChange leads to the same reload, which keeps the panel in step with
 * changes made elsewhere. PWWindowLauncher holds a single panel and brings it forward each time it
 * is asked for.
 */
#include "ui/shell/PWViewOptionsController.h"

#include "ui/services/ShellNotifications.h"
#include "ui/services/WindowFrameMemory.h"

#include "application/q7_user_defaults.h"
#include "core_engine/render/q7_image_display_quality.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

namespace Q7_NS {

namespace {

// The panel's wording set against the renderer's: original is Full and low is Fast.
constexpr int64_t kOriginalQuality = kImageQualityFull;
constexpr int64_t kMediumQuality = kImageQualityMedium;
constexpr int64_t kLowQuality = kImageQualityFast;

} // namespace

PWViewOptionsController::PWViewOptionsController(PWUserDefaultsManager& defaults, QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_defaults(defaults)
{
    setObjectName("PWViewOptionsPanel");
    setWindowTitle(tr("View Options"));
    WindowFrameMemory::remember(this, "ViewOptions");
    auto* layout = new QVBoxLayout(this);

    auto* normal = new QGroupBox(tr("Normal view"), this);
    auto* normalLayout = new QVBoxLayout(normal);
    NormalView_DisplayQuality_Original = new QRadioButton(tr("Images at original quality"), normal);
    NormalView_DisplayQuality_Medium = new QRadioButton(tr("Images at medium quality"), normal);
    NormalView_DisplayQuality_Low = new QRadioButton(tr("Images at low quality"), normal);
    NormalView_ShowShapeShadows = new QCheckBox(tr("Show shape shadows"), normal);
    NormalView_ShowTextShadows = new QCheckBox(tr("Show text shadows"), normal);
    // Not exclusive: a quality the panel does not offer shows no button on.
    auto* qualities = new QButtonGroup(this);
    // An exclusive group ignores setChecked(false) on the button that is on, so it could not go
    // back to showing none. The price is that a click leaves the other buttons on and can turn its
    // own button off; the reload after each click puts all three right.
    qualities->setExclusive(false);
    for (QRadioButton* radio : {NormalView_DisplayQuality_Original, NormalView_DisplayQuality_Medium,
                                NormalView_DisplayQuality_Low}) {
        qualities->addButton(radio);
        normalLayout->addWidget(radio);
    }
    normalLayout->addWidget(NormalView_ShowShapeShadows);
    normalLayout->addWidget(NormalView_ShowTextShadows);
    layout->addWidget(normal);

    auto* text = new QGroupBox(tr("Text view"), this);
    auto* textLayout = new QVBoxLayout(text);
    TextView_ShowPlaceholderFill = new QCheckBox(tr("Show a placeholder fill for images"), text);
    TextView_ShowImageType = new QCheckBox(tr("Show the image type"), text);
    TextView_ShowStrokeAndFill = new QCheckBox(tr("Show stroke and fill colours"), text);
    TextView_ShowReducedStrokeFillOpacity = new QCheckBox(tr("At reduced strength"), text);
    TextView_ShowReducedStrokeFillOpacity->setContentsMargins(20, 0, 0, 0);
    for (QWidget* control : {TextView_ShowPlaceholderFill, TextView_ShowImageType, TextView_ShowStrokeAndFill,
                             TextView_ShowReducedStrokeFillOpacity})
        textLayout->addWidget(control);
    layout->addWidget(text);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(tr("Done"));
    // The Close button has the reject role, so its click arrives as rejected. Hiding keeps the
    // panel alive for the launcher to show again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A click writes its setting; the change notice then reloads every control.
    const std::pair<QRadioButton*, int64_t> radios[] = {{NormalView_DisplayQuality_Original, kOriginalQuality},
                                                        {NormalView_DisplayQuality_Medium, kMediumQuality},
                                                        {NormalView_DisplayQuality_Low, kLowQuality}};
    for (const auto& [radio, quality] : radios) {
        // Connected to clicked and not to toggled: setChecked does not emit clicked, so
        // setupFromDefaults can move the buttons without writing settings. The capture makes a
        // copy by name because a structured binding cannot be captured directly before C++20.
        connect(radio, &QAbstractButton::clicked, this, [this, quality = quality] {
            m_defaults.setImageDisplayQuality(quality);
            setupFromDefaults();
        });
    }
    using Setter = void (PWUserDefaultsManager::*)(bool);
    // Some settings are named differently from their boxes: the placeholder fill is the coloured
    // image background, and reduced strength is the desaturate setting. setupFromDefaults has to
    // read the matching getter for each box, so a new box needs a line there as well.
    const std::pair<QCheckBox*, Setter> boxes[] = {
        {NormalView_ShowShapeShadows, &PWUserDefaultsManager::setShowShapeShadows},
        {NormalView_ShowTextShadows, &PWUserDefaultsManager::setShowTextShadows},
        {TextView_ShowPlaceholderFill, &PWUserDefaultsManager::setShowImageColouredBackground},
        {TextView_ShowImageType, &PWUserDefaultsManager::setShowImageType},
        {TextView_ShowStrokeAndFill, &PWUserDefaultsManager::setShowStrokeAndFillColour},
        {TextView_ShowReducedStrokeFillOpacity, &PWUserDefaultsManager::setDesaturateStrokeAndFillColour}};
    for (const auto& [box, setter] : boxes) {
        connect(box, &QAbstractButton::clicked, this, [this, setter = setter](bool on) {
            // Through std::invoke, not `(m_defaults.*setter)(on)`: gcc 12's -fsanitize=vptr
            // instruments a member-pointer call on a reference member inside a lambda with the
            // closure in place of the object, and the sanitizer build then reads the wrong stack
            // slot (or crashes); the plain build and clang are unaffected.
            std::invoke(setter, m_defaults, on);
            // Reloading here keeps the panel right whether or not the setter posts a notice, and
            // updates whether the reduced strength box can be used.
            setupFromDefaults();
        });
    }
    // Every posted notice comes through this one signal, so it is filtered by name. Naming this as
    // the context drops the connection when the panel is destroyed.
    connect(&ShellNotifications::instance(), &ShellNotifications::posted, this, [this](const QString& name) {
        if (name == QLatin1String(PWNotificationViewDefaultsChange))
            setupFromDefaults();
    });
    setupFromDefaults();
}

PWViewOptionsController::~PWViewOptionsController() = default;

// Reads the settings into all nine controls and writes none, so it can be called at any time after
// the controls are made.
void PWViewOptionsController::setupFromDefaults()
{
    const int64_t quality = m_defaults.imageDisplayQuality();
    NormalView_DisplayQuality_Original->setChecked(quality == kOriginalQuality);
    NormalView_DisplayQuality_Medium->setChecked(quality == kMediumQuality);
    NormalView_DisplayQuality_Low->setChecked(quality == kLowQuality);
    NormalView_ShowShapeShadows->setChecked(m_defaults.showShapeShadows());
    NormalView_ShowTextShadows->setChecked(m_defaults.showTextShadows());
    TextView_ShowPlaceholderFill->setChecked(m_defaults.showImageColouredBackground());
    TextView_ShowImageType->setChecked(m_defaults.showImageType());
    TextView_ShowStrokeAndFill->setChecked(m_defaults.showStrokeAndFillColour());
    TextView_ShowReducedStrokeFillOpacity->setChecked(m_defaults.desaturateStrokeAndFillColour());
    // Has to come after the stroke and fill box is set, since it reads that box's new state. With
    // stroke and fill colours off, the reduced strength box is greyed but still shows its stored
    // value.
    TextView_ShowReducedStrokeFillOpacity->setEnabled(TextView_ShowStrokeAndFill->isChecked());
}

PWWindowLauncher& PWWindowLauncher::sharedInstance()
{
    // Made on the first call and shared from then on; the language runs this initialisation once
    // even if threads meet here.
    static PWWindowLauncher launcher(PWUserDefaultsManager::sharedInstance());
    return launcher;
}

// Only a reference is kept, and it is passed on to the panel, so the defaults must outlive both.
PWWindowLauncher::PWWindowLauncher(PWUserDefaultsManager& defaults)
    : m_defaults(defaults)
{
}

PWWindowLauncher::~PWWindowLauncher() = default;

// A number other than kViewOptionsWindow is ignored.
void PWWindowLauncher::showWindow(int number)
{
    if (number == kViewOptionsWindow)
        showViewOptionsPanel();
}

void PWWindowLauncher::showViewOptionsPanel()
{
    // Made at the first request and then kept, so later calls show the same panel, whose controls
    // have followed the notices while it was hidden.
    if (!m_ViewOptionsController)
        m_ViewOptionsController = std::make_unique<PWViewOptionsController>(m_defaults);
    // show() alone changes nothing for a panel that is already open behind another window; the two
    // calls after it lift it to the front and ask for the keyboard.
    m_ViewOptionsController->show();
    m_ViewOptionsController->raise();
    m_ViewOptionsController->activateWindow();
}

} // namespace Q7_NS
