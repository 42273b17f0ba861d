#include "ui/window/WindowBars.h"

#include "ui/widgets/InterfaceImage.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindow_IF.h"
#include "ui/window/WebPages.h"
#include "ui/window/WindowCommandTable.h"
#include "ui/window/WindowCommands.h"

#include "application/q7_user_defaults.h"
#include "application/q7_user_defaults_store_if.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_presentation_commands.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/selection/q7_selection_manager.h"

#include <QActionGroup>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

namespace Q7_NS {

namespace {

using W = WindowTag;

QToolButton* makeButton(QWidget* parent, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

/// A tool's button, whose pressed look shows the current tool in either appearance: on a dark
/// one the style's pressed shade of a raised button is too close to its raised shade to see,
/// so the pressed button is drawn in the highlight's tint.
class ToolkitButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        if (isChecked() && option.palette.color(QPalette::Window).lightness() < 128) {
            const QColor button = option.palette.color(QPalette::Button);
            const QColor highlight = option.palette.color(QPalette::Highlight);
            const auto mix = [](int a, int b) { return (a + b) / 2; };
            option.palette.setColor(QPalette::Button, QColor(mix(button.red(), highlight.red()),
                                                             mix(button.green(), highlight.green()),
                                                             mix(button.blue(), highlight.blue())));
        }
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

/// Runs the command in the window whose bar asked for it, which need not be the window in front.
void runPresentationCommand(DocWindow_IF& window, std::unique_ptr<PresCMD_IF> command)
{
    if (DocPresentationContext* context = window.getDocPresentationContext())
        context->runPresentationCommand(std::move(command));
}

} // namespace

// ---------------------------------------------------------------- tool bar

namespace {

/// One button of a tool-bar item: its command, whose row gives the button's text (the name
/// assistive tools read) and tip, the artwork of its icon, and its entry's title in the item's
/// menu form (the menu that stands for the item while the bar shows text only), which names the
/// command within the item ("To Grid" under "Snap").
struct ToolbarButtonRow {
    W tag;
    const char* image;
    const char* menuTitle;
    bool checkable = false;
};

/// One item of the tool bar: its identifier, the buttons side by side, the label under them.
struct ToolbarItemRow {
    const char* identifier;
    const char* label;
    std::initializer_list<ToolbarButtonRow> buttons;
};

const ToolbarItemRow kToolbarItems[] = {
    {"UndoRedo", "Undo Redo", {{W::Undo, "undo", "Undo"}, {W::Redo, "redo", "Redo"}}},
    {"CutCopyPaste", "Clipboard",
     {{W::Cut, "cut", "Cut to Clipboard"},
      {W::Copy, "copy", "Copy to Clipboard"},
      {W::Paste, "paste", "Paste from Clipboard"},
      {W::Duplicate, "duplicate", "Duplicate"}}},
    {"Snap", "Snap",
     {{W::SnapToGrid, "snap-grid", "To Grid", true}, {W::SnapToMargins, "snap-margins", "To Margins", true}}},
    {"Guides", "Show", {{W::ShowGrid, "show-grid", "Grid", true}, {W::CrossHairs, "crosshairs", "X-Hairs", true}}},
    {"Grouping", "Grouping", {{W::Group, "group", "Group"}, {W::Ungroup, "ungroup", "Ungroup"}}},
    {"Order", "Order",
     {{W::BringToFront, "bring-to-front", "Bring to Front"},
      {W::BringForwards, "bring-forward", "Bring Forwards"},
      {W::SendBackwards, "send-backward", "Send Backwards"},
      {W::SendToBack, "send-to-back", "Send to Back"}}},
    {"HAlign", "H-Align",
     {{W::AlignLeft, "align-left", "Left"}, {W::AlignCentre, "align-centre", "Center"},
      {W::AlignRight, "align-right", "Right"}}},
    {"VAlign", "V-Align",
     {{W::AlignTop, "align-top", "Top"}, {W::AlignMiddle, "align-middle", "Middle"},
      {W::AlignBottom, "align-bottom", "Bottom"}}},
    {"Flip", "Flip",
     {{W::FlipHorizontally, "flip-horizontal", "Horizontally"}, {W::FlipVertically, "flip-vertical", "Vertically"}}},
    {"Rotate 90", "Rotate 90\u00B0",
     {{W::Rotate90Clockwise, "rotate-90-clockwise", "Clockwise"},
      {W::Rotate90Anticlockwise, "rotate-90-anticlockwise", "Anticlockwise"}}},
    {"Rotate 5", "Rotate 5\u00B0",
     {{W::Rotate5Clockwise, "rotate-5-clockwise", "Clockwise"},
      {W::Rotate5Anticlockwise, "rotate-5-anticlockwise", "Anticlockwise"}}},
};

/// A menu title as a button's text: without the marker of its access key ("Cu&t" is "Cut";
/// "&&" stands for "&") and without the dots that promise a dialog ("&Print..." is "Print").
QString buttonText(const QString& title)
{
    QString text;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == u'&' && i + 1 < title.size())
            ++i;
        text += title[i];
    }
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    return text;
}

/// The text and tip of the button of a command's row: its title, and its tip or else the title.
std::pair<QString, QString> buttonWords(const WindowCommandRow& row)
{
    const QString text = buttonText(DocToolBar::tr(row.title));
    return {text, row.tip != nullptr ? DocToolBar::tr(row.tip) : text};
}

/// The row of a named document item the bar has a button for.
const WindowCommandRow& namedRow(const char* name)
{
    const WindowCommandRow* row = windowCommandRowNamed(name);
    if (row == nullptr)
        throw std::logic_error(std::string("no command row named ") + name);
    return *row;
}

/// An item that opens one of the program's web pages: its identifier, label, tool tip and
/// picture, the tag of its page and the page's name in the alert when it has no address.
struct WebItemRow {
    const char* identifier;
    const char* label;
    const char* tip;
    const char* image;
    int tag;
    const char* pageName;
};

const WebItemRow kWebItems[] = {
    {"Home", "Website", "Go to Pagewick Vuzuzuzaz Website", "tc_website", 3000, "website"},
    {"Templates", "Templates", "Browse Pagewick Vuzuzuzaz Templates", "tc_templates", 3005, "templates"},
    {"Videos", "Videos", "Watch Pagewick Vuzuzuzaz Video Tutorials", "tc_videos", 3001, "video tutorials"},
};

} // namespace

