#pragma once

#include "core_engine/commands/q7_command_envelopes.h"
#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/commands/q7_text_range_ref.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace Q7_NS {

class DocPresentationContext_IF;

/// The current presentation context of the registered application manager; null without a
/// manager or without a current context.
DocPresentationContext_IF* currentPresentationContext();

/// Whether the context edits the page set a record names: both body (0) or both master (any
/// other value). False without a context or a page manager.
bool contextShowsPageSet(DocPresentationContext_IF* context, long master);

/// A document command built from the current selection: owns the inner command, remembers the
/// tool that was current when it was built and makes it current again before every execute and
/// undo, around which it runs its four view hooks. E is DocCMD, DocCMDText or DocCMDGraphic;
/// an object whose inner command is null is invalid and never runs.
template <class E>
class SelectionCMD_Base : public E {
public:
    using Inner = std::remove_pointer_t<decltype(std::declval<const E&>().getCommand())>;

    ~SelectionCMD_Base() override = default;

    bool isValid() const override { return m_Valid; }

    void execute(Document& document) override
    {
        if (!isValid())
            return;
        restoreTool();
        beforeExecuteHook(document);
        this->inner("execute()").execute(document);
        afterExecuteHook(document);
    }

    void undo(Document& document) override
    {
        if (!isValid())
            return;
        restoreTool();
        beforeUndoHook(document);
        this->inner("undo()").undo(document);
        afterUndoHook(document);
    }

    virtual void beforeExecuteHook(Document&) {}
    virtual void afterExecuteHook(Document&) {}
    virtual void beforeUndoHook(Document&) {}
    virtual void afterUndoHook(Document&) {}
    void setValid(bool valid) { m_Valid = valid; }

    long getToolID() const { return m_ToolID; }

protected:
    /// The tool id is the current context's when there is an inner command and a context.
    explicit SelectionCMD_Base(std::unique_ptr<Inner> command)
        : E(std::move(command)), m_ToolID(toolOfCurrentContext(this->m_Command.get() != nullptr)),
          m_Valid(this->m_Command != nullptr)
    {
    }
    SelectionCMD_Base(const SelectionCMD_Base&) = default;
    SelectionCMD_Base& operator=(const SelectionCMD_Base&) = default;

    long m_ToolID;
    bool m_Valid;

private:
    static long toolOfCurrentContext(bool hasCommand);
    void restoreTool() const;
};

extern template class SelectionCMD_Base<DocCMD>;
extern template class SelectionCMD_Base<DocCMDText>;
extern template class SelectionCMD_Base<DocCMDGraphic>;

/// The base of the text wrappers: the selection mode to restore a range in after undo, and
/// the steps that clear, restore or place the text selection, each only while the current
/// context shows the command's page set.
class SelectionCMD_TextBase : public SelectionCMD_Base<DocCMDText> {
public:
    ~SelectionCMD_TextBase() override = default;

    bool isPageSetShown() const;
    void clearTextSelection(bool notify);
    /// The range again, in the recorded mode; a caret at its start when it is empty.
    void restoreTextSelection(bool notify);
    /// A caret at the range's start, one item further when advance; never after the flow's
    /// final paragraph mark.
    void placeCaretAfterCommand(bool notify, bool advance);

    int getTextSelectionMode() const { return m_TextSelectionMode; }

protected:
    explicit SelectionCMD_TextBase(std::unique_ptr<DocCMDText_IF> command);
    SelectionCMD_TextBase(const SelectionCMD_TextBase&) = default;

    /// A caret at the item index of the range's flow, when the context shows the page set.
    void placeCaretAt(unsigned long index, bool notify);

    int m_TextSelectionMode;
};

/// The base of the graphic wrappers: the steps that clear the selection, show the changed
/// spread's first page and select the record's graphics again.
class SelectionCMD_GraphicBase : public SelectionCMD_Base<DocCMDGraphic> {
public:
    ~SelectionCMD_GraphicBase() override = default;

    bool isPageSetShown() const;
    /// The first page of the record's spread becomes current.
    void gotoPageOfGraphics();
    void selectGraphics(bool notify);
    /// The graphic selection, then the text selection.
    void clearSelection(bool notify);

protected:
    explicit SelectionCMD_GraphicBase(std::unique_ptr<DocCMDGraphic_IF> command)
        : SelectionCMD_Base(std::move(command))
    {
    }
    SelectionCMD_GraphicBase(const SelectionCMD_GraphicBase&) = default;
};

} // namespace Q7_NS
