#pragma once

#include "core_engine/layout/q7_le_host.h"
#include "core_engine/tools/q7_drag_rect.h"
#include "core_engine/tools/q7_drawing_tool_support.h"
#include "core_engine/tools/q7_tool_hit_tests.h"

#include <memory>

namespace Q7_NS {

class CommandStream;
class DocCMD_IF;

/// Works on the images inside graphics: selects image graphics, moves an image inside its frame
/// and scales it by its controller's handles (each drag one history entry), switches a fitted
/// image to manual placement (double click), resets its size (triple click), nudges images with
/// the arrow keys and removes them with the delete keys, the frames staying.
class ImageTool : public DrawingToolBase, public DragNotification_IF {
public:
    enum State : int {
        kNew = 0, kDeactivated = 1, kOutsideUp = 2, kOverCanvas = 3, kOverFreeImage = 4, kOverFixedImage = 5,
        kOverFreeController = 6, kOverFixedController = 7, kOverHandle = 8, kOverLockedHandle = 9,
        kOverShortcut = 10, kOutsideDown = 11, kPressedCanvas = 12, kPressedFreeImage = 13, kPressedFixedImage = 14,
        kPressedFreeController = 15, kPressedFixedController = 16, kPressedHandle = 17, kPressedLockedHandle = 18,
        kPressedShortcut = 19, kDraggingBand = 20, kDraggingHandle = 21, kDraggingLockedHandle = 22,
        kDraggingImages = 23, kExternalDrag = 24,
    };
    /// Drag kinds.
    enum DragKind : int { kNoDrag = 0, kRubberBand = 1, kMovingImages = 2, kScaling = 3 };

    ImageTool();
    ~ImageTool() override;

    void mouseDown(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseUp(const PWPosition& position, uint64_t flags, int clicks) override;
    void mouseDragged(const PWPosition& position, const PWPosition& movement, uint64_t flags) override;
    void mouseMoved(const PWPosition& position, uint64_t flags, int button) override;
    void flagsChanged(uint64_t flags) override;
    void deleteForward() override { removeImages(); }
    void deleteBackward() override { removeImages(); }
    void moveUp() override { nudge(0); }
    void moveDown() override { nudge(1); }
    void moveLeft() override { nudge(2); }
    void moveRight() override { nudge(3); }

    const char* toolName() const override { return "Image Tool"; }
    void activate(DocPresentationContext& context) override;
    void deactivate(DocPresentationContext& context) override;
    void currentSpreadChanged() override;
    void reset() override;
    void selectionChanged() override;
    void buildFeedback() override;
    void buildOverlay(std::vector<PWBounds>& regions) override;
    std::string mouseActionText() const override;
    std::vector<PWToolUserAction> keyActionList() const override;
    void updateState(int event, uint64_t flags) override;

    void dragStarted(const PWPosition&) override {}
    void dragUpdated(const PWPosition&) override;
    void dragRectFinished(const PWPosition&) override;

    int dragKind() const { return m_dragKind; }
    const LEGroupHost& controllerLayer() const { return m_controllers; }
    bool hasStream() const { return m_stream != nullptr; }

    /// Every selected graphic shows an image placed by its own location (original size, tiled
    /// or manual, aligned "fit"): only then does dragging move the images. True when nothing
    /// is selected.
    bool allSelectedImagesMovable() const;
    /// The union of the selected graphics' image rectangles on the spread; invalid without a
    /// selection.
    PWBounds selectedImagesBounds() const;

protected:
    uint16_t cursorOf(int state) const override;

private:
    /// Keeps only the graphics that show an image, with one notification.
    void filterSelectionToImages();
    void rebuildImageControllers();
    ImageToolHit hitAt(const PWPosition& position);
    /// The point of the grabbed handle's graphic's image rectangle the handle stands for, on
    /// the spread.
    PWPosition handlePosition() const;
    void handOver(long toolId, const PWPosition& position, uint64_t flags, int clicks);
    void runStep(std::unique_ptr<DocCMD_IF> step);
    void scaleBy(const PWPosition& displacement);
    void selectImagesInRect(const PWBounds& band);
    void removeImages();
    void nudge(int direction);
    int pointerStateFromHit(const ImageToolHit& hit) const;
    bool selectionIsEmpty() const;

    LEGroupHost m_controllers;
    LEGraphicControl_IF* m_grabbed = nullptr;
    bool m_pressedOnImage = false;
    int m_dragKind = kNoDrag;
    PWPosition m_pressPosition;
    PWPosition m_pressImagesOrigin;
    PWPosition m_pressHandlePosition;
    std::unique_ptr<CommandStream> m_stream;
    ImageToolHit m_lastHit;
    std::unique_ptr<LE_IF> m_hint;
    DragRect m_band{this};
};

} // namespace Q7_NS