const QStringList& DocToolBar::defaultItemIdentifiers()
{
    static const QStringList identifiers = {
        kSeparatorItem, "Save", "Print",
        kSeparatorItem, "UndoRedo", "CutCopyPaste",
        kSeparatorItem, "Snap", "Guides",
        kSeparatorItem, "Order", "Grouping", "HAlign", "VAlign", "Flip", "Rotate 90", "Rotate 5",
        kSeparatorItem, kFlexibleSpaceItem, "Videos", "Templates", "Home"};
    return identifiers;
}

const QStringList& DocToolBar::allowedItemIdentifiers()
{
    static const QStringList identifiers = {
        kSeparatorItem, kSpaceItem, kFlexibleSpaceItem,
        "Save", "Print", "UndoRedo", "CutCopyPaste", "Snap", "Guides", "Grouping", "Order", "VAlign", "HAlign",
        "Flip", "Rotate 90", "Rotate 5", "Home", "Videos", "Templates"};
    return identifiers;
}

DocToolBar::DocToolBar(DocWindow_IF& window, WindowCommands& commands, QWidget* parent)
    : QWidget(parent), m_window(&window), m_commands(&commands), m_bar(new QToolBar(this))
{
    setObjectName("docToolBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_bar->setIconSize(QSize(kIconSize, kIconSize));
    for (const QString& identifier : defaultItemIdentifiers())
        addItemFor(identifier);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { displayModeMenu().popup(mapToGlobal(at)); });
    applyDisplayMode(storedDisplayMode());
}

void DocToolBar::addItemFor(const QString& identifier)
{
    m_items.push_back(identifier);
    if (identifier == QLatin1String(kSeparatorItem)) {
        m_bar->addSeparator();
        return;
    }
    if (identifier == QLatin1String(kSpaceItem) || identifier == QLatin1String(kFlexibleSpaceItem)) {
        // The flexible space takes what the bar has left, which puts the items after it at the
        // bar's far end.
        auto* space = new QWidget(m_bar);
        space->setObjectName(identifier);
        const bool flexible = identifier == QLatin1String(kFlexibleSpaceItem);
        space->setMinimumWidth(kIconSize);
        space->setSizePolicy(flexible ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Preferred);
        m_bar->addWidget(space);
        return;
    }
    if (identifier == QLatin1String("Save")) {
        const auto [text, tip] = buttonWords(namedRow("save"));
        m_save = addButton(*addItem(tr("Save")), text, tip, QStringLiteral("save"));
        connect(m_save, &QToolButton::clicked, this, [this] { m_commands->save(); });
        m_sayWhatTheyDo.push_back(m_save);
        return;
    }
    if (identifier == QLatin1String("Print")) {
        const auto [text, tip] = buttonWords(namedRow("print"));
        m_print = addButton(*addItem(tr("Print")), text, tip, QStringLiteral("print"));
        connect(m_print, &QToolButton::clicked, this, [this] { m_commands->print(); });
        m_sayWhatTheyDo.push_back(m_print);
        return;
    }
    for (const WebItemRow& row : kWebItems) {
        if (identifier != QLatin1String(row.identifier))
            continue;
        QToolButton* button =
            addButton(*addItem(tr(row.label)), tr(row.label), tr(row.tip), QString::fromLatin1(row.image));
        button->setObjectName(identifier);
        connect(button, &QToolButton::clicked, this,
                [tag = row.tag, name = row.pageName] { openWebPageForTag(tag, tr(name)); });
        m_webButtons[identifier] = button;
        m_sayWhatTheyDo.push_back(button);
        return;
    }
    for (const ToolbarItemRow& row : kToolbarItems) {
        if (identifier != QLatin1String(row.identifier))
            continue;
        QWidget* item = addItem(tr(row.label));
        std::vector<std::pair<int, QString>> menuForm;
        for (const ToolbarButtonRow& entry : row.buttons) {
            add(*item, entry.image, entry.tag)->setCheckable(entry.checkable);
            menuForm.emplace_back(static_cast<int>(entry.tag), tr(entry.menuTitle));
        }
        addMenuForm(*item, tr(row.label), menuForm);
        return;
    }
    // An identifier the bar does not know (kept from another version) stands for nothing.
    auto* bare = new QWidget(m_bar);
    bare->setObjectName(identifier);
    m_bar->addWidget(bare);
}

