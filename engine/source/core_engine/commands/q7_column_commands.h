#pragma once

#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/commands/q7_selection_command_base.h"

#include <memory>
#include <string>

namespace Q7_NS {

class BoundedLayoutContainer;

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
        : DocCMD_GraphicBase(graphics, true), m_Value(value), m_OldValue(oldValue)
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
    void beforeExecuteHook(Document&) override { clearSelection(false); }
    void afterExecuteHook(Document&) override;
    void beforeUndoHook(Document&) override { clearSelection(false); }
    void afterUndoHook(Document&) override;
};

} // namespace Q7_NS
