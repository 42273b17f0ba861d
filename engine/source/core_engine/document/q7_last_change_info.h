#pragma once

#include <cstdint>
#include <limits>
#include <set>
#include <string>

namespace Q7_NS {

class Document;

/// What the running command did to the spreads of its document: one structural operation on
/// the body spreads (insertion, removal or move) and the body and master spreads whose
/// content it edited. The document clears it after every executed, undone or redone command,
/// once its observers (the thumbnail cache) have read it.
class PWLastChangeInfo {
public:
    enum Operation : int {
        kUnset = 0,
        kInsertSpreads = 1,
        kDeleteSpreads = 2,
        kMoveSpreads = 3,
        kEditSpreads = 4,
    };
    /// No index.
    static constexpr uint64_t kNotFound = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

    explicit PWLastChangeInfo(Document& document) : m_document(&document) {}
    PWLastChangeInfo(const PWLastChangeInfo&) = delete;
    PWLastChangeInfo& operator=(const PWLastChangeInfo&) = delete;

    void clear();
    void insertBodySpreads(uint64_t index, uint64_t count);
    void removeBodySpreads(uint64_t index, uint64_t count);
    void moveBodySpread(uint64_t from, uint64_t to);
    void addEditedBodySpread(uint64_t index);
    void addEditedMasterSpread(uint64_t index);
    /// Adds every body and master spread that holds recorded change bounds.
    void addEditedSpreadsFromDocumentChangeBounds();

    int currentOperation() const { return m_operation; }
    uint64_t quantityForOperation() const { return m_quantity; }
    uint64_t sourceIndexForOperation() const { return m_source; }
    uint64_t destinationIndexForOperation() const { return m_destination; }
    Document& document() const { return *m_document; }

    bool hasChanges() const { return m_operation != kUnset; }
    bool didInsertBodySpreads() const { return m_operation == kInsertSpreads; }
    bool didDeleteBodySpreads() const { return m_operation == kDeleteSpreads; }
    bool didMoveBodySpreads() const { return m_operation == kMoveSpreads; }
    bool didEditSpreads() const { return m_operation == kEditSpreads; }
    bool hasEditedBodySpreads() const { return !m_editedBody.empty(); }
    bool hasEditedMasterSpreads() const { return !m_editedMaster.empty(); }
    bool hasEditedSpreads() const { return hasEditedBodySpreads() || hasEditedMasterSpreads(); }
    bool hasEditedAllMasterSpreads() const { return m_editedMaster.size() == 3; }
    bool hasEditedFirstMasterSpread() const { return m_editedMaster.count(0) != 0; }
    bool hasEditedMiddleMasterSpread() const { return m_editedMaster.count(1) != 0; }
    bool hasEditedLastMasterSpread() const { return m_editedMaster.count(2) != 0; }
    bool hasEditedOnlyFirstMasterSpread() const;
    bool hasEditedOnlyLastMasterSpread() const;
    bool hasEditedOnlyFirstAndLastMasterSpread() const;
    /// A copy, which outlives the next clear.
    std::set<uint64_t> editedBodySpreadIndices() const { return m_editedBody; }
    const std::set<uint64_t>& editedMasterSpreadIndices() const { return m_editedMaster; }
    /// A multi-line text for logs.
    std::string description() const;

private:
    void startOperation(Operation operation, uint64_t quantity, uint64_t source, uint64_t destination);

    Document* m_document;
    int m_operation = kUnset;
    uint64_t m_quantity = 0;
    uint64_t m_source = kNotFound;
    uint64_t m_destination = kNotFound;
    std::set<uint64_t> m_editedMaster;
    std::set<uint64_t> m_editedBody;
};

} // namespace Q7_NS
