#pragma once

// The process's resident memory as Linux reports it, for the benchmarks that weigh memory.

#include <fstream>
#include <string>

namespace pw_bench {

/// A value in kilobytes from /proc/self/status ("VmRSS", "VmHWM"); -1 when it is not there.
inline long statusKilobytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name + ":"))
            return std::stol(line.substr(name.size() + 1));
    return -1;
}

/// Starts a new peak of the resident memory (Linux 4.0 and later); false when it cannot.
inline bool resetPeakResidentMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

} // namespace pw_bench
