#pragma once

#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/commands/q7_stylers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Q7_NS {

// The commands that restyle text without changing its characters. Styles are pooled and never
// change: a command computes new values from copies, pools them and writes their indices into
// the items. Undo writes back the indices the items had, so it restores exactly also at the
// flow's final paragraph mark, which may not leave the flow.

/// Applies a character styler to every character of a range (by characters), or to the
/// character styles of the paragraphs a range covers (in paragraph mode).
class DocCMD_StyleCSItems : public DocCMD_TextRangeBase {
public:
    DocCMD_StyleCSItems(TextRangeRef range, bool paragraphMode, const CSItemStyler& styler);
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_StyleCSItems>(*this); }
    std::string getName() const override { return "DocCMD_StyleSingleCSItems"; }
    void execute(Document& document) override;
    void undo(Document& document) override;
    bool isParagraphCommand() const override { return m_ParagraphMode; }

    /// Null without a context or without a non-empty text selection.
    static std::unique_ptr<DocCMD_StyleCSItems> create(const CSItemStyler& styler);

    bool m_ParagraphMode;
    CSItemStyler m_Styler;
    /// The style index of every item the last execute could change, from item m_SavedFrom on.
    std::vector<int32_t> m_SavedIndices;
    unsigned long m_SavedFrom = 0;
};

/// Applies a paragraph styler to the paragraph styles of the paragraphs a range touches (the
/// caret's paragraph for a caret).
class DocCMD_StyleCSParas : public DocCMD_TextRangeBase {
public:
    DocCMD_StyleCSParas(TextRangeRef range, const CSParaStyler& styler);
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_StyleCSParas>(*this); }
    std::string getName() const override { return "DocCMD_StyleCSParas"; }
    void execute(Document& document) override;
    void undo(Document& document) override;
    bool isParagraphCommand() const override { return true; }

    /// Null without a context or without a text selection.
    static std::unique_ptr<DocCMD_StyleCSParas> create(const CSParaStyler& styler);

    CSParaStyler m_Styler;
    std::vector<int32_t> m_SavedIndices;
};

/// Removes the own character styles of the characters of a range, so that they follow their
/// paragraph's style again; paragraph marks keep theirs.
class DocCMD_RemoveCSItemStyles : public DocCMD_TextRangeBase {
public:
    explicit DocCMD_RemoveCSItemStyles(TextRangeRef range) : DocCMD_TextRangeBase(std::move(range)) {}
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_RemoveCSItemStyles>(*this); }
    std::string getName() const override { return "DocCMD_RemoveCSItemStyles"; }
    void execute(Document& document) override;
    void undo(Document& document) override;

    std::vector<int32_t> m_SavedIndices;
};

} // namespace Q7_NS
