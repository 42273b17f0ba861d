#pragma once

// The commands that put graphics onto a spread's first layer and take them off again.

#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/commands/q7_graphic_collection_if.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/shapes/q7_shape.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS {

class Flow;
class LayoutContainer_IF;
class PageManager;
class RenderImage_IF;

/// Where a deleted graphic's text frame or text path sat in its flow: the flow's id and the
/// container's place in the flow's chain.
struct FlowPlace {
    LayoutContainer_IF* container = nullptr;
    int64_t flowId = -1;
    long index = -1;
};

/// Takes the graphics of its record off their layer, with their places in text flows, and
/// holds them until undo puts them back where they were (in their flows' chains too). Only the
/// command that took them holds them: a copy made meanwhile holds nothing and deletes nothing.
class DocCMD_DeleteGraphics : public DocCMD_GraphicBase {
public:
    explicit DocCMD_DeleteGraphics(GraphicsRef graphics) : DocCMD_GraphicBase(std::move(graphics), /*valid=*/true) {}
    DocCMD_DeleteGraphics(const DocCMD_DeleteGraphics& other);
    DocCMD_DeleteGraphics& operator=(const DocCMD_DeleteGraphics&) = delete;
    ~DocCMD_DeleteGraphics() override;

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_DeleteGraphics>(*this); }
    std::string getName() const override { return "DocCMD_DeleteGraphics"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    bool holdsGraphics() const { return !m_Held.empty(); }

private:
    /// A graphic taken off the layer with the index it had there.
    struct HeldGraphic {
        long index;
        std::unique_ptr<DE_IF> graphic;
    };

    std::vector<FlowPlace> m_FlowPlaces;
    std::vector<HeldGraphic> m_Held;
};

/// Adds one new graphic made from a shape, a style and a location at the front of the spread's
/// first layer; with createFlow its text frame starts a flow, which keeps its id through undo
/// and redo.
class DocCMD_AppendNewGraphic : public DocCMD_GraphicBase {
public:
    /// Invalid without a shape.
    DocCMD_AppendNewGraphic(std::unique_ptr<PWShape_IF> shape, const GraphicStyle& style, const PWLocation& location,
                            bool createFlow, GraphicsRef graphics);
    DocCMD_AppendNewGraphic(const DocCMD_AppendNewGraphic& other);
    DocCMD_AppendNewGraphic& operator=(const DocCMD_AppendNewGraphic&) = delete;
    ~DocCMD_AppendNewGraphic() override = default;

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_AppendNewGraphic>(*this); }
    std::string getName() const override { return "DocCMD_AppendNewGraphic"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    int64_t getFlowID() const { return m_FlowID; }

private:
    std::unique_ptr<PWShape_IF> m_Shape;
    GraphicStyle m_Style;
    PWLocation m_Location;
    bool m_CreateFlow;
    int64_t m_FlowID = -1;
};

/// Adds copies of a collection of graphics, with their frames' flows, at the front of the
/// spread's first layer, moved by an offset. The first execute makes the copies; undo takes
/// them off again (their new flows too) and redo puts back the very same graphics.
class DocCMD_AppendGraphics : public DocCMD_GraphicBase {
public:
    /// Invalid without a collection.
    DocCMD_AppendGraphics(GraphicsRef graphics, std::unique_ptr<GraphicCollection_IF> collection,
                          const PWPosition& offset);
    DocCMD_AppendGraphics(const DocCMD_AppendGraphics& other);
    DocCMD_AppendGraphics& operator=(const DocCMD_AppendGraphics&) = delete;
    ~DocCMD_AppendGraphics() override = default;

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_AppendGraphics>(*this); }
    std::string getName() const override { return "DocCMD_AppendGraphics"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

private:
    /// A flow the first execute made, kept as its id and text while undone.
    struct NewFlow {
        int64_t id;
        ContentStream text{ContentStream::Separator::None};
    };

    std::unique_ptr<GraphicCollection_IF> m_Collection;
    PWPosition m_Offset;
    std::unique_ptr<DocCMD_DeleteGraphics> m_DeleteCommand;
    std::vector<NewFlow> m_NewFlows;
};

/// The append command for the acting context's spread; null without a context or a
/// collection.
std::unique_ptr<DocCMDGraphic_IF> createAppendGraphicsCMD(std::unique_ptr<GraphicCollection_IF> collection,
                                                          const PWPosition& offset);

/// The command that gives one graphic of a spread a copy of the image (a drop onto a frame);
/// the image is taken over and freed whatever happens. Null without an image or a graphic, or
/// when the spread is not there.
std::unique_ptr<DocCMDGraphic_IF> createSetImageInContainerCMD(std::unique_ptr<RenderImage_IF> image, DE_IF& graphic,
                                                               PageManager& pageManager, unsigned long spreadIndex);

/// Appends to images the image of every graphic at or below the element that holds one,
/// depth first in member order; the images stay their graphics'.
class collectLeafGraphicItems {
public:
    explicit collectLeafGraphicItems(std::vector<RenderImage_IF*>& images) : m_Images(images) {}
    void operator()(DE_IF* element) const;

private:
    std::vector<RenderImage_IF*>& m_Images;
};

/// The delete command for the selected graphics of the acting context; null without a
/// context or a selection.
std::unique_ptr<DocCMDGraphic_IF> createDeleteSelectedGraphicsCMD();

/// The command that appends a new graphic to the acting context's spread; null without a
/// context or a shape.
std::unique_ptr<DocCMDGraphic_IF> createAppendNewGraphicCMD(std::unique_ptr<PWShape_IF> shape,
                                                            const GraphicStyle& style, const PWLocation& location,
                                                            bool createFlow);

} // namespace Q7_NS
