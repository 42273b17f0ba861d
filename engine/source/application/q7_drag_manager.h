#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/foundation/q7_process_owner.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/presentation/q7_drag_hooks_if.h"
#include "core_engine/selection/q7_clipboard.h"
#include "core_engine/selection/q7_platform_drag_manager_if.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Q7_NS {

class DocCMD_IF;
class DocPresentationContext;
class Document;
class Flow;

/// The engine side of drag and drop into document views: what is being dragged, whether it
/// can be dropped at the pointer and whether the drop moves it, the drop feedback, and the
/// commands of the drop.
class DragManager : public DragManagerHooks_IF {
public:
    /// The process's manager: its ProcessDragManager's (Q7ProgramError when the process owns
    /// none), made on first use. It registers itself as the presentation contexts' drag hooks.
    static DragManager& instance();

    DragManager();
    DragManager(const DragManager&) = delete;
    DragManager& operator=(const DragManager&) = delete;
    ~DragManager() override;

    /// Attaches the platform side (not owned); the clipboard reads and writes through it.
    void setup(PlatformDragManager_IF* platform);
    /// setup() with a platform side that this manager owns and destroys after its clipboard.
    void adopt(std::unique_ptr<PlatformDragManager_IF> platform);
    bool isSetup() const { return m_IsSetup; }
    PlatformDragManager_IF* platform() const { return m_PlatformDragManager; }

    /// The text tool's press and hold: the selected range becomes the dragged content.
    void beginTextDrag(DocPresentationContext_IF& context) override;
    /// A drag from another program entered: the clipboard reads the platform's data anew.
    void updateFromPlatformDrag();
    void setExternalDragTarget(DocPresentationContext& context);
    void setInternalDragTarget(DocPresentationContext& context);
    /// The drag moved over the view (view position); decides whether it can drop and move.
    void dragUpdated(const PWPosition& viewPosition, bool optionHeld);
    void dragExited(const PWPosition& viewPosition) override;
    /// The drop: an image into a frame, text into text, or new graphics at the drop point.
    /// Whatever happens, the drag is over afterwards.
    void concludeDrag(const PWPosition& viewPosition);

    int getDragState() const override { return m_DragState; }
    void collectDropFeedbackRegions(DocPresentationContext_IF& context, std::vector<PWBounds>& regions) override;
    void drawDropFeedback(DocPresentationContext_IF& context) override;
    void forgetContext(DocPresentationContext_IF& context) override;

    Clipboard& clipboard() { return m_Clipboard; }
    DocPresentationContext* context() const { return m_Context; }
    bool canDrop() const { return m_CanDrop; }
    bool canMove() const { return m_CanMove; }
    /// Shift not held: drops go into the frame or text under the pointer.
    void setUseDropTargets(bool use) { m_UseDropTargets = use; }
    bool useDropTargets() const { return m_UseDropTargets; }
    /// The view's answer to the drag was not a move.
    void setIsCopy(bool copy) { m_IsCopy = copy; }
    bool isCopy() const { return m_IsCopy; }
    const PWPosition& modelPosition() const { return m_ModelPosition; }

private:
    /// The drag is over: no state, no context, drops into targets again.
    void endDrag();
    bool dropOntoTarget(DocPresentationContext& context, Document& document);
    void dropAsNewGraphics(DocPresentationContext& context, Document& document);
    /// The deletion of the dragged range from its flow (the source of a move).
    std::unique_ptr<DocCMD_IF> deleteSource() const;
    bool feedbackShown() const;

    bool m_IsSetup = false;
    PlatformDragManager_IF* m_PlatformDragManager = nullptr;
    /// Declared before the clipboard, which points into it, so that it goes after it.
    std::unique_ptr<PlatformDragManager_IF> m_OwnedPlatform;
    int m_DragState = kNoDrag;
    Clipboard m_Clipboard;
    DocPresentationContext* m_Context = nullptr;
    PWPosition m_ViewPosition;
    PWPosition m_ModelPosition;
    bool m_UseDropTargets = true;
    bool m_CanDrop = false;
    bool m_CanMove = false;
    bool m_IsCopy = true;
    Document* m_SourceDocument = nullptr;
    Flow* m_SourceFlow = nullptr;
    int64_t m_SourceIsMasterPages = 0;
    std::unique_ptr<ContentStream_IF::ContentStreamCursor> m_SourceStart;
    std::unique_ptr<ContentStream_IF::ContentStreamCursor> m_SourceEnd;
};

/// Owns the process's drag manager, its platform side and what its clipboard holds (the last
/// drag's pictures), so that they go when the program's end destroys this, before main returns.
/// Made before anything asks for the manager (by the program's ProcessManagers); one at a time.
using ProcessDragManager = ProcessOwner<DragManager>;

/// The document view's scrolling while a drag rests near its edge: after 0.15 s of rest in the
/// outer tenth of the view it scrolls one step, then on every update inside that zone at a
/// speed that grows with the depth into it.
class DragEdgeScroller {
public:
    /// Seconds a drag must rest in the edge zone before scrolling starts.
    static constexpr double kDwellSeconds = 0.15;

    /// A drag entered or left the view (the time in seconds).
    void reset(const PWPosition& location, double now);
    /// One update of the drag at the location in a view of the size; true with the speeds to
    /// scroll by (view units per update) when the view should scroll now.
    bool update(const PWPosition& location, const PWExtents& view, double now, PWPosition& speed);

private:
    PWPosition m_last;
    double m_since = 0.0;
    PWPosition m_direction;
};

} // namespace Q7_NS
