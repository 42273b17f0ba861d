#pragma once

#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/document/q7_doc_cmd_if.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Q7_NS {

class Flow;
class LE_IF;
class LayoutContainer_IF;
class PageManager;

// The commands that change the chains of text containers. Each names a container by its page
// set, spread index, its graphic's index among its siblings and its kind (0 text frame, 1 text
// path), and finds it again at every execute and undo.

/// Links a source container to a destination: the destination, with the containers after it
/// in its own flow, continues the source's flow right after the source. Nothing happens when
/// they are the same container, when the destination comes before the source in one flow, or
/// when the destination already follows the source directly.
class DocCMD_LinkFlowContainers : public DocCMD_IF {
public:
    DocCMD_LinkFlowContainers(PageManager* pageManager, long sourceSpread, LE_IF* sourceGraphic,
                              LayoutContainer_IF* source, long destSpread, LE_IF* destGraphic, LayoutContainer_IF* dest);
    /// Deletes the destination's old flow when the command kept it and it is still empty.
    ~DocCMD_LinkFlowContainers() override;
    DocCMD_LinkFlowContainers(const DocCMD_LinkFlowContainers&) = default;
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_LinkFlowContainers"; }
    int getKind() const override { return kGraphic; }
    bool isUndoable() const override { return true; }
    bool isValid() const override { return true; }
    void execute(Document& document) override;
    void undo(Document& document) override;
    void afterExecute(Document& document) override;

    PageManager* m_PageManager;
    long m_SourceSpread;
    long m_DestSpread;
    long m_SourceGraphic;
    int m_SourceKind;
    long m_DestGraphic;
    int m_DestKind;
    long m_SourceFlowId = -1;
    long m_TailFlowId = -1;
    long m_OldDestFlowId = -1;
    long m_SourceIndex = 0;
    long m_DestIndex = 0;
    int m_SourceCase = 0;
    int m_DestCase = 0;
    bool m_OwnsOldDestFlow = false;
    long m_ItemCountBefore = 0;
    /// The last execute gave the source's (destination's) frame the default text inset; undo
    /// takes it back, so that undo gives back the very document.
    bool m_SourceInsetWasSet = false;
    bool m_DestInsetWasSet = false;
    /// The last execute took out the one mark of the source's empty story, which held these
    /// indices, for the joined text to begin the story; undo puts it back.
    bool m_SourceMarkTaken = false;
    int32_t m_SourceMarkStyle = 0;
    int32_t m_SourceMarkCustom = 0;

private:
    /// Appends the joined story's text to the linked one, as far as it adds a paragraph.
    void joinText(Flow& linked, const Flow& joined);
};

/// Cuts a flow after a container: the containers after it form a new, empty flow.
class DocCMD_UnlinkFlowContainer : public DocCMD_IF {
public:
    DocCMD_UnlinkFlowContainer(PageManager* pageManager, long spread, LE_IF* graphic, LayoutContainer_IF* container);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_UnlinkFlowContainer"; }
    int getKind() const override { return kGraphic; }
    bool isUndoable() const override { return true; }
    bool isValid() const override { return true; }
    void execute(Document& document) override;
    void undo(Document& document) override;
    void afterExecute(Document& document) override;

    PageManager* m_PageManager;
    long m_SpreadIndex;
    long m_Graphic;
    int m_Kind;
    long m_OldFlowId = -1;
    long m_NewFlowId = -1;
};

/// The flow link tool's commands; both ways, the view needs nothing put back.
class SelectionCMD_LinkFlowContainers : public SelectionCMD_Base<DocCMD> {
public:
    explicit SelectionCMD_LinkFlowContainers(std::unique_ptr<DocCMD_IF> command) : SelectionCMD_Base(std::move(command)) {}
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<SelectionCMD_LinkFlowContainers>(*this); }
    std::string getName() const override { return "SelectionCMD_LinkFlowContainers"; }

    /// Null without an acting context.
    static std::unique_ptr<DocCMD_IF> createDocCMD(PageManager* pageManager, long sourceSpread, LE_IF* sourceGraphic,
                                                   LayoutContainer_IF* source, long destSpread, LE_IF* destGraphic,
                                                   LayoutContainer_IF* dest);
};

class SelectionCMD_UnlinkFlowContainer : public SelectionCMD_Base<DocCMD> {
public:
    explicit SelectionCMD_UnlinkFlowContainer(std::unique_ptr<DocCMD_IF> command) : SelectionCMD_Base(std::move(command)) {}
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<SelectionCMD_UnlinkFlowContainer>(*this); }
    std::string getName() const override { return "SelectionCMD_UnlinkFlowContainer"; }

    /// Null without an acting context.
    static std::unique_ptr<DocCMD_IF> createDocCMD(PageManager* pageManager, long spread, LE_IF* graphic,
                                                   LayoutContainer_IF* container);
};

} // namespace Q7_NS
