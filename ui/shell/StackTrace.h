#pragma once

#include <string>
#include <vector>

namespace Q7_NS {

/// The calling thread's stack as return addresses, and their names for a report: symbols
/// demangled, from addr2line when it is installed, else from the dynamic symbol table.
class StackTrace {
public:
    /// The return addresses above the caller of capture, innermost first; at most 128.
    static std::vector<void*> capture();
    /// One line per address: "#<n>  <function>[ at <file:line>]  (<module>+0x<offset>)";
    /// the function reads "??" when nothing names it. Never throws for an unknown address.
    static std::vector<std::string> symbolise(const std::vector<void*>& frames);
    /// The demangled form of a mangled C++ name; other names come back unchanged.
    static std::string demangle(const std::string& name);
};

} // namespace Q7_NS
