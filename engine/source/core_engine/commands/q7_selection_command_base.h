#pragma once

#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/commands/q7_command_envelopes.h"
#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/commands/q7_text_range_ref.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace Q7_NS {

class DocPresentationContext_IF;

/// Whether the context edits the page set a record names: both body (0) or both master (any
/// other value). False without a context or a page manager.
bool contextShowsPageSet(DocPresentationContext_IF* context, long master);

/// A document command built from a context's selection: owns the inner command, remembers the
/// context it was made for (the acting one) and that context's tool, makes the tool current
/// there again before every execute and undo, around which it runs its four view hooks on that
/// context. Once the context is gone the hooks have nothing to show and the document's change
/// alone runs. E is DocCMD, DocCMDText or DocCMDGraphic;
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
    /// The context the command was made for, while it lives; null once it is gone.
    DocPresentationContext_IF* context() const { return m_Context.get(); }

protected:
    /// Made for the acting context; the tool id is that context's when there is an inner
    /// command and a context.
    explicit SelectionCMD_Base(std::unique_ptr<Inner> command)
        : E(std::move(command)), m_Context(actingPresentationContext()),
          m_ToolID(toolOf(m_Context.get(), this->m_Command.get() != nullptr)), m_Valid(this->m_Command != nullptr)
    {
    }
    SelectionCMD_Base(const SelectionCMD_Base&) = default;
    SelectionCMD_Base& operator=(const SelectionCMD_Base&) = default;

    PresentationContextRef m_Context;
    long m_ToolID;
    bool m_Valid;

private:
    static long toolOf(DocPresentationContext_IF* context, bool hasCommand);
    void restoreTool() const;
};

extern template class SelectionCMD_Base<DocCMD>;
extern template class SelectionCMD_Base<DocCMDText>;
extern template class SelectionCMD_Base<DocCMDGraphic>;

/// The base of the text wrappers: the selection mode to restore a range in after undo, and
/// the steps that clear, restore or place the text selection, each only while the command's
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
