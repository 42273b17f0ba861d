/*
 * Formats an exception's stored names and reason into a report when what() is called, and words
 * the index error shared by sequence checks.
 */
#include "core_engine/foundation/q7_exception.h"

#include <sstream>
#include <typeinfo>
#include <utility>

namespace Q7_NS {

Q7Exception::Q7Exception(std::string className, std::string methodName, std::string furtherInfo)
    : m_className(std::move(className))
    , m_methodName(std::move(methodName))
    , m_furtherInfo(std::move(furtherInfo))
{
}

Q7Exception::~Q7Exception() = default;

const char* Q7Exception::what() const noexcept
{
    std::string report = "[EXCEPTION RAISED]:\n";
    report += "   [EXCEPTION NAME]: ";
    // typeid of a polymorphic object gives its dynamic type, so a Q7RangeError caught as
    // Q7Exception still reports its own class, spelled as the implementation chooses.
    report += typeid(*this).name();
    report += "\n   [CLASS NAME]:     ";
    report += m_className;
    report += "\n   [METHOD NAME]:    ";
    report += m_methodName;
    report += "\n   [FURTHER INFO]:   ";
    report += m_furtherInfo;
    report += "\n";
    // Kept in the mutable member because the returned pointer must outlive this call.
    m_report = std::move(report);
    return m_report.c_str();
}

Q7RangeError::~Q7RangeError() = default;
Q7DomainError::~Q7DomainError() = default;
Q7DivideByZeroError::~Q7DivideByZeroError() = default;
Q7ProgramError::~Q7ProgramError() = default;
Q7NotImplementedError::~Q7NotImplementedError() = default;

std::string rangeErrorText(long long index, unsigned long long size)
{
    std::ostringstream text;
    // The classic locale keeps digits ungrouped: 1234567, whatever the global locale.
    text.imbue(std::locale::classic());
    text << "index out of range: " << index << ", current size: " << size;
    return text.str();
}

} // namespace Q7_NS
