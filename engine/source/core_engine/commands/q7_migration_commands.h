#pragma once

// The commands that move graphics from one spread of a page set to another, on top of the
// destination's graphics, shifted by the distance between the two spreads in the workspace.

#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/foundation/q7_value_types.h"

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

/// Moves the record's graphics to the first layer of another spread, in their order, by the
/// distance between the spreads; undo puts them back at their former stacking indices and
/// locations. The record names the graphics where they are after each run.
class DocCMD_MigrateGraphicsToSpread : public DocCMD_GraphicBase {
public:
    /// The vertical offset comes from the record's pasteboard height and the spread spacing.
    DocCMD_MigrateGraphicsToSpread(long destination, const GraphicsRef& graphics);

    std::unique_ptr<DocCMD_IF> clone() const override
    {
        return std::make_unique<DocCMD_MigrateGraphicsToSpread>(*this);
    }
    std::string getName() const override { return "DocCMD_MigrateGraphicsToSpread"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    double getOffsetY() const { return m_OffsetY; }

private:
    long m_To;
    long m_From;
    GraphicsRef m_SourceRef;
    double m_OffsetY = 0.0;
    /// The graphics' locations before the last run, in the record's order: a move and its
    /// reverse need not add up to nothing in floating point.
    std::vector<PWLocation> m_Before;
};

/// The record of a drag that moved graphics, maybe onto another spread, after it happened:
/// undo takes them back to where the previous record names them, at the locations they had
/// before the drag when those are given (else back by the offset); redo puts them where undo
/// found them.
class DocCMD_MigrateAndTranslateGraphicsToSpread : public DocCMD_GraphicBase {
public:
    /// `before`: each graphic's location before the drag, in the records' order, or none.
    DocCMD_MigrateAndTranslateGraphicsToSpread(const PWPosition& offset, const GraphicsRef& previous,
                                               const GraphicsRef& current, std::vector<PWLocation> before = {});

    std::unique_ptr<DocCMD_IF> clone() const override
    {
        return std::make_unique<DocCMD_MigrateAndTranslateGraphicsToSpread>(*this);
    }
    std::string getName() const override { return "DocCMD_MigrateAndTranslateGraphicsToSpread"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

private:
    PWPosition m_Offset;
    long m_To;
    GraphicsRef m_SourceRef;
    std::vector<PWLocation> m_Before;
    /// The locations undo found, which redo gives back.
    std::vector<PWLocation> m_After;
};

/// The horizontal distance between two spreads of the page manager in the workspace: with
/// facing pages the first spread's lone right-hand page sits one page width to the right.
double migrationOffsetX(PageManager& pages, long from, long to);

/// The view steps of the migrations: before execute and undo the selection is cleared
/// silently; afterwards the first page of the record's spread becomes current and the graphics
/// are selected again.
class SelectionCMD_SpreadMoveBase : public SelectionCMD_GraphicBase {
public:
    void beforeExecuteHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override { showAndSelect(); }
    void beforeUndoHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override { showAndSelect(); }

protected:
    using SelectionCMD_GraphicBase::SelectionCMD_GraphicBase;
    void showAndSelect();
};

/// Migrating the selected graphics to another spread, a step of a drag.
class SelectionCMD_MigrateGraphicsToSpread : public SelectionCMD_SpreadMoveBase {
public:
    explicit SelectionCMD_MigrateGraphicsToSpread(std::unique_ptr<DocCMDGraphic_IF> command)
        : SelectionCMD_SpreadMoveBase(std::move(command))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_MigrateGraphicsToSpread"; }
    /// Null without a context or a selection.
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(long destination);
};

/// The drag's closing record of a move, maybe across spreads.
class SelectionCMD_MigrateAndTranslateGraphicsToSpread : public SelectionCMD_SpreadMoveBase {
public:
    explicit SelectionCMD_MigrateAndTranslateGraphicsToSpread(std::unique_ptr<DocCMDGraphic_IF> command)
        : SelectionCMD_SpreadMoveBase(std::move(command))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_MigrateAndTranslateGraphicsToSpread"; }
    /// Null without a context or a selection; the current record is the one given.
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(const PWPosition& offset, const GraphicsRef& previous,
                                                          const GraphicsRef& current,
                                                          std::vector<PWLocation> before = {});
};

} // namespace Q7_NS
