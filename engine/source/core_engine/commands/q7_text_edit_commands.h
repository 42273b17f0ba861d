#pragma once

#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/commands/q7_selection_command_base.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Q7_NS {

class Flow;

// The commands that change the characters of a flow. Each names its text by a TextRangeRef
// and resolves it at every execute and undo. An insertion asked for after the flow's final
// paragraph mark goes in just before that mark, so typed text always belongs to a paragraph
// and the flow keeps ending with its mark; the command's range then records where it went.

/// Inserts one typed code point, styled like a letter typed at that place would be.
class DocCMD_InsertCodepoint : public DocCMD_TextRangeBase {
public:
    DocCMD_InsertCodepoint(TextRangeRef range, int32_t codePoint);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_InsertCodepoint"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    int32_t m_CodePoint;
};

/// Inserts one ready-made item (a page number, a hyperlink), with its own style or the style of
/// the place it goes to.
class DocCMD_InsertContentStreamItem : public DocCMD_TextRangeBase {
public:
    DocCMD_InsertContentStreamItem(TextRangeRef range, std::unique_ptr<ContentStreamItem_IF> item, bool keepItemStyle);
    DocCMD_InsertContentStreamItem(const DocCMD_InsertContentStreamItem& other);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_InsertContentStreamItem"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    std::unique_ptr<ContentStreamItem_IF> m_Item;
    bool m_KeepItemStyle;
};

/// Whether text that ends with a paragraph mark, put into a story holding only its one mark,
/// takes that mark's place (a file's text put into an empty frame is the story, with no empty
/// paragraph after it that nobody typed) or goes in before it.
enum class LoneMark { Stays, GivesWay };

/// Inserts a run of items; with restyle they take the styles of the place they go to. The
/// items change hands rather than being copied: execute moves them into the flow and undo
/// takes the same items back, so that a long paste costs one set of items, not one in the
/// flow and another in the history.
class DocCMD_InsertText : public DocCMD_TextRangeBase {
public:
    /// Clones of [first, last).
    DocCMD_InsertText(TextRangeRef range, ContentItemPosition first, ContentItemPosition last, bool restyle);
    /// Takes the items over, leaving `items` empty. `styledItems`: false when the caller knows
    /// that no item but a paragraph mark has a style index other than 0, so that the layout
    /// need not look through a long text for its fonts.
    DocCMD_InsertText(TextRangeRef range, ContentStream&& items, bool restyle, bool styledItems = true,
                      LoneMark loneMark = LoneMark::Stays);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_InsertText"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    /// A command inserting clones of [first, last) before item index of the flow.
    static std::unique_ptr<DocCMD_InsertText> createAtIndex(ContentItemPosition first, ContentItemPosition last,
                                                            unsigned long index, Flow& flow, Document& document,
                                                            long master, bool restyle);

    /// The items while they are not in the flow (before execute and after undo); empty while
    /// the flow holds them.
    ContentStream m_Items{ContentStream::Separator::None};
    /// How many items the command inserts, wherever they are.
    std::size_t m_ItemCount = 0;
    bool m_Restyle;
    /// False when no item but a paragraph mark has a style index other than 0.
    bool m_StyledItems = true;
    LoneMark m_LoneMark = LoneMark::Stays;
    /// The last execute took out the story's one mark, which held these indices.
    bool m_TookLoneMark = false;
    int32_t m_LoneMarkStyle = 0;
    int32_t m_LoneMarkCustom = 0;

private:
    /// The items after the story's one mark, which then leaves: the text's own last mark
    /// ends the story.
    void takeLoneMark(Flow& flow, bool styled);
};

/// Removes a range of items (one item for a collapsed range) and keeps them for undo. The flow
/// never loses its final paragraph mark; joined paragraphs take the first one's style; with
/// keep, the range's last paragraph mark stays for the insertion that replaces the text.
class DocCMD_DeleteText : public DocCMD_TextRangeBase {
public:
    DocCMD_DeleteText(TextRangeRef range, bool keepFinalSeparator);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "DocCMD_DeleteText"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    /// A command over [start, end) of the flow.
    static std::unique_ptr<DocCMD_DeleteText> createForRange(ContentPosition start, ContentPosition end, Flow& flow,
                                                             Document& document, long master, bool keepFinalSeparator);
    /// Appends a paragraph mark of the default paragraph style and returns its position.
    static ContentPosition appendDefaultParagraphSeparator(Flow& flow);

    uint32_t m_SavedParaStyleIdx = 0;
    bool m_AppendedSeparator = false;
    bool m_KeepFinalSeparator;
    bool m_EndMovedBack = false;
};

/// Typing one code point at the caret; the caret follows it.
class SelectionCMD_InsertCodepoint : public SelectionCMD_TextBase {
public:
    explicit SelectionCMD_InsertCodepoint(int32_t codePoint);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_InsertCodepoint"; }
    void beforeExecuteHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override { placeCaretAfterCommand(/*notify=*/true, /*advance=*/true); }
    void beforeUndoHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override { placeCaretAfterCommand(/*notify=*/true, /*advance=*/false); }

    /// Null without a context, without a caret, or with a range selected.
    static std::unique_ptr<DocCMDText_IF> createDocCMD(int32_t codePoint);
};

