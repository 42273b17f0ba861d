#pragma once

// The commands that change a document's own settings: its margins, its bleed and cut marks, its
// grid, its title and its author. They are what the document palette sends, so that each of
// those changes is a step of the undo history like any other edit. Both ways a command sends
// the notification of the group it changed, so that the windows redraw and the palettes reload.

#include "core_engine/document/q7_doc_cmd_if.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Q7_NS {

class Document;

// The settings differ only in the field they set, the values it takes and what is told after:
// each setting is a row below, and one template makes the command of a row.

namespace document_setting_fields {

/// A length in millimetres that may be 0 but never negative or not a number.
struct Length {
    using Value = double;
    static bool accepts(Value value);
};
/// A grid interval: a length the grid can step by, so above 0.
struct Interval {
    using Value = double;
    static bool accepts(Value value);
};
struct Flag {
    using Value = bool;
    static bool accepts(Value) { return true; }
};
struct Text {
    using Value = std::string;
    static bool accepts(const Value&) { return true; }
};

// What a change is told as, by the group of settings it belongs to.
struct OfMargins {
    static void announce(Document& document);
};
struct OfBleed {
    static void announce(Document& document);
};
struct OfGrid {
    static void announce(Document& document);
};
struct OfInfo {
    static void announce(Document& document);
};

struct LeftMargin : Length, OfMargins {
    static constexpr const char* kName = "DocCMD_SetLeftMargin";
    static Value& in(Document& document);
};
struct RightMargin : Length, OfMargins {
    static constexpr const char* kName = "DocCMD_SetRightMargin";
    static Value& in(Document& document);
};
struct TopMargin : Length, OfMargins {
    static constexpr const char* kName = "DocCMD_SetTopMargin";
    static Value& in(Document& document);
};
struct BottomMargin : Length, OfMargins {
    static constexpr const char* kName = "DocCMD_SetBottomMargin";
    static Value& in(Document& document);
};

struct UseBleed : Flag, OfBleed {
    static constexpr const char* kName = "DocCMD_SetUseBleed";
    static Value& in(Document& document);
};
struct LeftBleed : Length, OfBleed {
    static constexpr const char* kName = "DocCMD_SetLeftBleed";
    static Value& in(Document& document);
};
struct RightBleed : Length, OfBleed {
    static constexpr const char* kName = "DocCMD_SetRightBleed";
    static Value& in(Document& document);
};
struct TopBleed : Length, OfBleed {
    static constexpr const char* kName = "DocCMD_SetTopBleed";
    static Value& in(Document& document);
};
struct BottomBleed : Length, OfBleed {
    static constexpr const char* kName = "DocCMD_SetBottomBleed";
    static Value& in(Document& document);
};
/// The cut marks belong with the bleed: they are drawn at its edge and told as a bleed change.
struct ExportCutMarks : Flag, OfBleed {
    static constexpr const char* kName = "DocCMD_SetExportCutMarks";
    static Value& in(Document& document);
};
struct CutMarkLength : Length, OfBleed {
    static constexpr const char* kName = "DocCMD_SetCutMarkLength";
    static Value& in(Document& document);
};

struct GridHorizontalInterval : Interval, OfGrid {
    static constexpr const char* kName = "DocCMD_SetGridHorizontalInterval";
    static Value& in(Document& document);
};
struct GridVerticalInterval : Interval, OfGrid {
    static constexpr const char* kName = "DocCMD_SetGridVerticalInterval";
    static Value& in(Document& document);
};
/// Every how many grid intervals a line is drawn: at least 1.
struct GridLineFrequency : OfGrid {
    using Value = uint64_t;
    static constexpr const char* kName = "DocCMD_SetGridLineFrequency";
    static bool accepts(Value value) { return value >= 1; }
    static Value& in(Document& document);
};

struct Title : Text, OfInfo {
    static constexpr const char* kName = "DocCMD_SetDocumentTitle";
    static Value& in(Document& document);
};
struct Author : Text, OfInfo {
    static constexpr const char* kName = "DocCMD_SetDocumentAuthor";
    static Value& in(Document& document);
};

} // namespace document_setting_fields

/// Sets one document setting: the value it replaced is all it keeps. A value the setting cannot
/// take (a negative or non-finite length, a grid interval of 0, a line frequency of 0) makes an
/// invalid command, which the document refuses unrun.
template <class Field>
class DocCMD_SetDocumentSetting final : public DocCMD_IF {
public:
    using Value = typename Field::Value;

    explicit DocCMD_SetDocumentSetting(Value value) : m_Value(std::move(value)) {}
    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_SetDocumentSetting>(m_Value); }
    std::string getName() const override { return Field::kName; }
    int getKind() const override { return kStructure; }
    bool isUndoable() const override { return true; }
    bool isValid() const override { return Field::accepts(m_Value); }
    void execute(Document& document) override
    {
        Value& field = Field::in(document);
        m_Old = field;
        field = m_Value;
        Field::announce(document);
    }
    void undo(Document& document) override
    {
        Field::in(document) = m_Old;
        Field::announce(document);
    }
    void afterExecute(Document&) override {}

    const Value& value() const { return m_Value; }

private:
    Value m_Value;
    Value m_Old{};
};

using DocCMD_SetLeftMargin = DocCMD_SetDocumentSetting<document_setting_fields::LeftMargin>;
using DocCMD_SetRightMargin = DocCMD_SetDocumentSetting<document_setting_fields::RightMargin>;
using DocCMD_SetTopMargin = DocCMD_SetDocumentSetting<document_setting_fields::TopMargin>;
using DocCMD_SetBottomMargin = DocCMD_SetDocumentSetting<document_setting_fields::BottomMargin>;
using DocCMD_SetUseBleed = DocCMD_SetDocumentSetting<document_setting_fields::UseBleed>;
using DocCMD_SetLeftBleed = DocCMD_SetDocumentSetting<document_setting_fields::LeftBleed>;
using DocCMD_SetRightBleed = DocCMD_SetDocumentSetting<document_setting_fields::RightBleed>;
using DocCMD_SetTopBleed = DocCMD_SetDocumentSetting<document_setting_fields::TopBleed>;
using DocCMD_SetBottomBleed = DocCMD_SetDocumentSetting<document_setting_fields::BottomBleed>;
using DocCMD_SetExportCutMarks = DocCMD_SetDocumentSetting<document_setting_fields::ExportCutMarks>;
using DocCMD_SetCutMarkLength = DocCMD_SetDocumentSetting<document_setting_fields::CutMarkLength>;
using DocCMD_SetGridHorizontalInterval = DocCMD_SetDocumentSetting<document_setting_fields::GridHorizontalInterval>;
using DocCMD_SetGridVerticalInterval = DocCMD_SetDocumentSetting<document_setting_fields::GridVerticalInterval>;
using DocCMD_SetGridLineFrequency = DocCMD_SetDocumentSetting<document_setting_fields::GridLineFrequency>;
using DocCMD_SetDocumentTitle = DocCMD_SetDocumentSetting<document_setting_fields::Title>;
using DocCMD_SetDocumentAuthor = DocCMD_SetDocumentSetting<document_setting_fields::Author>;

} // namespace Q7_NS
