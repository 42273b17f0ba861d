#pragma once

#include "core_engine/commands/q7_page_commands.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/commands/q7_text_edit_commands.h"

#include <memory>
#include <string>

namespace Q7_NS {

// The selection wrappers that keep the view in step with text, graphic, page and spread
// commands. Each takes the inner command its factory built (null when there was nothing to act
// on, which makes the wrapper invalid) and answers its own class name. "Clear" empties the
// command's context's graphic and then text selection; the page and spread steps act only while
// the context shows the wrapper's page set (body or master).

/// Deleting the selected text: the caret stays where the text was; undo selects it again.
class SelectionCMD_DeleteSelectedText : public SelectionCMD_TextBase {
public:
    explicit SelectionCMD_DeleteSelectedText(std::unique_ptr<DocCMDText_IF> command);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_DeleteSelectedText"; }
    void beforeExecuteHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override { placeCaretAfterCommand(/*notify=*/true, /*advance=*/false); }
    void beforeUndoHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override { restoreTextSelection(/*notify=*/true); }
    /// The deletion of the selected range; null without a context or a non-empty range.
    static std::unique_ptr<DocCMDText_IF> createDocCMD(bool keepFinalSeparator);
};

/// Inserting itemCount items: the caret follows the inserted items; undo puts it back where
/// they went in.
class SelectionCMD_InsertText : public SelectionCMD_TextBase {
public:
    SelectionCMD_InsertText(std::unique_ptr<DocCMDText_IF> command, unsigned long itemCount);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_InsertText"; }
    void beforeExecuteHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override;
    void beforeUndoHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override { placeCaretAfterCommand(/*notify=*/true, /*advance=*/false); }
    /// A caret at the item index of the range's flow.
    void placeCaretAfterInsert(unsigned long index, bool notify) { placeCaretAt(index, notify); }
    /// Clones of [first, last) at the caret; null without a context or caret, or with a range
    /// selected.
    static std::unique_ptr<DocCMDText_IF> createDocCMD(ContentItemPosition first, ContentItemPosition last,
                                                       bool restyle);
    /// The items themselves at the caret, taken over (`items` is left empty only when a
    /// command was made); null as above. `styledItems` and `loneMark` as DocCMD_InsertText
    /// takes them.
    static std::unique_ptr<DocCMDText_IF> createDocCMD(ContentStream&& items, bool restyle, bool styledItems = true,
                                                       LoneMark loneMark = LoneMark::Stays);

    unsigned long m_ItemCount;
};

/// Appending graphics: they are selected and toolAfter becomes the current tool.
class SelectionCMD_AppendGraphics : public SelectionCMD_GraphicBase {
public:
    SelectionCMD_AppendGraphics(std::unique_ptr<DocCMDGraphic_IF> command, int toolAfter);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_AppendGraphics"; }
    void beforeExecuteHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override;
    void beforeUndoHook(Document&) override { clearSelection(/*notify=*/true); }
    void afterUndoHook(Document&) override { gotoPageOfGraphics(); }

    int m_ToolAfter;
};

/// The wrappers that reselect the graphics they moved, after execute and after undo.
class SelectionCMD_ReselectingGraphics : public SelectionCMD_GraphicBase {
public:
    void beforeExecuteHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override { showAndSelect(); }
    void beforeUndoHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override { showAndSelect(); }

protected:
    using SelectionCMD_GraphicBase::SelectionCMD_GraphicBase;
    void showAndSelect()
    {
        gotoPageOfGraphics();
        selectGraphics(/*notify=*/true);
    }
};

/// Changing the stacking order of the selected graphics.
class SelectionCMD_OrderGraphics : public SelectionCMD_ReselectingGraphics {
public:
    explicit SelectionCMD_OrderGraphics(std::unique_ptr<DocCMDGraphic_IF> command);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_OrderGraphics"; }
};

/// Aligning the selected graphics.
class SelectionCMD_AlignGraphics : public SelectionCMD_ReselectingGraphics {
public:
    explicit SelectionCMD_AlignGraphics(std::unique_ptr<DocCMDGraphic_IF> command);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_AlignGraphics"; }
};

/// Distributing the selected graphics.
class SelectionCMD_DistributeGraphics : public SelectionCMD_ReselectingGraphics {
public:
    explicit SelectionCMD_DistributeGraphics(std::unique_ptr<DocCMDGraphic_IF> command);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_DistributeGraphics"; }
};

/// Deleting the selected graphics: undo brings them back selected.
class SelectionCMD_DeleteGraphics : public SelectionCMD_GraphicBase {
public:
    explicit SelectionCMD_DeleteGraphics(std::unique_ptr<DocCMDGraphic_IF> command);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_DeleteGraphics"; }
    void beforeExecuteHook(Document&) override { clearSelection(/*notify=*/true); }
    void afterExecuteHook(Document&) override { gotoPageOfGraphics(); }
    void afterUndoHook(Document&) override
    {
        gotoPageOfGraphics();
        selectGraphics(/*notify=*/true);
    }
};

/// The insertion wrappers: the page current before is kept for undo, the selection is cleared
/// both ways, and after the execute the view shows what was inserted.
class SelectionCMD_InsertionBase : public SelectionCMD_Base<DocCMD> {
public:
    void beforeExecuteHook(Document&) override;
    void beforeUndoHook(Document&) override;
    void afterUndoHook(Document&) override;