/// Inserting a ready-made item at the caret; the caret follows it.
class SelectionCMD_InsertContentStreamItem : public SelectionCMD_TextBase {
public:
    SelectionCMD_InsertContentStreamItem(std::unique_ptr<ContentStreamItem_IF> item, bool keepItemStyle);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_InsertContentStreamItem"; }
    void beforeExecuteHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override { placeCaretAfterCommand(/*notify=*/true, /*advance=*/true); }
    void beforeUndoHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override { placeCaretAfterCommand(/*notify=*/true, /*advance=*/false); }

    static std::unique_ptr<DocCMDText_IF> createDocCMD(std::unique_ptr<ContentStreamItem_IF> item, bool keepItemStyle);
};

/// What the two delete keys share: the command is built from the selection when the key is
/// pressed, and undo gives back the selection, or the caret on the side the key deleted from.
class SelectionCMD_DeleteKeyBase : public SelectionCMD_TextBase {
public:
    using CommandMaker = std::unique_ptr<DocCMDText_IF> (*)(bool& hadSelection);

    void beforeExecuteHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override { placeCaretAfterCommand(/*notify=*/true, /*advance=*/false); }
    void beforeUndoHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override;

    bool m_HadSelection = false;

protected:
    SelectionCMD_DeleteKeyBase(CommandMaker make, bool caretBefore);

private:
    struct Built {
        std::unique_ptr<DocCMDText_IF> command;
        bool hadSelection = false;
    };
    static Built build(CommandMaker make);
    SelectionCMD_DeleteKeyBase(Built built, bool caretBefore);

    bool m_caretBefore;
};

/// The forward delete key: the selected range, or the item at the caret (never the flow's
/// final paragraph mark).
class SelectionCMD_DeleteTextForwards : public SelectionCMD_DeleteKeyBase {
public:
    SelectionCMD_DeleteTextForwards() : SelectionCMD_DeleteKeyBase(&createDocCMD, false) {}
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_DeleteTextForwards"; }

    static std::unique_ptr<DocCMDText_IF> createDocCMD(bool& hadSelection);
};

/// The backward delete key: the selected range, or the item before the caret (nothing at the
/// flow's first item).
class SelectionCMD_DeleteTextBackwards : public SelectionCMD_DeleteKeyBase {
public:
    SelectionCMD_DeleteTextBackwards() : SelectionCMD_DeleteKeyBase(&createDocCMD, true) {}
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_DeleteTextBackwards"; }

    /// Moves the live caret one item back before it builds the command.
    static std::unique_ptr<DocCMDText_IF> createDocCMD(bool& hadSelection);
};

/// Deleting an explicit range (the source of a text drag moved elsewhere).
class SelectionCMD_DeleteText : public SelectionCMD_TextBase {
public:
    SelectionCMD_DeleteText(ContentPosition start, ContentPosition end, Flow& flow, Document& document, long master);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_DeleteText"; }
    void beforeExecuteHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override { placeCaretAfterCommand(/*notify=*/true, /*advance=*/false); }
    void beforeUndoHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override { restoreTextSelection(/*notify=*/true); }
};

/// Inserting a run of items at an explicit index of a flow of a given document (a text drop):
/// the text tool becomes current and the inserted items are selected; undo leaves a caret
/// where they were.
class SelectionCMD_InsertTextAtIndex : public SelectionCMD_TextBase {
public:
    SelectionCMD_InsertTextAtIndex(ContentItemPosition first, ContentItemPosition last, unsigned long index, Flow& flow,
                                   Document& document, long master);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_InsertTextAtIndex"; }
    void beforeExecuteHook(Document& document) override;
    void afterExecuteHook(Document& document) override;
    void beforeUndoHook(Document& document) override;
    void afterUndoHook(Document& document) override;

    uint64_t m_ItemCount;
    uint64_t m_StartIndex;

private:
    /// Whether the command's context shows this page set of this document.
    bool showsDocument(Document& document) const;
};

/// Inserting three paragraphs of placeholder text at the caret, as one pasted run.
class SelectionCMD_InsertTestText : public DocCMD_IF {
public:
    SelectionCMD_InsertTestText();
    SelectionCMD_InsertTestText(const SelectionCMD_InsertTestText& other);
    std::unique_ptr<DocCMD_IF> clone() const override;
    std::string getName() const override { return "SelectionCMD_InsertTestText"; }
    int getKind() const override { return m_Command->getKind(); }
    bool isUndoable() const override { return m_Command->isUndoable(); }
    bool isValid() const override { return m_Command->isValid(); }
    void execute(Document& document) override { m_Command->execute(document); }
    void undo(Document& document) override { m_Command->undo(document); }
    void afterExecute(Document& document) override { m_Command->afterExecute(document); }

    /// Fills items with the three paragraphs: plain characters of style 0, each paragraph
    /// closed by a mark of the default paragraph style.
    static void buildTestText(ContentStream& items);

    std::unique_ptr<DocCMD_IF> m_Command;
    ContentStream m_Items{ContentStream::Separator::None};
};

/// Whether the acting context's text selection covers at least one item.
bool hasNonEmptyTextSelection(DocPresentationContext_IF& context);

} // namespace Q7_NS
