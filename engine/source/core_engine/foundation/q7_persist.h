#pragma once

namespace Q7_NS {

class Archiver_IF;

/// The persistence interface of every document object and value type: writes the object as
/// one XML element (children included) through an archiver. Reading is done by the document
/// reader's element handlers, which hand attribute lists to class-specific readers.
class Persist_IF {
public:
    virtual void persist(Archiver_IF& archiver) const = 0;
    virtual ~Persist_IF() = default;

protected:
    Persist_IF() = default;
    Persist_IF(const Persist_IF&) = default;
    Persist_IF& operator=(const Persist_IF&) = default;
};

} // namespace Q7_NS
