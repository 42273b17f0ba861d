/*
 * Gives each setting row its behaviour: which values it takes, which document field it names and
 * who is told of a change. The command template validates through accepts; execute saves and
 * overwrites the field that in returns, then calls announce, and undo restores it the same way. No
 * state is kept here.
 */
#include "core_engine/commands/q7_document_setting_commands.h"

#include "core_engine/document/q7_document.h"

#include <cmath>

namespace Q7_NS {

namespace document_setting_fields {

// The finite test stops infinity, which would pass the comparison. 0.0 is taken here but refused
// by Interval; -1.0 fails both.
bool Length::accepts(Value value) { return std::isfinite(value) && value >= 0.0; }
bool Interval::accepts(Value value) { return std::isfinite(value) && value > 0.0; }

// Called once the field is written, so listeners read the new value, or after undo the restored
// one.
void OfMargins::announce(Document& document) { document.notifyMarginChange(); }
void OfBleed::announce(Document& document) { document.notifyBleedChange(); }
// The grid lines are geometry of their own: they follow the new spacing before anyone redraws.
void OfGrid::announce(Document& document)
{
    document.getGrid().rebuildGridLines();
    document.notifyGridChange();
}
// Nothing on the pages shows the title or the author; only the edited mark changes.
void OfInfo::announce(Document& document) { document.setModified(); }

// Has to be a reference to the document's own field: the command reads the old value and writes
// the new one through it.
double& LeftMargin::in(Document& document) { return document.getMargins().left; }
double& RightMargin::in(Document& document) { return document.getMargins().right; }
double& TopMargin::in(Document& document) { return document.getMargins().top; }
double& BottomMargin::in(Document& document) { return document.getMargins().bottom; }

bool& UseBleed::in(Document& document) { return document.getBleed().use; }
double& LeftBleed::in(Document& document) { return document.getBleed().left; }
double& RightBleed::in(Document& document) { return document.getBleed().right; }
double& TopBleed::in(Document& document) { return document.getBleed().top; }
double& BottomBleed::in(Document& document) { return document.getBleed().bottom; }
bool& ExportCutMarks::in(Document& document) { return document.getBleed().exportCutMarks; }
double& CutMarkLength::in(Document& document) { return document.getBleed().cutMarkLength; }

double& GridHorizontalInterval::in(Document& document) { return document.getGrid().horizontalInterval; }
double& GridVerticalInterval::in(Document& document) { return document.getGrid().verticalInterval; }
uint64_t& GridLineFrequency::in(Document& document) { return document.getGrid().lineFrequency; }

std::string& Title::in(Document& document) { return document.title; }
std::string& Author::in(Document& document) { return document.author; }

} // namespace document_setting_fields

} // namespace Q7_NS
