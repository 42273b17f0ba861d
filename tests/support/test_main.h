#pragma once

namespace pw_test {

/// Sets the test program's copy and drag managers aside while it lives, so that a test may make
/// owners of its own; the program owns new ones again when it goes.
class ProcessManagersAside {
public:
    ProcessManagersAside();
    ~ProcessManagersAside();
    ProcessManagersAside(const ProcessManagersAside&) = delete;
    ProcessManagersAside& operator=(const ProcessManagersAside&) = delete;
};

} // namespace pw_test
