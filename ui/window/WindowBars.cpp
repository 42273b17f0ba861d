#include "ui/window/WindowBars.h"

#include "ui/window/DocWindow_IF.h"
#include "ui/window/WindowCommands.h"

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/presentation/q7_presentation_commands.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/selection/q7_selection_manager.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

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

void runPresentationCommand(std::unique_ptr<PresCMD_IF> command)
{
    if (ApplicationManager_IF* manager = applicationManager())
        manager->executePresentationCommand(std::move(command));
}

} // namespace

// ---------------------------------------------------------------- tool bar

DocToolBar::DocToolBar(DocWindow_IF& window, WindowCommands& commands, QWidget* parent)
    : QWidget(parent), m_window(&window), m_commands(&commands), m_bar(new QToolBar(this))
{
    setObjectName("docToolBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_save = makeButton(m_bar, tr("Save"), tr("Save the document"));
    m_print = makeButton(m_bar, tr("Print"), tr("Print the document"));
    m_bar->addWidget(m_save);
    m_bar->addWidget(m_print);
    connect(m_save, &QToolButton::clicked, this, [this] { m_commands->save(); });
    connect(m_print, &QToolButton::clicked, this, [this] { m_commands->print(); });
    m_bar->addSeparator();
    add(tr("Undo"), tr("Undo"), W::Undo);
    add(tr("Redo"), tr("Redo"), W::Redo);
    m_bar->addSeparator();
    add(tr("Cut"), tr("Cut to Clipboard"), W::Cut);
    add(tr("Copy"), tr("Copy to Clipboard"), W::Copy);
    add(tr("Paste"), tr("Paste from Clipboard"), W::Paste);
    add(tr("Duplicate"), tr("Duplicate"), W::Duplicate);
    m_bar->addSeparator();
    add(tr("Snap Grid"), tr("Snap to Grid"), W::SnapToGrid)->setCheckable(true);
    add(tr("Snap Margins"), tr("Snap to Margins"), W::SnapToMargins)->setCheckable(true);
    add(tr("Grid"), tr("Show Grid"), W::ShowGrid)->setCheckable(true);
    add(tr("X-Hairs"), tr("Show Cross-hairs"), W::CrossHairs)->setCheckable(true);
    m_bar->addSeparator();
    add(tr("Front"), tr("Bring to Front"), W::BringToFront);
    add(tr("Forwards"), tr("Bring Forwards"), W::BringForwards);
    add(tr("Backwards"), tr("Send Backwards"), W::SendBackwards);
    add(tr("Back"), tr("Send to Back"), W::SendToBack);
    add(tr("Group"), tr("Group"), W::Group);
    add(tr("Ungroup"), tr("Ungroup"), W::Ungroup);
    add(tr("Left"), tr("Align Left"), W::AlignLeft);
    add(tr("Centre"), tr("Align Centre"), W::AlignCentre);
    add(tr("Right"), tr("Align Right"), W::AlignRight);
    add(tr("Top"), tr("Align Top"), W::AlignTop);
    add(tr("Middle"), tr("Align Middle"), W::AlignMiddle);
    add(tr("Bottom"), tr("Align Bottom"), W::AlignBottom);
    add(tr("Flip H"), tr("Flip Horizontally"), W::FlipHorizontally);
    add(tr("Flip V"), tr("Flip Vertically"), W::FlipVertically);
    add(tr("\u21BB90\u00B0"), tr("Rotate 90\u00B0 Clockwise"), W::Rotate90Clockwise);
    add(tr("\u21BA90\u00B0"), tr("Rotate 90\u00B0 Anticlockwise"), W::Rotate90Anticlockwise);
    add(tr("\u21BB5\u00B0"), tr("Rotate 5\u00B0 Clockwise"), W::Rotate5Clockwise);
    add(tr("\u21BA5\u00B0"), tr("Rotate 5\u00B0 Anticlockwise"), W::Rotate5Anticlockwise);
}

QToolButton* DocToolBar::add(const QString& text, const QString& tip, CommandTag command)
{
    const int tag = command.value;
    QToolButton* button = makeButton(m_bar, text, tip);
    m_bar->addWidget(button);
    m_buttons[tag] = button;
    connect(button, &QToolButton::clicked, this, [this, tag] {
        if (m_commands->validate(tag).enabled)
            m_commands->perform(tag);
        refresh();
    });
    return button;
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
    m_save->setEnabled(m_window->isQ7Setup() && m_window->document().isModified());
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

/// The tool-selecting command of tool identifiers 0 to 16; identifiers without a button of their
/// own show the pointer's.
constexpr P kToolCommands[] = {
    P::SelectPointerTool,     P::SelectTextTool,      P::SelectPointerTool,   P::SelectRotateTool,
    P::SelectPointerTool,     P::SelectTextOnPathTool, P::SelectReshapeTool,  P::SelectFlowLinkTool,
    P::SelectPointerTool,     P::SelectPointerTool,   P::SelectLineSegmentTool, P::SelectMultiLineTool,
    P::SelectCurveTool,       P::SelectScribbleTool,  P::SelectPointerTool,   P::SelectImageTool,
    P::SelectTextBoxTool};

struct ToolButtonRow {
    P command;
    const char* text;
    const char* tip;
};

const ToolButtonRow kToolButtons[] = {
    {P::SelectPointerTool, "Arrow", "Pointer"},
    {P::SelectTextTool, "Text", "Text"},
    {P::SelectImageTool, "Image", "Image"},
    {P::SelectTextBoxTool, "Box", "Text Box"},
    {P::SelectRotateTool, "Rotate", "Rotate"},
    {P::SelectTextOnPathTool, "Path Text", "Text along Path"},
    {P::SelectReshapeTool, "Nodes", "Reshape"},
    {P::SelectFlowLinkTool, "Link", "Flow Link"},
    {P::SelectLineSegmentTool, "Line", "Straight Line"},
    {P::SelectMultiLineTool, "Poly", "Multi-line"},
    {P::SelectCurveTool, "Curve", "Bezier Curve"},
    {P::SelectScribbleTool, "Free", "Freeform"},
};

} // namespace

ToolkitBar::ToolkitBar(WindowCommands& commands, QWidget* parent) : QWidget(parent)
{
    setObjectName("toolkitBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(1);
    layout->setAlignment(Qt::AlignLeft);
    for (const ToolButtonRow& row : kToolButtons) {
        QToolButton* button = makeButton(this, tr(row.text), tr(row.tip));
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
    }
}

std::optional<int> ToolkitBar::commandForTool(long toolId)
{
    if (toolId < 0 || toolId >= static_cast<long>(std::size(kToolCommands)))
        return std::nullopt;
    return static_cast<int>(kToolCommands[toolId]);
}

void ToolkitBar::selectTool(long toolId)
{
    const std::optional<int> command = commandForTool(toolId);
    m_current = command.value_or(0);
    for (const auto& [tag, button] : m_buttons)
        button->setChecked(command && *command == tag);
}

QToolButton* ToolkitBar::button(CommandTag command) const
{
    const auto found = m_buttons.find(command.value);
    return found == m_buttons.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------- zoom bar

ZoomBar::ZoomBar(DocWindow_IF& window, WindowCommands& commands, QWidget* parent)
    : QWidget(parent), m_window(&window), m_presets(new QComboBox(this)), m_field(new QLineEdit(this)),
      m_zoomTool(makeButton(this, tr("Zoom"), tr("Zoom Tool")))
{
    setObjectName("zoomBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    m_field->setObjectName("zoomField");
    m_field->setFixedWidth(64);
    m_presets->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_presets->setObjectName("zoomPresets");
    m_presets->addItem(QStringLiteral("current%"));
    m_presets->insertSeparator(1);
    for (int preset : kPresets)
        m_presets->addItem(QStringLiteral("%1%").arg(preset));
    m_presets->setCurrentIndex(9);
    layout->addWidget(m_presets);
    layout->addWidget(m_field);
    m_zoomTool->setCheckable(true);
    layout->addWidget(m_zoomTool);
    connect(m_zoomTool, &QToolButton::pressed, this, [&commands] { commands.perform(PresentationCommandId::SelectZoomTool); });
    connect(m_zoomTool, &QToolButton::clicked, this, [this] {
        const DocPresentationContext* context = m_window->getDocPresentationContext();
        m_zoomTool->setChecked(context != nullptr && context->getToolId() == kZoomToolId);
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
    }
    connect(m_presets, qOverload<int>(&QComboBox::activated), this, &ZoomBar::presetChosen);
    connect(m_field, &QLineEdit::editingFinished, this, &ZoomBar::zoomTyped);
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
    runPresentationCommand(std::make_unique<PresCMD_ZoomToValue>(static_cast<double>(kPresets[index - 2])));
    updateZoomDisplay();
}

void ZoomBar::zoomTyped()
{
    const std::optional<double> percent = parseZoom(m_field->text());
    // Text that is no positive number changes nothing: the field shows the zoom again.
    if (percent)
        runPresentationCommand(std::make_unique<PresCMD_ZoomToValue>(*percent));
    updateZoomDisplay();
}

void ZoomBar::selectTool(long toolId) { m_zoomTool->setChecked(toolId == kZoomToolId); }

// ---------------------------------------------------------------- page navigation

PageNavigationBar::PageNavigationBar(DocWindow_IF& window, WindowCommands& commands, QWidget* parent)
    : QWidget(parent), m_window(&window), m_pages(new QComboBox(this))
{
    setObjectName("pageBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    m_pages->setObjectName("pagePopUp");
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
        runPresentationCommand(std::make_unique<PresCMD_GotoPage>(page));
    setCurrentPageOnAvailablePagesPopUp();
}

// ---------------------------------------------------------------- tool information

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
        group.trigger->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 3px; "
                                                    "padding: 0 3px; background: palette(button); }"));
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

void ToolInfoBar::hideAllActionInfo()
{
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
    hideAllActionInfo();
    m_toolName->setText(QStringLiteral("%1:").arg(QString::fromUtf8(tool.toolName())));
    const QString message = QString::fromStdString(tool.mouseActionText());
    m_message->setText(message);
    m_message->setContentsMargins(0, 0, message.isEmpty() ? 0 : 15, 0);
    for (std::size_t i = 0; i < actions.size() && i < m_groups.size(); ++i) {
        const PWToolUserAction& action = actions[i];
        Group& group = m_groups[i];
        group.box->show();
        static_cast<QGraphicsOpacityEffect*>(group.box->graphicsEffect())->setOpacity(action.m_Enabled ? 1.0 : 0.25);
        // The key and the gesture in one box: "Shift Click", "Drag", "esc".
        const std::string key = action.actionKey();
        const std::string mouse = action.actionMouse();
        const std::string trigger = key + (!key.empty() && !mouse.empty() ? " " : "") + mouse;
        group.trigger->setText(QString::fromStdString(trigger));
        group.trigger->setVisible(!trigger.empty());
        group.trigger->setStyleSheet(
            action.m_Active ? QStringLiteral("QLabel { border: 1px solid palette(highlight); border-radius: 3px; "
                                           "padding: 0 3px; background: palette(highlight); "
                                           "color: palette(highlighted-text); }")
                          : QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 3px; "
                                           "padding: 0 3px; background: palette(button); }"));
        group.message->setText(QString::fromStdString(action.m_Message));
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
    int used = margins.left() + margins.right() + m_toolName->sizeHint().width() + spacing;
    if (!m_message->text().isEmpty())
        used += m_message->sizeHint().width() + spacing;
    bool fits = true;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        QWidget* box = m_groups[i].box;
        if (i >= m_actionCount) {
            box->hide();
            continue;
        }
        used += box->sizeHint().width() + spacing;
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
