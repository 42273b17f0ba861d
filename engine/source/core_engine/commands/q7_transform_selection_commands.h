#pragma once

// The selection commands of the on-canvas drags and the arrow keys. A drag step's factory
// builds its document command for the graphic the tool drags, over the selection of the
// acting context (null without one); the nudges build a move of the selected graphics, or of
// the images inside them, by a step that shrinks as the view zooms in.

#include "core_engine/commands/q7_image_ops.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/foundation/q7_value_types.h"

#include <memory>
#include <string>
#include <utility>

namespace Q7_NS {

/// The arrow keys' directions.
enum NudgeDirection : int { kNudgeUp = 0, kNudgeDown = 1, kNudgeLeft = 2, kNudgeRight = 3 };

/// A drag step that changes the dragged graphic's shape or image while it stays selected: after
/// execute the view shows its page and tells its observers that the selection's shape changed;
/// undo clears the selection silently and selects the graphic again afterwards.
class SelectionCMD_ShapeStep : public SelectionCMD_GraphicBase {
public:
    void afterExecuteHook(Document&) override;
    void beforeUndoHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override
    {
        gotoPageOfGraphics();
        selectGraphics(/*notify=*/true);
    }

protected:
    using SelectionCMD_GraphicBase::SelectionCMD_GraphicBase;
};

/// The start of a scale drag. Neither its execute nor its undo touches the view or the change
/// record.
class SelectionCMD_BeginScaleGraphicAboutPosition : public SelectionCMD_GraphicBase {
public:
    explicit SelectionCMD_BeginScaleGraphicAboutPosition(std::unique_ptr<DocCMDGraphic_IF> command)
        : SelectionCMD_GraphicBase(std::move(command))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_BeginScaleGraphicAboutPosition"; }
    void beforeUndoHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterExecute(Document&) override {}
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(const DE_IF& graphic);
};

/// The end of a scale drag; it touches neither the view nor the change record.
class SelectionCMD_EndScaleGraphicAboutPosition : public SelectionCMD_GraphicBase {
public:
    explicit SelectionCMD_EndScaleGraphicAboutPosition(std::unique_ptr<DocCMDGraphic_IF> command)
        : SelectionCMD_GraphicBase(std::move(command))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_EndScaleGraphicAboutPosition"; }
    void afterExecute(Document&) override {}
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(const DE_IF& graphic);
};

/// One step of a scale drag: the total factors since the drag began, about a fixed point.
class SelectionCMD_ScaleGraphicAboutPosition : public SelectionCMD_ShapeStep {
public:
    explicit SelectionCMD_ScaleGraphicAboutPosition(std::unique_ptr<DocCMDGraphic_IF> command)
        : SelectionCMD_ShapeStep(std::move(command))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_ScaleGraphicAboutPosition"; }
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(const DE_IF& graphic, const PWPosition& fixedPoint,
                                                          std::pair<double, double> factors);
};

/// One step of a rotate drag: the graphic turned about a centre to an absolute angle.
class SelectionCMD_RotateGraphicAboutPosition : public SelectionCMD_ShapeStep {
public:
    explicit SelectionCMD_RotateGraphicAboutPosition(std::unique_ptr<DocCMDGraphic_IF> command)
        : SelectionCMD_ShapeStep(std::move(command))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_RotateGraphicAboutPosition"; }
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(const DE_IF& graphic, const PWPosition& centre,
                                                          double angle);
};

/// One step of an image handle drag on a freely placed image.
class SelectionCMD_ScaleImageAboutPosition : public SelectionCMD_ShapeStep {
public:
    explicit SelectionCMD_ScaleImageAboutPosition(std::unique_ptr<DocCMDGraphic_IF> command)
        : SelectionCMD_ShapeStep(std::move(command))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_ScaleImageAboutPosition"; }
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(const DE_IF& graphic, int handle, const PWPosition& delta);
};

/// One step of an image handle drag on any other image.
class SelectionCMD_ScaleImage : public SelectionCMD_ShapeStep {
public:
    explicit SelectionCMD_ScaleImage(std::unique_ptr<DocCMDGraphic_IF> command)
        : SelectionCMD_ShapeStep(std::move(command))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_ScaleImage"; }
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(const DE_IF& graphic, int handle, const PWPosition& delta);
};

/// One step of a vertex drag: a vertex of one vertex-group control moved to a position in the
/// shape's coordinates.
class SelectionCMD_MoveGraphicCtlVertexToPosition : public SelectionCMD_ShapeStep {
public:
    explicit SelectionCMD_MoveGraphicCtlVertexToPosition(std::unique_ptr<DocCMDGraphic_IF> command)
        : SelectionCMD_ShapeStep(std::move(command))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_MoveGraphicCtlVertexToPosition"; }
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(DE_IF& graphic, const PWPosition& position,
                                                          long controlIndex, long vertexIndex);
};

/// The arrow keys of the pointer tool: the selected graphics move by one grid interval divided
/// by the zoom-dependent step; Shift moves ten times as far, Shift with Option a fifth.
class SelectionCMD_NudgeGraphics : public SelectionCMD_ModifyGraphics<GraphicOp_Translate> {
public:
    explicit SelectionCMD_NudgeGraphics(int direction)
        : SelectionCMD_ModifyGraphics<GraphicOp_Translate>(nudgeOffset(direction))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<SelectionCMD_NudgeGraphics>(*this); }
    std::string getName() const override { return "SelectionCMD_NudgeGraphics"; }
    /// The offset for the acting context; (0, 0) without one or for an unknown direction.
    static PWPosition nudgeOffset(int direction);
};

/// The arrow keys of the image tool: the images inside the selected graphics move by one grid
/// interval divided by the zoom-dependent step; no modifier changes the step.
class SelectionCMD_NudgeImage : public SelectionCMD_ModifyGraphics<GraphicOp_ImageTranslate> {
public:
    explicit SelectionCMD_NudgeImage(int direction)
        : SelectionCMD_ModifyGraphics<GraphicOp_ImageTranslate>(nudgeOffset(direction))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<SelectionCMD_NudgeImage>(*this); }
    std::string getName() const override { return "SelectionCMD_NudgeImage"; }
    /// The offset for the acting context; (0, 0) without one or for an unknown direction.
    static PWPosition nudgeOffset(int direction);
};

} // namespace Q7_NS