QToolButton* DocToolBar::webButton(const QString& identifier) const
{
    const auto found = m_webButtons.find(identifier);
    return found == m_webButtons.end() ? nullptr : found->second;
}

namespace {

const char* const kDisplayModeKey = "ToolbarDisplayMode";
/// The mode chosen last in this run, for a program without settings (tests, the driver).
std::optional<DocToolBar::DisplayMode> g_chosenDisplayMode;

UserDefaultsStore_IF* settingsStore() { return UserDefaultsSeam::installed().store.get(); }

} // namespace

DocToolBar::DisplayMode DocToolBar::storedDisplayMode()
{
    if (g_chosenDisplayMode)
        return *g_chosenDisplayMode;
    const UserDefaultsStore_IF* store = settingsStore();
    const int64_t stored = store != nullptr ? store->integerForKey(kDisplayModeKey) : 0;
    // A value no mode has (a damaged settings file) gives the default.
    return stored == 1 ? DisplayMode::IconsOnly : stored == 2 ? DisplayMode::LabelsOnly : DisplayMode::IconsAndLabels;
}

QWidget* DocToolBar::addItem(const QString& label)
{
    auto* item = new QWidget(m_bar);
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignHCenter);
    column->addLayout(row);
    auto* caption = new QLabel(label, item);
    caption->setObjectName(QStringLiteral("toolbarItemLabel"));
    caption->setAlignment(Qt::AlignHCenter);
    QFont small = caption->font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.85));
    caption->setFont(small);
    column->addWidget(caption);
    m_bar->addWidget(item);
    m_labels.push_back(caption);
    m_rows.push_back(row);
    return item;
}

QToolButton* DocToolBar::addButton(QWidget& item, const QString& text, const QString& tip, const QString& image)
{
    QToolButton* button = makeButton(&item, text, tip);
    button->setIcon(InterfaceImage::named(image).icon());
    button->setIconSize(QSize(kIconSize, kIconSize));
    m_rows.back()->addWidget(button);
    m_allButtons.push_back(button);
    return button;
}

QToolButton* DocToolBar::add(QWidget& item, const char* image, CommandTag command)
{
    const int tag = command.value;
    const auto [text, tip] = buttonWords(windowCommandRow(command));
    QToolButton* button = addButton(item, text, tip, QString::fromUtf8(image));
    m_buttons[tag] = button;
    connect(button, &QToolButton::clicked, this, [this, tag] {
        if (m_commands->validate(tag).enabled)
            m_commands->perform(tag);
        refresh();
    });
    return button;
}

void DocToolBar::addMenuForm(QWidget& item, const QString& title, const std::vector<std::pair<int, QString>>& entries)
{
    auto* form = new QToolButton(&item);
    form->setObjectName(QStringLiteral("toolbarMenuForm"));
    form->setText(title);
    form->setToolButtonStyle(Qt::ToolButtonTextOnly);
    form->setPopupMode(QToolButton::InstantPopup);
    form->setAutoRaise(true);
    auto* menu = new QMenu(title, form);
    for (const auto& [entryTag, entryTitle] : entries) {
        QAction* entry = menu->addAction(entryTitle);
        const int tag = entryTag;
        entry->setData(tag);
        connect(entry, &QAction::triggered, this, [this, tag] {
            if (m_commands->validate(tag).enabled)
                m_commands->perform(tag);
            refresh();
        });
    }
    // Each entry is enabled and checked as its button is: the two stand for one command.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        refresh();
        for (QAction* entry : menu->actions()) {
            const QToolButton* twin = button(CommandTag(entry->data().toInt()));
            entry->setEnabled(twin != nullptr && twin->isEnabled());
            entry->setCheckable(twin != nullptr && twin->isCheckable());
            entry->setChecked(twin != nullptr && twin->isChecked());
        }
    });
    form->setMenu(menu);
    m_rows.back()->addWidget(form);
    m_menuForms.push_back(form);
}

void DocToolBar::setDisplayMode(DisplayMode mode)
{
    applyDisplayMode(mode);
    g_chosenDisplayMode = mode;
    if (UserDefaultsStore_IF* store = settingsStore()) {
        store->setObject(kDisplayModeKey, PropertyValue(static_cast<int64_t>(mode)));
        store->synchronize();
    }
}

