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

/// The font size in millimetres, at least one point.
class CSItemStyler_SetSize : public CSItemStyler_IF {
public:
    explicit CSItemStyler_SetSize(double size) : m_Size(size) {}
    std::unique_ptr<CSItemStyler_IF> clone() const override { return std::make_unique<CSItemStyler_SetSize>(*this); }
    void apply(CSItemStyle& style) const override;
    std::string getName() const override { return "CSItemStyler_SetSize"; }

    double m_Size;
};

/// The next larger standard size of the font manager's list.
class CSItemStyler_IncreaseSize : public CSItemStyler_IF {
public:
    std::unique_ptr<CSItemStyler_IF> clone() const override { return std::make_unique<CSItemStyler_IncreaseSize>(*this); }
    void apply(CSItemStyle& style) const override;
    std::string getName() const override { return "CSItemStyler_IncreaseSize"; }
};

/// The bold (or with italic, the italic) variant of the font, on or off, through the font
/// manager; a font whose family has no such variant stays as it is.
class CSItemStyler_SetBoldItalic : public CSItemStyler_IF {
public:
    CSItemStyler_SetBoldItalic(bool italic, bool on) : m_Italic(italic), m_On(on) {}
    std::unique_ptr<CSItemStyler_IF> clone() const override
    {
        return std::make_unique<CSItemStyler_SetBoldItalic>(*this);
    }
    void apply(CSItemStyle& style) const override;
    std::string getName() const override { return m_Italic ? "CSItemStyler_SetItalic" : "CSItemStyler_SetBold"; }

    bool m_Italic;
    bool m_On;
};

/// The paragraph's justification (a ParagraphLayoutAttributes::Justification).
class CSParaStyler_SetJustification : public CSParaStyler_IF {
public:
    explicit CSParaStyler_SetJustification(int32_t justification) : m_Justification(justification) {}
    std::unique_ptr<CSParaStyler_IF> clone() const override
    {
        return std::make_unique<CSParaStyler_SetJustification>(*this);
    }
    void apply(CSParaStyle& style) const override;
    std::string getName() const override { return "CSParaStyler_SetJustification"; }

    int32_t m_Justification;
};

} // namespace Q7_NS
