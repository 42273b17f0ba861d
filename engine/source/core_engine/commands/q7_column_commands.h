#pragma once

#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/layout/q7_le_node_path.h"

#include <memory>
#include <string>

namespace Q7_NS {

class BoundedLayoutContainer;
class DE_IF;
class LE_IF;

/// The text inset a stroked frame gets when it first joins a flow, so that its text does not
/// touch the stroke: 1 mm, 0.05 in, 3 pt or one sixth of an inch by the working units.
double defaultTextInset(int workingUnits);

/// Gives the graphic's text frame the default text inset when its stroke is on and its inset
/// is 0; answers whether it did.
bool applyDefaultTextInset(DE_IF& graphic);

/// Gives a graphic's text frame (at any depth, also inside a group) a new flow, with the given
/// text or one empty paragraph. A stroked frame without inset gets the default text inset.
/// Redo makes the flow again under the id of the first execute, so that text commands recorded
/// against it find it.
class DocCMD_CreateBoundedFlow : public DocCMD_GraphicBase {
public:
    /// content may be null; a text that does not end with a paragraph mark gets one of the
    /// default paragraph style.
    DocCMD_CreateBoundedFlow(LE_IF* graphic, const ContentStream* content, const GraphicsRef& graphics);
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_CreateBoundedFlow>(*this); }
    std::string getName() const override { return "DocCMD_CreateBoundedFlow"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    LENodePath m_GraphicPath;
    long m_FlowId = -1;
    bool m_InsetWasSet = false;
    bool m_HasContent;
    ContentStream m_Content{ContentStream::Separator::None};

private:
    /// The graphic again, and the record naming it alone.
    DE_IF& resolveGraphic(Document& document);
};

/// Gives a graphic's text path a new flow with one empty paragraph.
class DocCMD_CreatePathFlow : public DocCMD_GraphicBase {
public:
    DocCMD_CreatePathFlow(LE_IF* graphic, const GraphicsRef& graphics);
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_CreatePathFlow>(*this); }
    std::string getName() const override { return "DocCMD_CreatePathFlow"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    LENodePath m_GraphicPath;
    long m_FlowId = -1;

private:
    DE_IF& resolveGraphic(Document& document);
};

/// The text tool's click into a frame without a flow: then the tool toolId is current and a
/// caret stands at the start of the new flow (or, without placeCaret, the graphic is selected).
class SelectionCMD_CreateBoundedFlow : public SelectionCMD_GraphicBase {
public:
    SelectionCMD_CreateBoundedFlow(std::unique_ptr<DocCMDGraphic_IF> command, int toolId, bool placeCaret);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_CreateBoundedFlow"; }
    void beforeExecuteHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterExecuteHook(Document& document) override;
    void beforeUndoHook(Document&) override { clearSelection(/*notify=*/true); }

    /// Null without a context, for a group and for a frame that has a flow.
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(LE_IF* graphic, const ContentStream* content);

    int m_ToolId;
    bool m_PlaceCaret;
};

/// The text-on-path tool's click into a path without a flow: a caret at the start of the new
/// flow.
class SelectionCMD_CreatePathFlow : public SelectionCMD_GraphicBase {
public:
    explicit SelectionCMD_CreatePathFlow(std::unique_ptr<DocCMDGraphic_IF> command);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_CreatePathFlow"; }
    void beforeExecuteHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterExecuteHook(Document& document) override;
    void beforeUndoHook(Document&) override { clearSelection(/*notify=*/true); }

    /// Null without a context, for a group and for a path that has a flow.
    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(LE_IF* graphic);
};

/// A change of one column setting of the text frame of the first recorded graphic: execute
/// applies the new value, undo the value the frame had when the command was built, each
/// through the frame's setter, and the frame's flow and the flows wrapped around the graphic
/// are laid out again.
template <class Value>
class DocCMD_ColumnSetting : public DocCMD_GraphicBase {
public:
    void execute(Document& document) override { apply(document, m_Value); }
    void undo(Document& document) override { apply(document, m_OldValue); }

