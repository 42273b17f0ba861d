#pragma once

#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/foundation/q7_value_types.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Q7_NS {

// The commands that group, ungroup and restack graphics of a spread's first layer. The element
// and layout trees of the layer change together, index for index, so that the child at i of
// one always stands for the child at i of the other.

/// Puts the recorded graphics into a new group, placed directly above the graphics that were
/// below the topmost of them.
class DocCMD_GroupGraphics : public DocCMD_GraphicBase {
public:
    explicit DocCMD_GroupGraphics(const GraphicsRef& graphics);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_GroupGraphics"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    long m_GroupIndex = -1;
    /// Each member's location on the layer before it joined the group, in member order: undo
    /// puts these back rather than adding the group's location to each member's location inside
    /// it, which loses a member's place beside a far-away one.
    std::vector<PWLocation> m_MemberLocations;
};

/// Dissolves the recorded groups; their members take the places of the groups. Undo puts the
/// very groups back, with their own location, hyperlink and runaround, and each member's own
/// location inside its group.
class DocCMD_UngroupGraphics : public DocCMD_GraphicBase {
public:
    /// One dissolved group: where it stood, how many members it had, and the group itself
    /// (memberless, owned) with what undo needs to rebuild it exactly.
    struct RegroupEntry {
        long m_Index = 0;
        unsigned long m_Count = 0;
        std::unique_ptr<DE_IF> m_Group;
        PWLocation m_GroupLocation;
        std::vector<PWLocation> m_MemberLocations;
    };

    explicit DocCMD_UngroupGraphics(const GraphicsRef& graphics);
    /// Copies the dissolved groups too.
    DocCMD_UngroupGraphics(const DocCMD_UngroupGraphics& other);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_UngroupGraphics"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    std::vector<RegroupEntry> m_Regroups;
};

/// Changes the stacking order of the recorded graphics: 0 to the front, 1 to the back, 2 one
/// step forwards, 3 one step backwards. Undo restores the order of the whole layer.
class DocCMD_OrderGraphics : public DocCMD_GraphicBase {
public:
    enum Mode : int { kToFront = 0, kToBack = 1, kForwards = 2, kBackwards = 3 };

    DocCMD_OrderGraphics(int mode, const GraphicsRef& graphics);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_OrderGraphics"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    int m_Mode;
    /// For every child of the layer after the last execute, in the new order, its index before.
    std::vector<unsigned int> m_Permutation;
};

/// The stacking steps the order commands take besides those of CompositeUtils.
namespace StackingSteps {
/// One step up among its siblings; nothing when topmost. Q7ProgramError without a parent.
void bringChildForwards(DE_IF& node);
void bringChildForwards(LE_IF& node);
/// One step down; nothing when bottom-most. Q7ProgramError without a parent.
void sendChildBackwards(DE_IF& node);
void sendChildBackwards(LE_IF& node);
} // namespace StackingSteps

/// Grouping the selected graphics: the new group becomes the selection.
class SelectionCMD_GroupGraphics : public SelectionCMD_GraphicBase {
public:
    SelectionCMD_GroupGraphics();
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_GroupGraphics"; }
    void beforeExecuteHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override;
    void beforeUndoHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override;

    /// Null without a context or with fewer than two graphics selected.
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD();
};

/// Ungrouping the selected groups: the freed members become the selection.
class SelectionCMD_UngroupGraphics : public SelectionCMD_GraphicBase {
public:
    SelectionCMD_UngroupGraphics();
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_UngroupGraphics"; }
    void beforeExecuteHook(Document& document) override;
    void afterExecuteHook(Document&) override;
    void beforeUndoHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override;

    /// Null without a context or without a group among the selected graphics.
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD();

    std::set<LE_IF*> m_PreviousNodes;
};

/// The order command over the selected graphics; null without a context or a selection.
std::unique_ptr<DocCMDGraphic_IF> createOrderGraphicsDocCMD(int mode);

} // namespace Q7_NS
