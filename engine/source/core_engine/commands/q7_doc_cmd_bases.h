#pragma once

#include "core_engine/commands/q7_doc_cmd_interfaces.h"
#include "core_engine/commands/q7_graphics_ref.h"
#include "core_engine/commands/q7_text_range_ref.h"
#include "core_engine/document/q7_content_stream.h"

namespace Q7_NS {

/// What the document's views must hear after a graphic or text command ran, was undone or
/// redone: every spread with recorded change bounds is noted in the document's change record
/// (the thumbnails read it), then the model-change notification goes out (the first one marks
/// the document modified).
void commonAfterExecute(Document& document);

/// The base of every command over graphics: the record of the graphics and whether the
/// subclass received what it needs. Subclasses give clone, getName, execute and undo, and
/// resolve the record at the start of both.
class DocCMD_GraphicBase : public DocCMDGraphic_IF {
public:
    ~DocCMD_GraphicBase() override = default;

    int getKind() const override { return kGraphic; }
    bool isUndoable() const override { return true; }
    bool isValid() const override { return m_Valid; }
    void afterExecute(Document& document) override { commonAfterExecute(document); }
    GraphicsRef& getGraphicsRef() override { return m_GraphicsRef; }
    const GraphicsRef& getGraphicsRef() const override { return m_GraphicsRef; }
    RunaroundTracker* getSpreadLayout() override;

protected:
    DocCMD_GraphicBase(GraphicsRef graphics, bool valid) : m_GraphicsRef(std::move(graphics)), m_Valid(valid) {}
    DocCMD_GraphicBase(const DocCMD_GraphicBase&) = default;
    DocCMD_GraphicBase& operator=(const DocCMD_GraphicBase&) = default;

    GraphicsRef m_GraphicsRef;
    bool m_Valid;
};

/// The base of the commands that delete, restyle or unstyle a range of text: the record of the
/// range and a stream in which a subclass keeps clones of the items it removes or changes, for
/// undo. Subclasses give clone, getName, execute and undo, and resolve the record at the start
/// of both.
class DocCMD_TextRangeBase : public DocCMDText_IF {
public:
    ~DocCMD_TextRangeBase() override = default;

    int getKind() const override { return kText; }
    bool isUndoable() const override { return true; }
    bool isValid() const override { return true; }
    void afterExecute(Document& document) override { commonAfterExecute(document); }
    TextRangeRef& getTextRange() override { return m_TextRange; }
    const TextRangeRef& getTextRange() const override { return m_TextRange; }
    /// Whether the command acts on whole paragraphs.
    virtual bool isParagraphCommand() const { return false; }

protected:
    explicit DocCMD_TextRangeBase(TextRangeRef range) : m_TextRange(std::move(range)) {}
    DocCMD_TextRangeBase(const DocCMD_TextRangeBase&) = default;
    DocCMD_TextRangeBase& operator=(const DocCMD_TextRangeBase&) = default;

    TextRangeRef m_TextRange;
    /// Empty at first, without the paragraph mark a new stream would otherwise end with.
    ContentStream m_SavedItems{ContentStream::Separator::None};
};

} // namespace Q7_NS
