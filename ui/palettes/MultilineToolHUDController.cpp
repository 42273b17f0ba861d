/*
 * Runs a floating tool panel whose buttons type keys into the multi-line tool and whose lights are
 * read back from it. A click sends the key for the button's tag, then setModesFromTool asks the
 * tool for its segment kind and orientation and relights both groups. The other way round, a
 * nested observer passes on the tool's activation, deactivation and context changes, which show,
 * hide or refresh the panel. The tool therefore holds the real state, and the buttons only mirror
 * it. setTool must have been called before clicks or notifications have an effect.
 */
#include "ui/palettes/MultilineToolHUDController.h"

#include "core_engine/foundation/q7_subject_observer.h"
#include "core_engine/presentation/q7_tool_if.h"
#include "core_engine/tools/q7_multi_line_tool.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

namespace Q7_NS {

// Passes the tool's notifications to the panel. The bare back pointer holds good because the panel
// owns this object and drops it in its destructor.
class MultilineToolHUDController::Observer final : public ObserverBaseImpl<ToolObserver_IF> {
public:
    Observer(MultiLineTool& tool, MultilineToolHUDController& panel) : m_panel(&panel) { subscribe(&tool); }

    void receiveActivated(ToolSubject_IF&) override { m_panel->receiveActivated(); }
    void receiveDeactivated(ToolSubject_IF&) override { m_panel->receiveDeactivated(); }
    void receiveContextChange(ToolSubject_IF&) override { m_panel->receiveContextChange(); }

private:
    MultilineToolHUDController* m_panel;
};

namespace {

struct ButtonRow {
    const char* text;
    const char* tip;
};

// Indexed by segment tag, so the order must match kSegmentKeys and the tool's segment kinds: tag 2
// is "Curve" and types '3'.
constexpr ButtonRow kSegments[] = {{"Straight", "Straight segments (1)"},
                                   {"Fillet", "Filleted corners (2)"},
                                   {"Curve", "Balanced curves (3)"},
                                   {"Smooth", "Balanced smooth curves (4)"},
                                   {"Str. Curve", "Straight curves (5)"},
                                   {"Wavy", "Wavy lines (6)"},
                                   {"Ski Slope", "Ski slopes (7)"}};

// Indexed by alignment tag in step with kAlignmentKeys: tag 1 is "Normal" and types 'n'.
constexpr ButtonRow kAlignmentRows[] = {{"Tangential", "Curves follow the previous segment (T)"},
                                        {"Normal", "Curves stand square to the previous segment (N)"},
                                        {"Horizontal", "Curves start horizontally (H)"},
                                        {"Vertical", "Curves start vertically (V)"}};

QToolButton* panelButton(QWidget* parent, const ButtonRow& row, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setText(MultilineToolHUDController::tr(row.text));
    button->setToolTip(MultilineToolHUDController::tr(row.tip));
    button->setObjectName(name);
    // A checkable button flips its own light when clicked, so the click handlers set the lights
    // again from the tool afterwards.
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// QPointer turns null when the panel is deleted by whatever route, so sharedInstance never returns
// a dangling panel.
QPointer<MultilineToolHUDController>& sharedPanel()
{
    static QPointer<MultilineToolHUDController> panel;
    return panel;
}

} // namespace

MultilineToolHUDController::MultilineToolHUDController(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName("multiLineToolPanel");
    setWindowTitle(tr("Multi-line"));
    // Typing keeps going to the document: the panel is shown without becoming active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(3);
    grid->addWidget(new QLabel(tr("Segment"), this), 0, 0, 1, 2);
    for (int tag = 0; tag < kSegmentKinds; ++tag) {
        QToolButton* button = panelButton(this, kSegments[tag], QStringLiteral("segment%1").arg(tag));
        m_SegmentButtons[static_cast<std::size_t>(tag)] = button;
        // Two buttons to a row below the label: tag 5 lands in row 3, column 1. Seven buttons
        // reach row 4, which is why the next label stands in row 5.
        grid->addWidget(button, 1 + tag / 2, tag % 2);
        // The tool answers with its new state, which lights the button.
        connect(button, &QToolButton::clicked, this, [this, tag] {
            changeCurveSegmentType(tag);
            setModesFromTool();
        });
    }
    grid->addWidget(new QLabel(tr("Alignment"), this), 5, 0, 1, 2);
    for (int tag = 0; tag < kAlignments; ++tag) {
        QToolButton* button = panelButton(this, kAlignmentRows[tag], QStringLiteral("alignment%1").arg(tag));
        m_AlignmentButtons[static_cast<std::size_t>(tag)] = button;
        grid->addWidget(button, 6 + tag / 2, tag % 2);
        connect(button, &QToolButton::clicked, this, [this, tag] {
            changeLineOrientationType(tag);
            setModesFromTool();
        });
    }
    // Until a tool is followed the panel shows kind 0 and alignment 0; kind 0 also disables the
    // alignment buttons.
    setActiveButton(0);
    setAlignmentButton(0);
}

// The observer goes first, while the panel it points to is still whole.
MultilineToolHUDController::~MultilineToolHUDController() { m_MultiLineToolObserver.reset(); }

MultilineToolHUDController& MultilineToolHUDController::sharedInstance()
{
    QPointer<MultilineToolHUDController>& panel = sharedPanel();
    if (!panel) {
        // The panel has no parent to delete it, so the quit handler does. The handler reads the
        // pointer afresh, and deleting null does nothing if the panel has already gone.
        panel = new MultilineToolHUDController;
        // A window must go before the application does.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete sharedPanel().data(); });
    }
    return *panel;
}

// The tool is borrowed, not owned. The buttons keep their lights until the tool's next
// notification or a click.
void MultilineToolHUDController::setTool(MultiLineTool& tool)
{
    m_Tool = &tool;
    m_MultiLineToolObserver = std::make_unique<Observer>(tool, *this);
}

// Changes no light itself; a missing tool or a tag outside 0 to 6 is ignored, which also keeps the
// key lookup within its array.
void MultilineToolHUDController::changeCurveSegmentType(int tag)
{
    if (m_Tool && tag >= 0 && tag < kSegmentKinds)
        m_Tool->keyTyped(kSegmentKeys[static_cast<std::size_t>(tag)]);
}

void MultilineToolHUDController::changeLineOrientationType(int tag)
{
    if (m_Tool && tag >= 0 && tag < kAlignments)
        m_Tool->keyTyped(kAlignmentKeys[static_cast<std::size_t>(tag)]);
}

void MultilineToolHUDController::setModesFromTool()
{
    if (!m_Tool)
        return;
    setActiveButton(m_Tool->segmentKind());
    setAlignmentButton(m_Tool->orientation());
}

// Exactly one button is lit for kinds 0 to 6; any other kind leaves all of them dark and the
// alignments disabled.
void MultilineToolHUDController::setActiveButton(int kind)
{
    // Straight segments and straight curves have no bend to align.
    enableAlignmentButtons(kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 6);
    for (int tag = 0; tag < kSegmentKinds; ++tag)
        m_SegmentButtons[static_cast<std::size_t>(tag)]->setChecked(tag == kind);
}

void MultilineToolHUDController::setAlignmentButton(int alignment)
{
    for (int tag = 0; tag < kAlignments; ++tag)
        m_AlignmentButtons[static_cast<std::size_t>(tag)]->setChecked(tag == alignment);
}

void MultilineToolHUDController::enableAlignmentButtons(bool enabled)
{
    for (QToolButton* button : m_AlignmentButtons)
        button->setEnabled(enabled);
}

// The lights are set before the panel is shown, so it does not appear with stale choices.
void MultilineToolHUDController::receiveActivated()
{
    setModesFromTool();
    if (!m_Placed) {
        // First shown at the top right of the window worked in, clear of the document's corner.
        adjustSize();
        if (const QWidget* main = QApplication::activeWindow(); main != nullptr && main != this) {
            const QRect frame = main->frameGeometry();
            // Uses width(), so the size must have been adjusted first. With the frame's right edge
            // at 1599 and a panel 200 wide, x is 1375.
            move(frame.right() - width() - 24, frame.top() + 120);
        }
        // Set even when there was no window to place against, so later activations leave the panel
        // where it is, including where the user dragged it.
        m_Placed = true;
    }
    show();
}

void MultilineToolHUDController::receiveDeactivated() { hide(); }

void MultilineToolHUDController::receiveContextChange() { setModesFromTool(); }

} // namespace Q7_NS
