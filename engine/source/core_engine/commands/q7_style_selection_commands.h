#pragma once

#include "core_engine/commands/q7_character_stylers.h"
#include "core_engine/commands/q7_paragraph_stylers.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/commands/q7_text_style_commands.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Q7_NS {

// The selection commands that restyle the selected text. Each builds its document command from
// the current selection when it is made (none for a caret, for the character commands) and
// selects the same text again after execute and after undo.

/// The four view steps that every restyling command shares.
class SelectionCMD_RestyleTextBase : public SelectionCMD_TextBase {
public:
    void beforeExecuteHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override { restoreTextSelection(/*notify=*/true); }
    void beforeUndoHook(Document&) override { clearTextSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override { restoreTextSelection(/*notify=*/true); }

protected:
    using SelectionCMD_TextBase::SelectionCMD_TextBase;
};

/// Changes one character attribute of the selected characters through the styler S, built
/// from the arguments.
template <class S>
class SelectionCMD_ModifyText : public SelectionCMD_RestyleTextBase {
public:
    template <class... Args>
    explicit SelectionCMD_ModifyText(const Args&... arguments)
        : SelectionCMD_RestyleTextBase(DocCMD_StyleCSItems::create(CSItemStyler(std::make_unique<S>(arguments...))))
    {
    }
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<SelectionCMD_ModifyText>(*this); }
    std::string getName() const override { return "SelectionCMD_ModifyText<> " + S::className(); }
};

/// The selected characters follow their paragraph's character style again.
class SelectionCMD_RemoveCSItemStyles : public SelectionCMD_RestyleTextBase {
public:
    SelectionCMD_RemoveCSItemStyles() : SelectionCMD_RestyleTextBase(createDocCMD()) {}
    std::unique_ptr<DocCMD_IF> clone() const override
    {
        return std::make_unique<SelectionCMD_RemoveCSItemStyles>(*this);
    }
    std::string getName() const override { return "SelectionCMD_RemoveCSItemStyles"; }

    /// Null without a context or without selected characters.
    static std::unique_ptr<DocCMDText_IF> createDocCMD();
};

/// Changes the paragraphs of the selection, or the caret's paragraph, through a paragraph
/// styler. A clone is a plain text command: it repeats the change without touching the tool
/// or the selection.
class SelectionCMD_ParaHelperBase : public SelectionCMD_RestyleTextBase {
public:
    std::string getName() const override
    {
        return m_Command ? m_Command->getName() : std::string("SelectionCMD_ParaHelperBase");
    }

protected:
    explicit SelectionCMD_ParaHelperBase(std::unique_ptr<CSParaStyler_IF> styler)
        : SelectionCMD_RestyleTextBase(DocCMD_StyleCSParas::create(CSParaStyler(std::move(styler))))
    {
    }
};

// The paragraph commands differ in their name and the styler they build: each is a row.

namespace paragraph_commands {

struct Justification {
    static constexpr const char* kName = "SelectionCMD_SetJustification";
    static auto styler(int justification) { return std::make_unique<CSParaStylerJustifier>(justification); }
};
struct TopOfContainer {
    static constexpr const char* kName = "SelectionCMD_TextSetTopOfContainer";
    static auto styler(bool on) { return std::make_unique<CSParaStylerTopOfContainer>(on); }
};
struct Hyphenate {
    static constexpr const char* kName = "SelectionCMD_TextHyphenate";
    static auto styler(bool on) { return std::make_unique<CSParaStylerHyphenate>(on); }
};
struct TabStopDistance {
    static constexpr const char* kName = "SelectionCMD_SetParagraphTabStopDist";
    static auto styler(const double& millimetres) { return std::make_unique<CSParaStylerSetTabStopDist>(millimetres); }
};
struct SpaceBefore {
    static constexpr const char* kName = "SelectionCMD_SetSpaceBeforeParagraph";
    static auto styler(const double& millimetres) { return std::make_unique<CSParaStylerPadder>(millimetres, /*before=*/true); }
};
struct SpaceAfter {
    static constexpr const char* kName = "SelectionCMD_SetSpaceAfterParagraph";
    static auto styler(const double& millimetres) { return std::make_unique<CSParaStylerPadder>(millimetres, /*before=*/false); }
};
struct LineSpacing {
    static constexpr const char* kName = "SelectionCMD_SetLineSpacing";
    static auto styler(int16_t value, int type) { return std::make_unique<CSParaLineSpacer>(value, type); }
};
struct FirstIndent {
    static constexpr const char* kName = "SelectionCMD_SetParagraphFirstIndent";
    static auto styler(const double& millimetres) { return std::make_unique<CSParaStylerIndenter>(millimetres, 0); }
};
struct LeftIndent {
    static constexpr const char* kName = "SelectionCMD_SetParagraphLeftIndent";
    static auto styler(const double& millimetres) { return std::make_unique<CSParaStylerIndenter>(millimetres, 1); }
};
struct RightIndent {
    static constexpr const char* kName = "SelectionCMD_SetParagraphRightIndent";
    static auto styler(const double& millimetres) { return std::make_unique<CSParaStylerIndenter>(millimetres, 2); }
};
struct ParaStyle {
    static constexpr const char* kName = "SelectionCMD_SetParaStyle";
    static auto styler(const CSParaStyle& style) { return std::make_unique<CSParaStylerFull>(style); }
};

} // namespace paragraph_commands

/// The paragraph command of one row.
template <class Row>
class SelectionCMD_ParaCommand final : public SelectionCMD_ParaHelperBase {
public:
    template <class... Args>
    explicit SelectionCMD_ParaCommand(const Args&... arguments) : SelectionCMD_ParaHelperBase(Row::styler(arguments...))
    {
    }
    std::string getName() const override { return Row::kName; }
};

using SelectionCMD_SetJustification = SelectionCMD_ParaCommand<paragraph_commands::Justification>;
using SelectionCMD_TextSetTopOfContainer = SelectionCMD_ParaCommand<paragraph_commands::TopOfContainer>;
using SelectionCMD_TextHyphenate = SelectionCMD_ParaCommand<paragraph_commands::Hyphenate>;
using SelectionCMD_SetParagraphTabStopDist = SelectionCMD_ParaCommand<paragraph_commands::TabStopDistance>;
using SelectionCMD_SetSpaceBeforeParagraph = SelectionCMD_ParaCommand<paragraph_commands::SpaceBefore>;
using SelectionCMD_SetSpaceAfterParagraph = SelectionCMD_ParaCommand<paragraph_commands::SpaceAfter>;
using SelectionCMD_SetLineSpacing = SelectionCMD_ParaCommand<paragraph_commands::LineSpacing>;
using SelectionCMD_SetParagraphFirstIndent = SelectionCMD_ParaCommand<paragraph_commands::FirstIndent>;
using SelectionCMD_SetParagraphLeftIndent = SelectionCMD_ParaCommand<paragraph_commands::LeftIndent>;
using SelectionCMD_SetParagraphRightIndent = SelectionCMD_ParaCommand<paragraph_commands::RightIndent>;
using SelectionCMD_SetParaStyle = SelectionCMD_ParaCommand<paragraph_commands::ParaStyle>;

} // namespace Q7_NS