    Value m_Value;
    Value m_OldValue;

protected:
    DocCMD_ColumnSetting(const GraphicsRef& graphics, Value value, Value oldValue)
        : DocCMD_GraphicBase(graphics, /*valid=*/true), m_Value(value), m_OldValue(oldValue)
    {
    }
    virtual void set(BoundedLayoutContainer& frame, Value value) const = 0;

private:
    void apply(Document& document, Value value);
};

/// The number of columns (0 is taken as 1).
class DocCMD_SetNumColumns : public DocCMD_ColumnSetting<unsigned long> {
public:
    DocCMD_SetNumColumns(unsigned long count, const GraphicsRef& graphics);
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_SetNumColumns>(*this); }
    std::string getName() const override { return "DocCMD_SetNumColumns"; }

protected:
    void set(BoundedLayoutContainer& frame, unsigned long value) const override;
};

/// The column width; the gutter follows from it.
class DocCMD_SetColumnWidth : public DocCMD_ColumnSetting<double> {
public:
    DocCMD_SetColumnWidth(double width, const GraphicsRef& graphics);
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_SetColumnWidth>(*this); }
    std::string getName() const override { return "DocCMD_SetColumnWidth"; }

protected:
    void set(BoundedLayoutContainer& frame, double value) const override;
};

/// The gutter between columns.
class DocCMD_SetGutterWidth : public DocCMD_ColumnSetting<double> {
public:
    DocCMD_SetGutterWidth(double width, const GraphicsRef& graphics);
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_SetGutterWidth>(*this); }
    std::string getName() const override { return "DocCMD_SetGutterWidth"; }

protected:
    void set(BoundedLayoutContainer& frame, double value) const override;
};

/// The distance of the text from the frame's outline.
class DocCMD_SetInset : public DocCMD_ColumnSetting<double> {
public:
    DocCMD_SetInset(double inset, const GraphicsRef& graphics);
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_SetInset>(*this); }
    std::string getName() const override { return "DocCMD_SetInset"; }

protected:
    void set(BoundedLayoutContainer& frame, double value) const override;
};

/// The column palette's change of the selected frame; null without a context, unless exactly
/// one graphic is selected, and for a group or a frame without a flow, which have no columns
/// to set. Command is one of the four column commands.
template <class Command, class Value>
std::unique_ptr<DocCMDGraphic_IF> createColumnDocCMD(Value value);

/// Setting a column value of the selected frame; the frame stays selected.
class SelectionCMD_ColumnSetting : public SelectionCMD_GraphicBase {
public:
    explicit SelectionCMD_ColumnSetting(std::unique_ptr<DocCMDGraphic_IF> command);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_ColumnSetting"; }
    void beforeExecuteHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override;
    void beforeUndoHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override;
};

// The four column wrappers differ in their name and the document command they build: each is a
// row.

namespace column_commands {

struct NumColumns {
    static constexpr const char* kName = "SelectionCMD_SetNumColumns";
    using Command = DocCMD_SetNumColumns;
    using Value = unsigned long;
};
struct ColumnWidth {
    static constexpr const char* kName = "SelectionCMD_SetColumnWidth";
    using Command = DocCMD_SetColumnWidth;
    using Value = double;
};
struct GutterWidth {
    static constexpr const char* kName = "SelectionCMD_SetGutterWidth";
    using Command = DocCMD_SetGutterWidth;
    using Value = double;
};
struct Inset {
    static constexpr const char* kName = "SelectionCMD_SetInset";
    using Command = DocCMD_SetInset;
    using Value = double;
};

} // namespace column_commands

/// The column wrapper of one row: made from the document command its createDocCMD built for
/// the current selection (null, and so invalid, unless exactly one text frame with a flow is
/// selected).
template <class Row>
class SelectionCMD_ColumnCommand final : public SelectionCMD_ColumnSetting {
public:
    explicit SelectionCMD_ColumnCommand(std::unique_ptr<DocCMDGraphic_IF> command)
        : SelectionCMD_ColumnSetting(std::move(command))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<SelectionCMD_ColumnCommand>(*this); }
    std::string getName() const override { return Row::kName; }

    static std::unique_ptr<DocCMDGraphic_IF> createDocCMD(typename Row::Value value)
    {
        return createColumnDocCMD<typename Row::Command, typename Row::Value>(value);
    }
};

using SelectionCMD_SetNumColumns = SelectionCMD_ColumnCommand<column_commands::NumColumns>;
using SelectionCMD_SetColumnWidth = SelectionCMD_ColumnCommand<column_commands::ColumnWidth>;
using SelectionCMD_SetGutterWidth = SelectionCMD_ColumnCommand<column_commands::GutterWidth>;
using SelectionCMD_SetInset = SelectionCMD_ColumnCommand<column_commands::Inset>;

} // namespace Q7_NS
