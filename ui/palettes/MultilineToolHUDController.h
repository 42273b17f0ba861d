#pragma once

#include <QWidget>

#include <array>
#include <memory>

class QToolButton;

namespace Q7_NS {

class MultiLineTool;

/// The small floating panel of the multi-line tool: seven buttons for the kind of segment the
/// tool draws next and four for how curved segments align (tangential, normal, horizontal,
/// vertical). It shows while that tool is current and lights the tool's choices; a button
/// passes the tool the key that makes its choice, so the panel never changes a document. It
/// never takes the keyboard from the document window.
class MultilineToolHUDController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSegmentKinds = 7;
    static constexpr int kAlignments = 4;
    /// The keys the tool takes for segment kinds 0 to 6 and alignments 0 to 3.
    static constexpr std::array<char32_t, kSegmentKinds> kSegmentKeys = {U'1', U'2', U'3', U'4', U'5', U'6', U'7'};
    static constexpr std::array<char32_t, kAlignments> kAlignmentKeys = {U't', U'n', U'h', U'v'};

    explicit MultilineToolHUDController(QWidget* parent = nullptr);
    ~MultilineToolHUDController() override;

    /// The program's panel, made on the first call and deleted as the program quits.
    static MultilineToolHUDController& sharedInstance();

    /// Follows the tool (which outlives the panel); called once.
    void setTool(MultiLineTool& tool);

    void changeCurveSegmentType(int tag);
    void changeLineOrientationType(int tag);
    void setModesFromTool();
    /// Lights the segment button of the kind; the alignment buttons are enabled only for the
    /// kinds that bend (fillet, the balanced curves, the wave and the ski slope).
    void setActiveButton(int kind);
    void setAlignmentButton(int alignment);
    void enableAlignmentButtons(bool enabled);

    void receiveActivated();
    void receiveDeactivated();
    void receiveContextChange();

    QToolButton* segmentButton(int tag) const { return m_SegmentButtons[static_cast<std::size_t>(tag)]; }
    QToolButton* alignmentButton(int tag) const { return m_AlignmentButtons[static_cast<std::size_t>(tag)]; }

private:
    class Observer;

    std::array<QToolButton*, kSegmentKinds> m_SegmentButtons{};
    std::array<QToolButton*, kAlignments> m_AlignmentButtons{};
    MultiLineTool* m_Tool = nullptr;
    std::unique_ptr<Observer> m_MultiLineToolObserver;
    bool m_Placed = false;
};

} // namespace Q7_NS
