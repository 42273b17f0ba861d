#pragma once

// The commands that line the selected graphics up along one edge or centre, or space those
// edges or centres evenly.

#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/foundation/q7_value_types.h"

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// The edges and centres graphics are aligned or distributed by; any other value means left.
enum AlignmentMode : int {
    kAlignModeTop = 0, kAlignModeRight = 1, kAlignModeBottom = 2, kAlignModeLeft = 3, kAlignModeHCentre = 10,
    kAlignModeVMiddle = 11
};

/// The tags of the document window's align actions.
enum AlignmentTag : int {
    kAlignTagLeft = 204, kAlignTagHCentre = 205, kAlignTagRight = 206, kAlignTagTop = 207, kAlignTagVMiddle = 208,
    kAlignTagBottom = 209
};

/// The mode of an align action's tag; every tag outside 205 to 209 means left.
int alignModeForTag(int tag);

/// Moves the graphics so that the mode's edge or centre of each lines up with the outermost
/// one among them (the centres with the middle of their span); a single graphic lines up with
/// its page. Undo puts back the saved locations.
class DocCMD_AlignGraphics : public DocCMD_GraphicBase {
public:
    DocCMD_AlignGraphics(int mode, const GraphicsRef& graphics) : DocCMD_GraphicBase(graphics, /*valid=*/true), m_Mode(mode) {}

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_AlignGraphics>(*this); }
    std::string getName() const override { return "DocCMD_AlignGraphics"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

private:
    int m_Mode;
    std::vector<PWLocation> m_Mementos;
};

/// Spaces the mode's edge or centre of the graphics evenly between the two outermost, which
/// stay. Undo puts back the saved locations.
class DocCMD_DistributeGraphics : public DocCMD_GraphicBase {
public:
    DocCMD_DistributeGraphics(int mode, const GraphicsRef& graphics)
        : DocCMD_GraphicBase(graphics, /*valid=*/true), m_Mode(mode)
    {
    }

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_DistributeGraphics>(*this); }
    std::string getName() const override { return "DocCMD_DistributeGraphics"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

private:
    int m_Mode;
    std::vector<PWLocation> m_Mementos;
};

/// The commands for the selected graphics of the acting context; null without a context or a
/// selection (distributing wants at least three graphics to move anything, but takes any).
std::unique_ptr<DocCMDGraphic_IF> createAlignSelectedGraphicsCMD(int mode);
std::unique_ptr<DocCMDGraphic_IF> createDistributeSelectedGraphicsCMD(int mode);

} // namespace Q7_NS