void DocToolBar::applyDisplayMode(DisplayMode mode)
{
    m_mode = mode;
    const bool textOnly = mode == DisplayMode::LabelsOnly;
    // With text only, an item of several buttons shows as its menu form: one entry titled with
    // the item's label whose menu holds its commands (a row of words would not fit the bar).
    // Save, Print and the web pages, one button each, say what they do themselves.
    for (QToolButton* button : m_allButtons) {
        button->setToolButtonStyle(textOnly ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        if (std::find(m_sayWhatTheyDo.begin(), m_sayWhatTheyDo.end(), button) == m_sayWhatTheyDo.end())
            button->setVisible(!textOnly);
    }
    for (QToolButton* form : m_menuForms)
        form->setVisible(textOnly);
    // The captions name the items under their icons; with text only they would repeat it.
    for (QLabel* caption : m_labels)
        caption->setVisible(mode == DisplayMode::IconsAndLabels);
}

QMenu& DocToolBar::displayModeMenu()
{
    if (m_modeMenu == nullptr) {
        m_modeMenu = new QMenu(this);
        auto* choices = new QActionGroup(m_modeMenu);
        const std::pair<DisplayMode, const char*> modes[] = {{DisplayMode::IconsAndLabels, "Icon and Text"},
                                                             {DisplayMode::IconsOnly, "Icon Only"},
                                                             {DisplayMode::LabelsOnly, "Text Only"}};
        for (const auto& [mode, title] : modes) {
            QAction* action = m_modeMenu->addAction(tr(title));
            action->setCheckable(true);
            action->setData(static_cast<int>(mode));
            choices->addAction(action);
            connect(action, &QAction::triggered, this, [this, chosen = mode] { setDisplayMode(chosen); });
        }
        connect(m_modeMenu, &QMenu::aboutToShow, this, [this] {
            for (QAction* action : m_modeMenu->actions())
                action->setChecked(action->data().toInt() == static_cast<int>(m_mode));
        });
    }
    return *m_modeMenu;
}

QToolButton* DocToolBar::button(CommandTag tag) const
{
    const auto found = m_buttons.find(tag.value);
    return found == m_buttons.end() ? nullptr : found->second;
}

bool DocToolBar::holdsSomethingToCopy() const
{
    DocPresentationContext* context = m_window->isQ7Setup() ? m_window->getDocPresentationContext() : nullptr;
    if (context == nullptr)
        return false;
    SelectionManager& selection = context->selection();
    return selection.numSelectedGraphics() > 0 || selection.hasTextRange();
}

void DocToolBar::refresh()
{
    // A click into text or onto the paper changes the selection while the button is still
    // down, when the commands validate as disabled; the states are taken once it is up.
    DocPresentationContext* context = m_window->isQ7Setup() ? m_window->getDocPresentationContext() : nullptr;
    if (context != nullptr && context->isActiveFlag() && !context->isActive()) {
        if (m_retry == nullptr) {
            m_retry = new QTimer(this);
            m_retry->setSingleShot(true);
            m_retry->setInterval(40);
            connect(m_retry, &QTimer::timeout, this, &DocToolBar::refresh);
        }
        m_retry->start();
        return;
    }
    if (m_save != nullptr)
        m_save->setEnabled(m_window->isQ7Setup() && m_window->document().isModified());
    if (m_print != nullptr)
        m_print->setEnabled(m_window->isQ7Setup());
    // The menu may offer Copy on a bare caret (it copies the paragraph's style); the tool bar's
    // clipboard buttons act on what is selected only, so a caret alone leaves them off.
    const bool somethingToCopy = holdsSomethingToCopy();
    for (const auto& [tag, button] : m_buttons) {
        const MenuItemState state = m_commands->validate(tag);
        const bool copies = tag == static_cast<int>(W::Cut) || tag == static_cast<int>(W::Copy) ||
                            tag == static_cast<int>(W::Duplicate);
        button->setEnabled(state.enabled && (!copies || somethingToCopy));
        if (state.state && button->isCheckable())
            button->setChecked(*state.state == 1);
    }
}

// ---------------------------------------------------------------- tool-kit

namespace {

using P = PresentationCommandId;

/// Where a tool's button stands.
enum class ToolPlace { Toolkit, ZoomBar };

/// A tool's button: the tool, its select command, where it stands, its name (read out by
/// assistive tools, and what finds the button), its tool tip and its picture.
struct ToolButtonRow {
    long tool;
    P command;
    ToolPlace place;
    const char* text;
    const char* tip;
    const char* image;
};

constexpr ToolButtonRow kToolButtons[] = {
#define Q7_TOOL(id, value, cls, displayName, command, commandValue, place, text, tip, image) \
    {id, P::command, ToolPlace::place, text, tip, image},
#include "core_engine/commands/q7_tools.def"
#undef Q7_TOOL
};

constexpr long highestToolkitTool()
{
    long highest = 0;
    for (const ToolButtonRow& row : kToolButtons)
        if (row.place == ToolPlace::Toolkit && row.tool > highest)
            highest = row.tool;
    return highest;
}

/// Identifiers up to the highest tool-kit tool's without a button of their own show the
/// pointer's; those above them show none.
constexpr long kHighestToolkitTool = highestToolkitTool();

constexpr std::size_t zoomBarToolIndex()
{
    std::size_t index = 0;
    while (index < std::size(kToolButtons) && kToolButtons[index].place != ToolPlace::ZoomBar)
        ++index;
    return index;
}

static_assert(zoomBarToolIndex() < std::size(kToolButtons), "one tool's button stands in the zoom bar");

/// The tool whose button stands in the zoom bar.
constexpr const ToolButtonRow& kZoomBarTool = kToolButtons[zoomBarToolIndex()];

} // namespace

ToolkitBar::ToolkitBar(WindowCommands& commands, QWidget* parent) : QWidget(parent)
{
    setObjectName("toolkitBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(1);
    layout->setAlignment(Qt::AlignLeft);
    for (const ToolButtonRow& row : kToolButtons) {
        if (row.place != ToolPlace::Toolkit)
            continue;
        QToolButton* button = new ToolkitButton(this);
        button->setText(tr(row.text));
        button->setToolTip(tr(row.tip));
        button->setObjectName(QString::fromLatin1(row.image));
        // The picture alone shows; the text stays the button's name for assistive tools.
        button->setAccessibleName(button->text());
        button->setIcon(InterfaceImage::named(QString::fromLatin1(row.image)).icon());
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Wider than the picture: a target easy to hit.
        button->setMinimumWidth(kIconSize + 12);
        button->setCheckable(true);
        // A raised frame, so that the pressed button of the current tool shows.
        button->setAutoRaise(false);
        const int command = static_cast<int>(row.command);
        // A tool is taken up on the press, so that a drag can start from the button.
        connect(button, &QToolButton::pressed, this, [&commands, command] { commands.perform(command); });
        // The release would toggle the button: it shows the current tool instead.
        connect(button, &QToolButton::clicked, this, [this, button, command] { button->setChecked(m_current == command); });
        layout->addWidget(button);
        m_buttons[command] = button;
        m_ordered.push_back(button);
    }
}

std::optional<int> ToolkitBar::commandForTool(long toolId)
{
    for (const ToolButtonRow& row : kToolButtons)
        if (row.place == ToolPlace::Toolkit && row.tool == toolId)
            return static_cast<int>(row.command);
    if (toolId < kPointerToolId || toolId > kHighestToolkitTool)
        return std::nullopt;
    return static_cast<int>(PresentationCommandId::SelectPointerTool);
}

void ToolkitBar::selectTool(long toolId)
{
    const std::optional<int> command = commandForTool(toolId);
    m_current = command.value_or(0);
    for (const auto& [tag, button] : m_buttons)
        button->setChecked(command && *command == tag);
}

std::vector<QToolButton*> ToolkitBar::buttons() const { return m_ordered; }

QToolButton* ToolkitBar::button(CommandTag command) const
{
    const auto found = m_buttons.find(command.value);
    return found == m_buttons.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------- zoom bar

ZoomBar::ZoomBar(DocWindow_IF& window, WindowCommands& commands, QWidget* parent)
    : QWidget(parent), m_window(&window), m_presets(new QComboBox(this)), m_field(new QLineEdit(this)),
      m_zoomTool(makeButton(this, tr(kZoomBarTool.text), tr(kZoomBarTool.tip)))
{
    setObjectName("zoomBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    m_field->setObjectName("zoomField");
    m_field->setFixedWidth(50);
    // As wide as the longest zoom it lists ("10000%") and no wider, so that the foot of a
    // window beside the inspectors keeps its buttons; the first item shows the current zoom.
    m_presets->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_presets->setObjectName("zoomPresets");
    // Chosen with the mouse, the pop-up leaves the keys with the view (held, it would take
    // Page Up and Page Down and the arrows to step through the zooms).
    m_presets->setFocusPolicy(Qt::NoFocus);
    m_presets->addItem(zoomText(100.0));
    m_presets->insertSeparator(1);
    for (int preset : kPresets)
        m_presets->addItem(QStringLiteral("%1%").arg(preset));
    m_presets->setCurrentIndex(9);
    layout->addWidget(m_presets);
    layout->addWidget(m_field);
    m_zoomTool->setCheckable(true);
    layout->addWidget(m_zoomTool);
    connect(m_zoomTool, &QToolButton::pressed, this, [&commands] { commands.perform(kZoomBarTool.command); });
    connect(m_zoomTool, &QToolButton::clicked, this, [this] {
        const DocPresentationContext* context = m_window->getDocPresentationContext();
        m_zoomTool->setChecked(context != nullptr && context->getToolId() == kZoomBarTool.tool);
    });
    const struct {
        PresentationCommandId command;
        const char* text;
        const char* tip;
    } zoomTo[] = {{PresentationCommandId::ZoomToShapeSelection, "Sel", "Zoom to Selection"},
                  {PresentationCommandId::ZoomToCurrentPage, "Page", "Zoom to Page"},
                  {PresentationCommandId::ZoomToCurrentSpread, "Spread", "Zoom to Spread"},
                  {PresentationCommandId::ZoomToCurrentCanvas, "Canvas", "Zoom to Canvas"}};
    for (const auto& row : zoomTo) {
        QToolButton* button = makeButton(this, tr(row.text), tr(row.tip));
        const PresentationCommandId command = row.command;
        connect(button, &QToolButton::clicked, this, [&commands, command] {
            if (commands.validate(command).enabled)
                commands.perform(command);
        });
        layout->addWidget(button);
        m_zoomTo.push_back(button);
    }
    // Never narrower than the longest zoom it lists: the row squeezes other things first.
    m_presets->setMinimumWidth(m_presets->sizeHint().width());
    connect(m_presets, qOverload<int>(&QComboBox::activated), this, &ZoomBar::presetChosen);
    connect(m_field, &QLineEdit::editingFinished, this, &ZoomBar::zoomTyped);
    // The zoom typed, the keys go back to the view, as they do after a pop-up's choice.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_window->organiser().docViewHolder()->setFocus(); });
}

void ZoomBar::showZoomToButtons(std::size_t count)
{
    for (std::size_t i = 0; i < m_zoomTo.size(); ++i)
        m_zoomTo[i]->setVisible(i < count);
}

int ZoomBar::widthAsked(std::size_t count) const
{
    const QMargins margins = layout()->contentsMargins();
    int width = margins.left() + margins.right() + m_presets->minimumWidth() + m_field->width() +
                m_zoomTool->sizeHint().width();
    for (std::size_t i = 0; i < std::min(count, m_zoomTo.size()); ++i)
        width += m_zoomTo[i]->sizeHint().width();
    return width;
}

QString ZoomBar::zoomText(double percent)
{
    const float value = static_cast<float>(percent);
    const float magnitude = std::fabs(value);
    const float whole = std::floor(magnitude);
    const float rounded = magnitude - whole >= 0.5f ? whole + 1.0f : whole;
    return QStringLiteral("%1%").arg(static_cast<long long>(value < 0 ? -rounded : rounded));
}

std::optional<double> ZoomBar::parseZoom(const QString& text)
{
    QString number = text.trimmed();
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    bool ok = false;
    const double value = QLocale::c().toDouble(number.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    if (!std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    return value;
}

void ZoomBar::updateZoomDisplay()
{
    DocPresentationContext* context = m_window->getDocPresentationContext();
    if (context == nullptr)
        return;
    const QString text = zoomText(context->getZoom());
    m_field->setText(text);
    const QSignalBlocker blocker(m_presets);
    m_presets->setItemText(0, text);
    m_presets->setCurrentIndex(0);
}

void ZoomBar::presetChosen(int index)
{
    if (index < 2)
        return;
    runPresentationCommand(*m_window, std::make_unique<PresCMD_ZoomToValue>(static_cast<double>(kPresets[index - 2])));
    updateZoomDisplay();
}

void ZoomBar::zoomTyped()
{
    const std::optional<double> percent = parseZoom(m_field->text());
    // Text that is no positive number changes nothing: the field shows the zoom again.
    if (percent)
        runPresentationCommand(*m_window, std::make_unique<PresCMD_ZoomToValue>(*percent));
    updateZoomDisplay();
}

void ZoomBar::selectTool(long toolId) { m_zoomTool->setChecked(toolId == kZoomBarTool.tool); }

// ---------------------------------------------------------------- page navigation

PageNavigationBar::PageNavigationBar(DocWindow_IF& window, WindowCommands& commands, QWidget* parent)
    : QWidget(parent), m_window(&window), m_pages(new QComboBox(this))
{
    setObjectName("pageBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    m_pages->setObjectName("pagePopUp");
    // As the zoom pop-up: a page chosen, Page Up and Page Down still scroll the view.
    m_pages->setFocusPolicy(Qt::NoFocus);
    // "Page 150 of 200" is wider than the first "Page 1 of 2": the pop-up grows with its text.
    m_pages->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const struct {
        PresentationCommandId command;
        const char* text;
        const char* tip;
    } buttons[] = {{PresentationCommandId::GotoFirstPage, "|\u25C0", "First Page"},
                   {PresentationCommandId::GotoPrevPage, "\u25C0", "Previous Page"},
                   {PresentationCommandId::GotoNextPage, "\u25B6", "Next Page"},
                   {PresentationCommandId::GotoLastPage, "\u25B6|", "Last Page"}};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        QToolButton* button = makeButton(this, tr(buttons[i].text), tr(buttons[i].tip));
        const PresentationCommandId command = buttons[i].command;
        connect(button, &QToolButton::clicked, this, [&commands, command] { commands.perform(command); });
        layout->addWidget(button);
        if (i == 1)
            layout->addWidget(m_pages);
    }
    connect(m_pages, qOverload<int>(&QComboBox::activated), this, &PageNavigationBar::pageChosen);
}

void PageNavigationBar::fillAvailablePagesPopUp()
{
    DocPresentationContext* context = m_window->getDocPresentationContext();
    const QSignalBlocker blocker(m_pages);
    m_pages->clear();
    m_pages->addItem(QStringLiteral("."));
    m_pages->insertSeparator(1);
    const std::size_t count = context != nullptr && context->getPageManager() != nullptr
                                  ? context->getPageManager()->getPageCount()
                                  : 0;
    for (std::size_t page = 1; page <= count; ++page)
        m_pages->addItem(QString::number(page));
    setCurrentPageOnAvailablePagesPopUp();
}

void PageNavigationBar::setCurrentPageOnAvailablePagesPopUp()
{
    DocPresentationContext* context = m_window->getDocPresentationContext();
    if (context == nullptr || context->getPageManager() == nullptr || m_pages->count() == 0)
        return;
    const QSignalBlocker blocker(m_pages);
    m_pages->setItemText(0, tr("Page %1 of %2")
                                .arg(context->getCurrentPageIndex() + 1)
                                .arg(context->getPageManager()->getPageCount()));
    m_pages->setCurrentIndex(0);
}

void PageNavigationBar::pageChosen(int index)
{
    DocPresentationContext* context = m_window->getDocPresentationContext();
    if (index < 2 || context == nullptr)
        return;
    const long page = index - 2;
    if (page != context->getCurrentPageIndex())
        runPresentationCommand(*m_window, std::make_unique<PresCMD_GotoPage>(page));
    setCurrentPageOnAvailablePagesPopUp();
}

// ---------------------------------------------------------------- tool information

namespace {

QString triggerStyle()
{
    return QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 3px; "
                          "padding: 0 3px; background: palette(button); }");
}

QString activeTriggerStyle()
{
    return QStringLiteral("QLabel { border: 1px solid palette(highlight); border-radius: 3px; "
                          "padding: 0 3px; background: palette(highlight); color: palette(highlighted-text); }");
}

} // namespace

ToolInfoBar::ToolInfoBar(QWidget* parent)
    : QWidget(parent), m_toolName(new QLabel(this)), m_message(new QLabel(this)), m_groups(kGroups)
{
    setObjectName("toolInfoBar");
    auto* layout = new QHBoxLayout(this);
    // The hints that do not fit are hidden (fitGroups): they never make the window wider.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(6);
    QFont small = font();
    small.setPointSizeF(9);
    setFont(small);
    QFont bold = small;
    bold.setBold(true);
    m_toolName->setFont(bold);
    layout->addWidget(m_toolName);
    layout->addWidget(m_message);
    for (Group& group : m_groups) {
        group.box = new QWidget(this);
        auto* row = new QHBoxLayout(group.box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(3);
        group.trigger = new QLabel(group.box);
        group.trigger->setStyleSheet(triggerStyle());
        group.message = new QLabel(group.box);
        row->addWidget(group.trigger);
        row->addWidget(group.message);
        group.box->setGraphicsEffect(new QGraphicsOpacityEffect(group.box));
        group.box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        layout->addWidget(group.box);
    }
    layout->addStretch(1);
    // The bar keeps the height of its tallest line, hints or not: a bar that grew and shrank with
    // its hints would resize the document view, and move the page, under the pointer.
    Group& sample = m_groups.front();
    sample.trigger->setText(QStringLiteral("Ctrl"));
    sample.message->setText(QStringLiteral("Xg"));
    m_toolName->setText(QStringLiteral("Xg"));
    const int tallest = std::max({sample.box->sizeHint().height(), m_toolName->sizeHint().height(),
                                  m_message->sizeHint().height()});
    m_toolName->clear();
    sample.trigger->clear();
    sample.message->clear();
    const QMargins margins = layout->contentsMargins();
    setFixedHeight(tallest + margins.top() + margins.bottom());
    hideAllActionInfo();
}

void ToolInfoBar::showNotice(const QString& notice)
{
    m_notice = notice;
    m_noticeGist = m_gist;
    m_message->setText(notice);
    m_message->setContentsMargins(0, 0, notice.isEmpty() ? 0 : 15, 0);
    fitGroups();
    update();
}

void ToolInfoBar::hideAllActionInfo()
{
    m_notice.clear();
    m_shown.reset();
    m_actionCount = 0;
    m_message->setText(QString());
    for (Group& group : m_groups)
        group.box->hide();
}

double ToolInfoBar::groupOpacity(int i) const
{
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(group(i)->graphicsEffect());
    return effect != nullptr ? effect->opacity() : 1.0;
}

void ToolInfoBar::receiveToolInfoChange(const Tool_IF& tool)
{
    // PC keyboards have no Fn modifier the program could read, so its hints are left out.
    std::vector<PWToolUserAction> actions = tool.keyActionList();
    std::erase_if(actions, [](const PWToolUserAction& action) {
        return action.m_ToolUserAction_ID == PWToolUserAction::kFn;
    });
    std::string shown = std::string(tool.toolName()) + '\n' + tool.mouseActionText();
    std::string gist = shown;
    for (const PWToolUserAction& action : actions) {
        shown += '\n' + std::to_string(action.m_ToolUserAction_ID) + (action.m_Active ? "+" : "-") +
                 (action.m_Enabled ? "+" : "-") + action.m_Message;
        gist += '\n' + std::to_string(action.m_ToolUserAction_ID) + action.m_Message;
    }
    if (shown == m_shown)
        return;
    // The groups are written over in place, not hidden and shown again: the pointer's message
    // changes as a scroll brings other graphics under it, and each hide and show lays the bar
    // out anew.
    m_shown = std::move(shown);
    m_gist = std::move(gist);
    // Shift held for a capital changes which action is lit, not what the user can do.
    if (!m_notice.isEmpty() && m_gist != m_noticeGist)
        m_notice.clear();
    m_toolName->setText(QStringLiteral("%1:").arg(QString::fromUtf8(tool.toolName())));
    const QString message = m_notice.isEmpty() ? QString::fromStdString(tool.mouseActionText()) : m_notice;
    m_message->setText(message);
    m_message->setContentsMargins(0, 0, message.isEmpty() ? 0 : 15, 0);
    for (std::size_t i = 0; i < actions.size() && i < m_groups.size(); ++i) {
        const PWToolUserAction& action = actions[i];
        Group& group = m_groups[i];
        static_cast<QGraphicsOpacityEffect*>(group.box->graphicsEffect())->setOpacity(action.m_Enabled ? 1.0 : 0.25);
        // The key and the gesture in one box: "Shift Click", "Drag", "esc".
        const std::string key = action.actionKey();
        const std::string mouse = action.actionMouse();
        const std::string trigger = key + (!key.empty() && !mouse.empty() ? " " : "") + mouse;
        group.trigger->setText(QString::fromStdString(trigger));
        group.trigger->setVisible(!trigger.empty());
        // A style sheet set is parsed and the label polished again, even when it is the same.
        if (group.active != action.m_Active) {
            group.active = action.m_Active;
            group.trigger->setStyleSheet(action.m_Active ? activeTriggerStyle() : triggerStyle());
        }
        group.message->setText(QString::fromStdString(action.m_Message));
        // The bar's layout keeps each box's size until the box says it changed: a hint written
        // over a shorter one would otherwise be cut.
        group.box->updateGeometry();
    }
    m_actionCount = std::min(actions.size(), m_groups.size());
    fitGroups();
    update();
}

void ToolInfoBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitGroups();
}

void ToolInfoBar::fitGroups()
{
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    // As the layout counts: the message stays in it when empty, with the spacing on each side.
    int used = margins.left() + margins.right() + m_toolName->sizeHint().width() + spacing +
               m_message->sizeHint().width();
    bool fits = true;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        QWidget* box = m_groups[i].box;
        if (i >= m_actionCount) {
            box->hide();
            continue;
        }
        used += spacing + box->sizeHint().width();
        fits = fits && used <= width();
        box->setVisible(fits);
    }
}

// ---------------------------------------------------------------- the bars together

class WindowBars::Observer final : public ObserverBaseImpl<DocPresentationContextObserver_IF> {
public:
    Observer(DocPresentationContext& context, WindowBars& bars) : m_bars(&bars) { subscribe(&context); }

    void receiveZoomChange(DocPresentationContextSubject_IF&) override { m_bars->zoomBar()->updateZoomDisplay(); }
    void receiveCurrentPageChange(DocPresentationContextSubject_IF&) override
    {
        m_bars->pageBar()->setCurrentPageOnAvailablePagesPopUp();
    }
    void receivePageContextChange(DocPresentationContextSubject_IF&) override { refillPages(); }
    void receiveDocumentPageCountChange(DocPresentationContextSubject_IF&) override { refillPages(); }
    void receiveToolChange(DocPresentationContextSubject_IF&) override { m_bars->receiveToolChange(); }
    void receiveToolInfoChange(DocPresentationContextSubject_IF&) override { m_bars->receiveToolInfoChange(); }
    void receiveSelectionChange(DocPresentationContextSubject_IF&) override { refreshToolBar(); }
    void receiveClipboardDataChanged(DocPresentationContextSubject_IF&) override { refreshToolBar(); }
    void receiveXHairStatusChange(DocPresentationContextSubject_IF&) override { refreshToolBar(); }
    void receiveSnapStatusChange(DocPresentationContextSubject_IF&) override { refreshToolBar(); }
    void receivePortrayContextChange(DocPresentationContextSubject_IF&) override { refreshToolBar(); }
    void receiveDocumentEditStatusChange(DocPresentationContextSubject_IF&) override { refreshToolBar(); }
    void receiveDocumentCommandDone(DocPresentationContextSubject_IF&) override { refreshToolBar(); }
    void receiveDocumentCommandUndone(DocPresentationContextSubject_IF&) override { refreshToolBar(); }

private:
    void refillPages() { m_bars->pageBar()->fillAvailablePagesPopUp(); }
    void refreshToolBar() { m_bars->toolBar()->refresh(); }

    WindowBars* m_bars;
};

WindowBars::WindowBars(DocWindow_IF& window, WindowCommands& commands)
    : m_window(&window), m_toolBar(new DocToolBar(window, commands, &window.windowWidget())),
      m_toolkit(new ToolkitBar(commands, &window.windowWidget())),
      m_zoom(new ZoomBar(window, commands, &window.windowWidget())),
      m_pages(new PageNavigationBar(window, commands, &window.windowWidget())),
      m_info(new ToolInfoBar(&window.windowWidget()))
{
}

WindowBars::~WindowBars() = default;

void WindowBars::setupQ7(DocPresentationContext& context)
{
    m_observer = std::make_unique<Observer>(context, *this);
    m_pages->fillAvailablePagesPopUp();
    m_zoom->updateZoomDisplay();
    m_toolBar->refresh();
    receiveToolChange();
}

void WindowBars::receiveToolChange()
{
    DocPresentationContext* context = m_window->getDocPresentationContext();
    if (context == nullptr)
        return;
    m_toolkit->selectTool(context->getToolId());
    m_zoom->selectTool(context->getToolId());
    m_toolBar->refresh();
    receiveToolInfoChange();
}

void WindowBars::receiveToolInfoChange()
{
    DocPresentationContext* context = m_window->getDocPresentationContext();
    if (context != nullptr && context->getTool() != nullptr)
        m_info->receiveToolInfoChange(*context->getTool());
}

} // namespace Q7_NS