    long m_ReturnPage = 0;
    unsigned long m_Index;
    long m_Master;

protected:
    SelectionCMD_InsertionBase(std::unique_ptr<DocCMD_IF> command, unsigned long index, long master)
        : SelectionCMD_Base(std::move(command)), m_Index(index), m_Master(master)
    {
    }
    SelectionCMD_InsertionBase(const SelectionCMD_InsertionBase&) = default;
};

/// Inserting spreads at index: shows the first new spread, and on undo the page that was
/// current before.
class SelectionCMD_InsertSpreads : public SelectionCMD_InsertionBase {
public:
    SelectionCMD_InsertSpreads(std::unique_ptr<DocCMD_IF> command, unsigned long index, long master)
        : SelectionCMD_InsertionBase(std::move(command), index, master)
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_InsertSpreads"; }
    void afterExecuteHook(Document&) override;
    /// Null without an acting context.
    static std::unique_ptr<DocCMD_IF> createDocCMD(long master, long count, unsigned long index,
                                                   unsigned long pagesPerSpread);
};

/// Inserting pages at index: shows the first new page, and on undo the page that was current
/// before.
class SelectionCMD_InsertPages : public SelectionCMD_InsertionBase {
public:
    SelectionCMD_InsertPages(std::unique_ptr<DocCMD_IF> command, unsigned long index, long master)
        : SelectionCMD_InsertionBase(std::move(command), index, master)
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_InsertPages"; }
    void afterExecuteHook(Document&) override;
    /// Null without an acting context.
    static std::unique_ptr<DocCMD_IF> createDocCMD(long master, long count, unsigned long index);
};

/// The wrappers of a change from one spread index to another: the selection is cleared both
/// ways; the view shows spread to after the execute and spread from after undo.
class SelectionCMD_SpreadPairBase : public SelectionCMD_Base<DocCMD> {
public:
    void beforeExecuteHook(Document&) override;
    void afterExecuteHook(Document&) override;
    void beforeUndoHook(Document&) override;
    void afterUndoHook(Document&) override;

    unsigned long m_From;
    unsigned long m_To;
    long m_Master;

protected:
    SelectionCMD_SpreadPairBase(std::unique_ptr<DocCMD_IF> command, unsigned long from, unsigned long to, long master)
        : SelectionCMD_Base(std::move(command)), m_From(from), m_To(to), m_Master(master)
    {
    }
    SelectionCMD_SpreadPairBase(const SelectionCMD_SpreadPairBase&) = default;
};

/// Copying spread from to the index to.
class SelectionCMD_CopySpread : public SelectionCMD_SpreadPairBase {
public:
    SelectionCMD_CopySpread(std::unique_ptr<DocCMD_IF> command, unsigned long from, unsigned long to, long master)
        : SelectionCMD_SpreadPairBase(std::move(command), from, to, master)
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_CopySpread"; }
    /// Null without an acting context.
    static std::unique_ptr<DocCMD_IF> createDocCMD(long master, unsigned long from, unsigned long to);
};

/// Moving spread from to the index to.
class SelectionCMD_MoveSpread : public SelectionCMD_SpreadPairBase {
public:
    SelectionCMD_MoveSpread(std::unique_ptr<DocCMD_IF> command, unsigned long from, unsigned long to, long master)
        : SelectionCMD_SpreadPairBase(std::move(command), from, to, master)
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_MoveSpread"; }
    /// Null without an acting context.
    static std::unique_ptr<DocCMD_IF> createDocCMD(long master, unsigned long from, unsigned long to);
};

/// Deleting a body spread: the selection is cleared both ways.
class SelectionCMD_DeleteBodySpread : public SelectionCMD_Base<DocCMD> {
public:
    SelectionCMD_DeleteBodySpread(std::unique_ptr<DocCMD_IF> command, unsigned long index);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_DeleteBodySpread"; }
    void beforeExecuteHook(Document&) override;
    void beforeUndoHook(Document&) override;
    /// Null without an acting context; Q7RangeError for an index that names no body spread.
    static std::unique_ptr<DocCMD_IF> createDocCMD(Document& document, unsigned long index);

    unsigned long m_Index;
};

/// Setting the page numbering field of a row (where numbering starts, or the number shown on the
/// first numbered page): the selection is cleared first.
template <class Field>
class SelectionCMD_PageNumberingSet final : public SelectionCMD_Base<DocCMD> {
public:
    explicit SelectionCMD_PageNumberingSet(std::unique_ptr<DocCMD_IF> command) : SelectionCMD_Base(std::move(command)) {}
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<SelectionCMD_PageNumberingSet>(*this); }
    std::string getName() const override { return Field::kSelectionName; }
    void beforeExecuteHook(Document&) override;
    /// Null without an acting context.
    static std::unique_ptr<DocCMD_IF> createDocCMD(long value);
};

using SelectionCMD_PageNumberingSetStartAtPage = SelectionCMD_PageNumberingSet<page_numbering_fields::StartAtPage>;
using SelectionCMD_PageNumberingSetStartPageNumber =
    SelectionCMD_PageNumberingSet<page_numbering_fields::StartPageNumber>;

extern template class SelectionCMD_PageNumberingSet<page_numbering_fields::StartAtPage>;
extern template class SelectionCMD_PageNumberingSet<page_numbering_fields::StartPageNumber>;

} // namespace Q7_NS
