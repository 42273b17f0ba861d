/*
 * Builds the record of what one command did to the spreads of a document. A structural change goes
 * through startOperation, which wipes the record first, while edited spreads are collected one by
 * one in two index sets. A command that does both therefore records the structural change first,
 * or its edits are lost. The queries and the log text only read this state, and clear returns it
 * to unset.
 */
#include "core_engine/document/q7_last_change_info.h"

#include "core_engine/document/q7_document.h"

#include <sstream>

namespace Q7_NS {

namespace {

const char* operationName(int operation)
{
    switch (operation) {
    case PWLastChangeInfo::kInsertSpreads:
        return "PWLastChangeInfoOp_INSERT_SPREADS";
    case PWLastChangeInfo::kDeleteSpreads:
        return "PWLastChangeInfoOp_DELETE_SPREADS";
    case PWLastChangeInfo::kMoveSpreads:
        return "PWLastChangeInfoOp_MOVE_SPREADS";
    case PWLastChangeInfo::kEditSpreads:
        return "PWLastChangeInfoOp_EDIT_SPREADS";
    default:
        return "PWLastChangeInfoOp_UNSET";
    }
}

// Shows an index that does not apply as N/A: an insertion has no source, a removal no destination.
std::string indexText(uint64_t index)
{
    return index == PWLastChangeInfo::kNotFound ? std::string("N/A") : std::to_string(index);
}

std::string setText(const std::set<uint64_t>& indices)
{
    std::string text = "[";
    // A text longer than the opening bracket already holds a number and needs a comma: {0, 2}
    // gives "[0, 2]", an empty set "[]".
    for (uint64_t index : indices)
        text += (text.size() > 1 ? ", " : "") + std::to_string(index);
    return text + "]";
}

// The member pointer chooses which set is filled, so body and master pages share one walk. Nothing
// is visited when the manager reports no change bounds.
void addEditedFrom(PageManager& pages, void (PWLastChangeInfo::*add)(uint64_t), PWLastChangeInfo& record)
{
    if (!pages.hasChangeBounds())
        return;
    for (std::size_t i = 0; i < pages.getSpreadCount(); ++i)
        if (!pages.getSpread(i).getWorkspace().getRoot().getChangeBounds().empty())
            (record.*add)(i);
}

} // namespace

void PWLastChangeInfo::clear()
{
    m_operation = kUnset;
    m_quantity = 0;
    m_source = kNotFound;
    m_destination = kNotFound;
    m_editedMaster.clear();
    m_editedBody.clear();
}

void PWLastChangeInfo::startOperation(Operation operation, uint64_t quantity, uint64_t source, uint64_t destination)
{
    clear();
    m_operation = operation;
    m_quantity = quantity;
    m_source = source;
    m_destination = destination;
}

// Inserting 2 spreads at index 3 gives quantity 2, no source and destination 3.
void PWLastChangeInfo::insertBodySpreads(uint64_t index, uint64_t count)
{
    startOperation(kInsertSpreads, count, kNotFound, index);
}

void PWLastChangeInfo::removeBodySpreads(uint64_t index, uint64_t count)
{
    startOperation(kDeleteSpreads, count, index, kNotFound);
}

void PWLastChangeInfo::moveBodySpread(uint64_t from, uint64_t to)
{
    startOperation(kMoveSpreads, 1, from, to);
}

void PWLastChangeInfo::addEditedBodySpread(uint64_t index)
{
    m_editedBody.insert(index);
    // A structural operation stays the current one, so after an insertion didEditSpreads() is
    // false even while hasEditedSpreads() is true.
    if (m_operation == kUnset)
        m_operation = kEditSpreads;
}

void PWLastChangeInfo::addEditedMasterSpread(uint64_t index)
{
    m_editedMaster.insert(index);
    if (m_operation == kUnset)
        m_operation = kEditSpreads;
}

void PWLastChangeInfo::addEditedSpreadsFromDocumentChangeBounds()
{
    addEditedFrom(m_document->getBodyPages(), &PWLastChangeInfo::addEditedBodySpread, *this);
    addEditedFrom(m_document->getMasterPages(), &PWLastChangeInfo::addEditedMasterSpread, *this);
}

// Indices 0, 1 and 2 are the first, middle and last master spread.
bool PWLastChangeInfo::hasEditedOnlyFirstMasterSpread() const
{
    return hasEditedFirstMasterSpread() && !hasEditedMiddleMasterSpread() && !hasEditedLastMasterSpread();
}

bool PWLastChangeInfo::hasEditedOnlyLastMasterSpread() const
{
    return hasEditedLastMasterSpread() && !hasEditedFirstMasterSpread() && !hasEditedMiddleMasterSpread();
}

bool PWLastChangeInfo::hasEditedOnlyFirstAndLastMasterSpread() const
{
    return hasEditedFirstMasterSpread() && hasEditedLastMasterSpread() && !hasEditedMiddleMasterSpread();
}

std::string PWLastChangeInfo::description() const
{
    const std::string stars(60, '*');
    std::ostringstream text;
    text << stars << "\n";
    // Both edited sets are empty here, because adding an index also sets the operation.
    if (m_operation == kUnset) {
        text << " NO MODIFICATIONS\n";
    } else {
        text << "    Operation: (" << operationName(m_operation) << ")\n"
             << " Source Index: (" << indexText(m_source) << ")\n"
             << "   Dest Index: (" << indexText(m_destination) << ")\n"
             << "     Quantity: (" << m_quantity << ")\n\n"
             << " EDITED BODY SPREADS: (" << m_editedBody.size() << ")\n " << setText(m_editedBody) << "\n"
             << " EDITED MASTER SPREADS: (" << m_editedMaster.size() << ")\n " << setText(m_editedMaster) << "\n";
    }
    text << stars;
    return text.str();
}

} // namespace Q7_NS
