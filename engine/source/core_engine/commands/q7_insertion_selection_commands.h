#pragma once

// The selection commands of drawing a new graphic, pasting a collection of graphics onto a
// given spread and dropping an image onto a frame: each leaves the new or changed graphics
// selected (or a caret in a new text frame) with the tool the caller asks for.

#include "core_engine/commands/q7_graphic_collection_if.h"
#include "core_engine/commands/q7_selection_command_base.h"

#include <memory>
#include <string>

namespace Q7_NS {

class Document;
class RenderImage_IF;

/// A graphic drawn with a drawing tool or a text frame drawn with the text box tool: afterwards
/// toolAfter becomes current and, with selectAfter, the graphic is selected, or a caret stands
/// at the start of a new text frame's flow.
class SelectionCMD_AppendNewGraphic : public SelectionCMD_GraphicBase {
public:
    SelectionCMD_AppendNewGraphic(std::unique_ptr<DocCMDGraphic_IF> command, bool isTextFrame, int toolAfter,
                                  bool selectAfter);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_AppendNewGraphic"; }
    void beforeExecuteHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override;
    void beforeUndoHook(Document&) override { clearSelection(/*notify=*/true); }
    void afterUndoHook(Document&) override { gotoPageOfGraphics(); }

    bool m_IsTextFrame;
    int m_ToolAfter;
    bool m_SelectAfter;
};

/// The view steps of the two wrappers below, each only while the command's context shows the
/// Document the command runs on: the selection is cleared silently before execute and with
/// notification before undo; after undo the changed spread's first page is shown.
class SelectionCMD_GraphicsIntoSpreadBase : public SelectionCMD_GraphicBase {
public:
    void beforeExecuteHook(Document& document) override;
    void beforeUndoHook(Document& document) override;
    void afterUndoHook(Document& document) override;

protected:
    using SelectionCMD_GraphicBase::SelectionCMD_GraphicBase;
    /// Whether the command's context still shows the document.
    bool isShown(Document& document) const;
};

/// Pasted images as new graphics of a given spread: afterwards they are selected (with
/// selectAfter) and toolAfter becomes current.
class SelectionCMD_AppendGraphicCollection : public SelectionCMD_GraphicsIntoSpreadBase {
public:
    SelectionCMD_AppendGraphicCollection(std::unique_ptr<DocCMDGraphic_IF> command, int toolAfter, bool selectAfter);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_AppendGraphicCollection"; }
    void afterExecuteHook(Document& document) override;
    /// The append of the collection to the body (or master) spread of the document, at offset
    /// (0, 0); the collection is taken over. Null without a document or a collection;
    /// Q7RangeError for a spread the pages do not have.
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(std::unique_ptr<GraphicCollection_IF> collection,
                                                          Document* document, bool master, unsigned long spreadIndex);

    int m_ToolAfter;
    bool m_SelectAfter;
};

/// An image dropped onto a frame: afterwards the frame is selected and toolAfter becomes
/// current.
class SelectionCMD_GraphicsSetImageInContainer : public SelectionCMD_GraphicsIntoSpreadBase {
public:
    SelectionCMD_GraphicsSetImageInContainer(std::unique_ptr<DocCMDGraphic_IF> command, int toolAfter);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_GraphicsSetImageInContainer"; }
    void afterExecuteHook(Document& document) override;
    /// The command that gives the graphic of the body (or master) spread a copy of the image;
    /// the image is taken over and freed whatever happens. Null without an image or a document.
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(std::unique_ptr<RenderImage_IF> image, DE_IF& graphic,
                                                          Document* document, bool master, unsigned long spreadIndex);

    int m_ToolAfter;
};

} // namespace Q7_NS
