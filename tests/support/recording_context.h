#pragma once

#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/text/q7_flow_cursor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pw_test {

/// A selection that keeps what it is given and records each change: graphics in stacking
/// order as the real one keeps them, the text selection as copies of the cursors.
class RecordingSelectionManager : public Q7_NS::SelectionManager_IF {
public:
    std::vector<Q7_NS::LE_IF*> getSelectedGraphics() const override { return graphics; }
    std::size_t numSelectedGraphics() const override { return graphics.size(); }
    void addGraphic(Q7_NS::LE_IF* graphic, bool notify) override;
    void clearGraphicSelection(bool notify) override;
    void clearSelection(bool notify) override;
    void clearTextSelection(bool notify) override;
    bool containsGroup() const override;
    const Q7_NS::FlowCursor* getTextCursor() const override { return first ? &*first : nullptr; }
    const Q7_NS::FlowCursor* getSecondTextCursor() const override { return second ? &*second : nullptr; }
    int getTextSelectionMode() const override { return mode; }
    void setTextRangeSelection(const Q7_NS::FlowCursor& firstCursor, const Q7_NS::FlowCursor& secondCursor, bool notify,
                               int selectionMode) override;
    void setTextSelection(const Q7_NS::FlowCursor& cursor, bool notify) override;
    void setEmptyTextRange(const Q7_NS::FlowCursor& cursor, bool notify, int selectionMode) override;

    std::vector<Q7_NS::LE_IF*> graphics;
    std::optional<Q7_NS::FlowCursor> first;
    std::optional<Q7_NS::FlowCursor> second;
    int mode = kCaretMode;
    /// One line per change: "addGraphic notify", "clearSelection silent", ...
    std::vector<std::string> calls;
};

/// A screen model that answers the spread nodes a test gives it.
class FakeMainModel : public Q7_NS::MainModel_IF {
public:
    Q7_NS::LE_IF* getSpreadNode(int64_t spreadIndex) override;

    std::map<int64_t, Q7_NS::LE_IF*> spreadNodes;
};

/// A presentation context whose state a test sets and which records every request made of it.
/// It runs presentation commands as the real context does (execute, afterExecute, delete) and
/// builds graphics records from its selection of the current spread.
class RecordingPresentationContext : public Q7_NS::DocPresentationContextSubject<Q7_NS::DocPresentationContext_IF> {
public:
    Q7_NS::Document* getDocument() override { return document; }
    Q7_NS::PageManager* getPageManager() override { return pageManager; }
    int64_t getCurrentPageIndex() const override { return currentPage; }
    int64_t getCurrentSpreadIndex() const override { return currentSpread; }
    int64_t getCurrentLayerIndex() const override { return 0; }
    long getToolId() const override { return toolId; }
    uint64_t getModifierFlags() const override { return modifierFlags; }
    Q7_NS::SelectionManager_IF& getSelectionManager() override { return selection; }
    Q7_NS::MainModel_IF& getMainModel() override { return mainModel; }

    bool canSelectGraphics() override;
    Q7_NS::TextRangeRef getCaretTextRange() override;
    Q7_NS::TextRangeRef getSelectedTextRange() override;
    double getZoom() const override { return zoom; }
    void gotoPage(int64_t pageIndex, int mode) override;
    void gotoSpread(int64_t spreadIndex, int mode) override;
    /// The selected graphics' elements, in selection order, on the current spread.
    Q7_NS::GraphicsRef makeSelectedGraphicsRef() override;
    void refreshMousePosition() override;
    void requestRedraw(int reason) override;
    void runPresentationCommand(std::unique_ptr<Q7_NS::PresCMD_IF> command) override;
    void scrollSelectedGraphicIntoView() override;
    /// Records the call with the record's child indices; while the record names the page set
    /// being edited, its layout graphics join the selection, as the real context selects them.
    void selectGraphicsAfterCommand(Q7_NS::GraphicsRef& graphics, bool notify) override;
    /// Records the call with the record's item indices.
    void selectTextAfterCommand(Q7_NS::TextRangeRef& range, bool notify, int mode) override;
    void setCurrentPage(int64_t pageIndex) override;
    void setTool(long id) override;
    void setZoom(double percent) override;
    void zoomToCurrentCanvas(int64_t spreadIndex, int mode) override;
    void zoomToCurrentPageWidth(int64_t pageIndex, int mode) override;

    Q7_NS::Document* document = nullptr;
    Q7_NS::PageManager* pageManager = nullptr;
    int64_t currentPage = 0;
    int64_t currentSpread = 0;
    long toolId = 0;
    uint64_t modifierFlags = 0;
    double zoom = 100.0;
    bool graphicsSelectable = true;
    /// What getCaretTextRange and getSelectedTextRange answer.
    Q7_NS::TextRangeRef caretRange;
    Q7_NS::TextRangeRef selectedRange;
    RecordingSelectionManager selection;
    FakeMainModel mainModel;
    /// One line per request: "gotoPage 3 13", "requestRedraw 2", "run PresCMD_X", ...
    std::vector<std::string> calls;
};

/// Records a context's notifications by name, in order.
class RecordingContextObserver : public Q7_NS::ObserverBaseImpl<Q7_NS::DocPresentationContextObserver_IF> {
public:
    void receiveZoomChange(Q7_NS::DocPresentationContextSubject_IF&) override { log.push_back("ZoomChange"); }
    void receiveCurrentPageChange(Q7_NS::DocPresentationContextSubject_IF&) override
    {
        log.push_back("CurrentPageChange");
    }
    void receiveSelectionChange(Q7_NS::DocPresentationContextSubject_IF&) override { log.push_back("SelectionChange"); }
    void receiveSelectionShapeChanged(Q7_NS::DocPresentationContextSubject_IF&) override
    {
        log.push_back("SelectionShapeChanged");
    }
    void receiveDocumentCommandDone(Q7_NS::DocPresentationContextSubject_IF&) override
    {
        log.push_back("DocumentCommandDone");
    }
    void receiveToolInfoChange(Q7_NS::DocPresentationContextSubject_IF&) override { log.push_back("ToolInfoChange"); }

    std::vector<std::string> log;
};

} // namespace pw_test
