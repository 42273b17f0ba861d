#pragma once

// The drag steps of the on-canvas tools, one graphic each: scaling about a fixed point between
// a begin and an end step, turning about a centre and moving one vertex. Each undo puts back
// the geometry saved when the step ran, never the inverse arithmetic.

#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/commands/q7_image_ops.h"
#include "core_engine/commands/q7_placement_ops.h"

#include <memory>
#include <string>
#include <utility>

namespace Q7_NS {

/// What the drag steps share: the graphic's stacking index on the spread's first layer.
class DocCMD_DragStepBase : public DocCMD_GraphicBase {
protected:
    /// Invalid for a graphic not on the record's layer.
    DocCMD_DragStepBase(const GraphicsRef& graphics, const DE_IF& graphic);
    /// The graphic and its layout node at the index, after resolving; null when not there.
    DE_IF* resolveGraphic(Document& document);
    /// The graphic's flows and those wrapped around it are laid out again.
    void relayoutAround(DE_IF& graphic);

    long m_GraphicIndex = -1;
    LE_IF* m_Layout = nullptr;
};

/// The start of a scale drag: the graphic's outline becomes the reference every step scales.
class DocCMD_BeginScaleGraphicAboutPosition : public DocCMD_DragStepBase {
public:
    DocCMD_BeginScaleGraphicAboutPosition(const GraphicsRef& graphics, const DE_IF& graphic)
        : DocCMD_DragStepBase(graphics, graphic)
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override
    {
        return std::make_unique<DocCMD_BeginScaleGraphicAboutPosition>(*this);
    }
    std::string getName() const override { return "DocCMD_BeginScaleGraphicAboutPosition"; }
    void execute(Document& document) override;
    void undo(Document&) override {}
};

/// The end of a scale drag: the reference is let go.
class DocCMD_EndScaleGraphicAboutPosition : public DocCMD_DragStepBase {
public:
    DocCMD_EndScaleGraphicAboutPosition(const GraphicsRef& graphics, const DE_IF& graphic)
        : DocCMD_DragStepBase(graphics, graphic)
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override
    {
        return std::make_unique<DocCMD_EndScaleGraphicAboutPosition>(*this);
    }
    std::string getName() const override { return "DocCMD_EndScaleGraphicAboutPosition"; }
    void execute(Document& document) override;
    void undo(Document&) override {}
};

/// One scale step: during a drag the reference outline scaled by the total factors about the
/// fixed point (shape coordinates); otherwise the present outline. A factor of zero is taken
/// as it comes: undo gives back the saved outline.
class DocCMD_ScaleGraphicAboutPosition : public DocCMD_DragStepBase {
public:
    /// Invalid for factors that are not finite.
    DocCMD_ScaleGraphicAboutPosition(const GraphicsRef& graphics, const DE_IF& graphic, const PWPosition& fixedPoint,
                                     std::pair<double, double> factors);
    std::unique_ptr<DocCMD_IF> clone() const override
    {
        return std::make_unique<DocCMD_ScaleGraphicAboutPosition>(*this);
    }
    std::string getName() const override { return "DocCMD_ScaleGraphicAboutPosition"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

private:
    PWPosition m_FixedPoint;
    std::pair<double, double> m_Factors;
    GeometryMemento m_Before;
};

/// Turns the graphic about a centre (shape coordinates) to an absolute angle.
class DocCMD_RotateGraphicAboutPosition : public DocCMD_DragStepBase {
public:
    DocCMD_RotateGraphicAboutPosition(const GraphicsRef& graphics, const DE_IF& graphic, const PWPosition& centre,
                                      double angle);
    std::unique_ptr<DocCMD_IF> clone() const override
    {
        return std::make_unique<DocCMD_RotateGraphicAboutPosition>(*this);
    }
    std::string getName() const override { return "DocCMD_RotateGraphicAboutPosition"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

private:
    PWPosition m_Centre;
    double m_Angle;
    PWLocation m_OldLocation;
};

/// Moves one vertex of one vertex-group control to a position in shape coordinates; undo
/// gives the graphic back the shape it had.
class DocCMD_MoveGraphicCtlVertexToPosition : public DocCMD_DragStepBase {
public:
    DocCMD_MoveGraphicCtlVertexToPosition(const GraphicsRef& graphics, DE_IF& graphic, const PWPosition& position,
                                          long controlIndex, long vertexIndex);
    std::unique_ptr<DocCMD_IF> clone() const override
    {
        return std::make_unique<DocCMD_MoveGraphicCtlVertexToPosition>(*this);
    }
    std::string getName() const override { return "DocCMD_MoveGraphicCtlVertexToPosition"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

private:
    PWPosition m_Position;
    long m_ControlIndex;
    long m_VertexIndex;
    GeometryMemento m_Before;
};

/// The image handles, named by the image's own axes (x along its width, y along its height;
/// the image location is the corner of smallest x and y): four corners, then four edges.
enum ImageHandle : int {
    kImageHandleMinXMinY = 10, kImageHandleMinXMaxY = 11, kImageHandleMaxXMaxY = 12, kImageHandleMaxXMinY = 13,
    kImageHandleMinX = 14, kImageHandleMaxY = 15, kImageHandleMaxX = 16, kImageHandleMinY = 17
};

/// One step of an image handle drag: the sides the handle moves follow the displacement (spread
/// coordinates), none closer than 1 mm to the opposite side. Undo gives back the graphic's
/// image state as it was before the step; a graphic without an image is left alone.
class DocCMD_ScaleImage : public DocCMD_DragStepBase {
public:
    /// Invalid for a displacement that is not finite. Codes outside 10 to 17 are handle 10.
    DocCMD_ScaleImage(const GraphicsRef& graphics, const DE_IF& graphic, int handle, const PWPosition& delta);
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_ScaleImage>(*this); }
    std::string getName() const override { return "DocCMD_ScaleImage"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

protected:
    /// Whether the image location moves so that the sides opposite the dragged ones stay.
    virtual bool keepsOppositeSides() const { return false; }

private:
    int m_Handle;
    PWPosition m_Delta;
    ImageMemento m_Before;
};

/// The image handle drag of a freely placed image: as DocCMD_ScaleImage, and the image location
/// moves so that the sides opposite the dragged ones stay where they were.
class DocCMD_ScaleImageAboutPosition : public DocCMD_ScaleImage {
public:
    using DocCMD_ScaleImage::DocCMD_ScaleImage;
    std::unique_ptr<DocCMD_IF> clone() const override
    {
        return std::make_unique<DocCMD_ScaleImageAboutPosition>(*this);
    }
    std::string getName() const override { return "DocCMD_ScaleImageAboutPosition"; }

protected:
    bool keepsOppositeSides() const override { return true; }
};

/// Whether the image tool drags this graphic's image about its position: natural size, tile or
/// manual fill, placed by its own location.
bool isImageScaledAboutPosition(const DE_IF& graphic);

} // namespace Q7_NS
