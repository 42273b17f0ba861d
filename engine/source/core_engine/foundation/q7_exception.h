#pragma once

#include <exception>
#include <string>

namespace Q7_NS {

/// The engine's exception: names the raising class and method and the reason, and formats
/// them into a fixed five-line report on request.
class Q7Exception : public std::exception {
public:
    Q7Exception(std::string className, std::string methodName, std::string furtherInfo);
    ~Q7Exception() override;

    /// Rebuilds the report each call; the pointer is valid until the next call or destruction.
    const char* what() const noexcept override;

    const std::string& className() const { return m_className; }
    const std::string& methodName() const { return m_methodName; }
    const std::string& furtherInfo() const { return m_furtherInfo; }

private:
    std::string m_className;
    std::string m_methodName;
    std::string m_furtherInfo;
    mutable std::string m_report;
};

/// An index outside a sequence.
class Q7RangeError : public Q7Exception {
public:
    using Q7Exception::Q7Exception;
    ~Q7RangeError() override;
};

/// An argument outside the domain of an operation.
class Q7DomainError : public Q7Exception {
public:
    using Q7Exception::Q7Exception;
    ~Q7DomainError() override;
};

/// A division by a zero or nearly zero quantity.
class Q7DivideByZeroError : public Q7Exception {
public:
    using Q7Exception::Q7Exception;
    ~Q7DivideByZeroError() override;
};

/// An internal state that must not occur.
class Q7ProgramError : public Q7Exception {
public:
    using Q7Exception::Q7Exception;
    ~Q7ProgramError() override;
};

/// An operation that a class does not support or does not implement.
class Q7NotImplementedError : public Q7Exception {
public:
    using Q7Exception::Q7Exception;
    ~Q7NotImplementedError() override;
};

/// The range-error text shared by the sequence checks: "index out of range: <i>, current size: <n>".
std::string rangeErrorText(long long index, unsigned long long size);

} // namespace Q7_NS
