#include "core_engine/commands/q7_document_setting_commands.h"

#include "core_engine/document/q7_document.h"

#include <cmath>

namespace Q7_NS {

namespace document_setting_fields {

bool Length::accepts(Value value) { return std::isfinite(value) && value >= 0.0; }
bool Interval::accepts(Value value) { return std::isfinite(value) && value > 0.0; }

namespace {
void marginChanged(Document& document) { document.notifyMarginChange(); }
void bleedChanged(Document& document) { document.notifyBleedChange(); }
// The grid lines are geometry of their own: they follow the new spacing before anyone redraws.
void gridChanged(Document& document)
{
    document.getGrid().rebuildGridLines();
    document.notifyGridChange();
}
// Nothing on the pages shows the title or the author; only the edited mark changes.
void infoChanged(Document& document) { document.setModified(); }
} // namespace

double& LeftMargin::in(Document& document) { return document.getMargins().left; }
double& RightMargin::in(Document& document) { return document.getMargins().right; }
double& TopMargin::in(Document& document) { return document.getMargins().top; }
double& BottomMargin::in(Document& document) { return document.getMargins().bottom; }
void LeftMargin::announce(Document& document) { marginChanged(document); }
void RightMargin::announce(Document& document) { marginChanged(document); }
void TopMargin::announce(Document& document) { marginChanged(document); }
void BottomMargin::announce(Document& document) { marginChanged(document); }

bool& UseBleed::in(Document& document) { return document.getBleed().use; }
double& LeftBleed::in(Document& document) { return document.getBleed().left; }
double& RightBleed::in(Document& document) { return document.getBleed().right; }
double& TopBleed::in(Document& document) { return document.getBleed().top; }
double& BottomBleed::in(Document& document) { return document.getBleed().bottom; }
bool& ExportCutMarks::in(Document& document) { return document.getBleed().exportCutMarks; }
double& CutMarkLength::in(Document& document) { return document.getBleed().cutMarkLength; }
void UseBleed::announce(Document& document) { bleedChanged(document); }
void LeftBleed::announce(Document& document) { bleedChanged(document); }
void RightBleed::announce(Document& document) { bleedChanged(document); }
void TopBleed::announce(Document& document) { bleedChanged(document); }
void BottomBleed::announce(Document& document) { bleedChanged(document); }
void ExportCutMarks::announce(Document& document) { bleedChanged(document); }
void CutMarkLength::announce(Document& document) { bleedChanged(document); }

double& GridHorizontalInterval::in(Document& document) { return document.getGrid().horizontalInterval; }
double& GridVerticalInterval::in(Document& document) { return document.getGrid().verticalInterval; }
uint64_t& GridLineFrequency::in(Document& document) { return document.getGrid().lineFrequency; }
void GridHorizontalInterval::announce(Document& document) { gridChanged(document); }
void GridVerticalInterval::announce(Document& document) { gridChanged(document); }
void GridLineFrequency::announce(Document& document) { gridChanged(document); }

std::string& Title::in(Document& document) { return document.title; }
std::string& Author::in(Document& document) { return document.author; }
void Title::announce(Document& document) { infoChanged(document); }
void Author::announce(Document& document) { infoChanged(document); }

} // namespace document_setting_fields

template <class Field>
void DocCMD_SetDocumentSetting<Field>::execute(Document& document)
{
    Value& field = Field::in(document);
    m_Old = field;
    field = m_Value;
    Field::announce(document);
}

template <class Field>
void DocCMD_SetDocumentSetting<Field>::undo(Document& document)
{
    Field::in(document) = m_Old;
    Field::announce(document);
}

template class DocCMD_SetDocumentSetting<document_setting_fields::LeftMargin>;
template class DocCMD_SetDocumentSetting<document_setting_fields::RightMargin>;
template class DocCMD_SetDocumentSetting<document_setting_fields::TopMargin>;
template class DocCMD_SetDocumentSetting<document_setting_fields::BottomMargin>;
template class DocCMD_SetDocumentSetting<document_setting_fields::UseBleed>;
template class DocCMD_SetDocumentSetting<document_setting_fields::LeftBleed>;
template class DocCMD_SetDocumentSetting<document_setting_fields::RightBleed>;
template class DocCMD_SetDocumentSetting<document_setting_fields::TopBleed>;
template class DocCMD_SetDocumentSetting<document_setting_fields::BottomBleed>;
template class DocCMD_SetDocumentSetting<document_setting_fields::ExportCutMarks>;
template class DocCMD_SetDocumentSetting<document_setting_fields::CutMarkLength>;
template class DocCMD_SetDocumentSetting<document_setting_fields::GridHorizontalInterval>;
template class DocCMD_SetDocumentSetting<document_setting_fields::GridVerticalInterval>;
template class DocCMD_SetDocumentSetting<document_setting_fields::GridLineFrequency>;
template class DocCMD_SetDocumentSetting<document_setting_fields::Title>;
template class DocCMD_SetDocumentSetting<document_setting_fields::Author>;

} // namespace Q7_NS
